# The patch and bank name controls and their tests.
target_sources(veltra_app PRIVATE patch_name_controls.cpp)
