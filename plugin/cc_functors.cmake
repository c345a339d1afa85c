# The controller-assignment control and the application functors, with their tests.
