# Tests of the product script's panels.
if(WIN32)
  # The whole editor in our host's editor mode over the installed script and pictures: both
  # layouts at every zoom (screenshots kept in test-tmp), every host parameter's control, the
  # keyboard.
  veltra_add_test(plugin_product_editor_gui_tests
    SOURCES tests/product_editor_gui_test.cpp strings.rc
    LIBS veltra_plugin veltra_vsthost veltra_ul_resources veltra_ul_gui_test
    ENGINE)
  target_compile_definitions(plugin_product_editor_gui_tests PRIVATE
    VELTRA6_FOLDER="${VELTRA_TEST_PATH_PREFIX}$<TARGET_FILE_DIR:veltra6>")
  add_dependencies(plugin_product_editor_gui_tests veltra6_pictures)
  set_tests_properties(plugin_product_editor_gui_tests PROPERTIES
    FIXTURES_REQUIRED ul_display RUN_SERIAL TRUE)
endif()
