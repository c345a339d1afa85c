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

if(WIN32)
  # Bars, keyboard and scroll knob drawn through the window library and read back.
  veltra_add_test(controls_more_gui_tests
    SOURCES
      tests/more_controls_draw_win_test.cpp
      tests/view_fixture.cpp
      ${PROJECT_SOURCE_DIR}/ul/tests/image_files.cpp
    LIBS veltra_view veltra_midi veltra_platform veltra_ul_gui_test)
  target_include_directories(controls_more_gui_tests PRIVATE ${PROJECT_SOURCE_DIR}/ul/tests)
  set_tests_properties(controls_more_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display)
endif()

# The keyboard on a plug-in object of the product: notes reach the engine and sound.
veltra_add_test(controls_more_sound_tests
  SOURCES
    tests/keyboard_sound_test.cpp
    tests/view_fixture.cpp
  LIBS veltra_plugin
  ENGINE)
