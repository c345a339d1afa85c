# The patch and bank name controls and their tests.
target_sources(veltra_app PRIVATE patch_name_controls.cpp)
# With recording fakes of drawing, menus, edit boxes and the library's dialogs.
veltra_add_test(patch_name_controls_tests
  SOURCES
    tests/patch_name_controls_test.cpp
  LIBS veltra_app veltra_view_test_support)
