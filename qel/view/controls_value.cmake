# Value controls: buttons, the text operator, the value popup editor, pop, combo and display.
target_sources(veltra_view PRIVATE
  button_control.cpp
  text_operator.cpp
  value_popup.cpp
  value_popup_ul.cpp)

# Their logic over recording fakes: drawing, functors, edits, the edit box and the menus.
veltra_add_test(controls_value_tests
  SOURCES
    tests/button_test.cpp
    tests/text_operator_test.cpp
    tests/value_popup_test.cpp
    tests/view_fixture.cpp
  LIBS veltra_view veltra_platform)
