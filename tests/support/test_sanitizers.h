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
#include <sanitizer/lsan_interface.h>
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
}  // namespace vxtest
#endif

#endif  // VX_TEST_SANITIZERS_H
