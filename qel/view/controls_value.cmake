# Value controls: buttons, the text operator, the value popup editor, pop, combo and display.
target_sources(veltra_view PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/button_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pop_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_popup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value_popup_ul.cpp)

# Their logic over recording fakes: drawing, functors, edits, the edit box and the menus.
veltra_add_test(controls_value_tests
  SOURCES
    tests/button_test.cpp
    tests/pop_control_test.cpp
    tests/text_operator_test.cpp
    tests/value_popup_test.cpp
    tests/view_fixture.cpp
  LIBS veltra_view veltra_platform)

if(WIN32)
  # A button and a display drawn through the window library and read back, and the popup
  # editor's real edit box. Alone, as the popup edit cancels when another window comes up.
  veltra_add_test(controls_value_gui_tests
    SOURCES
      tests/value_controls_win_test.cpp
      tests/view_fixture.cpp
      ${PROJECT_SOURCE_DIR}/ul/tests/image_files.cpp
    LIBS veltra_view veltra_platform veltra_ul_gui_test)
  target_include_directories(controls_value_gui_tests PRIVATE ${PROJECT_SOURCE_DIR}/ul/tests)
  set_tests_properties(controls_value_gui_tests PROPERTIES
    FIXTURES_REQUIRED ul_display RUN_SERIAL TRUE)
endif()
