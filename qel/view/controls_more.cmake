# Bars, scroll controls, step and setup buttons, labels, icon lists, keyboard and lists.
