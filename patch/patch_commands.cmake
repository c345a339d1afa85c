# The patch library commands and their tests.
