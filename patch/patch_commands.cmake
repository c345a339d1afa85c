# The patch library commands and their tests.
target_sources(veltra_patch PRIVATE patch_commands.cpp)
