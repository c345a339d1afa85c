# The document commands, the drop target, the splash window and the buffer verification dialog.
target_sources(veltra_app PRIVATE document_commands.cpp)
if(WIN32)
  target_sources(veltra_app PRIVATE document_commands_win.cpp)
else()
  target_sources(veltra_app PRIVATE document_commands_posix.cpp)
endif()

veltra_add_test(document_tests
  SOURCES tests/document_commands_test.cpp
  LIBS veltra_app veltra_platform)
