# The application controls, their factory and the settings menu, with their tests.
