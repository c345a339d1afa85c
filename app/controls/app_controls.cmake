# The application controls, their factory and the settings menu, with their tests.
target_sources(veltra_app PRIVATE app_controls.cpp settings_menu.cpp)

# Their logic over the framework's recording fakes, with a conductor whose engine is faked.
veltra_add_test(plugin_app_controls_tests
  SOURCES
    tests/app_controls_test.cpp
    tests/settings_menu_test.cpp
  LIBS veltra_app veltra_view_test_support
  ENGINE)

if(WIN32)
  # The level meter drawn through the window library and read back.
  veltra_add_test(plugin_app_controls_gui_tests
    SOURCES
      tests/app_controls_draw_win_test.cpp
    LIBS veltra_app veltra_view_test_support veltra_ul_gui_test
    ENGINE)
  set_tests_properties(plugin_app_controls_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display)
endif()
