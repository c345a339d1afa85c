# The controller-assignment control and the application functors, with their tests.
target_sources(veltra_app PRIVATE cc_assign_control.cpp application_functors.cpp)

# Right clicks over a small window of fake controls bound to an attached conductor's table (a
# script that holds only a few of the product's names).
veltra_add_test(plugin_cc_assign_control_tests
  SOURCES tests/cc_assign_control_test.cpp
  LIBS veltra_app veltra_test_profile
  ENGINE)

# The functors' command words on a recording fake, and the patch views' refresh.
veltra_add_test(plugin_application_functors_tests
  SOURCES tests/application_functors_test.cpp
  LIBS veltra_app veltra_model_test_support)

# "ManagePatchA" through the application's own services against a simulated unit.
veltra_add_test(plugin_application_functors_transfer_tests
  SOURCES tests/application_functors_transfer_test.cpp
  LIBS veltra_app veltra_patch_test_support)
