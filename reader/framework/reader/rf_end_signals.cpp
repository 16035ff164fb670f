#include "framework/reader/rf_end_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include "framework/base/rf_log.h"
#include "framework/reader/rf_rescue.h"

namespace {

const int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The pipe from the ending signals' handler to the event loop.
int g_Pipe[2] = {-1, -1};
// Set by the handler once a signal waits for the event loop.
volatile sig_atomic_t g_EndPending = 0;

const char* SignalName(int sig) {
  switch (sig) {
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGFPE:
      return "SIGFPE";
    case SIGILL:
      return "SIGILL";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "a signal";
  }
}

// Ends the process by `sig` itself, as it would have ended unhandled.
void EndBy(int sig) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void OnEndSignal(int sig) {
  // A second signal while the first waits: the event loop is not coming
  // back (a script or dialog holds it), and whoever sends it means it.
  if (g_EndPending) {
    EndBy(sig);
    return;
  }
  g_EndPending = 1;
  const int saved = errno;
  const unsigned char byte = (unsigned char)sig;
  if (write(g_Pipe[1], &byte, 1) != 1) {
    // A full or closed pipe: the signal is as good as lost; end by it.
    errno = saved;
    EndBy(sig);
    return;
  }
  errno = saved;
}

// On the event loop: keep, then end by the signal.
void EndOnLoop(int fd) {
  unsigned char byte = 0;
  if (read(fd, &byte, 1) != 1) return;
  const int sig = byte;
  char cause[96];
  snprintf(cause, sizeof cause, "ended by %s", SignalName(sig));
  RF_RescueOpenDocuments(cause);
  fflush(stdout);
  fflush(stderr);
  EndBy(sig);
}

void OnCrashSignal(int sig) {
  // The crashed process may hold any lock and any damaged memory: only a
  // copy of it writes the changes, with a bounded time (SIGALRM ends it),
  // and what it writes is a new copy beside the user's file, never that
  // file. _Fork runs no fork handlers, so it takes no lock here.
  if (!RF_RescueRan()) {
    const pid_t child = _Fork();
    if (child == 0) {
      struct sigaction action = {};
      action.sa_handler = SIG_DFL;
      sigemptyset(&action.sa_mask);
      for (int s : kCrashSignals) sigaction(s, &action, nullptr);
      sigaction(SIGALRM, &action, nullptr);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      alarm(kRF_CrashKeepSeconds);
      char cause[96];
      snprintf(cause, sizeof cause, "a crash (%s)", SignalName(sig));
      RF_RescueOpenDocuments(cause);
      _exit(0);
    }
    if (child > 0) {
      int status = 0;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  EndBy(sig);
}

}  // namespace

void RF_InstallEndSignalHandlers() {
  if (g_Pipe[0] >= 0 || !QCoreApplication::instance()) return;
  if (pipe2(g_Pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    RF_Log(RF_LOG_READER, "no pipe for the ending signals: they keep nothing");
    g_Pipe[0] = g_Pipe[1] = -1;
  } else {
    QSocketNotifier* notifier =
        new QSocketNotifier(g_Pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [](int fd) { EndOnLoop(fd); });
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kEndSignals) sigaction(sig, &action, nullptr);
  }
  struct sigaction crash = {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) sigaction(sig, &crash, nullptr);
}
