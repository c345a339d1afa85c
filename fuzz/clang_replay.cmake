# One fuzz target's replay in the fuzz tree: its libFuzzer program runs each of its seeds and,
# for a target that keeps findings, each input under fuzz/crashes/<name>/ once.
#   cmake -DPROGRAM=<fuzz program> -DWORK=<folder of the build tree> [-DKEPT=<findings folder>]
#         -P clang_replay.cmake
# The seeds are written afresh into WORK/seeds. The inputs are named one by one, so that the
# output names the input that fails; libFuzzer then keeps no copy of it, and anything it writes
# goes to WORK/artifacts/ or WORK, never to the folder make ran in (the top of the sources).
foreach(variable PROGRAM WORK)
  if(NOT ${variable})
    message(FATAL_ERROR "clang_replay.cmake: ${variable} is not given")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/artifacts)
execute_process(COMMAND ${PROGRAM} --write-seeds=${WORK}/seeds WORKING_DIRECTORY ${WORK}
                RESULT_VARIABLE result)
file(GLOB inputs LIST_DIRECTORIES false ${WORK}/seeds/*)
if(NOT result EQUAL 0 OR NOT inputs)
  message(FATAL_ERROR "${PROGRAM} wrote no seeds (${result})")
endif()
if(KEPT)
  file(GLOB kept LIST_DIRECTORIES false ${KEPT}/*)
  if(NOT kept)
    message(FATAL_ERROR "${KEPT} holds no kept finding")
  endif()
  list(SORT kept)
  list(APPEND inputs ${kept})
endif()
execute_process(COMMAND ${PROGRAM} -artifact_prefix=${WORK}/artifacts/ ${inputs}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} failed (${result}) on the last input it names above")
endif()
