// lumivo: the client. The trial's site in the browser shell, the reader
// inside it, one instance per user.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <QDir>
#include <QString>

#include "lumivo_main.h"

namespace {
std::string g_BrowserFolderToClear;
void ClearBrowserFolderAtExit() {
  if (g_BrowserFolderToClear.empty()) return;
  // The browser's helper processes (network service, cache) may still be
  // writing their last state: let them end first, for a few seconds at most.
  for (int i = 0; i < 100; ++i) {
    pid_t child = waitpid(-1, nullptr, WNOHANG);
    if (child < 0) break;  // no children left
    if (child == 0) usleep(50 * 1000);
  }
  QDir(QString::fromStdString(g_BrowserFolderToClear)).removeRecursively();
}
}  // namespace

int main(int argc, char** argv) {
  // Registered first, so it runs after everything the libraries leave for
  // the end of the process.
  std::atexit(ClearBrowserFolderAtExit);
  return LV_RunClient(argc, argv, nullptr, &g_BrowserFolderToClear);
}
