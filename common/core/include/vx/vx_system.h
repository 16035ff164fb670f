// Base types and the assertion macro of the core library. Every other header
// of the engine includes this one first.
#ifndef VX_SYSTEM_H
#define VX_SYSTEM_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

typedef int VX_BOOL;
typedef unsigned char VX_BYTE;
typedef unsigned short VX_WORD;
typedef uint32_t VX_DWORD;
typedef int32_t VX_INT32;
typedef uint32_t VX_UINT32;
typedef int64_t VX_INT64;
typedef uint64_t VX_UINT64;
typedef float VX_FLOAT;
typedef VX_BYTE* VX_LPBYTE;
typedef const VX_BYTE* VX_LPCBYTE;
typedef char* VX_LPSTR;
typedef const char* VX_LPCSTR;
typedef wchar_t VX_WCHAR;
typedef wchar_t* VX_LPWSTR;
typedef const wchar_t* VX_LPCWSTR;
typedef void* VX_LPVOID;
typedef const void* VX_LPCVOID;
typedef uintptr_t VX_UINTPTR;
typedef intptr_t VX_INTPTR;
typedef int VX_FILESIZE;

// Opaque iteration handle of the lists and maps.
struct __VX_POSITION;
typedef __VX_POSITION* VX_POSITION;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

static_assert(sizeof(wchar_t) == 4, "wide strings hold one code point per 32-bit wchar_t");

#ifdef __cplusplus
extern "C" {
#endif
// Reports a violated invariant (condition text, function, file and line) on
// standard error and ends the process. Never returns.
[[noreturn]] void VX_AssertFailed(const char* condition, const char* function, const char* file,
                                  int line);
#ifdef __cplusplus
}
#endif

// Assertions stay on in every build: they guard invariants whose violation
// would otherwise corrupt data.
#define VX_ASSERT(cond) ((cond) ? (void)0 : VX_AssertFailed(#cond, __func__, __FILE__, __LINE__))

#define VX_ArraySize(a) (sizeof(a) / sizeof((a)[0]))

#endif  // VX_SYSTEM_H
