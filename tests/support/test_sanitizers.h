// Whether this test program is built with a sanitizer. GCC and clang say so
// differently (GCC's __SANITIZE_ADDRESS__, clang's __has_feature): tests
// that size their work or their bounds by the build read these instead.
#ifndef VX_TEST_SANITIZERS_H
#define VX_TEST_SANITIZERS_H

#if defined(__SANITIZE_ADDRESS__)
#define VX_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VX_TEST_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(VX_TEST_ASAN)
#define VX_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(VX_TEST_TSAN)
#define VX_TEST_TSAN 1
#endif
#endif

#if defined(VX_TEST_ASAN)
#include <dirent.h>
#include <sanitizer/lsan_interface.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#endif

#ifdef __cplusplus
namespace vxtest {
// What `make` allocates (the Qt application object, whose platform keeps
// what it makes at start to the end of the process) left out of the leak
// checker's count. Excused by a suppression instead, it made the checker
// start the symbolizer on the whole program at every exit: a quarter of a
// second of a core for each test process.
template <class F>
auto Untracked(F make) -> decltype(make()) {
#if defined(VX_TEST_ASAN)
  struct disabled {
    disabled() { __lsan_disable(); }
    ~disabled() { __lsan_enable(); }
  } scope;
#endif
  return make();
}

// Waits (at most two seconds) until Qt's threads that end with the
// application have ended: deleting it returns once the network manager's
// thread has said it finished, but the thread still runs its thread-local
// destructors, which free what OpenSSL keeps per thread. The leak checker,
// looking at memory at exit meanwhile, took that for leaks (3 runs in 150
// of a suite that makes TLS calls, each with that thread still there).
inline void AwaitQtThreadsEnding() {
#if defined(VX_TEST_ASAN)
  static const char* const kEnding[] = {"QNetworkAccessM", "Qt bearer threa", "Thread (pooled)"};
  for (int waited = 0; waited < 2000; waited += 5) {
    bool ending = false;
    if (DIR* tasks = opendir("/proc/self/task")) {
      while (dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char path[64], name[32] = "";
        snprintf(path, sizeof path, "/proc/self/task/%s/comm", task->d_name);
        if (FILE* comm = fopen(path, "r")) {
          if (!fgets(name, sizeof name, comm)) name[0] = 0;
          fclose(comm);
        }
        name[strcspn(name, "\n")] = 0;
        for (const char* each : kEnding) ending = ending || strcmp(name, each) == 0;
      }
      closedir(tasks);
    }
    if (!ending) return;
    usleep(5000);
  }
#endif
}
}  // namespace vxtest
#endif

#endif  // VX_TEST_SANITIZERS_H
