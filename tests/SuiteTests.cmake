# Run by ctest before the tests (TEST_INCLUDE_FILES): registers one test per gtest
# suite of a test program, named "Suite.*" and running exactly that filter, so that a
# suite pays for one process start instead of one per case. The suites of
# ACRE_SUITE_CASE_BY_CASE run one process per case ("Suite.Case"): their fixtures leave
# behind what a process keeps (a bus connection, the environment).
#
# Set by the caller (ACRE_SUITE_SETTINGS, the file that sets them): ACRE_SUITE_PROGRAM,
# ACRE_SUITE_LIST (where the registrations are
# kept between runs), ACRE_SUITE_ENVIRONMENT, ACRE_SUITE_PROPERTIES,
# ACRE_SUITE_CASE_BY_CASE, ACRE_SUITE_CASE_TIMEOUT, ACRE_SUITE_LONG_CASE_TIMEOUT, ACRE_SUITE_LOCALE (the suites that
# get the label "locale"), ACRE_SUITE_LANGUAGES (the machine languages those suites run
# under once more, each a test of its own: "Suite.*@de_DE").

if(NOT EXISTS "${ACRE_SUITE_PROGRAM}")
  get_filename_component(_program_name "${ACRE_SUITE_PROGRAM}" NAME)
  add_test("${_program_name}_NOT_BUILT" "${ACRE_SUITE_PROGRAM}")
  return()
endif()

if(NOT EXISTS "${ACRE_SUITE_LIST}"
   OR "${ACRE_SUITE_PROGRAM}" IS_NEWER_THAN "${ACRE_SUITE_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${ACRE_SUITE_LIST}"
   OR "${ACRE_SUITE_SETTINGS}" IS_NEWER_THAN "${ACRE_SUITE_LIST}")
  execute_process(COMMAND "${ACRE_SUITE_PROGRAM}" --gtest_list_tests
                  OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result
                  TIMEOUT 60)
  if(NOT _result EQUAL 0)
    message(FATAL_ERROR "${ACRE_SUITE_PROGRAM} --gtest_list_tests failed (${_result}):\n${_errors}")
  endif()

  # The listing: "Suite." lines, each followed by its "  Case" lines; typed and
  # parameterised ones carry a "  # ..." remark that is not part of the name.
  string(REPLACE ";" "\\;" _listing "${_listing}")
  string(REPLACE "\n" ";" _lines "${_listing}")
  set(_suites)
  set(_suite "")
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE " *#.*$" "" _line "${_line}")
    if(_line MATCHES "^([^ ]+)\\.$")
      set(_suite "${CMAKE_MATCH_1}")
      list(APPEND _suites "${_suite}")
      set(_cases_${_suite})
    elseif(_line MATCHES "^  +([^ ]+)$" AND NOT _suite STREQUAL "")
      list(APPEND _cases_${_suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(_registrations "")
  foreach(_suite IN LISTS _suites)
    if(_suite MATCHES "^DISABLED_|/DISABLED_")
      continue()
    endif()
    set(_runs)
    list(FIND ACRE_SUITE_CASE_BY_CASE "${_suite}" _case_by_case)
    if(_case_by_case GREATER -1)
      foreach(_case IN LISTS _cases_${_suite})
        if(NOT _case MATCHES "^DISABLED_")
          list(APPEND _runs "${_suite}.${_case}")
        endif()
      endforeach()
      set(_timeout ${ACRE_SUITE_LONG_CASE_TIMEOUT})
    else()
      list(LENGTH _cases_${_suite} _count)
      math(EXPR _timeout "${ACRE_SUITE_CASE_TIMEOUT} * ${_count}")
      # A hung case should not hold the run for an hour.
      if(_timeout GREATER 900)
        set(_timeout 900)
      endif()
      list(APPEND _runs "${_suite}.*")
    endif()
    # A suite of dates, times and numbers runs in the machine's language (the others in
    # the C locale, TestMain.cpp), and carries the label the test script runs again
    # under other languages.
    set(_labels "")
    set(_environment "${ACRE_SUITE_ENVIRONMENT}")
    list(FIND ACRE_SUITE_LOCALE "${_suite}" _locale)
    if(_locale GREATER -1)
      set(_labels " LABELS locale")
      list(APPEND _environment "ACRE_TEST_MACHINE_LOCALE=1")
    endif()
    foreach(_run IN LISTS _runs)
      string(APPEND _registrations
             "add_test([==[${_run}]==] [==[${ACRE_SUITE_PROGRAM}]==] [==[--gtest_filter=${_run}]==])\n"
             "set_tests_properties([==[${_run}]==] PROPERTIES TIMEOUT ${_timeout}"
             " SKIP_REGULAR_EXPRESSION [==[\\[ *SKIPPED *\\] .*none failed]==]"
             " ENVIRONMENT [==[${_environment}]==] ${ACRE_SUITE_PROPERTIES}${_labels})\n")
      # The same suite under each other language, in the one run of every test, so that
      # no language waits for the slowest suite of the one before it. Qt takes its locale
      # from LANG even where the system has no such locale installed; the LC_ variables
      # would come before it.
      if(_locale GREATER -1)
        foreach(_language IN LISTS ACRE_SUITE_LANGUAGES)
          string(REGEX REPLACE "\\..*$" "" _short "${_language}")
          string(APPEND _registrations
                 "add_test([==[${_run}@${_short}]==] [==[${ACRE_SUITE_PROGRAM}]==] [==[--gtest_filter=${_run}]==])\n"
                 "set_tests_properties([==[${_run}@${_short}]==] PROPERTIES TIMEOUT ${_timeout}"
                 " SKIP_REGULAR_EXPRESSION [==[\\[ *SKIPPED *\\] .*none failed]==]"
                 " ENVIRONMENT [==[${_environment};LANG=${_language}]==]"
                 " ENVIRONMENT_MODIFICATION [==[LC_ALL=unset:;LC_MESSAGES=unset:;LC_NUMERIC=unset:;LC_TIME=unset:]==]"
                 " ${ACRE_SUITE_PROPERTIES}${_labels})\n")
        endforeach()
      endif()
    endforeach()
  endforeach()
  file(WRITE "${ACRE_SUITE_LIST}" "${_registrations}")
endif()

include("${ACRE_SUITE_LIST}")
