# Run by CTest before the tests (from the include file that qz_test_suite
# writes): the GoogleTest test suites of EXECUTABLE in batches, each batch
# one CTest test run in one process as `EXECUTABLE --gtest_filter=A.*:B.*:...`
# and named <executable>.batch<k>. Each process costs a start and an exit
# (under the sanitizers most of a second: the loader relocating the
# instrumented plug-in), so a process runs several suites; there are
# enough batches that CTest's jobs stay busy to the end. Suites go to the
# batches in turn, in the executable's order, so that neighbours (often one
# file's suites, alike in cost) are spread over them. A failing test is
# named in its batch's output by GoogleTest. The list is read from the
# executable again only when it is newer than the list written last time.
#
# Expects EXECUTABLE, NAME (the executable's target name), LIST_FILE (the
# written list), WORKING_DIRECTORY, SUITES_PER_PROCESS (how many suites a
# batch holds at most), ENVIRONMENT (for every batch, may be empty) and
# SHUFFLE_SEED: when not empty, each batch runs its tests in an order
# shuffled by that seed (--gtest_shuffle --gtest_random_seed=SEED, on the
# test's command line and in GoogleTest's first lines), so that a test
# that leans on another's having run first fails there, reproducibly.

if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXECUTABLE}"
   OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}"
   OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_PARENT_LIST_FILE}")
  execute_process(
    COMMAND "${EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${status}):\n${listing}${listing_errors}")
  endif()
  # A suite's line starts in the first column and ends with a dot (a typed
  # or parameterised suite adds a comment after it); its tests' lines are
  # indented.
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(LENGTH suites count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${listing}")
  endif()
  if(NOT SUITES_PER_PROCESS GREATER 0)
    set(SUITES_PER_PROCESS 1)
  endif()
  math(EXPR batches "(${count} + ${SUITES_PER_PROCESS} - 1) / ${SUITES_PER_PROCESS}")
  foreach(k RANGE 1 ${batches})
    set(filter_${k} "")
  endforeach()
  set(k 1)
  foreach(suite IN LISTS suites)
    string(APPEND filter_${k} ":${suite}.*")
    math(EXPR k "${k} % ${batches} + 1")
  endforeach()
  set(shuffle "")
  if(NOT "${SHUFFLE_SEED}" STREQUAL "")
    set(shuffle " --gtest_shuffle [==[--gtest_random_seed=${SHUFFLE_SEED}]==]")
  endif()
  set(script "")
  foreach(k RANGE 1 ${batches})
    string(SUBSTRING "${filter_${k}}" 1 -1 filter)
    string(APPEND script
      "add_test([==[${NAME}.batch${k}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${filter}]==]${shuffle})\n"
      "set_tests_properties([==[${NAME}.batch${k}]==] PROPERTIES"
      " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] LABELS [==[${NAME}]==]"
      " ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
  endforeach()
  file(WRITE "${LIST_FILE}" "${script}")
endif()
include("${LIST_FILE}")
