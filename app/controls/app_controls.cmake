# The application controls, their factory and the settings menu, with their tests.
target_sources(veltra_app PRIVATE app_controls.cpp settings_menu.cpp)

# Their logic over the framework's recording fakes, with a conductor whose engine is faked.
veltra_add_test(plugin_app_controls_tests
  SOURCES
    tests/app_controls_test.cpp
    tests/settings_menu_test.cpp
    ${PROJECT_SOURCE_DIR}/qel/view/tests/view_fixture.cpp
  LIBS veltra_app
  ENGINE)
target_include_directories(plugin_app_controls_tests PRIVATE ${PROJECT_SOURCE_DIR}/qel/view/tests)

if(WIN32)
  # The level meter drawn through the window library and read back.
  veltra_add_test(plugin_app_controls_gui_tests
    SOURCES
      tests/app_controls_draw_win_test.cpp
      ${PROJECT_SOURCE_DIR}/qel/view/tests/view_fixture.cpp
      ${PROJECT_SOURCE_DIR}/ul/tests/image_files.cpp
    LIBS veltra_app veltra_ul_gui_test
    ENGINE)
  target_include_directories(plugin_app_controls_gui_tests PRIVATE
    ${PROJECT_SOURCE_DIR}/qel/view/tests ${PROJECT_SOURCE_DIR}/ul/tests)
  set_tests_properties(plugin_app_controls_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display)
endif()
