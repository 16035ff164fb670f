// Cryptographic primitives of the core library: AES (CBC), MD5, RC4, SHA-1
// and SHA-256. Plain functions over caller-provided context records: no
// allocation, no locking, no error results (bad lengths are assertions).
//
// Callers may pass any suitably aligned block of at least the sizes below as
// the context (the PDF crypt handler reserves 2048 bytes for AES and 1040 for
// RC4); the record types document the layout the functions use.
#ifndef VX_CRYPT_H
#define VX_CRYPT_H

#include "vx/vx_system.h"

class vx_string;

struct VX_AES_CONTEXT;
typedef void (*VX_AESBlockRoutine)(const VX_AES_CONTEXT* ctx, const VX_BYTE* in, VX_BYTE* out);

struct VX_AES_CONTEXT {
  VX_DWORD encKeys[120];  // expanded key, big-endian words
  VX_DWORD decKeys[120];  // equivalent inverse cipher schedule
  VX_AESBlockRoutine encrypt;
  VX_AESBlockRoutine decrypt;
  VX_DWORD iv[8];  // CBC chaining vector, the first Nb words are used
  int Nb;
  int Nr;
};

struct VX_MD5_CONTEXT {
  VX_DWORD total[2];  // bit count, low word first
  VX_DWORD state[4];
  VX_BYTE buffer[64];
};

struct VX_RC4_CONTEXT {
  int x;
  int y;
  int m[256];
};

struct VX_SHA1_CONTEXT {
  VX_DWORD h[5];
  VX_BYTE block[64];
  int blkused;
  VX_DWORD lenhi;
  VX_DWORD lenlo;
};

struct VX_SHA256_CONTEXT {
  VX_DWORD total[2];  // byte count, low word first
  VX_DWORD state[8];
  VX_BYTE buffer[64];
};

#define VX_AES_CONTEXT_SIZE 2048
#define VX_RC4_CONTEXT_SIZE 1040
static_assert(sizeof(VX_AES_CONTEXT) <= VX_AES_CONTEXT_SIZE,
              "AES context must fit its reserved block");
static_assert(sizeof(VX_RC4_CONTEXT) <= VX_RC4_CONTEXT_SIZE,
              "RC4 context must fit its reserved block");

#ifdef __cplusplus
extern "C" {
#endif

// AES / Rijndael. blocklen and keylen are 16, 24 or 32; the CBC calls work on
// 16-byte blocks and need a length that is a multiple of 16. dest may equal src.
void VX_AESSetKey(void* context, int blocklen, const VX_BYTE* key, int keylen);
void VX_AESSetIV(void* context, const VX_BYTE* iv);
void VX_AESEncrypt(void* context, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD size);
void VX_AESDecrypt(void* context, VX_BYTE* dest, const VX_BYTE* src, VX_DWORD size);

void VX_MD5Start(void* context);
void VX_MD5Update(void* context, const VX_BYTE* data, size_t size);
void VX_MD5Finish(void* context, VX_BYTE digest[16]);
void VX_MD5Generate(const VX_BYTE* data, size_t size, VX_BYTE digest[16]);

// The key is used cyclically and must be at least one byte long.
void VX_RC4Setup(void* context, const VX_BYTE* key, VX_DWORD length);
void VX_RC4Crypt(void* context, VX_BYTE* data, int length);
void VX_RC4CryptBlock(VX_BYTE* data, int length, const VX_BYTE* key, int keylen);

void VX_SHA1Start(void* context);
void VX_SHA1Update(void* context, const VX_BYTE* data, int size);
void VX_SHA1Finish(void* context, VX_BYTE digest[20]);
void VX_SHA1Generate(const VX_BYTE* data, int size, VX_BYTE digest[20]);

void VX_SHA256Start(void* context);
void VX_SHA256Update(void* context, const VX_BYTE* data, size_t size);
void VX_SHA256Finish(void* context, VX_BYTE digest[32]);
void VX_SHA256Generate(const VX_BYTE* data, VX_DWORD size, VX_BYTE digest[32]);

#ifdef __cplusplus
}

// 32 lower-case hexadecimal digits of the MD5 of the string's bytes (a C++
// string: outside the C interface).
vx_string VX_MD5Digest(const vx_string& str);
#endif

#endif  // VX_CRYPT_H
