# The patch grid control and its tests.
target_sources(veltra_app PRIVATE patch_control.cpp)
target_sources(veltra_app PRIVATE patch_control_library.cpp)

# The grid's logic over a recording library, natively and under wine.
veltra_add_test(patch_control_tests
  SOURCES
    tests/patch_control_test.cpp
    tests/patch_control_library_test.cpp
  LIBS veltra_app veltra_view_test_support)
# The library's own small patch script.
target_compile_definitions(patch_control_tests PRIVATE
  VELTRA_PATCH_TEST_DATA="${VELTRA_TEST_PATH_PREFIX}${PROJECT_SOURCE_DIR}/patch/tests/data")

if(WIN32)
  # The grid's drawing through the window library, read back as pixels.
  veltra_add_test(patch_control_gui_tests
    SOURCES
      tests/patch_control_draw_win_test.cpp
    LIBS veltra_app veltra_view_test_support veltra_ul_gui_test)
  set_tests_properties(patch_control_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display)
endif()
