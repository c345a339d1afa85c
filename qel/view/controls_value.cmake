# Value controls: drag controls and their operators, sliders, knobs, buttons, text, menus.
