# The editor's pictures are made at build time by tools/gen_pictures.cpp (built for the
# building machine, as the table generators are) and copied beside the script.
set(VELTRA_PICTURES_DIR ${CMAKE_CURRENT_BINARY_DIR}/generated/pictures)
set(VELTRA_PICTURES ${VELTRA_PICTURES_DIR}/MainBack.bmp)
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

# The pictures of main's knob and keyboard, written by the same generator run as the background:
# copied beside the script with it.
set(VELTRA_CONTROL_PICTURES ${VELTRA_PICTURES_DIR}/Knob.bmp ${VELTRA_PICTURES_DIR}/Keys.png)
add_custom_command(
  OUTPUT ${VELTRA_CONTROL_PICTURES}
  COMMAND ${VELTRA_PICTURES_DIR}/gen_pictures_host ${VELTRA_PICTURES_DIR}
  DEPENDS ${VELTRA_PICTURES}
  COMMENT "Generating the editor's control pictures"
  VERBATIM)
add_custom_target(veltra6_control_pictures ALL
  COMMAND ${CMAKE_COMMAND} -E copy ${VELTRA_CONTROL_PICTURES} $<TARGET_FILE_DIR:veltra6>/Script
  DEPENDS ${VELTRA_CONTROL_PICTURES})
add_dependencies(veltra6_control_pictures veltra6_pictures)
add_dependencies(veltra6 veltra6_control_pictures)
