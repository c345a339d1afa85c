# The patch library commands and their tests.
target_sources(veltra_patch PRIVATE patch_commands.cpp)
veltra_add_test(patch_commands_tests
  SOURCES tests/patch_commands_test.cpp
  LIBS veltra_patch)
