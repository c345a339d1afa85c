# The view object, the view manager and the view inspector of an instance's editor.
target_sources(veltra_view PRIVATE view_inspector.cpp)

veltra_add_test(view_editor_tests
  SOURCES
    tests/view_object_test.cpp
    tests/view_fixture.cpp
  LIBS veltra_view veltra_platform)
