# Drag controls, their key, wheel and tip bar operators, sliders and knobs.
