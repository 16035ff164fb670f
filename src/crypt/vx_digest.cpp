// MD5, SHA-1 and SHA-256 message digests, and the RC4 stream cipher.
#include "vx/vx_crypt.h"

#include "vx/vx_string.h"

namespace {

// n must lie between 1 and 31; with 0 the other shift would be by 32 bits, which is undefined. The
// counts used in this file all fit.
inline VX_DWORD Rol(VX_DWORD x, int n) { return (x << n) | (x >> (32 - n)); }
inline VX_DWORD Ror(VX_DWORD x, int n) { return (x >> n) | (x << (32 - n)); }

// MD5 reads its words little-endian, while both SHA digests use the big-endian pair below. Working
// byte by byte makes the result independent of host byte order and allows unaligned input, which
// FeedBlocks may pass straight from the caller.
inline VX_DWORD LoadLE(const VX_BYTE* p) {
  return VX_DWORD(p[0]) | (VX_DWORD(p[1]) << 8) | (VX_DWORD(p[2]) << 16) | (VX_DWORD(p[3]) << 24);
}
inline void StoreLE(VX_BYTE* p, VX_DWORD v) {
  p[0] = VX_BYTE(v);
  p[1] = VX_BYTE(v >> 8);
  p[2] = VX_BYTE(v >> 16);
  p[3] = VX_BYTE(v >> 24);
}
inline VX_DWORD LoadBE(const VX_BYTE* p) {
  return (VX_DWORD(p[0]) << 24) | (VX_DWORD(p[1]) << 16) | (VX_DWORD(p[2]) << 8) | VX_DWORD(p[3]);
}
inline void StoreBE(VX_BYTE* p, VX_DWORD v) {
  p[0] = VX_BYTE(v >> 24);
  p[1] = VX_BYTE(v >> 16);
  p[2] = VX_BYTE(v >> 8);
  p[3] = VX_BYTE(v);
}

// ---------------------------------------------------------------- MD5

constexpr VX_DWORD kMd5K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Left-rotation counts per step; each row serves one round of 16 steps and repeats its four
// counts.
constexpr int kMd5R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

void Md5Block(VX_DWORD state[4], const VX_BYTE* p) {
  VX_DWORD m[16];
  for (int i = 0; i < 16; ++i) m[i] = LoadLE(p + 4 * i);
  VX_DWORD a = state[0], b = state[1], c = state[2], d = state[3];
  // Each 16-step round has its own mixing function f and its own order g of reading the message
  // words. The second round starts with words 1, 6, 11, the third with 5, 8, 11 and the fourth
  // with 0, 7, 14. The mask keeps g within the 16 words.
  for (int i = 0; i < 64; ++i) {
    VX_DWORD f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    // Old d is saved because it becomes the new a only after d has been overwritten. The sum for b
    // still needs the old a, so a is assigned last.
    VX_DWORD tmp = d;
    d = c;
    c = b;
    b = b + Rol(a + f + kMd5K[i] + m[g], kMd5R[i]);
    a = tmp;
  }
  // Adds the result to the incoming state instead of replacing it, which chains the blocks
  // together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

// ---------------------------------------------------------------- SHA-1

void Sha1Block(VX_DWORD h[5], const VX_BYTE* p) {
  VX_DWORD w[80];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE(p + 4 * i);
  // Stretches 16 message words to 80. The first new word, w[16], mixes w[13], w[8], w[2] and w[0],
  // so the loop has to run upwards.
  for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  VX_DWORD a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    VX_DWORD f, k;
    // The 80 steps form four groups of 20: bitwise choice, parity, majority, then parity again
    // with another constant.
    if (i < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (i < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (i < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    // Computed before the registers shift down, as it needs the old value of all five.
    VX_DWORD t = Rol(a, 5) + f + e + k + w[i];
    e = d;
    d = c;
    c = Rol(b, 30);
    b = a;
    a = t;
  }
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

// ---------------------------------------------------------------- SHA-256

constexpr VX_DWORD kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

void Sha256Block(VX_DWORD st[8], const VX_BYTE* p) {
  VX_DWORD w[64];
  for (int i = 0; i < 16; ++i) w[i] = LoadBE(p + 4 * i);
  for (int i = 16; i < 64; ++i) {
    // The third term in s0 and s1 is a plain shift, not a rotation, so bits do fall off there.
    VX_DWORD s0 = Ror(w[i - 15], 7) ^ Ror(w[i - 15], 18) ^ (w[i - 15] >> 3);
    VX_DWORD s1 = Ror(w[i - 2], 17) ^ Ror(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // w[16] is built from w[0], w[1], w[9] and w[14]; every later word likewise uses only earlier
    // ones.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  VX_DWORD a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7];
  for (int i = 0; i < 64; ++i) {
    VX_DWORD S1 = Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25);
    VX_DWORD ch = (e & f) ^ (~e & g);
    VX_DWORD t1 = h + S1 + ch + kSha256K[i] + w[i];
    VX_DWORD S0 = Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22);
    VX_DWORD maj = (a & b) ^ (a & c) ^ (b & c);
    VX_DWORD t2 = S0 + maj;
    // Registers move down from h to a so that each is copied before it is overwritten. Besides the
    // new a, e also takes in fresh data, through t1 added to the old d.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  st[0] += a;
  st[1] += b;
  st[2] += c;
  st[3] += d;
  st[4] += e;
  st[5] += f;
  st[6] += g;
  st[7] += h;
}

// Feeds bytes to a 64-byte block function: whole blocks straight from the
// caller's data, only the partial ends through the context buffer. 'used' is
// the number of bytes already waiting in the buffer.
template <typename BlockFn, typename State>
void FeedBlocks(BlockFn fn, State* state, VX_BYTE* buffer, VX_DWORD used, const VX_BYTE* data,
                VX_DWORD len) {
  // Returning early keeps an empty update from touching data at all. This function does not record
  // the new fill level; the callers derive it from their own counters.
  if (len == 0) return;
  if (used) {
    // used must be below 64. With 60 bytes waiting and 200 arriving, 4 bytes complete the buffered
    // block, three whole blocks (192 bytes) are hashed in place and the last 4 bytes are kept.
    VX_DWORD fill = 64 - used;
    if (len < fill) {
      memcpy(buffer + used, data, len);
      return;
    }
    memcpy(buffer + used, data, fill);
    fn(state, buffer);
    data += fill;
    len -= fill;
  }
  while (len >= 64) {
    fn(state, data);
    data += 64;
    len -= 64;
  }
  // The buffer is empty at this point, so the remainder goes to its start.
  if (len) memcpy(buffer, data, len);
}

}  // namespace

extern "C" {

// ---------------------------------------------------------------- MD5

void VX_MD5Start(void* context) {
  VX_MD5_CONTEXT* ctx = static_cast<VX_MD5_CONTEXT*>(context);
  // total is a 64-bit message length in bits, low word first. The fill level of the buffer is
  // derived from it, so zeroing it also empties the buffer.
  ctx->total[0] = ctx->total[1] = 0;
  ctx->state[0] = 0x67452301;
  ctx->state[1] = 0xefcdab89;
  ctx->state[2] = 0x98badcfe;
  ctx->state[3] = 0x10325476;
}

void VX_MD5Update(void* context, const VX_BYTE* data, size_t size) {
  VX_MD5_CONTEXT* ctx = static_cast<VX_MD5_CONTEXT*>(context);
  VX_DWORD len = static_cast<VX_DWORD>(size);
  // Has to be read before total is advanced, since it describes the bytes already buffered. The
  // shift turns bits into bytes.
  VX_DWORD used = (ctx->total[0] >> 3) & 63;
  // The shift loses the top three bits of len; they are added to the high word below. A len of
  // 0x20000000 gives bits = 0 and adds 1 to total[1].
  VX_DWORD bits = len << 3;
  ctx->total[0] += bits;
  // An unsigned sum smaller than one of its addends has wrapped, so a carry is due.
  if (ctx->total[0] < bits) ctx->total[1]++;
  ctx->total[1] += len >> 29;
  FeedBlocks(Md5Block, ctx->state, ctx->buffer, used, data, len);
}

void VX_MD5Finish(void* context, VX_BYTE digest[16]) {
  VX_MD5_CONTEXT* ctx = static_cast<VX_MD5_CONTEXT*>(context);
  VX_BYTE lenbytes[8];
  // The length is captured first because the padding itself goes through VX_MD5Update and
  // increases total.
  StoreLE(lenbytes, ctx->total[0]);
  StoreLE(lenbytes + 4, ctx->total[1]);
  VX_DWORD used = (ctx->total[0] >> 3) & 63;
  static const VX_BYTE kPad[64] = {0x80};
  // Pads with 0x80 and zeros up to 56 bytes modulo 64, leaving room for the 8 length bytes. With 3
  // bytes used it adds 53; with 60 used it adds 60 and spills into another block. The result is 1
  // to 64, so kPad is long enough and at least the 0x80 is added.
  VX_MD5Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
  VX_MD5Update(ctx, lenbytes, 8);
  for (int i = 0; i < 4; ++i) StoreLE(digest + 4 * i, ctx->state[i]);
}

// One-shot form of the Start, Update, Finish sequence on a local context.
void VX_MD5Generate(const VX_BYTE* data, size_t size, VX_BYTE digest[16]) {
  VX_MD5_CONTEXT ctx;
  VX_MD5Start(&ctx);
  VX_MD5Update(&ctx, data, size);
  VX_MD5Finish(&ctx, digest);
}

// ---------------------------------------------------------------- SHA-1

void VX_SHA1Start(void* context) {
  VX_SHA1_CONTEXT* ctx = static_cast<VX_SHA1_CONTEXT*>(context);
  ctx->h[0] = 0x67452301;
  ctx->h[1] = 0xefcdab89;
  ctx->h[2] = 0x98badcfe;
  ctx->h[3] = 0x10325476;
  ctx->h[4] = 0xc3d2e1f0;
  // SHA-1 stores its fill level explicitly, and lenhi:lenlo counts bytes, not bits as the MD5
  // counter does.
  ctx->blkused = 0;
  ctx->lenhi = ctx->lenlo = 0;
}

void VX_SHA1Update(void* context, const VX_BYTE* data, int size) {
  VX_SHA1_CONTEXT* ctx = static_cast<VX_SHA1_CONTEXT*>(context);
  // size is signed here; zero and negative values are ignored and leave the context unchanged.
  if (size <= 0) return;
  VX_DWORD len = static_cast<VX_DWORD>(size);
  ctx->lenlo += len;
  if (ctx->lenlo < len) ctx->lenhi++;
  VX_DWORD used = static_cast<VX_DWORD>(ctx->blkused);
  FeedBlocks(Sha1Block, ctx->h, ctx->block, used, data, len);
  // Only the bytes beyond the last whole block remain buffered: 60 used plus 200 new leaves 260 &
  // 63 = 4.
  ctx->blkused = static_cast<int>((used + len) & 63);
}

void VX_SHA1Finish(void* context, VX_BYTE digest[20]) {
  VX_SHA1_CONTEXT* ctx = static_cast<VX_SHA1_CONTEXT*>(context);
  VX_BYTE lenbytes[8];
  // Turns the byte count into a 64-bit bit count, high word first. The three bits shifted out of
  // lenlo move into the high word: lenlo = 0x20000000 gives 1 and 0.
  StoreBE(lenbytes, (ctx->lenhi << 3) | (ctx->lenlo >> 29));
  StoreBE(lenbytes + 4, ctx->lenlo << 3);
  int used = ctx->blkused;
  static const VX_BYTE kPad[64] = {0x80};
  VX_SHA1Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
  VX_SHA1Update(ctx, lenbytes, 8);
  for (int i = 0; i < 5; ++i) StoreBE(digest + 4 * i, ctx->h[i]);
}

void VX_SHA1Generate(const VX_BYTE* data, int size, VX_BYTE digest[20]) {
  VX_SHA1_CONTEXT ctx;
  VX_SHA1Start(&ctx);
  VX_SHA1Update(&ctx, data, size);
  VX_SHA1Finish(&ctx, digest);
}

// ---------------------------------------------------------------- SHA-256

void VX_SHA256Start(void* context) {
  VX_SHA256_CONTEXT* ctx = static_cast<VX_SHA256_CONTEXT*>(context);
  static const VX_DWORD kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  ctx->total[0] = ctx->total[1] = 0;
  memcpy(ctx->state, kInit, sizeof(kInit));
}

void VX_SHA256Update(void* context, const VX_BYTE* data, size_t size) {
  VX_SHA256_CONTEXT* ctx = static_cast<VX_SHA256_CONTEXT*>(context);
  VX_DWORD len = static_cast<VX_DWORD>(size);
  // total counts bytes for SHA-256, so the low six bits are the fill level without any shift.
  VX_DWORD used = ctx->total[0] & 63;
  ctx->total[0] += len;
  if (ctx->total[0] < len) ctx->total[1]++;
  FeedBlocks(Sha256Block, ctx->state, ctx->buffer, used, data, len);
}

void VX_SHA256Finish(void* context, VX_BYTE digest[32]) {
  VX_SHA256_CONTEXT* ctx = static_cast<VX_SHA256_CONTEXT*>(context);
  VX_BYTE lenbytes[8];
  // Must precede the padding calls, which advance total. The conversion to a big-endian bit count
  // is the same as for SHA-1.
  StoreBE(lenbytes, (ctx->total[1] << 3) | (ctx->total[0] >> 29));
  StoreBE(lenbytes + 4, ctx->total[0] << 3);
  VX_DWORD used = ctx->total[0] & 63;
  static const VX_BYTE kPad[64] = {0x80};
  VX_SHA256Update(ctx, kPad, used < 56 ? 56 - used : 120 - used);
  VX_SHA256Update(ctx, lenbytes, 8);
  for (int i = 0; i < 8; ++i) StoreBE(digest + 4 * i, ctx->state[i]);
}

void VX_SHA256Generate(const VX_BYTE* data, VX_DWORD size, VX_BYTE digest[32]) {
  VX_SHA256_CONTEXT ctx;
  VX_SHA256Start(&ctx);
  VX_SHA256Update(&ctx, data, size);
  VX_SHA256Finish(&ctx, digest);
}

// ---------------------------------------------------------------- RC4

void VX_RC4Setup(void* context, const VX_BYTE* key, VX_DWORD length) {
  VX_ASSERT(length > 0);
  VX_RC4_CONTEXT* ctx = static_cast<VX_RC4_CONTEXT*>(context);
  // m starts as the identity and is only ever changed by swaps, so it remains a permutation of 0
  // to 255.
  for (int i = 0; i < 256; ++i) ctx->m[i] = i;
  int j = 0;
  VX_DWORD k = 0;
  for (int i = 0; i < 256; ++i) {
    int a = ctx->m[i];
    // k repeats the key as needed: with a 3-byte key, i = 3 reads key[0] again. Key bytes past the
    // first 256 are never reached.
    j = (j + a + key[k]) & 0xFF;
    ctx->m[i] = ctx->m[j];
    ctx->m[j] = a;
    if (++k >= length) k = 0;
  }
  ctx->x = ctx->y = 0;
}

// XORs the keystream into data in place, so the same call encrypts and decrypts from an equal
// starting state. Position and permutation persist in the context, so consecutive calls continue
// one stream. A length of zero or less changes nothing.
void VX_RC4Crypt(void* context, VX_BYTE* data, int length) {
  VX_RC4_CONTEXT* ctx = static_cast<VX_RC4_CONTEXT*>(context);
  int x = ctx->x, y = ctx->y;
  int* m = ctx->m;
  for (int i = 0; i < length; ++i) {
    x = (x + 1) & 0xFF;
    int a = m[x];
    y = (y + a) & 0xFF;
    int b = m[y];
    m[x] = b;
    m[y] = a;
    // a + b is the same before and after the swap, so the saved values can be used without reading
    // m again.
    data[i] ^= static_cast<VX_BYTE>(m[(a + b) & 0xFF]);
  }
  ctx->x = x;
  ctx->y = y;
}

// Sets up a new state on each call, so the keystream always starts from its beginning for the
// given key.
void VX_RC4CryptBlock(VX_BYTE* data, int length, const VX_BYTE* key, int keylen) {
  VX_RC4_CONTEXT ctx;
  VX_RC4Setup(&ctx, key, static_cast<VX_DWORD>(keylen));
  VX_RC4Crypt(&ctx, data, length);
}

}  // extern "C"

// Returns the digest as 32 lowercase hex digits. The byte count comes from GetLength() and not
// from a search for a terminator.
vx_string VX_MD5Digest(const vx_string& str) {
  VX_BYTE digest[16];
  VX_MD5Generate(reinterpret_cast<const VX_BYTE*>(str.c_str()),
                 static_cast<size_t>(str.GetLength()), digest);
  static const char kHex[] = "0123456789abcdef";
  char text[33];
  for (int i = 0; i < 16; ++i) {
    // High nibble first, so the byte 0x3F becomes "3f".
    text[2 * i] = kHex[digest[i] >> 4];
    text[2 * i + 1] = kHex[digest[i] & 15];
  }
  text[32] = 0;
  return vx_string(text, 32);
}
