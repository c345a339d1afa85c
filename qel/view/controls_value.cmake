# Value controls: buttons, the text operator, the value popup editor, pop, combo and display.
