# Run by CTest before testing (see vx_test_binary): registers one test per
# GoogleTest suite of a binary, so that the sanitizer start-up is paid once
# per suite instead of once per case. Suites of more cases run in chunks, so
# that cases over the corpus (parameterised, one per file) and suites with
# several slow cases run in parallel. Inputs: VX_TEST_EXE, VX_TEST_PREFIX, VX_TEST_WORKDIR,
# VX_TEST_LAUNCHER (a command each suite runs under, e.g. the reaper; may be empty).
# A ThreadSanitizer report fails the suite that caused it; the Qt
# libraries, not built with the sanitizer, are left out (see the file).
set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_CURRENT_LIST_DIR}/tsan.supp")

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

# Cases per chunk of a long suite.
set(chunk_size 6)

# What earlier runs measured (vx_test_costs.txt): a clean build folder has
# no timings of its own, and CTest would start the slowest tests last, so
# that a run ends long after most cores went idle. A suite marked "alone"
# runs each case as a test of its own: its slow cases run side by side.
include("${CMAKE_CURRENT_LIST_DIR}/vx_test_costs.cmake")
vx_read_test_costs()

set(suite "")
set(names "")
set(pending "")
macro(flush_suite)
  if(pending)
    list(LENGTH pending count)
    # (list(FIND): CTest reads this file without the policies of a project.)
    list(FIND vx_alone_suites "${VX_TEST_PREFIX}.${suite}" alone_at)
    if(alone_at GREATER -1)
      foreach(case IN LISTS pending)
        list(APPEND names "${VX_TEST_PREFIX}.${suite}.${case}")
        add_test("${VX_TEST_PREFIX}.${suite}.${case}" ${VX_TEST_LAUNCHER} "${VX_TEST_EXE}" "--gtest_filter=${suite}.${case}")
      endforeach()
    elseif(count LESS_EQUAL chunk_size)
      list(APPEND names "${VX_TEST_PREFIX}.${suite}")
      add_test("${VX_TEST_PREFIX}.${suite}" ${VX_TEST_LAUNCHER} "${VX_TEST_EXE}" "--gtest_filter=${suite}.*")
    else()
      set(part 0)
      set(filter "")
      set(in_chunk 0)
      foreach(case IN LISTS pending)
        string(APPEND filter "${suite}.${case}:")
        math(EXPR in_chunk "${in_chunk} + 1")
        if(in_chunk EQUAL chunk_size)
          math(EXPR part "${part} + 1")
          list(APPEND names "${VX_TEST_PREFIX}.${suite}.${part}")
          add_test("${VX_TEST_PREFIX}.${suite}.${part}" ${VX_TEST_LAUNCHER} "${VX_TEST_EXE}" "--gtest_filter=${filter}")
          set(filter "")
          set(in_chunk 0)
        endif()
      endforeach()
      if(in_chunk GREATER 0)
        math(EXPR part "${part} + 1")
        list(APPEND names "${VX_TEST_PREFIX}.${suite}.${part}")
        add_test("${VX_TEST_PREFIX}.${suite}.${part}" ${VX_TEST_LAUNCHER} "${VX_TEST_EXE}" "--gtest_filter=${filter}")
      endif()
    endif()
  endif()
  set(pending "")
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ]+)\\.$")
    flush_suite()
    set(suite "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  ([^ ]+)$")
    set(case "${CMAKE_MATCH_1}")
    if(NOT case MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
      list(APPEND pending "${case}")
    endif()
  endif()
endforeach()
flush_suite()

# Suites that show a use of a stack frame after its return run with
# AddressSanitizer's detector of it, which costs every call a frame on the
# heap: only these.
set(stack_return_suites "test_pdf.ObjStmStreamMember")

foreach(name IN LISTS names)
  set(suite_env "${env}")
  foreach(s IN LISTS stack_return_suites)
    if(name STREQUAL s OR name MATCHES "^${s}\\.")
      string(REPLACE "ASAN_OPTIONS=" "ASAN_OPTIONS=detect_stack_use_after_return=1:" suite_env
                     "${suite_env}")
    endif()
  endforeach()
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${suite_env}" WORKING_DIRECTORY "${VX_TEST_WORKDIR}")
  vx_test_cost_properties("${name}")
endforeach()
