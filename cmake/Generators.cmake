# Constant tables generated at build time by small programs in tools/.
# A generator runs on the build machine, so it is compiled with the build machine's own
# compiler even when the tree cross-compiles: both trees compile the very same values.
find_program(VELTRA_HOST_CXX NAMES g++ c++ REQUIRED)

# veltra_generate_table(<generator> <output> [<more outputs>...]): tools/<generator>.cpp
# writes <current binary dir>/generated/<output> and each further output (a header
# that names what the table holds), given in that order on its command line.
function(veltra_generate_table generator output)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${gen_dir})
  set(src ${CMAKE_SOURCE_DIR}/tools/${generator}.cpp)
  set(exe ${gen_dir}/${generator}_host)
  set(outputs ${gen_dir}/${output})
  foreach(extra IN LISTS ARGN)
    list(APPEND outputs ${gen_dir}/${extra})
  endforeach()
  # A generator may include tables kept in headers beside it (tools/param_manifest.h).
  file(GLOB tables ${CMAKE_SOURCE_DIR}/tools/*.h)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${VELTRA_HOST_CXX} -std=c++20 -O2 -ffp-contract=off -o ${exe} ${src} -lm
    COMMAND ${exe} ${outputs}
    DEPENDS ${src} ${tables}
    COMMENT "Generating ${output}"
    VERBATIM)
endfunction()
