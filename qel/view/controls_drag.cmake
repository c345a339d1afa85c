# Drag controls, their key, wheel and tip bar operators, sliders and knobs.
target_sources(veltra_view PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/drag_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/knob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/single_value_control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tip_bar_operator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wheel_operator.cpp)

veltra_add_test(controls_drag_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/drag_control_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/operator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/slider_knob_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/view_fixture.cpp
  LIBS veltra_view veltra_platform)

if(WIN32)
  # A knob and a slider drawn through the window library into a bitmap and read back.
  veltra_add_test(controls_drag_gui_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/drag_control_draw_win_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/view_fixture.cpp
      ${PROJECT_SOURCE_DIR}/ul/tests/image_files.cpp
    LIBS veltra_view veltra_platform veltra_ul_gui_test)
  target_include_directories(controls_drag_gui_tests PRIVATE ${PROJECT_SOURCE_DIR}/ul/tests)
  set_tests_properties(controls_drag_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display)
endif()
