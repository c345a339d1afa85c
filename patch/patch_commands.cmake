# The patch library commands and their tests.
target_sources(veltra_patch PRIVATE patch_commands.cpp)
veltra_add_test(patch_commands_tests
  SOURCES tests/patch_commands_test.cpp
  LIBS veltra_patch veltra_model_test_support)
# Under wine: the commands through the real file dialogs and message box.
if(WIN32)
  veltra_add_test(patch_commands_gui_tests
    SOURCES tests/patch_commands_win_test.cpp
    LIBS veltra_app veltra_patch veltra_ul_gui_test)
  set_tests_properties(patch_commands_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display RUN_SERIAL TRUE)
endif()
