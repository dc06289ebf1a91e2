# Run by CTest when it reads the tests (TEST_INCLUDE_FILES of tests/unit): adds one test per GoogleTest
# case of a unit program (or, with GROUP suite, one per test suite), so that a failure names its test.
# The cases are listed by the program itself under Wine (--gtest_list_tests) in CTest's environment,
# once per build of the program (the list is kept beside it). A program that cannot list its cases
# becomes one failing test that says so, instead of tests that silently vanish.
#
# Set by the include file that calls it: KU_CMAKE, KU_NAME, KU_EXE, KU_EMULATOR, KU_WORKDIR, KU_GROUP (case|suite),
# KU_LIST (where the list is kept), KU_PROPERTIES (the properties of every test, a list of key value)
# and KU_ENVIRONMENT (its environment, a list).
if(NOT EXISTS "${KU_LIST}" OR "${KU_EXE}" IS_NEWER_THAN "${KU_LIST}")
  execute_process(COMMAND ${KU_CMAKE} -E env WINEDEBUG=-all ${KU_EMULATOR} "${KU_EXE}" --gtest_list_tests
                  WORKING_DIRECTORY "${KU_WORKDIR}" OUTPUT_VARIABLE listed ERROR_VARIABLE errors
                  RESULT_VARIABLE status TIMEOUT 120)
  if(NOT status EQUAL 0)
    string(REPLACE "'" "" errors "${errors}")
    add_test("${KU_NAME}.cases_not_listed" sh -c "echo '${KU_EXE} --gtest_list_tests failed (${status}): ${errors}'; exit 1")
    set_tests_properties("${KU_NAME}.cases_not_listed" PROPERTIES LABELS unit)
    return()
  endif()
  file(WRITE "${KU_LIST}" "${listed}")
endif()
file(STRINGS "${KU_LIST}" lines)
set(current "")
set(names "")
foreach(line IN LISTS lines)
  # A parameterised case is followed by its parameter as a comment; wide output ends lines in CR.
  string(REGEX REPLACE "[ \t]*#.*$" "" line "${line}")
  string(REGEX REPLACE "\r$" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(current "${CMAKE_MATCH_1}")
    if(KU_GROUP STREQUAL "suite")
      list(APPEND names "${current}")
    endif()
  elseif(line MATCHES "^  ([^ ].*)$" AND KU_GROUP STREQUAL "case")
    list(APPEND names "${current}.${CMAKE_MATCH_1}")
  endif()
endforeach()
foreach(name IN LISTS names)
  if(KU_GROUP STREQUAL "suite")
    set(filter "${name}.*")
  else()
    set(filter "${name}")
  endif()
  add_test("${KU_NAME}.${name}" ${KU_EMULATOR} "${KU_EXE}" "--gtest_filter=${filter}")
  set_tests_properties("${KU_NAME}.${name}" PROPERTIES WORKING_DIRECTORY "${KU_WORKDIR}" ${KU_PROPERTIES}
                      ENVIRONMENT "${KU_ENVIRONMENT}")
endforeach()
