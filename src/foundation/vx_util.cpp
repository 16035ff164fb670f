// Small utilities: log line, colour conversions, hash codes, folder listing,
// random numbers, private data.
#include "vx/vx_util.h"

#include <dirent.h>
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>

#include "vx/vx_memory.h"

// ------------------------------------------------------------------ log

void VX_Log(const char* format, ...) {
  // Short formats use a fixed buffer; longer ones one sized from the format.
  // Either way vsnprintf cuts what does not fit.
  char fixed[512];
  size_t fmtlen = strlen(format);
  char* buf = fixed;
  size_t size = sizeof(fixed);
  // Both branches leave at least 256 bytes for the arguments and the closing zero: 512 - 255 = 257
  // in the fixed buffer, and exactly 256 in an allocated one.
  if (fmtlen >= 256) {
    size = fmtlen + 256;
    buf = static_cast<char*>(VX_AllocMemory(size));
    if (!buf) return;
  }
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, size, format, ap);
  va_end(ap);
  puts(buf);
  // Only the allocated block goes back to VX_FreeMemory; the fixed one lies on the stack.
  if (buf != fixed) VX_FreeMemory(buf);
}

// ------------------------------------------------------------------ colour

namespace {

// Nine nodes per ink and three bytes per node, in R, G, B order. The index is 3 * (729 c + 81 m +
// 9 y + k) + channel, so black varies fastest.
const VX_BYTE kCmykGrid[9 * 9 * 9 * 9 * 3] = {
#include "vx_cmyk_table.inc"
};

int ClampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// 400-entry sRGB encoding table: one entry per step below 192, then one per
// four steps of a 1023-step linear scale.
struct GammaTable {
  VX_BYTE v[400];
  GammaTable() {
    // Entry 191 stands for step 191, entry 192 for step 4 * 48 = 192 and entry 399 for step 4 *
    // 255 = 1020. vx_xyz_to_srgb applies the reverse rule, so the two must change together.
    for (int i = 0; i < 400; ++i) {
      int step = i < 192 ? i : 4 * (i - 192 + 48);
      double x = step / 1023.0;
      if (x > 1) x = 1;
      double s = x <= 0.0031308 ? 12.92 * x : 1.055 * pow(x, 1 / 2.4) - 0.055;
      v[i] = static_cast<VX_BYTE>(ClampByte(static_cast<int>(floor(255 * s + 0.5))));
    }
  }
};

// Built on the first call; C++ runs such an initialisation once even when several threads arrive
// together.
const GammaTable& Gamma() {
  static const GammaTable t;
  return t;
}

// The result is a whole number held in a float, so the int casts in vx_cmyk_to_srgb_adobe lose
// nothing. 0.5 becomes 127.5 and then 128.
float RoundToByte(float v) {
  // Half away from zero, then into 0..255.
  float r = v * 255.0f;
  r = r < 0 ? -floorf(-r + 0.5f) : floorf(r + 0.5f);
  return r < 0 ? 0 : r > 255 ? 255 : r;
}

}  // namespace

// Starts from the nearest grid node and adds, for each ink separately, a share of the difference
// to the neighbour on the value's side. That takes up to five table reads per channel, where a
// full interpolation over the surrounding cell would take sixteen.
void vx_cmyk_to_srgb_adobe_1(int c, int m, int y, int k, int& r, int& g, int& b) {
  int ink[4] = {ClampByte(c), ClampByte(m), ClampByte(y), ClampByte(k)};
  int node[4], step[4], dist[4];
  static const int kStride[4] = {729, 81, 9, 1};
  for (int a = 0; a < 4; ++a) {
    int v = ink[a];
    // Nodes lie 32 apart. Value 100 gives 29696 >> 13 = 3, the node at 96, with step 1 and
    // distance 4; value 120 gives node 4 at 128, with step -1 and distance 8. The distance is at
    // most 16.
    int h = (256 * v + 4096) >> 13;
    node[a] = h;
    step[a] = v >= 32 * h ? 1 : -1;
    dist[a] = v >= 32 * h ? v - 32 * h : 32 * h - v;
    if (h + step[a] > 8) step[a] = 0;  // only v = 256 could ask for node 9
  }
  int base = 0;
  for (int a = 0; a < 4; ++a) base += node[a] * kStride[a];
  int out[3];
  for (int ch = 0; ch < 3; ++ch) {
    int t = kCmykGrid[3 * base + ch];
    // The sum is scaled by 256, so with nodes 32 apart each unit of distance weighs 8. For t =
    // 200, ta = 180 and distance 4 it is 51200 - 640 = 50560, which the shift turns into 197.
    int sum = 256 * t;
    for (int a = 0; a < 4; ++a) {
      if (!step[a]) continue;
      int ta = kCmykGrid[3 * (base + step[a] * kStride[a]) + ch];
      sum += 8 * (ta - t) * dist[a];
    }
    // Four differences added independently can leave the byte range: t = 10 with four neighbours
    // of 0 at distance 16 gives 2560 - 5120, which becomes 0.
    out[ch] = sum < 0 ? 0 : ClampByte(sum >> 8);
  }
  r = out[0];
  g = out[1];
  b = out[2];
}

namespace {

// Colours converted lately, one slot per hash of the C, M, Y, K word.
struct cmyk_cache {
  // The shift by 20 in vx_cmyk_row_to_bgr leaves 12 bits, exactly 0..4095. With fewer slots and
  // the same shift the index would run past both arrays.
  static const int kSlots = 4096;
  uint32_t key[kSlots];
  uint32_t bgr[kSlots];  // B, G, R in the low three bytes
  cmyk_cache() {
    // Every slot starts as the conversion of key 0 (no ink).
    int r, g, b;
    // No flag marks a slot as unused, so each one must hold a true pair from the start: a pixel of
    // four zero bytes matches the initial key and takes its colour at once.
    vx_cmyk_to_srgb_adobe_1(0, 0, 0, 0, r, g, b);
    const uint32_t white = (uint32_t)b | (uint32_t)g << 8 | (uint32_t)r << 16;
    for (int i = 0; i < kSlots; i++) {
      key[i] = 0;
      bgr[i] = white;
    }
  }
};

// One cache per thread, so lookups and updates need no lock; the price is 32 KB for a thread.
thread_local cmyk_cache t_CmykCache;

// vx_cmyk_to_srgb_adobe_1's per-axis arithmetic for every byte value,
// worked out once: the lattice offset of the node below or at the value,
// the offset to the neighbour node it moves towards (0 at the last node,
// where the neighbour's term vanishes) and the weight of that neighbour.
struct cmyk_axis_tables {
  int node[4][256];
  int step[4][256];
  int weight[256];
  cmyk_axis_tables() {
    static const int kStride[4] = {729, 81, 9, 1};
    for (int v = 0; v < 256; v++) {
      const int h = (256 * v + 4096) >> 13;
      int dir = v >= 32 * h ? 1 : -1;
      if (h + dir > 8) dir = 0;
      weight[v] = 8 * (v >= 32 * h ? v - 32 * h : 32 * h - v);
      for (int a = 0; a < 4; a++) {
        // The factor 3 makes these byte offsets into kCmykGrid. For magenta 100 the node is 3 * 3
        // * 81 = 729, the step 243 and the weight 32.
        node[a][v] = 3 * h * kStride[a];
        step[a][v] = 3 * dir * kStride[a];
      }
    }
  }
};

const cmyk_axis_tables& CmykAxes() {
  static const cmyk_axis_tables tables;
  return tables;
}

// The same result as vx_cmyk_to_srgb_adobe_1, as B | G << 8 | R << 16.
uint32_t CmykToBgrWord(const cmyk_axis_tables& t, const uint8_t* p) {
  // The cache mixes both routines: its initial colour comes from vx_cmyk_to_srgb_adobe_1 and later
  // ones from here, so a change of rounding in one has to be made in the other.
  const int base = t.node[0][p[0]] + t.node[1][p[1]] + t.node[2][p[2]] + t.node[3][p[3]];
  int out[3];
  for (int ch = 0; ch < 3; ++ch) {
    const VX_BYTE* at = kCmykGrid + base + ch;
    const int c = *at;
    int sum = 256 * c;
    for (int a = 0; a < 4; ++a) sum += (at[t.step[a][p[a]]] - c) * t.weight[p[a]];
    out[ch] = sum < 0 ? 0 : ClampByte(sum >> 8);
  }
  return (uint32_t)out[2] | (uint32_t)out[1] << 8 | (uint32_t)out[0] << 16;
}

}  // namespace

// The source has four bytes per pixel in the order C, M, Y, K. dest_step is the distance in bytes
// between output pixels; three bytes are written for each, so with a step of 4 the fourth keeps
// its value. A count of 0 or less writes nothing.
void vx_cmyk_row_to_bgr(uint8_t* dest, int dest_step, const uint8_t* src, int pixels) {
  cmyk_cache& cache = t_CmykCache;
  const cmyk_axis_tables& axes = CmykAxes();
  for (int i = 0; i < pixels; i++, src += 4, dest += dest_step) {
    const uint32_t key =
        (uint32_t)src[0] << 24 | (uint32_t)src[1] << 16 | (uint32_t)src[2] << 8 | (uint32_t)src[3];
    // The product wraps at 32 bits and its top 12 bits pick the slot, because all four ink bytes
    // influence them, while the lowest bits depend on the last byte alone.
    const uint32_t slot = (key * 0x9E3779B1u) >> 20;
    // Different colours can share a slot, so the whole key is compared; on a mismatch the newer
    // colour replaces the older.
    if (cache.key[slot] != key) {
      cache.key[slot] = key;
      cache.bgr[slot] = CmykToBgrWord(axes, src);
    }
    const uint32_t bgr = cache.bgr[slot];
    dest[0] = (uint8_t)bgr;
    dest[1] = (uint8_t)(bgr >> 8);
    dest[2] = (uint8_t)(bgr >> 16);
  }
}

// Works at byte precision: RoundToByte brings the inks to 0..255 and the results are multiples of
// 1/255.
void vx_cmyk_to_srgb_adobe(float c, float m, float y, float k, float& r, float& g, float& b) {
  int ri, gi, bi;
  vx_cmyk_to_srgb_adobe_1(int(RoundToByte(c)), int(RoundToByte(m)), int(RoundToByte(y)),
                          int(RoundToByte(k)), ri, gi, bi);
  r = ri / 255.0f;
  g = gi / 255.0f;
  b = bi / 255.0f;
}

void vx_cmyk_to_srgb(float c, float m, float y, float k, float& r, float& g, float& b) {
  r = 1.0f - (c + k);
  g = 1.0f - (m + k);
  b = 1.0f - (y + k);
  // Ink and black together may exceed 1: 0.8 + 0.5 would give -0.3. There is no upper clamp, so a
  // negative ink can give more than 1.
  if (r < 0) r = 0;
  if (g < 0) g = 0;
  if (b < 0) b = 0;
}

void vx_cmyk_to_srgb_1(int c, int m, int y, int k, int& r, int& g, int& b) {
  // A sum of 255 already gives 0; the test catches larger sums, which would turn negative.
  r = c + k >= 256 ? 0 : 255 - c - k;
  g = m + k >= 256 ? 0 : 255 - m - k;
  b = y + k >= 256 ? 0 : 255 - y - k;
}

void vx_srgb_to_cmyk(float r, float g, float b, float& c, float& m, float& y, float& k) {
  c = 1.0f - r;
  m = 1.0f - g;
  y = 1.0f - b;
  // k becomes the smallest of the three inks and is not taken out of them: r, g, b of 0.2, 0.5,
  // 0.9 give c, m, y of 0.8, 0.5, 0.1 and k of 0.1.
  k = c;
  if (m < k) k = m;
  if (y < k) k = y;
}

void vx_xyz_to_srgb(float x, float y, float z, float& r, float& g, float& b) {
  float lin[3] = {3.241f * x - 1.5374f * y - 0.4986f * z, -0.9692f * x + 1.876f * y + 0.0416f * z,
                  0.0556f * x - 0.204f * y + 1.057f * z};
  float out[3];
  const GammaTable& t = Gamma();
  for (int ch = 0; ch < 3; ++ch) {
    float v = lin[ch];
    if (!(v > 0)) v = 0;  // NaN too
    if (v > 1) v = 1;
    int i = static_cast<int>(1023 * v);
    // Steps from 192 on share an entry in fours: 511 goes to 192 + 127 - 48 = 271, and 1023 to
    // 399, the last entry. The clamp of v to 0..1 is what keeps the index inside the table.
    int e = i < 192 ? i : 192 + (i >> 2) - 48;
    out[ch] = t.v[e] / 255.0f;
  }
  r = out[0];
  g = out[1];
  b = out[2];
}

// ------------------------------------------------------------------ hashes

VX_DWORD VX_HashCode_String_GetA(const char* pStr, int iLength, VX_BOOL bIgnoreCase) {
  VX_ASSERT(pStr != nullptr);
  // A negative length means zero-terminated text; an explicit length may span zero bytes, which
  // then take part in the hash.
  if (iLength < 0) iLength = static_cast<int>(strlen(pStr));
  VX_DWORD h = 0;
  for (int i = 0; i < iLength; ++i) {
    // Bytes count as signed, so 0xE9 adds -23 modulo 2^32. Hashes that are stored or compared
    // elsewhere depend on this.
    signed char ch = static_cast<signed char>(pStr[i]);
    if (bIgnoreCase && ch >= 'A' && ch <= 'Z') ch = static_cast<signed char>(ch + 32);
    h = h * 31 + static_cast<VX_DWORD>(static_cast<int>(ch));
  }
  return h;
}

// Uses another multiplier than the byte version, so the same text hashes differently: "ab" gives
// 97 * 1313 + 98 = 127459 here and 97 * 31 + 98 = 3105 there. Case folding covers A to Z only.
VX_DWORD VX_HashCode_String_GetW(const wchar_t* pStr, int iLength, VX_BOOL bIgnoreCase) {
  VX_ASSERT(pStr != nullptr);
  if (iLength < 0) iLength = static_cast<int>(wcslen(pStr));
  VX_DWORD h = 0;
  for (int i = 0; i < iLength; ++i) {
    wchar_t ch = pStr[i];
    if (bIgnoreCase && ch >= L'A' && ch <= L'Z') ch += 32;
    h = h * 1313 + static_cast<VX_DWORD>(ch);
  }
  return h;
}

// ------------------------------------------------------------------ folders

namespace {
// The path is kept because readdir yields bare names, and VX_GetNextFile needs a full path for
// stat.
struct FolderHandle : public vx_object {
  DIR* dir;
  vx_string path;
};
}  // namespace

// Gives null for a null path or a folder that cannot be opened. A handle that is returned has to
// go to VX_CloseFolder, which closes the directory and deletes it.
void* VX_OpenFolder(const char* path) {
  if (!path) return nullptr;
  DIR* d = opendir(path);
  if (!d) return nullptr;
  FolderHandle* h = new FolderHandle;
  h->dir = d;
  h->path = path;
  return h;
}

void* VX_OpenFolder(const wchar_t* path) {
  if (!path) return nullptr;
  vx_string utf8 = vx_string::FromUnicode(path, -1);
  return VX_OpenFolder(utf8.c_str());
}

// Entries come in readdir order, "." and ".." included. FALSE means the end, a read error or a
// null handle, and leaves filename and bFolder as they were.
VX_BOOL VX_GetNextFile(void* handle, vx_string& filename, VX_BOOL& bFolder) {
  FolderHandle* h = static_cast<FolderHandle*>(handle);
  if (!h) return FALSE;
  struct dirent* e = readdir(h->dir);
  if (!e) return FALSE;
  filename = e->d_name;
  if (e->d_type == DT_DIR) {
    bFolder = TRUE;
  } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
    // Some file systems do not fill the type, and a link to a folder lists as one.
    vx_string full = h->path;
    full += "/";
    full += e->d_name;
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder; a link whose target is gone
    // fails here and is listed as a file.
    bFolder = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  } else {
    bFolder = FALSE;
  }
  return TRUE;
}

VX_BOOL VX_GetNextFile(void* handle, vx_wstring& filename, VX_BOOL& bFolder) {
  vx_string name;
  if (!VX_GetNextFile(handle, name, bFolder)) return FALSE;
  filename = vx_wstring::FromUTF8(name);
  return TRUE;
}

void VX_CloseFolder(void* handle) {
  FolderHandle* h = static_cast<FolderHandle*>(handle);
  if (!h) return;
  closedir(h->dir);
  delete h;
}

wchar_t VX_GetFolderSeparator() { return L'/'; }

// ------------------------------------------------------------------ random

namespace {
// With 848 words and offset 456 the stream differs from that of std::mt19937, which uses 624 and
// 397, even for an equal seed.
const int kMtN = 848;
const int kMtM = 456;
const VX_DWORD kUpper = 0x80000000u;
const VX_DWORD kLower = 0x7FFFFFFFu;

// index is the next word to hand out; kMtN means the state is used up and must be renewed first.
struct MtContext {
  VX_DWORD index;
  VX_DWORD seeded;
  VX_DWORD state[kMtN];
};
static_assert(sizeof(MtContext) == 850 * 4, "twister context is 850 words");

// Reads the clock and waits until its second changes; the two readings seed rand.
void SeedRandFromClock() {
  // Blocks the caller for up to about a second, polling every 10 ms.
  time_t first = time(nullptr);
  time_t second;
  do {
    struct timespec ts = {0, 10 * 1000 * 1000};
    nanosleep(&ts, nullptr);
    second = time(nullptr);
  } while (second == first);
  // srand acts on the whole process, so this also restarts the sequence for other users of rand.
  srand(static_cast<unsigned>((static_cast<VX_DWORD>(first) & 0xFFFF) |
                              (static_cast<VX_DWORD>(second) << 16)));
}
}  // namespace

void* VX_Random_MT_Start(VX_DWORD dwSeed) {
  MtContext* ctx = static_cast<MtContext*>(VX_AllocMemoryOrAbort(sizeof(MtContext)));
  ctx->state[0] = dwSeed;
  // Adding i keeps seed 0 from giving an all-zero state: state[1] is then 1.
  for (int i = 1; i < kMtN; ++i) {
    VX_DWORD p = ctx->state[i - 1];
    ctx->state[i] = 1812433253u * (p ^ (p >> 30)) + static_cast<VX_DWORD>(i);
  }
  // Makes the first VX_Random_MT_Generate renew the state, so the raw seed words are not handed
  // out.
  ctx->index = kMtN;
  ctx->seeded = 1;
  return ctx;
}

VX_DWORD VX_Random_MT_Generate(void* pContext) {
  VX_ASSERT(pContext != nullptr);
  MtContext* ctx = static_cast<MtContext*>(pContext);
  if (ctx->index >= static_cast<VX_DWORD>(kMtN)) {
    if (!ctx->seeded) return 0;
    VX_DWORD* s = ctx->state;
    // Renews in place, and the ascending order matters: from i = 392 on, (i + 456) % 848 refers to
    // words already renewed in this pass, and the last i combines with the new s[0].
    for (int i = 0; i < kMtN; ++i) {
      VX_DWORD y = (s[i] & kUpper) | (s[(i + 1) % kMtN] & kLower);
      s[i] = s[(i + kMtM) % kMtN] ^ (y >> 1) ^ ((y & 1) ? 0x9908B0DFu : 0);
    }
    ctx->index = 0;
  }
  VX_DWORD y = ctx->state[ctx->index++];
  // The shifts and masks change only the value returned; the state keeps the untempered word for
  // the next renewal.
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

void VX_Random_MT_Close(void* pContext) {
  VX_ASSERT(pContext != nullptr);
  VX_FreeMemory(pContext);
}

void VX_Random_GenerateMT(VX_DWORD* pBuffer, int iCount) {
  // Runs before iCount is looked at, so even a request for no words waits for the clock.
  SeedRandFromClock();
  VX_DWORD seed = (static_cast<VX_DWORD>(rand()) << 16) | (static_cast<VX_DWORD>(rand()) & 0xFFFF);
  void* ctx = VX_Random_MT_Start(seed);
  for (int i = 0; i < iCount; ++i) pBuffer[i] = VX_Random_MT_Generate(ctx);
  VX_Random_MT_Close(ctx);
}

void VX_Random_GenerateBase(VX_DWORD* pBuffer, int iCount) {
  SeedRandFromClock();
  // Each word joins the low 16 bits of two rand results.
  for (int i = 0; i < iCount; ++i)
    pBuffer[i] = (static_cast<VX_DWORD>(rand()) << 16) | (static_cast<VX_DWORD>(rand()) & 0xFFFF);
}

VX_BOOL VX_Random_GenerateCrypto(VX_DWORD* pBuffer, int iCount) {
  if (iCount <= 0) return TRUE;
  unsigned char* p = reinterpret_cast<unsigned char*>(pBuffer);
  size_t left = static_cast<size_t>(iCount) * sizeof(VX_DWORD);
  size_t total = left;
  // getrandom may deliver fewer bytes than asked, so the loop goes on from where it stopped; an
  // interrupted call is simply repeated. After another error the whole buffer is zeroed, including
  // bytes already received, and the caller must heed FALSE.
  while (left) {
    ssize_t n = getrandom(p, left, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Never hand out predictable bytes as key material.
      memset(pBuffer, 0, total);
      return FALSE;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return TRUE;
}

// ------------------------------------------------------------------ private data

void VX_PRIVATEDATA::FreeData() {
  if (!m_pData) return;
  // The flag wins over the callback. The cast from void* is valid only if the pointer was stored
  // as a vx_destruct_object*, as SetPrivateObj does. With neither flag nor callback the data stays
  // with its owner.
  if (m_bSelfDestruct == 1)
    delete static_cast<vx_destruct_object*>(m_pData);
  else if (m_pCallback)
    m_pCallback(m_pData);
}

vx_private_data::vx_private_data() : m_pEntries(nullptr), m_nSize(0), m_nCapacity(0) {}

vx_private_data::~vx_private_data() {
  ClearAll();
  VX_FreeMemory(m_pEntries);
}

void vx_private_data::AddData(void* module_id, void* pData, PD_CALLBACK_FREEDATA callback,
                              int bSelfDestruct) {
  if (!module_id) return;
  for (int i = 0; i < m_nSize; ++i) {
    VX_PRIVATEDATA& e = m_pEntries[i];
    if (e.m_pModuleId == module_id) {
      // Release first, then take the new data: a callback that looks at this
      // store must not see the released pointer as current afterwards.
      VX_PRIVATEDATA old = e;
      // The entry is overwritten before old.FreeData() runs, so a callback that asks for this
      // module gets the new pointer. `old` is a copy because such a callback may add entries and
      // move the array under `e`. Storing the same pointer again releases nothing.
      e.m_pData = pData;
      e.m_pCallback = callback;
      e.m_bSelfDestruct = bSelfDestruct;
      if (old.m_pData != pData) old.FreeData();
      return;
    }
  }
  if (m_nSize == m_nCapacity) {
    int cap = m_nCapacity ? m_nCapacity * 2 : 4;
    // Capacity goes 4, 8, 16 and so on. Entries are moved as raw bytes here and in
    // RemovePrivateData, so VX_PRIVATEDATA must stay trivially copyable.
    m_pEntries = static_cast<VX_PRIVATEDATA*>(
        VX_ReallocMemoryOrAbort(m_pEntries, static_cast<size_t>(cap) * sizeof(VX_PRIVATEDATA)));
    m_nCapacity = cap;
  }
  VX_PRIVATEDATA& e = m_pEntries[m_nSize++];
  e.m_pModuleId = module_id;
  e.m_pData = pData;
  e.m_pCallback = callback;
  e.m_bSelfDestruct = bSelfDestruct;
}

void vx_private_data::SetPrivateData(void* module_id, void* pData, PD_CALLBACK_FREEDATA callback) {
  AddData(module_id, pData, callback, 0);
}

void vx_private_data::SetPrivateObj(void* module_id, vx_destruct_object* pObj) {
  AddData(module_id, pObj, nullptr, 1);
}

void* vx_private_data::GetPrivateData(void* module_id) {
  // Null is the answer both for an unknown module and for one that stored null.
  if (!module_id) return nullptr;
  for (int i = 0; i < m_nSize; ++i)
    if (m_pEntries[i].m_pModuleId == module_id) return m_pEntries[i].m_pData;
  return nullptr;
}

// Drops the entry without calling FreeData, so the data is not released; a caller who still needs
// the pointer has to fetch it beforehand.
VX_BOOL vx_private_data::RemovePrivateData(void* module_id) {
  if (!module_id) return FALSE;
  for (int i = 0; i < m_nSize; ++i) {
    if (m_pEntries[i].m_pModuleId == module_id) {
      memmove(m_pEntries + i, m_pEntries + i + 1,
              static_cast<size_t>(m_nSize - i - 1) * sizeof(VX_PRIVATEDATA));
      --m_nSize;
      return TRUE;
    }
  }
  return FALSE;
}

void vx_private_data::ClearAll() {
  // Entries are detached before release so that a release callback sees a
  // consistent, empty store.
  VX_PRIVATEDATA* entries = m_pEntries;
  int n = m_nSize;
  m_pEntries = nullptr;
  m_nSize = m_nCapacity = 0;
  for (int i = 0; i < n; ++i) entries[i].FreeData();
  VX_FreeMemory(entries);
}
