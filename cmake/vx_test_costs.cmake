# The measured table of cmake/vx_test_costs.txt, read when the tests are
# registered: at configure time for the tests of tests/, fuzz/ and bench/
# (vx_apply_test_costs at the end of each folder), when CTest starts for the
# GoogleTest suites (vx_discover_suites.cmake).
#
# A test that mostly waits on a display, a server or a timer ("waits" in
# the table) starts before all the others: scripts/test.sh builds the next
# configuration beside the tests, and that build takes the processor time
# the waiting tests leave. Started among the others, they left cores idle
# once it was done (on two cores, half of them for minutes). Each still
# holds the processors it uses: run beside more tests, the viewers' own
# time limits ran out on two loaded cores.

macro(vx_read_test_costs)
  set(vx_cost_prefixes "")
  set(vx_cost_values "")
  set(vx_alone_suites "")
  set(vx_waiting "")
  file(STRINGS "${VX_TEST_COSTS_FILE}" vx_cost_lines REGEX "^[^#]")
  foreach(line IN LISTS vx_cost_lines)
    if(line MATCHES "^([^ ]+) +alone$")
      list(APPEND vx_alone_suites "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+) +waits$")
      list(APPEND vx_waiting "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+) +([0-9.]+)$")
      list(APPEND vx_cost_prefixes "${CMAKE_MATCH_1}")
      list(APPEND vx_cost_values "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endmacro()
set(VX_TEST_COSTS_FILE "${CMAKE_CURRENT_LIST_DIR}/vx_test_costs.txt")

# The longest start of a name among a list of starts (empty: none).
function(vx_longest_start name starts out)
  set(best "")
  set(best_length 0)
  foreach(start IN LISTS starts)
    string(LENGTH "${start}" length)
    string(SUBSTRING "${name}" 0 ${length} head)
    if(head STREQUAL start AND length GREATER best_length)
      set(best "${start}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Sets a test's COST from the table: CTest starts the costliest first, a
# waiting one above every cost the table gives, and one that takes several
# processors above those. Such a test is also labelled "several-cores":
# CTest starts it only once its processors are all free and fills a free
# one with any smaller test meanwhile, and a fixture's setup, which goes
# before every other test, takes one at the start. Among the others it
# waited to the end and ran there alone (the shell's floods, on two cores,
# last in every run): scripts/test.sh runs the label first, in a CTest of
# its own. PROCESSORS, when given, is the test's own. (After
# vx_read_test_costs in the same scope.)
function(vx_test_cost_properties name)
  set(processors "${ARGN}")
  set(cost 0)
  vx_longest_start("${name}" "${vx_cost_prefixes}" start)
  if(NOT start STREQUAL "")
    list(FIND vx_cost_prefixes "${start}" at)
    list(GET vx_cost_values ${at} cost)
  endif()
  vx_longest_start("${name}" "${vx_waiting}" waits)
  if(NOT waits STREQUAL "")
    math(EXPR cost "100000 + ${cost}")
  endif()
  if(processors GREATER 1)
    math(EXPR cost "200000 * (${processors} - 1) + ${cost}")
    set_property(TEST "${name}" APPEND PROPERTY LABELS several-cores)
  endif()
  if(NOT cost EQUAL 0)
    set_tests_properties("${name}" PROPERTIES COST "${cost}")
  endif()
endfunction()

# Every test of the current folder.
function(vx_apply_test_costs)
  vx_read_test_costs()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} PROCESSORS processors)
    vx_test_cost_properties(${test} "${processors}")
  endforeach()
endfunction()
