# Bars, scroll controls, step and setup buttons, labels, icon lists, keyboard and lists.
target_sources(veltra_view PRIVATE
  bar_graph_control.cpp
  bar_slider_control.cpp
  icon_list_control.cpp
  keyboard_control.cpp
  label_control.cpp
  list_control.cpp
  midi_setup_access.cpp
  more_control_services.cpp
  scroll_control.cpp
  step_buttons.cpp)

# Their logic over recording fakes; the keyboard plays into the MIDI state of an instance.
veltra_add_test(controls_more_tests
  SOURCES
    tests/more_controls_test.cpp
    tests/bar_slider_test.cpp
    tests/keyboard_control_test.cpp
    tests/list_control_test.cpp
    tests/scroll_control_test.cpp
    tests/step_buttons_test.cpp
    tests/view_fixture.cpp
  LIBS veltra_view veltra_midi veltra_platform)
