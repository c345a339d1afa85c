# The editor's pictures are made at build time by tools/gen_pictures.cpp (built for the
# building machine, as the table generators are) and copied beside the script. The list names
# every file the generator writes; the script and the editor tests name the same files.
set(VELTRA_PICTURES_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/pictures)
set(VELTRA_PICTURE_FILES
    MainBack0.bmp MainBack1.bmp Knob.png Switch.png Tab.png RowButton.png Track.png Fader.png
    Led.png Meter.png MeterOff.png Drop.png Keys.png)
list(TRANSFORM VELTRA_PICTURE_FILES PREPEND ${VELTRA_PICTURES_DIR}/ OUTPUT_VARIABLE VELTRA_PICTURES)
add_custom_command(
  OUTPUT ${VELTRA_PICTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTRA_PICTURES_DIR}
  COMMAND ${VELTRA_HOST_CXX} -std=c++20 -O2 -o ${VELTRA_PICTURES_DIR}/gen_pictures_host
          ${CMAKE_SOURCE_DIR}/tools/gen_pictures.cpp
  COMMAND ${VELTRA_PICTURES_DIR}/gen_pictures_host ${VELTRA_PICTURES_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_pictures.cpp
  COMMENT "Generating the editor's pictures"
  VERBATIM)
add_custom_target(veltra6_pictures ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${VELTRA_PICTURES} $<TARGET_FILE_DIR:veltra6>/Script
  DEPENDS ${VELTRA_PICTURES})
add_dependencies(veltra6_pictures veltra6_script)
add_dependencies(veltra6 veltra6_pictures)
# The editor tests' name for the control pictures, which the one run above now makes with the
# backgrounds.
add_custom_target(veltra6_control_pictures)
add_dependencies(veltra6_control_pictures veltra6_pictures)
