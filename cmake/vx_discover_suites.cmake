# Run by CTest before testing (see vx_test_binary): registers one test per
# GoogleTest suite of a binary, so that the sanitizer start-up is paid once
# per suite instead of once per case. Parameterised suites (named
# Prefix/Suite) register each case on its own, so that cases over the corpus
# run in parallel. Inputs: VX_TEST_EXE, VX_TEST_PREFIX, VX_TEST_WORKDIR.
set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

if(NOT EXISTS "${VX_TEST_EXE}")
  # Fails loudly rather than running nothing.
  add_test("${VX_TEST_PREFIX}.NOT_BUILT" "${VX_TEST_EXE}")
  return()
endif()

execute_process(COMMAND "${VX_TEST_EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${VX_TEST_WORKDIR}"
  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  add_test("${VX_TEST_PREFIX}.LIST_FAILED" "${VX_TEST_EXE}" --gtest_list_tests)
  return()
endif()

# Parameter comments may hold any character; keep only the names.
string(REGEX REPLACE "[ ]*#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suite "")
set(names "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "/" AND NOT suite MATCHES "^DISABLED_")
      list(APPEND names "${VX_TEST_PREFIX}.${suite}")
      add_test("${VX_TEST_PREFIX}.${suite}" "${VX_TEST_EXE}" "--gtest_filter=${suite}.*")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND suite MATCHES "/")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND names "${VX_TEST_PREFIX}.${suite}.${case}")
      add_test("${VX_TEST_PREFIX}.${suite}.${case}" "${VX_TEST_EXE}" "--gtest_filter=${suite}.${case}")
    endif()
  endif()
endforeach()

foreach(name IN LISTS names)
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${env}" WORKING_DIRECTORY "${VX_TEST_WORKDIR}")
endforeach()
