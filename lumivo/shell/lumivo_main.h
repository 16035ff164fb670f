// The client's start-up and shutdown, shared by the lumivo program and the
// end-to-end test that drives the same client from inside.
#ifndef LUMIVO_MAIN_H
#define LUMIVO_MAIN_H

#include <functional>
#include <string>

class ZAZBrowserWindow;

// Runs the client: settings, single instance, relay, reader application,
// modules, the browser window on the setting "server", the event loop and
// the shutdown. `started` (optional) runs once the first window exists and
// before the event loop. Returns the event loop's result, or -1 when
// another instance runs. The browser folder to empty at the very end (the
// option to clear the cache) is written to `clearAtExit`.
int LV_RunClient(int argc, char** argv, const std::function<void(ZAZBrowserWindow*)>& started,
                 std::string* clearAtExit);

#endif  // LUMIVO_MAIN_H
