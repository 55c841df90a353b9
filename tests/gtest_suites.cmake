# Run by CTest before the tests (from the include file that qz_test_suite
# writes): one test per GoogleTest test suite of EXECUTABLE, named
# <executable>.<suite> and run as `EXECUTABLE --gtest_filter=<suite>.*`, so
# each suite's tests share one process. The list is read from the executable
# again only when it is newer than the list written last time.
#
# Expects EXECUTABLE, NAME (the executable's target name), LIST_FILE (the
# written list) and WORKING_DIRECTORY.

if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXECUTABLE}"
   OR NOT "${LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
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
  set(script "")
  set(count 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND script
        "add_test([==[${NAME}.${suite}]==] [==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${NAME}.${suite}]==] PROPERTIES"
        " WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] LABELS [==[${NAME}]==])\n")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  if(count EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} lists no test suite:\n${listing}")
  endif()
  file(WRITE "${LIST_FILE}" "${script}")
endif()
include("${LIST_FILE}")
