# The patch and bank name controls and their tests.
target_sources(veltra_app PRIVATE patch_name_controls.cpp)
# With recording fakes of drawing, menus, edit boxes and the library's dialogs.
veltra_add_test(patch_name_controls_tests
  SOURCES
    tests/patch_name_controls_test.cpp
    ${PROJECT_SOURCE_DIR}/qel/view/tests/view_fixture.cpp
  LIBS veltra_app veltra_platform)
target_include_directories(patch_name_controls_tests PRIVATE ${PROJECT_SOURCE_DIR}/qel/view/tests)
