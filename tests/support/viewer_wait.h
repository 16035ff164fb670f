// The end of a shell script that started a viewer as `pid`: waits for it
// to end, ending it after 30 s, and prints "exit=<status>". Nothing it
// starts outlives it: a watchdog subshell killed before its own sleep had
// started would leave that sleep behind, which the test's reaper counts
// as a failure.
#pragma once

namespace vxtest {

inline const char kAwaitViewerEnd[] =
    "timeout 30 tail --pid=$pid -f /dev/null || kill $pid 2>/dev/null\n"
    "wait $pid; code=$?; echo \"exit=$code\"\n";

}  // namespace vxtest
