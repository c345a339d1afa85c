# The controller-assignment control and the application functors, with their tests.
target_sources(veltra_plugin PRIVATE cc_assign_control.cpp)
veltra_add_test(plugin_cc_assign_control_tests
  SOURCES tests/cc_assign_control_test.cpp
  LIBS veltra_plugin
  ENGINE)
target_sources(veltra_plugin PRIVATE application_functors.cpp)
veltra_add_test(plugin_application_functors_tests
  SOURCES tests/application_functors_test.cpp
  LIBS veltra_plugin)
# "ManagePatchA" through the application's own services against a simulated unit.
veltra_add_test(plugin_application_functors_transfer_tests
  SOURCES tests/application_functors_transfer_test.cpp
  LIBS veltra_plugin)
