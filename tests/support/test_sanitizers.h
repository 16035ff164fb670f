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

#endif  // VX_TEST_SANITIZERS_H
