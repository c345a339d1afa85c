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
  # Under AddressSanitizer a run whose leak checker crashed at exit after every case passed
  # runs once more (tools/lsan-rerun says why).
  if(VELTRA_SANITIZE AND NOT WIN32)
    set(command ${CMAKE_SOURCE_DIR}/tools/lsan-rerun $<TARGET_FILE:${name}> --gtest_brief=1)
  else()
    set(command ${name} --gtest_brief=1)
  endif()
  if(NOT T_SHARDS OR T_SHARDS EQUAL 1 OR WIN32)
    add_test(NAME ${name} COMMAND ${command})
    set(tests ${name})
  else()
    set(tests "")
    foreach(shard RANGE 1 ${T_SHARDS})
      add_test(NAME ${name}.${shard} COMMAND ${command})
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
  veltra_test_homes_here()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)

# Every test runs in a home of its own, test-home/<test> in the build tree: HOME and the XDG
# folders point there, so the plug-in's settings store and data folder, and the other makers'
# instruments that the host's tests load, keep their files there; a test neither reads nor
# writes the user's, and no two tests (shards included) share a file. The setup test
# veltra_test_homes empties them all before the others run. Under wine the settings and the
# data folder are the prefix's (in the build tree); HOME keeps wine itself off the user's.
#
# A test's properties can be set only in its own folder: veltra_add_test, or a folder that
# registers tests with add_test alone, calls veltra_test_homes_here() once, which gives every
# test of the folder its home when the folder's list ends. veltra_check_test_homes() at the end
# of the top-level list finds a folder whose tests were left without.
set(VELTRA_TEST_HOME_ROOT "${CMAKE_BINARY_DIR}/test-home")

function(veltra_test_homes_here)
  get_property(done DIRECTORY PROPERTY VELTRA_TEST_HOMES)
  if(NOT done)
    set_property(DIRECTORY PROPERTY VELTRA_TEST_HOMES TRUE)
    cmake_language(DEFER CALL veltra_give_test_homes)
  endif()
endfunction()

function(veltra_give_test_homes)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    set(home "${VELTRA_TEST_HOME_ROOT}/${test}")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "HOME=set:${home}" "XDG_CONFIG_HOME=set:${home}/.config"
      "XDG_DATA_HOME=set:${home}/.local/share" "XDG_CACHE_HOME=set:${home}/.cache"
      "XDG_STATE_HOME=set:${home}/.local/state" "VELTRA_PROFILE=unset:")
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED veltra_test_homes)
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELTRA_TESTS_WITH_HOMES ${tests})
endfunction()

function(veltra_check_test_homes)
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(tests DIRECTORY "${dir}" PROPERTY TESTS)
    get_property(done DIRECTORY "${dir}" PROPERTY VELTRA_TEST_HOMES)
    if(tests AND NOT done)
      message(FATAL_ERROR "${dir} registers tests without veltra_test_homes_here(): ${tests}")
    endif()
  endwhile()
  get_property(names GLOBAL PROPERTY VELTRA_TESTS_WITH_HOMES)
  list(JOIN names "\n" lines)
  file(WRITE "${VELTRA_TEST_HOME_ROOT}.txt" "${lines}\n")
  add_test(NAME veltra_test_homes
    COMMAND ${CMAKE_COMMAND} -DROOT=${VELTRA_TEST_HOME_ROOT} -DNAMES=${VELTRA_TEST_HOME_ROOT}.txt
            -P ${CMAKE_SOURCE_DIR}/cmake/test_homes.cmake)
  set_tests_properties(veltra_test_homes PROPERTIES FIXTURES_SETUP veltra_test_homes)
endfunction()
