# GoogleTest is built from Debian's sources for each target, so both builds use one version.
enable_testing()
set(GTEST_SRC_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(WIN32)
  # googletest's own sources trip a few mingw warnings; they are not ours to fix.
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
endif()
add_subdirectory(${GTEST_SRC_DIR} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)

# Paths that tests open. Under wine the unix tree is reached through drive Z:.
if(WIN32)
  set(VELTRA_TEST_PATH_PREFIX "Z:")
else()
  set(VELTRA_TEST_PATH_PREFIX "")
endif()

# Test sources take most of the compile time and little of the run time: the time goes into
# the libraries they call. So the test executables' own sources compile with -Og in the
# Windows and the AddressSanitizer trees, which roughly halves their compile time and leaves
# the run time as it was; the libraries keep the build type's level, and the numerics flags
# are the same for both. The ThreadSanitizer and benchmark trees keep the build type's level
# (an empty value).
if(WIN32 OR VELTRA_SANITIZE)
  set(VELTRA_TEST_OPT_DEFAULT "-Og")
else()
  set(VELTRA_TEST_OPT_DEFAULT "")
endif()
set(VELTRA_TEST_OPT "${VELTRA_TEST_OPT_DEFAULT}" CACHE STRING
    "Optimisation flag for test sources; empty keeps the build type's")

# The compile flags of test sources; the tests' precompiled header is built with the same.
function(veltra_test_compile_options target)
  if(VELTRA_TEST_OPT)
    target_compile_options(${target} PRIVATE ${VELTRA_TEST_OPT})
  endif()
endfunction()

# veltra_add_test(<name> SOURCES <files...> [LIBS <targets...>] [ENGINE] [LABELS <labels...>]
#                 [SHARDS <n>])
# One test binary is one CTest test; the Windows tree runs it under wine. The test entry
# (testing/: plain, or with the engine's floating-point modes for ENGINE) and the shared test
# helpers come with every test. With SHARDS, a long binary runs as n CTest tests <name>.1 to
# <name>.n, each with every n-th of its cases (GoogleTest's sharding), so that they run side
# by side; natively only: under wine, without sanitizers, the binaries run several times faster and
# each start costs more. <name>_TESTS in the caller's scope names the CTest tests, for their
# properties.
function(veltra_add_test name)
  cmake_parse_arguments(T "ENGINE" "SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_ENGINE)
    target_link_libraries(${name} PRIVATE veltra_test_main_ftz)
  else()
    target_link_libraries(${name} PRIVATE veltra_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} veltra_test_support)
  veltra_test_compile_options(${name})
  target_precompile_headers(${name} REUSE_FROM veltra_test_headers)
  # A folder's tests sit in its tests/ folder, listed there or still by the folder itself.
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/tests$")
    set(data_dir "${CMAKE_CURRENT_SOURCE_DIR}/data")
  else()
    set(data_dir "${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  endif()
  target_compile_definitions(${name} PRIVATE
    VELTRA_TEST_DATA_DIR="${VELTRA_TEST_PATH_PREFIX}${data_dir}"
    VELTRA_DATA_DIR="${VELTRA_TEST_PATH_PREFIX}${VELTRA_DATA_DIR}"
    # The built plug-in's folder: its Script folder also holds the pictures the build draws.
    VELTRA_PLUGIN_DIR="${VELTRA_TEST_PATH_PREFIX}$<TARGET_FILE_DIR:veltra6>"
    VELTRA_TEST_TMP_DIR="${VELTRA_TEST_PATH_PREFIX}${CMAKE_BINARY_DIR}/test-tmp")
  if(NOT T_SHARDS OR T_SHARDS EQUAL 1 OR WIN32)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set(tests ${name})
  else()
    set(tests "")
    foreach(shard RANGE 1 ${T_SHARDS})
      add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1)
      math(EXPR index "${shard} - 1")
      # Beside the ENVIRONMENT that the caller may set.
      set_tests_properties(${name}.${shard} PROPERTIES ENVIRONMENT_MODIFICATION
        "GTEST_TOTAL_SHARDS=set:${T_SHARDS};GTEST_SHARD_INDEX=set:${index}")
      list(APPEND tests ${name}.${shard})
    endforeach()
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
