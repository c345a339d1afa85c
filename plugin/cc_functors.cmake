# The controller-assignment control and the application functors, with their tests.
target_sources(veltra_plugin PRIVATE cc_assign_control.cpp)
