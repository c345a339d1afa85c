# The patch grid control and its tests.
target_sources(veltra_app PRIVATE patch_control.cpp)
target_sources(veltra_app PRIVATE patch_control_library.cpp)
