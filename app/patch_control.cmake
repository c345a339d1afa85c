# The patch grid control and its tests.
target_sources(veltra_app PRIVATE patch_control.cpp)
target_sources(veltra_app PRIVATE patch_control_library.cpp)

# The grid's logic over a recording library, natively and under wine.
veltra_add_test(patch_control_tests
  SOURCES
    tests/patch_control_test.cpp
    ${PROJECT_SOURCE_DIR}/qel/view/tests/view_fixture.cpp
  LIBS veltra_app veltra_platform)
target_include_directories(patch_control_tests PRIVATE ${PROJECT_SOURCE_DIR}/qel/view/tests)
