# The application controls, their factory and the settings menu, with their tests.
target_sources(veltra_plugin PRIVATE app_controls.cpp settings_menu.cpp)

# Their logic over the framework's recording fakes, with a conductor whose engine is faked.
veltra_add_test(plugin_app_controls_tests
  SOURCES
    tests/app_controls_test.cpp
    tests/settings_menu_test.cpp
    ${PROJECT_SOURCE_DIR}/qel/view/tests/view_fixture.cpp
  LIBS veltra_plugin
  ENGINE)
target_include_directories(plugin_app_controls_tests PRIVATE ${PROJECT_SOURCE_DIR}/qel/view/tests)
