# The controller-assignment control and the application functors, with their tests.
target_sources(veltra_plugin PRIVATE cc_assign_control.cpp application_functors.cpp)

# The functors' command words on a recording fake, and the patch views' refresh.
veltra_add_test(plugin_application_functors_tests
  SOURCES tests/application_functors_test.cpp
  LIBS veltra_plugin)

# "ManagePatchA" through the application's own services against a simulated unit.
veltra_add_test(plugin_application_functors_transfer_tests
  SOURCES tests/application_functors_transfer_test.cpp
  LIBS veltra_plugin)
