# The document commands, the drop target, the splash window and the buffer verification dialog.
target_sources(veltra_app PRIVATE document_commands.cpp)
if(WIN32)
  target_sources(veltra_app PRIVATE document_commands_win.cpp)
else()
  target_sources(veltra_app PRIVATE document_commands_posix.cpp)
endif()

veltra_add_test(document_tests
  SOURCES tests/document_commands_test.cpp
  LIBS veltra_app veltra_platform veltra_test_profile)

# The drop target: files dropped on an editor window open as the document.
target_sources(veltra_app PRIVATE drop_target.cpp)
if(WIN32)
  target_sources(veltra_app PRIVATE drop_target_win.cpp)
  target_link_libraries(veltra_app PUBLIC ole32 shell32)
  veltra_add_test(document_gui_tests
    SOURCES tests/document_drop_win_test.cpp
    LIBS veltra_app veltra_platform veltra_test_profile veltra_ul_gui_test)
  # The drag follows the cursor over the screen: no other test's window may lie in its way.
  set_tests_properties(document_gui_tests PROPERTIES FIXTURES_REQUIRED ul_display RUN_SERIAL TRUE)
else()
  target_sources(veltra_app PRIVATE drop_target_posix.cpp)
endif()

# The splash window and the buffer verification dialog, with their resources.
target_sources(veltra_app PRIVATE splash_window.cpp verify_buffer_dialog.cpp)
veltra_add_test(document_window_tests
  SOURCES tests/splash_window_test.cpp tests/verify_buffer_dialog_test.cpp
  LIBS veltra_app veltra_platform veltra_test_profile)
if(WIN32)
  target_sources(veltra_app PRIVATE splash_window_win.cpp verify_buffer_dialog_win.cpp)
  # The splash picture and dialog 4100. The module that GT::GetResourceInstance answers links
  # them: target_link_libraries(<module> PRIVATE veltra_app_resources).
  # The picture is drawn at build time by a program built for the building machine.
  set(VELTRA_SPLASH_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${VELTRA_SPLASH_DIR}/splash_window.bmp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRA_SPLASH_DIR}
    COMMAND ${VELTRA_HOST_CXX} -std=c++20 -O2 -o ${VELTRA_SPLASH_DIR}/splash_window_bmp
            ${CMAKE_CURRENT_SOURCE_DIR}/splash_window_bmp.cpp
    COMMAND ${VELTRA_SPLASH_DIR}/splash_window_bmp ${VELTRA_SPLASH_DIR}/splash_window.bmp
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/splash_window_bmp.cpp
    COMMENT "Drawing the splash picture"
    VERBATIM)
  add_custom_target(veltra_app_splash_picture DEPENDS ${VELTRA_SPLASH_DIR}/splash_window.bmp)
  set_source_files_properties(documents.rc PROPERTIES
    OBJECT_DEPENDS ${VELTRA_SPLASH_DIR}/splash_window.bmp)
  add_library(veltra_app_resources OBJECT documents.rc)
  target_include_directories(veltra_app_resources PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR} ${VELTRA_SPLASH_DIR})
  add_dependencies(veltra_app_resources veltra_app_splash_picture)
  veltra_add_test(document_window_gui_tests
    SOURCES tests/splash_window_win_test.cpp tests/verify_buffer_dialog_win_test.cpp
    LIBS veltra_app veltra_platform veltra_test_profile veltra_ul_gui_test veltra_app_resources)
  set_tests_properties(document_window_gui_tests PROPERTIES
    FIXTURES_REQUIRED ul_display RUN_SERIAL TRUE)
endif()
