/*
 * Turns pen points into ink on a bitmap layer and manages the nibs that shape it. vxg_ink_path
 * sends points down a chain of filters, which produce stamps or paths that wait in the paint's
 * queues until Render draws them. A stamp lowers the canvas's stroke mask, and the composer then
 * rebuilds the touched pixels from that mask and a snapshot of the layer, so overlapping stamps do
 * not blend with their own ink. Prepare takes the snapshot and must succeed before stamps are
 * drawn. The manager owns nibs and paints and handles nib files; rendered nibs sit in one global
 * cache.
 */
#include "vx/vxg_ink.h"

#include <math.h>
#include <pthread.h>
#include <string.h>

#include "vx/vx_blend.h"
#include "vx/vx_crypt.h"
#include "vx/vx_memory.h"
#include "vx/vx_render_device.h"
#include "vx/vx_string.h"
#include "vx/vxg_pathfilter.h"

namespace {

// Truncates, so 254 becomes 0. The product of two bytes returns to the range 0 to 255.
inline int Div255(int v) { return v / 255; }

// An empty overlap becomes a default rectangle, so callers don't meet inverted edges such as left
// 9 and right 4.
vx_rect IntersectRects(vx_rect a, const vx_rect& b) {
  a.left = a.left > b.left ? a.left : b.left;
  a.top = a.top > b.top ? a.top : b.top;
  a.right = a.right < b.right ? a.right : b.right;
  a.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  if (a.IsEmpty()) a = vx_rect();
  return a;
}

}  // namespace

// ---------------------------------------------------------------------------
// Canvas
// ---------------------------------------------------------------------------

vxg_canvas::vxg_canvas()
    : m_pLayer(nullptr),
      m_pLayerCache(nullptr),
      m_pStrokeMask(nullptr),
      m_pClipRgn(nullptr),
      m_pNotify(nullptr),
      m_bOwnLayer(0),
      m_bOwnClipRgn(0),
      m_bOwnNotify(0),
      m_FGColor(VXG_Color::Rgb(0, 0, 0, 1)),
      m_BGColor(VXG_Color::Rgb(1, 1, 1, 1)) {}

// The clip region, notifier and layer may be borrowed, so each is deleted only if its own flag is
// set. The layer cache and stroke mask need no flag, since the canvas makes both itself.
vxg_canvas::~vxg_canvas() {
  if (m_bOwnClipRgn) delete m_pClipRgn;
  if (m_bOwnNotify) delete m_pNotify;
  if (m_bOwnLayer) delete m_pLayer;
  ClearLayerCache();
}

// The bitmap is borrowed and must outlive its time on the canvas. The snapshot and stroke mask
// still describe the former layer until CreateLayerCache runs again.
void vxg_canvas::AttachLayer(vx_dib* bitmap) {
  VX_ASSERT(!bitmap || bitmap->GetBPP() >= 8);
  if (m_bOwnLayer) delete m_pLayer;
  m_bOwnLayer = 0;
  m_pLayer = bitmap;
}

// Attaching null first frees a layer the canvas owned, and the flag is set afterwards because
// AttachLayer clears it. The canvas owns the new bitmap whatever Create returned, so the result
// tells the caller whether it has pixels.
int vxg_canvas::CreateLayer(int width, int height, VX_DibFormat format) {
  VX_ASSERT((uint8_t)format >= 8);
  vx_dib* dib = new vx_dib;
  int ok = dib->Create(width, height, format);
  AttachLayer(nullptr);
  m_pLayer = dib;
  m_bOwnLayer = 1;
  return ok;
}

int vxg_canvas::Prepare() {
  if (!m_pLayer || m_pLayer->GetBPP() < 8) return 0;
  vx_rect full(0, 0, m_pLayer->GetWidth(), m_pLayer->GetHeight());
  // An owned region is reset to the full layer, as the layer may have changed size since. A region
  // given through SetClipRgn keeps its shape.
  if (!m_pClipRgn) {
    m_pClipRgn = new vx_region(full);
    m_bOwnClipRgn = 1;
  } else if (m_bOwnClipRgn) {
    m_pClipRgn->Reset(full);
  }
  return 1;
}

void vxg_canvas::SetClipRgn(vx_region* rgn) {
  if (m_bOwnClipRgn) delete m_pClipRgn;
  m_bOwnClipRgn = 0;
  m_pClipRgn = rgn;
}

void vxg_canvas::SetFilterNotify(vxgi_notify* notify) {
  if (m_bOwnNotify) delete m_pNotify;
  m_bOwnNotify = 0;
  m_pNotify = notify;
}

// Sets up a stroke by copying the layer to m_pLayerCache and clearing m_pStrokeMask. Calling it in
// mid-stroke would make the ink drawn so far part of the backdrop.
int vxg_canvas::CreateLayerCache() {
  if (!m_pLayer) return 0;
  int w = m_pLayer->GetWidth(), h = m_pLayer->GetHeight();
  if (!m_pStrokeMask || m_pStrokeMask->GetWidth() != w || m_pStrokeMask->GetHeight() != h) {
    if (m_pStrokeMask) delete m_pStrokeMask;
    m_pStrokeMask = new vx_dib;
    if (!m_pStrokeMask->Create(w, h, VX_DIB_8bppMask)) {
      delete m_pStrokeMask;
      m_pStrokeMask = nullptr;
      return 0;
    }
  }
  // 255 means no ink yet, because the composer takes 255 minus the mask value as coverage.
  memset(m_pStrokeMask->GetBuffer(), 255, (size_t)h * m_pStrokeMask->GetPitch());
  // The old snapshot is reused when its whole layout matches. An equal pitch is what lets one
  // memcpy cover all rows.
  bool same = m_pLayerCache && m_pLayerCache->GetBPP() == m_pLayer->GetBPP() &&
              m_pLayerCache->GetPitch() == m_pLayer->GetPitch() &&
              m_pLayerCache->GetHeight() == h && m_pLayerCache->GetWidth() == w &&
              m_pLayerCache->GetFormat() == m_pLayer->GetFormat();
  if (same) {
    memcpy(m_pLayerCache->GetBuffer(), m_pLayer->GetBuffer(), (size_t)h * m_pLayer->GetPitch());
    // A separate alpha plane lies outside the main buffer and needs its own copy.
    vx_dib* a = m_pLayer->GetAlphaMaskPtr();
    vx_dib* ca = m_pLayerCache->GetAlphaMaskPtr();
    if (a && ca && a->GetPitch() == ca->GetPitch())
      memcpy(ca->GetBuffer(), a->GetBuffer(), (size_t)h * a->GetPitch());
    return 1;
  }
  if (m_pLayerCache) delete m_pLayerCache;
  m_pLayerCache = m_pLayer->Clone();
  return m_pLayerCache ? 1 : 0;
}

void vxg_canvas::ClearLayerCache() {
  if (m_pLayerCache) delete m_pLayerCache;
  if (m_pStrokeMask) delete m_pStrokeMask;
  m_pLayerCache = nullptr;
  m_pStrokeMask = nullptr;
}

// ---------------------------------------------------------------------------
// Span composer
// ---------------------------------------------------------------------------

int VXG_Blend(int index, int back, int src) {
  // The separable modes are numbered like the render device's; one copy of
  // the arithmetic serves both.
  if (index <= 0 || index >= 12) return src;
  return _BLEND(index, back, src);
}

namespace {

// Family 1 gray (1 channel), 2 RGB (3 channels), 3 CMYK (4 channels).
template <int FAMILY, bool CLIP, bool COLOR, bool CACHE, bool ALPHA>
void SpanWriter(const CVXG_ScanlineComposer* c, uint8_t* dest, const uint8_t* cache,
                const uint8_t* src, const uint8_t* clip, const uint8_t* mask, int width,
                uint8_t* dest_alpha, const uint8_t* cache_alpha, const uint8_t* src_alpha) {
  // Composites one row. The template flags select the variant, but the cache, clip and alpha rows
  // are still tested for null, so a variant works without them.
  const int channels = FAMILY == 1 ? 1 : FAMILY == 2 ? 3 : 4;
  const int bpp = c->m_Bpp > 0 ? c->m_Bpp : channels;
  // The constant colour by byte position: BGR layouts keep blue in byte 0.
  uint8_t color[4];
  if (FAMILY == 1) {
    color[0] = c->m_Gray;
  } else if (FAMILY == 2) {
    color[0] = c->m_C2;
    color[1] = c->m_C1;
    color[2] = c->m_C0;
  } else {
    color[0] = c->m_C0;
    color[1] = c->m_C1;
    color[2] = c->m_C2;
    color[3] = c->m_Gray;
  }
  const int blend = c->m_BlendMode;
  // The snapshot holds the layer from before the stroke. Reading dest instead would blend the ink
  // with itself wherever two stamps overlap.
  const uint8_t* back_row = CACHE && cache ? cache : dest;
  const uint8_t* back_alpha_row = CACHE && cache_alpha ? cache_alpha : dest_alpha;
  // Alpha kept in byte 3 of 4-byte RGB pixels, or in separate rows.
  const bool inline_alpha = FAMILY == 2 && bpp == 4 && !dest_alpha;
  // Without a fourth byte or an alpha row, an alpha writer uses the opaque formula, so out_a below
  // has a real target whenever it is reached.
  const bool has_alpha = ALPHA && (inline_alpha || dest_alpha);
  for (int i = 0; i < width; i++) {
    uint8_t* d = dest + i * bpp;
    const uint8_t* b = back_row + i * bpp;
    const uint8_t* s = COLOR ? color : src + i * bpp;
    uint8_t sc[4];
    for (int k = 0; k < channels; k++) sc[k] = s[k];
    int cover = 255 - mask[i];
    if (!has_alpha) {
      // With blend mode 0, backdrop 200, ink 0 and mask 127, cover is 128 and the result is (200 *
      // 127 + 0 * 128) / 255 = 99. A clip value of 0 leaves the backdrop.
      int a = CLIP && clip ? Div255(clip[i] * cover) : cover;
      for (int k = 0; k < channels; k++)
        d[k] = (uint8_t)Div255(b[k] * (255 - a) + VXG_Blend(blend, b[k], sc[k]) * a);
      continue;
    }
    int src_a = c->m_Alpha;
    if (!COLOR) {
      if (src_alpha)
        src_a = src_alpha[i];
      else if (bpp == 4 && FAMILY == 2)
        src_a = src[i * bpp + 3];
    }
    if (c->m_bErase) {
      // The eraser sets its colour and opacity over the stamp's rectangle,
      // but never outside the clip.
      if (CLIP && clip && clip[i] == 0) continue;
      for (int k = 0; k < channels; k++) d[k] = sc[k];
      if (inline_alpha)
        d[3] = (uint8_t)src_a;
      else
        dest_alpha[i] = (uint8_t)src_a;
      continue;
    }
    // Coverage, ink alpha and clip multiply as fractions of 255. Cover 255, alpha 128 and clip 128
    // give 255 * 128 * 128 / 65025 = 64.
    int sa = CLIP && clip ? cover * src_a * clip[i] / 65025 : cover * src_a / 255;
    int ba = inline_alpha ? b[3] : back_alpha_row[i];
    uint8_t* out_a = inline_alpha ? d + 3 : dest_alpha + i;
    // A fully transparent backdrop has no colour worth mixing, so the ink colour is stored as it
    // is. The branch also keeps r below from being 0 when sa is 0 too, which would divide by zero.
    if (ba == 0) {
      for (int k = 0; k < channels; k++) d[k] = sc[k];
      *out_a = (uint8_t)sa;
      continue;
    }
    // First the union of the two alphas, then the ink's share of it. With ba and sa both 128, r is
    // 256 - 64 = 192 and kk is 128 * 255 / 192 = 170, so the ink supplies two thirds of the
    // colour.
    int r = ba + sa - Div255(ba * sa);
    int kk = sa * 255 / r;
    for (int k = 0; k < channels; k++)
      d[k] = (uint8_t)Div255(b[k] * (255 - kk) + VXG_Blend(blend, b[k], sc[k]) * kk);
    *out_a = (uint8_t)r;
  }
}

template <int F>
struct WriterTable {
  static const VXG_SpanWriter table[16];
};

// Index = 8·alpha + 4·cache + 2·colour + clip.
template <int F>
const VXG_SpanWriter WriterTable<F>::table[16] = {
    SpanWriter<F, false, false, false, false>, SpanWriter<F, true, false, false, false>,
    SpanWriter<F, false, true, false, false>,  SpanWriter<F, true, true, false, false>,
    SpanWriter<F, false, false, true, false>,  SpanWriter<F, true, false, true, false>,
    SpanWriter<F, false, true, true, false>,   SpanWriter<F, true, true, true, false>,
    SpanWriter<F, false, false, false, true>,  SpanWriter<F, true, false, false, true>,
    SpanWriter<F, false, true, false, true>,   SpanWriter<F, true, true, false, true>,
    SpanWriter<F, false, false, true, true>,   SpanWriter<F, true, false, true, true>,
    SpanWriter<F, false, true, true, true>,    SpanWriter<F, true, true, true, true>,
};

// Unlisted formats give 0, upon which SpanWriter uses the channel count of its colour family.
int BytesPerPixel(int format) {
  switch (format) {
    case 8:
    case 0x108:
    case 0x208:
      return 1;
    case 24:
    case 0x218:
      return 3;
    case 0x20:
    case 0x220:
    case 0x420:
    case 0x620:
      return 4;
  }
  return 0;
}

}  // namespace

int CVXG_ScanlineComposer::Init(int format, int src_format, const VXG_Color* color, int clip,
                                int cache, int blend_mode, uint8_t opacity, uint8_t c2, uint8_t c1,
                                uint8_t c0, uint8_t gray_or_k) {
  m_DestFormat = format;
  m_SrcFormat = src_format;
  m_Alpha = opacity;
  m_C2 = c2;
  m_C1 = c1;
  m_C0 = c0;
  m_Gray = gray_or_k;
  m_Bpp = BytesPerPixel(format);
  // Modes outside 0 to 11 become 0, for which VXG_Blend returns the source unchanged.
  m_BlendMode = blend_mode >= 0 && blend_mode < 12 ? blend_mode : 0;
  // Format 0x220 with a cache, a colour and no clip gives 8 + 4 + 2 + 0 = 14. It uses table 2,
  // since its low byte 0x20 is above 8 and bit 0x400 is clear.
  int index = 8 * ((format & 0x200) != 0) + 4 * (cache != 0) + 2 * (color != nullptr) + (clip != 0);
  int table = (format & 0xFF) < 9 ? 1 : (format & 0x400) ? 3 : 2;
  Select(index, table);
  return 1;
}

// A bad index or table returns 0 and leaves the previous writer in place.
int CVXG_ScanlineComposer::Select(int index, int table) {
  if (index < 0 || index > 15) return 0;
  switch (table) {
    case 1:
      m_pWriter = WriterTable<1>::table[index];
      break;
    case 2:
      m_pWriter = WriterTable<2>::table[index];
      break;
    case 3:
      m_pWriter = WriterTable<3>::table[index];
      break;
    default:
      return 0;
  }
  m_WriterIndex = index;
  m_WriterTable = table;
  return 1;
}

void CVXG_ScanlineComposer::CompositeScanline(uint8_t* dest, const uint8_t* cache,
                                              const uint8_t* src, const uint8_t* clip,
                                              const uint8_t* mask, int width, uint8_t* dest_alpha,
                                              const uint8_t* cache_alpha,
                                              const uint8_t* src_alpha) const {
  // dest and mask have no fallback, while the cache, clip and alpha rows may be null.
  if (!m_pWriter || !dest || !mask || width <= 0) return;
  // Writers without the constant colour read a source row.
  if (!(m_WriterIndex & 2) && !src) return;
  m_pWriter(this, dest, cache, src, clip, mask, width, dest_alpha, cache_alpha, src_alpha);
}

// ---------------------------------------------------------------------------
// Nibs, cache and round masks
// ---------------------------------------------------------------------------

namespace {

const uint8_t kB3[3][3] = {{11, 54, 11}, {54, 254, 54}, {11, 54, 11}};
const uint8_t kB5[5][5] = {
    {0, 2, 5, 2, 0}, {2, 35, 95, 35, 2}, {5, 95, 254, 95, 5}, {2, 35, 95, 35, 2}, {0, 2, 5, 2, 0}};

// Soft disc value at distance r for a circle of radius R.
float DiscValue(float r, float R, float r0, int hard_edge) {
  // Full value up to r0, then half a cosine wave down to 0 at R. With r0 = 0 and R = 4, r = 2
  // gives (0 + 1) * 0.5 * 255 = 127.
  if (r > R) return 0;
  if (hard_edge) return 255;
  // As r is at most R here, this also returns before R - r0 could be zero in the division below.
  if (r - r0 < 0.0001f) return 255;
  return (float)(int)((cosf((r - r0) * (float)M_PI / (R - r0)) + 1) * 0.5f * 255);
}

// Made by the first Get and freed by Destroy. One pool serves the whole process.
CVXG_NibCachePool* g_NibPool = nullptr;

vx_dib* TransformNib(const vx_dib* src, float w, float h, float roundness, float angle) {
  float v = h * roundness < 1 ? 1 : -h * roundness;
  // The angle is a fraction of a turn (nib files store it as degrees / 360).
  float theta = angle * 6.2831855f;
  float cs = cosf(theta), sn = sinf(theta);
  // The width is kept at one pixel or more, so a thin nib can't collapse to nothing.
  float a = w < 1 ? 1 : w;
  // (a, 0, 0, v) followed by the rotation.
  vx_matrix m(a * cs, a * sn, -v * sn, v * cs, 0, 0);
  int left = 0, top = 0;
  return src->TransformTo(&m, left, top, 0x20);
}

}  // namespace

// Writes the coverage of a round tip of diameter d into out, and returns 0 on bad input or a
// failed Create. Writing the limit as !(d <= 8192) also rejects a diameter that is not a number.
int VXG_CreateRoundMask(vx_dib* out, float d, float hardness, int hard_edge) {
  // Tips above 8192 pixels (64 MiB of mask) are refused rather than built.
  if (!out || d <= 0 || hardness < 0 || !(d <= 8192)) return 0;
  if (d <= 2) {
    // d = 1 gives a single full pixel, and d = 2 gives 3, the size of kB3.
    int n = (int)(powf(2, d) - 1);
    if (n < 1) return 0;
    if (!out->Create(n, n, VX_DIB_8bppMask)) return 0;
    memset(out->GetBuffer(), 0, (size_t)n * out->GetPitch());
    if (n < 3) {
      out->GetBuffer()[0] = 255;
      return 1;
    }
    for (int i = 0; i < 3; i++) memcpy(out->GetBuffer() + i * out->GetPitch(), kB3[i], 3);
    return 1;
  }
  int c = (int)ceilf(d);
  // An odd side gives the disc a centre pixel: d = 7 makes N = 9, d = 10 makes N = 13. g counts in
  // tenths how far d falls short of N - 2, which is 0 for d = 7 and 10 for d = 10, and sets the
  // blend between neighbouring sizes.
  int N = (c % 2 == 0) ? c + 3 : c + 2;
  if (!out->Create(N, N, VX_DIB_8bppMask)) return 0;
  uint8_t* buf = out->GetBuffer();
  uint32_t pitch = out->GetPitch();
  memset(buf, 0, (size_t)N * pitch);
  int g = (int)((N - 2 - d) * 10);
  if (d <= 3) {
    // Mixes the 5 by 5 table with the 3 by 3 one centred in it. At d = 2.5, g is 5 and the pixel
    // above the centre becomes 95 - (95 - 54) * 5 / 10 = 75.
    for (int i = 0; i < 5; i++)
      for (int j = 0; j < 5; j++) {
        int b3 = (i >= 1 && i <= 3 && j >= 1 && j <= 3) ? kB3[i - 1][j - 1] : 0;
        buf[i * pitch + j] = (uint8_t)(kB5[i][j] - (kB5[i][j] - b3) * g / 10);
      }
    return 1;
  }
  if (d <= 5) {
    float r0 = 3 * hardness - 2;
    for (int i = 0; i < N; i++)
      for (int j = 0; j < N; j++) {
        float r = sqrtf((float)((i - 3) * (i - 3) + (j - 3) * (j - 3)));
        float v = DiscValue(r, 3, r0, hard_edge);
        bool border = i == 0 || j == 0 || i == N - 1 || j == N - 1;
        float p = border ? v * g / 20 : v - (v - kB5[i - 1][j - 1]) * g / 20;
        buf[i * pitch + j] = (uint8_t)(int)p;
      }
    return 1;
  }
  // vo belongs to a disc that reaches the mask's edge, vi to one a pixel smaller in radius. With d
  // = 7 and hardness 0.5, cc is 4, r0o and g are 0, and a pixel two steps from the centre gets
  // 127.
  float cc = (N - 1) / 2.0f;
  float r0o = cc * hardness - 2, r0i = (cc - 1) * hardness - 2;
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) {
      float r = sqrtf((i - cc) * (i - cc) + (j - cc) * (j - cc));
      float vo = DiscValue(r, cc, r0o, hard_edge);
      float vi = DiscValue(r, cc - 1, r0i, hard_edge);
      bool border = i == 0 || j == 0 || i == N - 1 || j == N - 1;
      float p = border ? vo * g / 20 : vo - (vo - vi) * g / 20;
      if (p < 0) p = 0;
      if (p > 255) p = 255;
      buf[i * pitch + j] = (uint8_t)(int)p;
    }
  return 1;
}

// A full circle looks the same at any angle, so roundness 1 leaves out angle and flags and lets
// such nibs share a cache entry. The manager files nibs under the same key, in which name and
// spacing take no part.
std::string VXG_GenerateKeyForRound(float size, int flag1, int flag2, float angle, float roundness,
                                    float hardness) {
  vx_string key;
  if (roundness != 1.0f)
    key.Format("%f,%d,%d,%f,%f,%f", size, flag1, flag2, angle, roundness, hardness);
  else
    key.Format("%f,%f", size, hardness);
  return std::string(key.c_str(), key.GetLength());
}

std::string VXG_GenerateKeyForMask(const VXG_NibParams& params, int width, int height, int flag1,
                                   int flag2, float angle, float roundness) {
  vx_string key;
  key.Format("%d,%d,%d,%d,%f,%f", width, height, flag1, flag2, angle, roundness);
  std::string out(key.c_str(), key.GetLength());
  // The digest covers the whole buffer, row padding included, and keeps masks of equal size apart.
  // Its 16 raw bytes may contain zeros, so the key must be handled by length and not as a C
  // string.
  const vx_dib* mask = params.mask;
  if (mask && mask->GetBuffer()) {
    VX_BYTE digest[16];
    VX_MD5Generate(mask->GetBuffer(), (size_t)mask->GetHeight() * mask->GetPitch(), digest);
    out.append(reinterpret_cast<const char*>(digest), 16);
  }
  return out;
}

// The limit starts at 0xA00000 bytes, which is 10 MiB. The creating thread is recorded because the
// pool has no locks, and CheckThread asserts that later calls come from it.
CVXG_NibCachePool::CVXG_NibCachePool()
    : m_Limit(0xA00000), m_Total(0), m_Thread((unsigned long)pthread_self()) {}

CVXG_NibCachePool::~CVXG_NibCachePool() {
  for (auto& it : m_Map) delete it.second;
}

void CVXG_NibCachePool::CheckThread() const {
  VX_ASSERT(m_Thread == (unsigned long)pthread_self());
}

CVXG_NibCachePool* CVXG_NibCachePool::Get() {
  if (!g_NibPool) g_NibPool = new CVXG_NibCachePool;
  g_NibPool->CheckThread();
  return g_NibPool;
}

void CVXG_NibCachePool::Destroy() {
  if (g_NibPool) g_NibPool->CheckThread();
  delete g_NibPool;
  g_NibPool = nullptr;
}

// The pool keeps ownership. The pointer is good until a PushNib empties the map or Destroy runs,
// so it should not be stored.
vx_dib* CVXG_NibCachePool::GetNib(const std::string& key) const {
  CheckThread();
  auto it = m_Map.find(key);
  return it == m_Map.end() ? nullptr : it->second;
}

// Takes over the bitmap on both paths. If the key exists, the new bitmap is deleted and the stored
// one returned, so callers must go on with the return value.
vx_dib* CVXG_NibCachePool::PushNib(const std::string& key, vx_dib* bitmap) {
  CheckThread();
  auto it = m_Map.find(key);
  if (it != m_Map.end()) {
    if (bitmap != it->second) delete bitmap;
    return it->second;
  }
  m_Total += (unsigned int)bitmap->GetHeight() * bitmap->GetPitch();
  // The new bitmap is not in the map yet, so it survives the clearing, even if it exceeds the
  // limit alone. With 9 MiB held and a limit of 10, a nib of 2 MiB empties the pool and leaves a
  // total of 2.
  if (m_Total > m_Limit) {
    // Dropping everything at once bounds memory without tracking use.
    for (auto& e : m_Map) delete e.second;
    m_Map.clear();
    m_Total = (unsigned int)bitmap->GetHeight() * bitmap->GetPitch();
  }
  m_Map[key] = bitmap;
  return bitmap;
}

vxg_paint_nib::vxg_paint_nib(int kind, const char* name) : m_Kind(kind), m_Name(name ? name : "") {}

vxg_paint_nib::~vxg_paint_nib() {
  if (m_Params.mask) delete m_Params.mask;
}

vxg_paint_nib* vxg_paint_nib::CreateRoundNib(const char* name, int size, int flag1, int flag2,
                                             float angle, float roundness, float spacing,
                                             float hardness) {
  vxg_paint_nib* nib = new vxg_paint_nib(Round, name);
  nib->m_Params.size = size;
  nib->m_Params.flag1 = flag1;
  nib->m_Params.flag2 = flag2;
  nib->m_Params.angle = angle;
  nib->m_Params.roundness = roundness;
  nib->m_Params.spacing = spacing;
  nib->m_Params.hardness = hardness;
  return nib;
}

// The nib takes over the mask and deletes it in its destructor.
vxg_paint_nib* vxg_paint_nib::CreateMaskNib(const char* name, int size, int flag1, int flag2,
                                            float angle, float roundness, float spacing,
                                            vx_dib* mask) {
  vxg_paint_nib* nib = new vxg_paint_nib(Mask, name);
  nib->m_Params.size = size;
  nib->m_Params.flag1 = flag1;
  nib->m_Params.flag2 = flag2;
  nib->m_Params.angle = angle;
  nib->m_Params.roundness = roundness;
  nib->m_Params.spacing = spacing;
  nib->m_Params.mask = mask;
  return nib;
}

int vxg_paint_nib::Prepare() const {
  const VXG_NibParams& p = m_Params;
  // The negated comparisons also refuse values that are not numbers, which a test such as spacing
  // < 0 would let through.
  if (p.size < 1 || !(p.spacing >= 0) || !(p.roundness >= 0 && p.roundness <= 1)) return 0;
  if (m_Kind == Round) return p.hardness >= 0 && p.hardness <= 1;
  if (m_Kind == Mask) return p.mask != nullptr;
  return 0;
}

std::string vxg_paint_nib::GetKey() const {
  const VXG_NibParams& p = m_Params;
  if (m_Kind == Round)
    return VXG_GenerateKeyForRound((float)p.size, p.flag1, p.flag2, p.angle, p.roundness,
                                   p.hardness);
  if (m_Kind == Mask && p.mask)
    return VXG_GenerateKeyForMask(p, p.mask->GetWidth(), p.mask->GetHeight(), p.flag1, p.flag2,
                                  p.angle, p.roundness);
  return std::string();
}

// Renders the tip at its nominal size. The longer side gets size and the other is rounded, so a
// 200 by 100 mask at size 25 becomes 25 by 13.
vx_dib* vxg_paint_nib::GetNib() const {
  if (m_Kind == Round) return GetNib((float)m_Params.size, m_Params.angle);
  if (m_Kind != Mask || !m_Params.mask) return nullptr;
  const vx_dib* mask = m_Params.mask;
  int w = mask->GetWidth(), h = mask->GetHeight(), size = m_Params.size;
  std::string key = GetKey();
  CVXG_NibCachePool* pool = CVXG_NibCachePool::Get();
  if (vx_dib* hit = pool->GetNib(key)) return hit;
  float tw = w > h ? (float)size : (float)(int)((float)w / h * size + 0.5f);
  float th = w > h ? (float)(int)((float)h / w * size + 0.5f) : (float)size;
  vx_dib* out = TransformNib(mask, tw, th, m_Params.roundness, m_Params.angle);
  if (!out) return nullptr;
  return pool->PushNib(key, out);
}

// Used for each stamp, as the diameter varies along a stroke. The result is borrowed: it belongs
// to the pool or, for a mask nib of size 1, may be the nib's own mask, so callers must not delete
// it.
vx_dib* vxg_paint_nib::GetNib(float diameter, float angle) const {
  // Diameters are cut to tenths so that small changes in pressure hit the same cache entry: 12.37
  // and 12.31 both become 12.3. A nominal size below 2 gives 1, and otherwise d is at least 2.
  float d;
  if (m_Params.size < 2)
    d = 1;
  else if (diameter <= 2)
    d = 2;
  else
    d = (float)(int)(diameter * 10) / 10;
  if (!(d < 65536)) return nullptr;
  CVXG_NibCachePool* pool = CVXG_NibCachePool::Get();
  if (m_Kind == Round) {
    std::string key = VXG_GenerateKeyForRound(d, m_Params.flag1, m_Params.flag2, angle,
                                              m_Params.roundness, m_Params.hardness);
    if (vx_dib* hit = pool->GetNib(key)) return hit;
    vx_dib* mask = new vx_dib;
    if (!VXG_CreateRoundMask(mask, d, m_Params.hardness, 0)) {
      delete mask;
      return nullptr;
    }
    // An unturned, fully round tip needs no transform. TransformNib returns a separate bitmap, so
    // the first mask is deleted here.
    if (m_Params.size != 1 && (angle > 0 || m_Params.roundness < 1)) {
      vx_dib* t = TransformNib(mask, d, d, m_Params.roundness, angle);
      delete mask;
      if (!t) return nullptr;
      mask = t;
    }
    return pool->PushNib(key, mask);
  }
  if (m_Kind != Mask || !m_Params.mask) return nullptr;
  vx_dib* src = m_Params.mask;
  int w = src->GetWidth(), h = src->GetHeight();
  // The longer side gets d and the other follows the aspect, so 200 by 100 at d = 50 gives 50 by
  // 25.
  int kw = w > h ? (int)d : (int)((float)w / h * d);
  int kh = w > h ? (int)((float)h / w * d) : (int)d;
  std::string key = VXG_GenerateKeyForMask(m_Params, kw, kh, m_Params.flag1, m_Params.flag2, angle,
                                           m_Params.roundness);
  if (vx_dib* hit = pool->GetNib(key)) return hit;
  if (m_Params.size == 1) return src;
  // Stamps keep the mask's aspect (the size its key names).
  vx_dib* t = TransformNib(src, (float)kw, (float)kh, m_Params.roundness, angle);
  if (!t) return nullptr;
  return pool->PushNib(key, t);
}

// Assigning m_Params copies the mask pointer as well. It has to be replaced by a copy of the mask,
// or two destructors would free the same bitmap.
vxg_paint_nib* vxg_paint_nib::Clone() const {
  vxg_paint_nib* nib = new vxg_paint_nib(m_Kind, m_Name.c_str());
  nib->m_Params = m_Params;
  nib->m_Params.mask = m_Params.mask ? m_Params.mask->Clone() : nullptr;
  return nib;
}

// The mask is cloned before anything changes, so a failed clone leaves this nib as it was, and
// copying a nib onto itself works. The kind stays, and a round nib ends up without a mask.
int vxg_paint_nib::Copy(const vxg_paint_nib* other) {
  vx_dib* mask = nullptr;
  if (m_Kind == Mask && other->m_Params.mask) {
    mask = other->m_Params.mask->Clone();
    if (!mask) return 0;
  }
  m_Name = other->m_Name;
  vx_dib* old = m_Params.mask;
  m_Params = other->m_Params;
  m_Params.mask = mask;
  if (old) delete old;
  return 1;
}

// ---------------------------------------------------------------------------
// Tangents and polygon smoothing
// ---------------------------------------------------------------------------

void CVXG_Tangency::Rotate(float angle, float cx, float cy, float x, float y, float& out_x,
                           float& out_y) {
  float c = cosf(angle), s = sinf(angle), dx = x - cx, dy = y - cy;
  out_x = cx + dx * c - dy * s;
  out_y = cy + dx * s + dy * c;
}

// Finds the two outer tangents of two circles. It returns 0 if the centres coincide or one circle
// lies inside the other, where no such lines exist, and m_Left and m_Right then keep their old
// values.
int CVXG_Tangency::CalculateTangency(float x1, float y1, float r1, float x2, float y2, float r2) {
  float dx = x2 - x1, dy = y2 - y1;
  if (fabsf(dx) < 0.0001f && fabsf(dy) < 0.0001f) return 0;
  float d = sqrtf(dx * dx + dy * dy);
  if (fabsf(r1 - r2) > d) return 0;
  float ux = dx / d, uy = dy / d;
  // The angle between the centre line and the radius to a touching point. Equal radii give 90
  // degrees, and r1 = 3, r2 = 1, d = 4 give acos(0.5) = 60. One direction serves both circles,
  // since both radii stand at right angles to the tangent.
  float th = r1 == r2 ? (float)M_PI / 2 : acosf((r1 - r2) / d);
  for (int side = 0; side < 2; side++) {
    float a = side == 0 ? th : -th;
    float vx = ux * cosf(a) - uy * sinf(a), vy = ux * sinf(a) + uy * cosf(a);
    float* t = side == 0 ? m_Left : m_Right;
    t[0] = x1 + r1 * vx;
    t[1] = y1 + r1 * vy;
    t[2] = x2 + r2 * vx;
    t[3] = y2 + r2 * vy;
  }
  return 1;
}

void CVXG_Tangency::GetLeft(float& x1, float& y1, float& x2, float& y2) const {
  x1 = m_Left[0], y1 = m_Left[1], x2 = m_Left[2], y2 = m_Left[3];
}

void CVXG_Tangency::GetRight(float& x1, float& y1, float& x2, float& y2) const {
  x1 = m_Right[0], y1 = m_Right[1], x2 = m_Right[2], y2 = m_Right[3];
}

namespace {

float Dist(const VXG_PointF& a, const VXG_PointF& b) { return hypotf(a.x - b.x, a.y - b.y); }

// The two control points of the edge P1 → P2 with neighbours Q (before P1)
// and S (after P2).
void EdgeControls(const VXG_PointF& Q, const VXG_PointF& P1, const VXG_PointF& P2,
                  const VXG_PointF& S, float smoothing, VXG_PointF& C1, VXG_PointF& C2) {
  // B1 divides the line between two edge midpoints in the ratio of the edge lengths, and C1
  // reduces to P1 + (M2 - B1) * smoothing. For Q, P1, P2 at x = 0, 10, 20 and smoothing 0.5, B1 is
  // 10, M2 is 15 and C1 is 12.5. Smoothing 0 puts the control points on the corners and gives
  // straight edges.
  VXG_PointF M1{(Q.x + P1.x) / 2, (Q.y + P1.y) / 2};
  VXG_PointF M2{(P1.x + P2.x) / 2, (P1.y + P2.y) / 2};
  VXG_PointF M3{(P2.x + S.x) / 2, (P2.y + S.y) / 2};
  float l1 = Dist(P1, Q), l2 = Dist(P2, P1), l3 = Dist(S, P2);
  // Two edges of almost no length would divide by zero, so 0 places B1 on M1 instead.
  float k1 = l1 + l2 > 0.001f ? l1 / (l1 + l2) : 0;
  float k2 = l2 + l3 > 0.001f ? l2 / (l2 + l3) : 0;
  VXG_PointF B1{M1.x + (M2.x - M1.x) * k1, M1.y + (M2.y - M1.y) * k1};
  VXG_PointF B2{M2.x + (M3.x - M2.x) * k2, M2.y + (M3.y - M2.y) * k2};
  C1 = {B1.x + (M2.x - B1.x) * smoothing + P1.x - B1.x,
        B1.y + (M2.y - B1.y) * smoothing + P1.y - B1.y};
  C2 = {B2.x + (M2.x - B2.x) * smoothing + P2.x - B2.x,
        B2.y + (M2.y - B2.y) * smoothing + P2.y - B2.y};
}

}  // namespace

void VXG_PolygonToBezier(vx_path* path, const std::vector<VXG_PointF>& poly, float smoothing) {
  VX_ASSERT(poly.size() > 2);
  if (!path || poly.size() < 3) return;
  size_t n = poly.size();
  // Closed means that the last point repeats the first exactly. The neighbour across the seam is
  // then poly[n - 2] or poly[1], because the repeated point would form an edge of no length. In an
  // open list the end points act as their own neighbours.
  bool closed = poly[n - 1].x == poly[0].x && poly[n - 1].y == poly[0].y;
  auto before = [&](size_t i) -> const VXG_PointF& {
    if (i > 0) return poly[i - 1];
    return closed ? poly[n - 2] : poly[0];
  };
  auto after = [&](size_t i) -> const VXG_PointF& {
    if (i + 1 < n) return poly[i + 1];
    return closed ? poly[1] : poly[n - 1];
  };
  int start = path->GetPointCount();
  // One start point plus three per edge, so a square given as 5 points adds 13. Writing from start
  // on leaves figures already in the path untouched.
  path->AddPointCount(1 + 3 * (int)(n - 1));
  path->SetPoint(start, poly[0].x, poly[0].y, VXPATH_MOVE);
  int at = start + 1;
  for (size_t i = 1; i < n; i++) {
    VXG_PointF C1, C2;
    EdgeControls(before(i - 1), poly[i - 1], poly[i], after(i), smoothing, C1, C2);
    path->SetPoint(at++, C1.x, C1.y, VXPATH_BEZIER);
    path->SetPoint(at++, C2.x, C2.y, VXPATH_BEZIER);
    path->SetPoint(at++, poly[i].x, poly[i].y, VXPATH_BEZIER);
  }
  vx_path_point& last = path->GetPoints()[at - 1];
  last.flag |= VXPATH_CLOSE;
}

// ---------------------------------------------------------------------------
// Path filters
// ---------------------------------------------------------------------------

float VXG_SimulatePressure(float d, int s) {
  // Fast movement gives a thinner line. g falls evenly from 1 at a distance of 0.01 to 0.2 at 30,
  // and is about 0.6 at 15.
  float g;
  if (d < 0.01f)
    g = 1.0f;
  else if (d > 30)
    g = 0.2f;
  else
    g = ((d - 0.01f) / -29.99f + 1) * 0.8f + 0.2f;
  if (g > 1) g = 1;
  // m is the least width in pixels. For s = 20 it is 4 + 1 = 5, so a fast move with g = 0.2, which
  // would give 4 pixels, is raised to 5 / 20 = 0.25.
  int m = s <= 9 ? s * s / 25 : (int)sqrtf((float)s) + 1;
  // Leaves before the division below could meet s = 0.
  if (s <= 0) return g;
  return m < g * s ? g : (float)m / s;
}

namespace {

class SimulationFilter : public vxg_path_filter {
 public:
  explicit SimulationFilter(vxg_paint* paint) : vxg_path_filter(paint, 0) {}
  // The pressure that came with the point is dropped and the stroke begins at 0; Continue derives
  // it from the distance between points. Ending the associate first closes a stroke still open
  // there.
  void Start(const VXG_InkPoint& p) override {
    VX_ASSERT(nullptr != m_pAssociate);
    m_pAssociate->End();
    m_Last = p;
    VXG_InkPoint q = p;
    q.pressure = 0;
    m_pAssociate->Start(q);
  }
  void Continue(const VXG_InkPoint& p) override {
    VX_ASSERT(nullptr != m_pAssociate);
    VXG_InkPoint q = p;
    float d = hypotf(p.x - m_Last.x, p.y - m_Last.y);
    // A last point that has not moved would count as slow and get full pressure. Setting 0 lets
    // the stroke taper off.
    if (p.flags == (VXG_PT_MOVE | VXG_PT_END) && d == 0) {
      q.pressure = 0;
    } else {
      int size;
      float spacing;
      NibInfo(size, spacing);
      q.pressure = VXG_SimulatePressure(d, size);
    }
    m_Last = q;
    m_pAssociate->Continue(q);
  }
  VXG_InkPoint m_Last;
};

class StampFilter : public vxg_path_filter {
 public:
  explicit StampFilter(vxg_paint* paint) : vxg_path_filter(paint, 1) {}

  // Distance between stamps for diameter D and spacing f. The middle formula joins the two outer
  // cases without a jump: with f = 0.25, D = 20 gives 5, D = 1.5 gives 0.9375 and D = 1 gives 1.
  static float Threshold(float D, float f) {
    float t;
    if (D >= 2)
      t = f * D;
    else if (D <= 1)
      t = 1;
    else
      t = ((1 - f) * (2 - D) + f) * D;
    // A zero spacing would never advance along the segment.
    return t < 0.05f ? 0.05f : t;
  }

  void Start(const VXG_InkPoint& p) override {
    if (m_pAssociate) m_pAssociate->End();
    NibInfo(m_Size, m_Spacing);
    if (m_Size <= 1) {
      Queue(p.x, p.y, 1, p.pressure);
    } else {
      // A stamp is not made smaller than one pixel. Below that the missing width goes into
      // opacity, so D = 0.4 is queued as diameter 1 with opacity 0.4.
      float D = m_Size * p.pressure;
      if (D < 1)
        Queue(p.x, p.y, 1, D);
      else
        Queue(p.x, p.y, D, 1);
    }
    m_Last = p;
    m_Travelled = 0;
    if (m_pAssociate) m_pAssociate->Start(p);
  }

  // Places stamps along the segment from the last point to p. m_Travelled holds the distance since
  // the last stamp, so segments too short for a stamp add up until one is due.
  void Continue(const VXG_InkPoint& p) override {
    NibInfo(m_Size, m_Spacing);
    float x0 = m_Last.x, y0 = m_Last.y;
    // The angle is taken in the first quadrant and the signs restore the direction in StampAt, so
    // the walks can treat t as a plain distance.
    m_SignX = p.x > x0 ? 1.0f : -1.0f;
    m_SignY = p.y > y0 ? 1.0f : -1.0f;
    float a = x0 == p.x ? (float)M_PI / 2 : atan2f(fabsf(y0 - p.y), fabsf(x0 - p.x));
    m_Cos = cosf(a);
    m_Sin = sinf(a);
    m_X0 = x0;
    m_Y0 = y0;
    float dist = hypotf(p.x - x0, p.y - y0);
    // Kept above zero because the rates below divide by L.
    float L = dist > 0.001f ? dist : 0.001f;
    float s = (float)m_Size;
    float D0 = s * m_Last.pressure, D1 = s * p.pressure;
    float R0 = D0 / 2, R1 = D1 / 2;
    float f = m_Size < 2 ? 1 : m_Spacing;
    if (Threshold(D0, f) > m_Travelled + L) {
      m_Travelled += L;
      m_Last = p;
      return;
    }
    // Caps the loop turns for this segment, in case tiny steps fail to reach the end. The walks
    // share it through Spend. L = 100 allows 4 * 116 * 20 + 1000 = 10280.
    m_Budget = 4 * (int)(L + 16) * 20 + 1000;
    float t = 0;
    if (R0 <= 0.5f && R1 <= 0.5f) {
      SmallNib(t, L, D0, (D1 - D0) / L);
    } else if (R0 > R1) {
      DiffRadius(t, L, R0, R1, D1);
    } else if (R0 == R1) {
      SameRadius(t, L, D0);
    } else if (R0 < 0.5f) {
      // The line first gains opacity up to a width of one pixel and then grows in size. With R0 =
      // 0.25, R1 = 1 and L = 3, k is 0.25, SmallNib covers the first unit and DiffRadius goes on
      // from radius 0.5.
      float k = fabsf(R1 - R0) / L;
      float len = (0.5f - R0) / k;
      if (len > L) len = L;
      SmallNib(t, len, D0, (1 - D0) / len);
      if (t < L) DiffRadius(t, L, 0.5f, R1, D1);
    } else {
      DiffRadius(t, L, R0, R1, D1);
    }
    // The walk leaves up to one spacing unstamped before the segment's end;
    // a stamp on the end point makes strokes reach the pen's last point and
    // fills the outer side of corners.
    if (m_Travelled > 0.001f) {
      // The stamp below sits on p, so the next segment measures its spacing from there.
      m_Travelled = 0;
      if (m_Size <= 1 || D1 < 1)
        StampAt(L, 1, m_Size <= 1 ? p.pressure : D1);
      else
        StampAt(L, D1, 1);
    }
    m_Last = p;
    if (m_pAssociate) m_pAssociate->Continue(p);
  }

 private:
  void StampAt(float t, float diameter, float opacity) {
    Queue(m_X0 + m_SignX * m_Cos * t, m_Y0 + m_SignY * m_Sin * t, diameter, opacity);
  }
  bool Spend() { return --m_Budget > 0; }

  // Stamps of one pixel, one pixel apart, where D is the wanted width below 1. A cosine turns it
  // into opacity: 1 gives 1, 0.5 gives about 0.71 and 0 gives 0. t is a reference so that the
  // caller can carry on where this walk stopped.
  void SmallNib(float& t, float L, float D, float rate) {
    while (Spend()) {
      float step = 1 - m_Travelled;
      if (step > 0) {
        float prev = t;
        t += step;
        if (t > L) {
          m_Travelled += L - prev;
          t = L;
          return;
        }
        D += rate * step;
      }
      if (D < 0) D = 0;
      if (D > 1) D = 1;
      m_Travelled = 0;
      StampAt(t, 1, cosf((1 - D) * (float)M_PI / 2));
    }
  }

  // The first step is shortened by the distance already covered. With D = 20, spacing 0.25 and 3
  // units travelled, the first stamp comes after 2 units and the next ones after 5 each. The rest
  // of the segment goes into m_Travelled.
  void SameRadius(float& t, float L, float D) {
    while (Spend()) {
      float step = Threshold(D, m_Spacing) - m_Travelled;
      if (step > 0) {
        float prev = t;
        t += step;
        if (t > L) {
          m_Travelled += L - prev;
          t = L;
          return;
        }
      }
      m_Travelled = 0;
      StampAt(t, D, 1);
    }
  }

  void DiffRadius(float& t, float L, float r, float R1, float D1) {
    while (Spend()) {
      float sp = Threshold(2 * r, m_Spacing) - m_Travelled;
      if (sp <= 0) {
        m_Travelled = 0;
        StampAt(t, 2 * r, 1);
        continue;
      }
      float rem = L - t;
      if (fabsf(rem) < 0.001f || fabsf(r - R1) < 0.001f) return;
      // The radius would change by more than the distance left, so the larger circle covers the
      // smaller one. No stamp is added, and the distance is carried over.
      if (fabsf(r - R1) > rem) {
        m_Travelled += rem;
        return;
      }
      float k = fabsf(r - R1) / rem;
      // k near 1 would make 1 - k vanish in the growing case.
      if (fabsf(1 - k) < 0.001f) return;
      // The step depends on the next radius and the radius on the step, so both are solved
      // together from delta = sp + rn - r and a change of k per unit. Growing from r = 10 to 20
      // over 100 with sp = 5, k is 0.1, rn is 9.5 / 0.9 = 10.56 and delta is 5.56.
      float rn = r < R1 ? (r + k * (sp - r)) / (1 - k) : (r + k * (r - sp)) / (1 + k);
      float delta = rn - (r - sp);
      if (!(delta > 0)) return;
      // The tip has shrunk to a pixel or less, so SmallNib draws the rest through opacity.
      if (rn <= 0.5f) {
        m_Travelled += delta;
        t += delta;
        if (t < L) SmallNib(t, L, 2 * rn, (D1 - 2 * rn) / (L - t));
        return;
      }
      float prev = t;
      t += delta;
      if (t > L) {
        m_Travelled += L - prev;
        t = L;
        return;
      }
      m_Travelled = 0;
      StampAt(t, 2 * rn, 1);
      r = rn;
      if (fabsf(rn - R1) < 0.0001f) {
        SameRadius(t, L, 2 * R1);
        return;
      }
    }
  }

  int m_Size = 0;
  float m_Spacing = 0;
  float m_Travelled = 0;
  VXG_InkPoint m_Last;
  float m_X0 = 0, m_Y0 = 0, m_Cos = 0, m_Sin = 0, m_SignX = 1, m_SignY = 1;
  int m_Budget = 0;
};

struct VXG_Round {
  float x, y, r;
};

// Shared geometry of the outline (type 3) and vector (type 2) filters.
class OutlineBase : public vxg_path_filter {
 public:
  OutlineBase(vxg_paint* paint, int type) : vxg_path_filter(paint, type) {}
  ~OutlineBase() override {
    delete m_pPath;
    delete m_pLast;
    delete m_pPrev;
  }
  // Hands the path over and forgets it. The caller must free it and be ready for null. Init makes
  // a new path, and until then ClosePathSegment discards what it has gathered.
  int GetData(vx_path*& out) override {
    out = m_pPath;
    m_pPath = nullptr;
    return 1;
  }

 protected:
  typedef std::vector<VXG_PointF> Points;

  // The caller owns the returned circle. m_Size is read here and not in later steps, so a change
  // of nib takes effect at the next Init.
  VXG_Round* Init(const VXG_InkPoint& p) {
    float spacing;
    NibInfo(m_Size, spacing);
    if (!m_pPath) m_pPath = new vx_path;
    return new VXG_Round{p.x, p.y, m_Size * p.pressure * 0.5f};
  }

  static VXG_PointF Rot(const VXG_Round& c, const VXG_PointF& p, float angle) {
    VXG_PointF out;
    CVXG_Tangency::Rotate(angle, c.x, c.y, p.x, p.y, out.x, out.y);
    return out;
  }

  // Adds points inside an arc and leaves its ends to the caller. The count follows the arc's
  // length: r = 8 and half a turn give n = 7, hence 12 points at steps of a fourteenth of the
  // angle. Arcs with n below 2 add nothing.
  static void CreateArc(const VXG_Round& c, float angle, const VXG_PointF& start, Points& out) {
    int n = (int)ceilf(fabsf(c.r * angle / 2) * 0.5f);
    if (n < 2) return;
    for (int k = 1; k <= 2 * n - 2; k++) out.push_back(Rot(c, start, k * angle / (2 * n)));
  }

  // The angle of the cap about c2 between the tangents of c1 and c2.
  static float CapAngle(const VXG_Round& c2, const VXG_Round& c1) {
    float d = hypotf(c2.x - c1.x, c2.y - c1.y);
    // Equal radii give q = 0 and so -180 degrees, half a circle. The clamps keep acosf in its
    // domain when one circle surrounds the other.
    float q = d > 0 ? (c2.r - c1.r) / d : 0;
    if (q > 1) q = 1;
    if (q < -1) q = -1;
    return 2 * acosf(q) - 2 * (float)M_PI;
  }

  // Up to radius 1 the circle is a square, and above that 4 * n points from the top; r = 10 gives
  // n = 8 and 32 points. The first point is pushed again as an exact copy, because
  // VXG_PolygonToBezier recognises closed figures by equality.
  static void CirclePolygonPoints(const VXG_Round& c, int direction, Points& out) {
    float r = c.r;
    if (r <= 1) {
      out.push_back({c.x - r, c.y - r});
      if (direction) {
        out.push_back({c.x + r, c.y - r});
        out.push_back({c.x + r, c.y + r});
        out.push_back({c.x - r, c.y + r});
      } else {
        out.push_back({c.x - r, c.y + r});
        out.push_back({c.x + r, c.y + r});
        out.push_back({c.x + r, c.y - r});
      }
      out.push_back({c.x - r, c.y - r});
      return;
    }
    int n = (int)ceilf((float)M_PI / 2 * r * 0.5f);
    VXG_PointF top{c.x, c.y - r};
    float step = (direction ? -(float)M_PI / 2 : (float)M_PI / 2) / n;
    out.push_back(top);
    for (int k = 1; k <= 4 * n - 1; k++) out.push_back(Rot(c, top, k * step));
    out.push_back(top);
  }

  static vx_path* CreateCircle(const VXG_Round& c, int direction) {
    Points pts;
    CirclePolygonPoints(c, direction, pts);
    vx_path* path = new vx_path;
    VXG_PolygonToBezier(path, pts, 0.5f);
    return path;
  }

  // When B and C coincide this returns 1 without setting X, so a result of 1 does not mean that X
  // can be read. GetMiddlePoint uses just the result.
  static int GetCrossPoint(const VXG_PointF& A, const VXG_PointF& B, const VXG_PointF& C,
                           const VXG_PointF& D, VXG_PointF& X) {
    if (fabsf(B.x - C.x) < 0.0001f && fabsf(B.y - C.y) < 0.0001f) return 1;
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return 0;
    float a1 = B.y - A.y, b1 = A.x - B.x, c1 = a1 * A.x + b1 * A.y;
    float a2 = D.y - C.y, b2 = C.x - D.x, c2 = a2 * C.x + b2 * C.y;
    float det = a1 * b2 - a2 * b1;
    if (fabsf(det) < 0.0001f) return 0;
    X = {(b2 * c1 - b1 * c2) / det, (a1 * c2 - a2 * c1) / det};
    auto inside = [&](const VXG_PointF& P, const VXG_PointF& Q) {
      float l = P.x < Q.x ? P.x : Q.x, r = P.x < Q.x ? Q.x : P.x;
      float t = P.y < Q.y ? P.y : Q.y, b = P.y < Q.y ? Q.y : P.y;
      return X.x >= l && X.x < r && X.y >= t && X.y < b;
    };
    return inside(A, B) && inside(C, D) ? 1 : 0;
  }

  // P1 and P2 are the opposite points of the circle along the normal of BC. B and C must lie
  // apart, as their distance is the divisor.
  static int GetCandidatePoint(const VXG_Round& c, const VXG_PointF& B, const VXG_PointF& C,
                               VXG_PointF& P1, VXG_PointF& P2) {
    if (fabsf(B.x - C.x) < 0.0001f && fabsf(B.y - C.y) < 0.0001f) return 0;
    float l = Dist(B, C);
    float nx = -(C.y - B.y) / l, ny = (C.x - B.x) / l;
    P1 = {c.x - c.r * nx, c.y - c.r * ny};
    P2 = {c.x + c.r * nx, c.y + c.r * ny};
    return 1;
  }

  static int GetMiddlePoint(const VXG_Round& c, int side, const VXG_PointF& A, const VXG_PointF& B,
                            const VXG_PointF& C, const VXG_PointF& D, VXG_PointF& M) {
    VXG_PointF X, P1, P2;
    if (GetCrossPoint(A, B, C, D, X)) return 0;
    if (!GetCandidatePoint(c, B, C, P1, P2)) return 0;
    // Turns the plane until BC is level, so that ry measures the offset across it. Side 1 takes
    // the candidate with the smaller offset, side 0 the one with the larger.
    float phi = -atan2f(B.y - C.y, B.x - C.x);
    auto ry = [&](const VXG_PointF& p) {
      return (p.x - c.x) * sinf(phi) + (p.y - c.y) * cosf(phi);
    };
    bool first = side == 1 ? ry(P1) < ry(P2) : ry(P1) > ry(P2);
    M = first ? P1 : P2;
    return 1;
  }

  static float LineDistance(const VXG_PointF& B, const VXG_PointF& C, const VXG_PointF& P) {
    float a = C.y - B.y, b = B.x - C.x, c = -(a * B.x + b * B.y);
    VX_ASSERT(!(0 == a && 0 == b && 0 == c));
    float n = sqrtf(a * a + b * b);
    return n > 0 ? fabsf(a * P.x + b * P.y + c) / n : 0;
  }

  // Decides whether the gap from B to C at a bend needs an arc about c. The arc's angle is
  // negative for side 1 and positive for side 0.
  static int NeedAddPoint(const VXG_Round& c, int side, const VXG_PointF& A, const VXG_PointF& B,
                          const VXG_PointF& C, const VXG_PointF& D, float& angle) {
    if (Dist(B, C) < 2) return 0;
    VXG_PointF M;
    if (!GetMiddlePoint(c, side, A, B, C, D, M)) return 0;
    float h = LineDistance(B, C, M), r = c.r;
    auto acos_c = [](float v) { return acosf(v < -1 ? -1 : v > 1 ? 1 : v); };
    // h is the height of the arc over the chord BC. With r = 10, h = 5 gives 2 * acos(0.5) = 120
    // degrees, while h = 15 takes more than half the circle and gives 360 - 120 = 240.
    if (h == r)
      angle = side == 1 ? -(float)M_PI : (float)M_PI;
    else if (r > h)
      angle = (side == 1 ? -2 : 2) * acos_c(1 - h / r);
    else
      angle = side == 0 ? 2 * (float)M_PI - 2 * acos_c(h / r - 1)
                        : 2 * acos_c(h / r - 1) - 2 * (float)M_PI;
    VXG_PointF C1, C2;
    EdgeControls(A, B, C, D, 0.5f, C1, C2);
    float N = LineDistance(B, C, C1), O = LineDistance(B, C, C2);
    // If both control points of the smoothed edge lie farther out than the arc, the curve already
    // rounds the bend.
    return (h < N && h < O) ? 0 : 1;
  }

  // Long form: the tangents from the last circle to the circle at `p`.
  int ContinueLong(const VXG_InkPoint& p, VXG_Round*& fresh) {
    // The caller owns fresh on either result. A return of 0 means that no tangents exist and the
    // outline so far has been closed at the last circle.
    fresh = new VXG_Round{p.x, p.y, m_Size * p.pressure * 0.5f};
    const VXG_Round& c = *m_pLast;
    CVXG_Tangency tan;
    if (!tan.CalculateTangency(c.x, c.y, c.r, fresh->x, fresh->y, fresh->r)) {
      ClosePathSegment();
      return 0;
    }
    VXG_PointF L1, L2, R1, R2;
    tan.GetLeft(L1.x, L1.y, L2.x, L2.y);
    tan.GetRight(R1.x, R1.y, R2.x, R2.y);
    // The first segment opens the left side with the cap about c, from R1 round to L1.
    // ClosePathSegment returns to the first point of this list.
    if (m_Left.empty()) {
      CreateArc(c, CapAngle(c, *fresh), R1, m_Left);
      m_Left.push_back(L1);
      m_Left.push_back(L2);
      m_Right.push_back(R1);
      m_Right.push_back(R2);
      return 1;
    }
    for (int side = 1; side >= 0; side--) {
      Points& pts = side == 1 ? m_Left : m_Right;
      const VXG_PointF& Cp = side == 1 ? L1 : R1;
      const VXG_PointF& Dp = side == 1 ? L2 : R2;
      if (pts.size() >= 2) {
        VXG_PointF A = pts[pts.size() - 2], B = pts[pts.size() - 1];
        float angle = 0;
        if (NeedAddPoint(c, side, A, B, Cp, Dp, angle)) CreateArc(c, angle, B, pts);
      }
      pts.push_back(Cp);
      pts.push_back(Dp);
    }
    return 1;
  }

  void ClosePathSegment() {
    if (!m_pLast) return;
    if (!m_pPath) {
      delete m_pPrev;
      m_pPrev = m_pLast;
      m_pLast = nullptr;
      m_Left.clear();
      m_Right.clear();
      return;
    }
    Points outline;
    // A stroke that never got a segment becomes a plain circle, so a tap leaves a dot.
    if (m_Left.empty()) {
      CirclePolygonPoints(*m_pLast, 1, outline);
    } else {
      // Runs along the left side, around the last circle, back along the right side and onto the
      // first point again, which makes the polygon closed.
      outline = m_Left;
      VXG_Round prev = m_pPrev ? *m_pPrev : *m_pLast;
      CreateArc(*m_pLast, CapAngle(*m_pLast, prev), m_Left.back(), outline);
      for (auto it = m_Right.rbegin(); it != m_Right.rend(); ++it) outline.push_back(*it);
      outline.push_back(m_Left.front());
    }
    if (outline.size() > 2) VXG_PolygonToBezier(m_pPath, outline, 0.5f);
    m_Left.clear();
    m_Right.clear();
  }

  int m_Size = 0;
  VXG_Round* m_pLast = nullptr;
  VXG_Round* m_pPrev = nullptr;
  Points m_Left, m_Right;
  vx_path* m_pPath = nullptr;
};

// Type 3: one closed outline per stroke, fetched with GeneratePSI.
class OutlineFilter : public OutlineBase {
 public:
  explicit OutlineFilter(vxg_paint* paint) : OutlineBase(paint, 3) {}
  // Drops an unfinished outline but keeps m_pPath, so the outlines of several strokes gather in
  // one path until GetData takes it.
  void Start(const VXG_InkPoint& p) override {
    m_Left.clear();
    m_Right.clear();
    delete m_pLast;
    delete m_pPrev;
    m_pPrev = nullptr;
    m_pLast = Init(p);
  }
  void Continue(const VXG_InkPoint& p) override {
    if (!m_pLast) {
      m_pLast = Init(p);
      return;
    }
    VXG_Round* fresh = nullptr;
    // On success the old circle moves to m_pPrev, from which ClosePathSegment works out the end
    // cap. On failure the outline is already closed, and a new one begins at fresh.
    if (ContinueLong(p, fresh)) {
      delete m_pPrev;
      m_pPrev = m_pLast;
    } else {
      delete m_pPrev;
      delete m_pLast;
      m_pPrev = nullptr;
      m_Left.clear();
      m_Right.clear();
    }
    m_pLast = fresh;
  }
  void End() override {
    ClosePathSegment();
    delete m_pLast;
    delete m_pPrev;
    m_pLast = m_pPrev = nullptr;
  }
};

// Type 2: a filled circle at the stroke's start and a capsule per segment,
// queued to the painter as paths.
class VectorFilter : public OutlineBase {
 public:
  explicit VectorFilter(vxg_paint* paint) : OutlineBase(paint, 2) {}
  void Start(const VXG_InkPoint& p) override {
    End();
    m_pLast = Init(p);
    QueuePath(CreateCircle(*m_pLast, 1));
  }
  void Continue(const VXG_InkPoint& p) override {
    if (!m_pLast) {
      Start(p);
      return;
    }
    VXG_Round* fresh = new VXG_Round{p.x, p.y, m_Size * p.pressure * 0.5f};
    CVXG_Tangency tan;
    // Without tangents one circle holds the other, and the circle at the new point is queued
    // instead of a capsule.
    if (tan.CalculateTangency(m_pLast->x, m_pLast->y, m_pLast->r, fresh->x, fresh->y, fresh->r))
      QueuePath(CreateSegment(*m_pLast, *fresh, tan));
    else
      QueuePath(CreateCircle(*fresh, 1));
    delete m_pLast;
    m_pLast = fresh;
  }
  void End() override {
    delete m_pLast;
    delete m_pPrev;
    m_pLast = m_pPrev = nullptr;
  }

 private:
  static vx_path* CreateSegment(const VXG_Round& c1, const VXG_Round& c2,
                                const CVXG_Tangency& tan) {
    VXG_PointF L1, L2, R1, R2;
    tan.GetLeft(L1.x, L1.y, L2.x, L2.y);
    tan.GetRight(R1.x, R1.y, R2.x, R2.y);
    float d = hypotf(c2.x - c1.x, c2.y - c1.y);
    float q = (c1.r - c2.r) / d;
    float th = acosf(q < -1 ? -1 : q > 1 ? 1 : q);
    Points pts;
    pts.push_back(R1);
    // The two caps add up to a full turn. With equal radii th is 90 degrees and each is half a
    // circle; a larger first circle makes th smaller and its own arc longer.
    CreateArc(c1, -(2 * (float)M_PI - 2 * th), R1, pts);
    pts.push_back(L1);
    pts.push_back(L2);
    CreateArc(c2, -2 * th, L2, pts);
    pts.push_back(R2);
    pts.push_back(R1);
    vx_path* path = new vx_path;
    VXG_PolygonToBezier(path, pts, 0.5f);
    return path;
  }
};
}  // namespace

vxg_ink_path::vxg_ink_path(vxg_paint* paint)
    : m_pPaint(paint), m_pHeadFilter(nullptr), m_bInStroke(0) {
  // Stamping is installed from the start, so type 2 can be added only after RemovePathFilter(1).
  m_Filters[1] = new StampFilter(paint);
  SerializeFilter();
}

vxg_ink_path::~vxg_ink_path() {
  for (auto& it : m_Filters) delete it.second;
}

// Returns 0 just for the clash between types 1 and 2. A type already present and an unknown type
// both return 1 and change nothing.
int vxg_ink_path::AddPathFilter(int type) {
  if (m_Filters.count(type)) return 1;
  vxg_path_filter* f = nullptr;
  switch (type) {
    case 0:
      f = new SimulationFilter(m_pPaint);
      break;
    case 1:
      if (m_Filters.count(2)) return 0;
      f = new StampFilter(m_pPaint);
      break;
    case 2:
      if (m_Filters.count(1)) return 0;
      f = new VectorFilter(m_pPaint);
      break;
    case 3:
      f = new OutlineFilter(m_pPaint);
      break;
    default:
      return 1;
  }
  m_Filters[type] = f;
  SerializeFilter();
  return 1;
}

int vxg_ink_path::RemovePathFilter(int type) {
  auto it = m_Filters.find(type);
  if (it != m_Filters.end()) {
    delete it->second;
    m_Filters.erase(it);
    // The deleted filter may have held half a stroke, so the next point has to begin a new one.
    m_bInStroke = 0;
  }
  SerializeFilter();
  return 1;
}

// Rebuilds the links between filters from the map. It must run after each change, or a link could
// point to a deleted filter. Types 0, 1 and 3 give the chain 0, 1, 3; without 1 and 2, type 3 is
// the body itself.
void vxg_ink_path::SerializeFilter() {
  auto get = [this](int t) -> vxg_path_filter* {
    auto it = m_Filters.find(t);
    return it == m_Filters.end() ? nullptr : it->second;
  };
  vxg_path_filter* outline = get(3);
  vxg_path_filter* body = get(2) ? get(2) : get(1) ? get(1) : outline;
  // The vector filter draws its own segments; the outline filter follows
  // the stamping filter when both are installed.
  if (body && body != outline) body->m_pAssociate = body->m_Type == 1 ? outline : nullptr;
  vxg_path_filter* sim = get(0);
  if (sim) {
    sim->m_pAssociate = body;
    // A simulation filter needs a body to feed.
    m_pHeadFilter = body ? sim : nullptr;
  } else {
    m_pHeadFilter = body;
  }
}

// The first filter of type 2 or 3 on the chain gives up its path, which then belongs to the
// caller.
int vxg_ink_path::GeneratePSI(int kind, vx_path*& out) {
  out = nullptr;
  if (kind != 1 || !m_pHeadFilter) return 0;
  for (vxg_path_filter* f = m_pHeadFilter; f; f = f->m_pAssociate)
    if (f->m_Type == 2 || f->m_Type == 3) return f->GetData(out);
  return 0;
}

void vxg_ink_path::AddPoint(const VXG_InkPoint& point) {
  VXG_InkPoint p = point;
  // Moves whole coordinates to pixel centres, so (3, 4) becomes (3.5, 4.5).
  p.x += 0.5f;
  p.y += 0.5f;
  if (!m_pHeadFilter) return;
  // The first point starts a stroke whatever flags it carries.
  if (!m_bInStroke) {
    m_bInStroke = 1;
    p.flags = VXG_PT_START;
    m_pHeadFilter->Start(p);
    return;
  }
  if (p.flags == VXG_PT_START) {
    m_pHeadFilter->Start(p);
    return;
  }
  // A point with both flags is drawn first and then ends the stroke.
  if (p.flags & VXG_PT_MOVE) m_pHeadFilter->Continue(p);
  if (p.flags & VXG_PT_END) {
    m_pHeadFilter->End();
    m_bInStroke = 0;
  }
}

// ---------------------------------------------------------------------------
// Painter
// ---------------------------------------------------------------------------

const uint8_t* vxg_aa_filter::Weights(int fy, int fx) {
  // Bilinear weights for 100 by 100 subpixel offsets, built on first use. They belong to the nib
  // samples up and left, up, left, and in place. fx = 25 and fy = 0 give 0, 0, 63 and 191, so a
  // nib shifted right by a quarter takes a quarter from its left neighbour.
  static uint8_t* table = [] {
    static uint8_t t[100 * 100 * 4];
    for (int y = 0; y < 100; y++)
      for (int x = 0; x < 100; x++) {
        float X = x / 100.0f, Y = y / 100.0f;
        uint8_t* e = t + (y * 100 + x) * 4;
        e[0] = (uint8_t)(int)(X * Y * 255);
        e[1] = (uint8_t)(int)((1 - X) * Y * 255);
        e[2] = (uint8_t)(int)(X * (1 - Y) * 255);
        e[3] = (uint8_t)(int)((1 - X) * (1 - Y) * 255);
      }
    return t;
  }();
  if (fy < 0) fy = 0;
  if (fy > 99) fy = 99;
  if (fx < 0) fx = 0;
  if (fx > 99) fx = 99;
  return table + (fy * 100 + fx) * 4;
}

int vxg_aa_filter::Init(vx_dib* mask, const vx_rect& clip, const vx_dib* nib, float x, float y) {
  m_pMask = mask;
  m_pNib = nib;
  m_NibWidth = nib->GetWidth();
  m_NibHeight = nib->GetHeight();
  float left = x - m_NibWidth / 2.0f, top = y - m_NibHeight / 2.0f;
  float right = left + m_NibWidth, bottom = top + m_NibHeight;
  // Refuses huge positions and those that are not numbers, for which the casts to int below would
  // be undefined.
  if (!(fabsf(left) < 1e8f && fabsf(top) < 1e8f)) return 0;
  // The box can be a column wider than the nib. Width 5 at x = 10.25 has its left edge at 7.75, so
  // fl is 7, the box runs from 7 to 13, and the fraction 0.75 picks weight column 75.
  int fl = (int)floorf(left), ft = (int)floorf(top);
  vx_rect outer(fl, ft, (int)ceilf(right), (int)ceilf(bottom));
  m_Rect = IntersectRects(outer, clip);
  if (mask) m_Rect = IntersectRects(m_Rect, vx_rect(0, 0, mask->GetWidth(), mask->GetHeight()));
  if (m_Rect.IsEmpty()) return 0;
  // Where the clip has cut off the left or top of the box, reading starts that far inside the nib.
  m_NibCol = m_Rect.left - fl;
  m_NibRow = m_Rect.top - ft;
  m_pWeight = Weights((int)((top - ft) * 100), (int)((left - fl) * 100));
  return 1;
}

void vxg_aa_filter::Filter(float opacity) {
  const uint8_t* nib = m_pNib->GetBuffer();
  uint32_t np = m_pNib->GetPitch();
  bool one_bit = m_pNib->GetBPP() == 1;
  auto sample = [&](int i, int k) -> int {
    // The outermost pixels of the box ask for index -1 or one past the end, and these count as
    // empty.
    if (i < 0 || k < 0 || i >= m_NibHeight || k >= m_NibWidth) return 0;
    if (one_bit) return (nib[i * np + k / 8] & (0x80 >> (k % 8))) ? 255 : 0;
    return nib[i * np + k];
  };
  const uint8_t* w = m_pWeight;
  for (int row = m_Rect.top; row < m_Rect.bottom; row++) {
    uint8_t* m = m_pMask->GetBuffer() + (size_t)row * m_pMask->GetPitch();
    int i = m_NibRow + (row - m_Rect.top);
    for (int col = m_Rect.left; col < m_Rect.right; col++) {
      int k = m_NibCol + (col - m_Rect.left);
      int t = w[0] * sample(i - 1, k - 1) + w[1] * sample(i - 1, k) + w[2] * sample(i, k - 1) +
              w[3] * sample(i, k);
      if (t > 65025) t = 65025;
      // The mask holds what is still uncovered, so stamps multiply. At coverage 128 a value of 255
      // falls to 127, and a second such stamp takes it to 63, which lets repeated stamps approach
      // full ink without overshooting.
      float v = (255 - t * opacity / 255) * m[col] / 255 + 0.5f;
      m[col] = (uint8_t)(int)v;
    }
  }
}

vxg_paint::vxg_paint(int type)
    : m_Type(type),
      m_pCanvas(nullptr),
      m_pInkPath(nullptr),
      m_pNib(nullptr),
      m_pHost(nullptr),
      m_pQueue(new vxg_point_queue(300, 50)),
      m_pPathQueue(nullptr),
      m_QueueMode(1),
      m_FillColor(0),
      m_bOwnNib(0),
      m_bClip(0) {
  m_pInkPath = new vxg_ink_path(this);
  // SpanWriter overwrites instead of blending when this is set. The composer's Init leaves it
  // alone, so it need not be set again.
  m_Composer.m_bErase = type == Eraser;
}

vxg_paint::~vxg_paint() {
  delete m_pInkPath;
  delete m_pQueue;
  delete m_pPathQueue;
  if (m_bOwnNib) delete m_pNib;
}

// Type 2 yields paths instead of stamps, so the paint moves to a path queue, unless the ink path
// refused the filter.
int vxg_paint::AddPathFilter(int type) {
  int rc = m_pInkPath->AddPathFilter(type);
  if (rc && type == 2 && m_QueueMode != 2) {
    delete m_pPathQueue;
    m_pPathQueue = new vxg_path_queue(10, 5);
    m_QueueMode = 2;
  }
  return rc;
}

int vxg_paint::RemovePathFilter(int type) {
  // Paths still waiting are not drawn, and Render returns to the stamp queue.
  if (type == 2 && m_QueueMode == 2) {
    delete m_pPathQueue;
    m_pPathQueue = nullptr;
    m_QueueMode = 1;
  }
  return m_pInkPath->RemovePathFilter(type);
}

VXG_Color vxg_paint::GetColor() const {
  VXG_Color c = m_Type == Eraser ? m_pCanvas->m_BGColor : m_pCanvas->m_FGColor;
  const std::vector<float>& v = c.m_Components;
  bool gray_layer = m_pCanvas->m_pLayer && m_pCanvas->m_pLayer->GetBPP() <= 8;
  if (!gray_layer || c.m_iColorSpace == 1) return c;
  // A grey layer needs a single value. Pure red gives 0.299, and CMYK is first turned into RGB
  // with black as a common factor. An alpha component is carried over.
  VXG_Color out;
  out.m_iColorSpace = 1;
  if (c.m_iColorSpace == 2 && v.size() >= 3) {
    out.m_Components = {v[0] * 0.299f + v[1] * 0.587f + v[2] * 0.114f};
    if (v.size() >= 4) out.m_Components.push_back(v[3]);
  } else if (c.m_iColorSpace == 3 && v.size() >= 4) {
    float k = 1 - v[3];
    out.m_Components = {(1 - v[0]) * k * 0.299f + (1 - v[1]) * k * 0.587f +
                        (1 - v[2]) * k * 0.114f};
    if (v.size() >= 5) out.m_Components.push_back(v[4]);
  } else {
    return c;
  }
  return out;
}

// Run this before each stroke. The order matters: the canvas's Prepare creates the clip region
// read further down, and the nib is rendered once as a test before CreateLayerCache resets the
// stroke mask.
int vxg_paint::Prepare() {
  if (!m_pCanvas || !m_pNib || !m_pHost) return 0;
  if (!m_pCanvas->Prepare() || !m_pNib->Prepare()) return 0;
  if (!m_pNib->GetNib()) return 0;
  if (!m_pCanvas->CreateLayerCache()) return 0;
  m_bClip = m_pCanvas->m_pClipRgn->GetType() == vx_region::MaskF;
  VXG_Color color = GetColor();
  const std::vector<float>& v = color.m_Components;
  // Rounds to the nearest byte and clamps, so 0.5 gives 128 and 1.2 gives 255.
  auto byte = [](float f) -> uint8_t {
    float b = f * 255 + 0.5f;
    return (uint8_t)(b < 0 ? 0 : b > 255 ? 255 : (int)b);
  };
  uint8_t gray = 255, c0 = 255, c1 = 255, c2 = 255, a = 255;
  int src_format = 0;
  vx_dib* layer = m_pCanvas->m_pLayer;
  bool cmyk_layer = (layer->GetFormat() & 0x400) != 0;
  if (color.m_iColorSpace == 1 && !v.empty()) {
    src_format = 8;
    gray = byte(v[0]);
    if (v.size() == 2) a = byte(v[1]);
    // A grey ink on a colour layer is that grey in every channel.
    if (cmyk_layer) {
      // On CMYK the grey is made of black alone, with the scale reversed, so grey 51 is stored as
      // black 204.
      c0 = c1 = c2 = 0;
      gray = (uint8_t)(255 - gray);
    } else {
      c0 = c1 = c2 = gray;
    }
  } else if (color.m_iColorSpace == 2 && v.size() >= 3) {
    src_format = 24;
    c0 = byte(v[0]);
    c1 = byte(v[1]);
    c2 = byte(v[2]);
    if (v.size() >= 4) a = byte(v[3]);
    gray = byte(v[0] * 0.299f + v[1] * 0.587f + v[2] * 0.114f);
  } else if (color.m_iColorSpace == 3 && v.size() >= 4) {
    src_format = 0x420;
    c0 = byte(v[0]);
    c1 = byte(v[1]);
    c2 = byte(v[2]);
    gray = byte(v[3]);
    if (v.size() >= 5) a = byte(v[4]);
  } else {
    return 0;
  }
  // Paths take the same colour as stamps: red, green, blue by meaning.
  if (src_format == 0x420) {
    // With black 128, k is 127, and a channel without ink gives 255 * 127 / 255 = 127.
    int k = 255 - gray;
    m_FillColor = (uint32_t)a << 24 | (uint32_t)((255 - c0) * k / 255) << 16 |
                  (uint32_t)((255 - c1) * k / 255) << 8 | (uint32_t)((255 - c2) * k / 255);
  } else {
    m_FillColor = (uint32_t)a << 24 | (uint32_t)c0 << 16 | (uint32_t)c1 << 8 | c2;
  }
  // The cache flag is 1 so that the writer takes its backdrop from the snapshot made above.
  return m_Composer.Init(layer->GetFormat(), src_format, &color, m_bClip, 1, 0, a, c2, c1, c0,
                         gray);
}

// What data points to depends on code: an int and a float to fill for 1, a stamp for 2, a pointer
// to a path pointer for 3. Other codes return 1 and do nothing.
int vxg_paint::OnMessage(int code, void* data) {
  switch (code) {
    case 1: {
      struct Info {
        int size;
        float spacing;
      }* info = static_cast<Info*>(data);
      if (!m_pNib) {
        info->size = 0;
        info->spacing = 0;
        return 0;
      }
      info->size = m_pNib->m_Params.size;
      info->spacing = m_pNib->m_Params.spacing;
      return 1;
    }
    case 2:
      if (!m_pNib || !m_pQueue) return 0;
      return m_pQueue->AddPoint(static_cast<const VXG_RenderPoint*>(data), 1);
    case 3: {
      vx_path** path = static_cast<vx_path**>(data);
      if (!*path) return 0;
      if (!m_pNib || !m_pPathQueue || !m_pPathQueue->AddPath(path, 1)) {
        // Not queued: the path is ours to drop.
        delete *path;
        *path = nullptr;
        return 0;
      }
      return 1;
    }
  }
  return 1;
}

// Returns 3 when nothing is left to do and 2 when the pause stopped it with items still queued, in
// which case it should be called again. One item is drawn before the pause is asked, so repeated
// calls make progress.
int vxg_paint::Render(vxi_pause* pause) {
  if (!m_pCanvas || !m_pCanvas->m_pClipRgn || m_pCanvas->m_pClipRgn->GetBox().IsEmpty()) return 3;
  if (m_QueueMode == 2 && m_pPathQueue) {
    vx_path* path;
    while (m_pPathQueue->GetPath(path)) {
      DrawPath(*path);
      delete path;
      if (pause && pause->NeedToPauseNow() && m_pPathQueue->GetCount() > 0) return 2;
    }
    return 3;
  }
  VXG_RenderPoint pt;
  while (m_pQueue->GetPoint(&pt)) {
    DrawPoint(pt);
    if (pause && pause->NeedToPauseNow() && m_pQueue->GetCount() > 0) return 2;
  }
  return 3;
}

int vxg_paint::DrawPath(const vx_path& path) {
  vxg_canvas* cv = m_pCanvas;
  if (!cv || !cv->m_pLayer || !cv->m_pClipRgn || path.GetPointCount() == 0) return 0;
  pdf_rect box = path.GetBoundingBox();
  // Huge bounds and those that are not numbers fail here, which keeps the casts to int below in
  // range.
  if (!(fabsf(box.left) < 1e8f && fabsf(box.right) < 1e8f && fabsf(box.top) < 1e8f &&
        fabsf(box.bottom) < 1e8f))
    return 0;
  // Either edge may be the smaller, depending on the direction of the y axis.
  float y0 = box.bottom < box.top ? box.bottom : box.top;
  float y1 = box.bottom < box.top ? box.top : box.bottom;
  vx_rect r((int)floorf(box.left), (int)floorf(y0), (int)ceilf(box.right), (int)ceilf(y1));
  r = IntersectRects(r, cv->m_pClipRgn->GetBox());
  if (r.IsEmpty()) return 0;
  vx_device device;
  if (!device.Attach(cv->m_pLayer)) return 0;
  device.SetClip_Rect(&r);
  // The fill goes straight to the layer and uses neither the stroke mask nor the snapshot.
  device.DrawPath(&path, nullptr, nullptr, m_FillColor, 0, VX_FILLRULE_NONZERO);
  if (cv->m_pNotify) cv->m_pNotify->Flush(r);
  return 0;
}

// Lowers the stroke mask under the stamp and then rebuilds the same rectangle of the layer row by
// row. Returns -1 if the nib can't be rendered and 0 otherwise, also when nothing was drawn.
int vxg_paint::DrawPoint(const VXG_RenderPoint& pt) {
  if (m_Type == 1 || !m_pCanvas || !m_pNib) return 0;
  vxg_canvas* cv = m_pCanvas;
  if (!cv->m_pClipRgn || cv->m_pClipRgn->GetBox().IsEmpty() || !(pt.opacity > 0)) return 0;
  vx_dib* nib = m_pNib->GetNib(pt.diameter, pt.angle);
  if (!nib) return -1;
  // Nothing to draw into before a successful Prepare.
  if (!cv->m_pLayer || !cv->m_pLayerCache || !cv->m_pStrokeMask || !m_Composer.m_pWriter) return 0;
  vxg_aa_filter aa;
  if (!aa.Init(cv->m_pStrokeMask, cv->m_pClipRgn->GetBox(), nib, pt.x, pt.y)) return 0;
  aa.Filter(pt.opacity > 1 ? 1 : pt.opacity);
  const vx_rect& r = aa.m_Rect;
  vx_dib* layer = cv->m_pLayer;
  vx_dib* cache = cv->m_pLayerCache;
  int bpp = m_Composer.m_Bpp;
  const vx_region* rgn = cv->m_pClipRgn;
  // m_bClip and the writer's clip flag were both set in Prepare, so a change of clip region calls
  // for another Prepare.
  const vx_dib* clip_mask = m_bClip ? rgn->GetMask().GetObject() : nullptr;
  vx_dib* la = layer->GetAlphaMaskPtr();
  vx_dib* ca = cache->GetAlphaMaskPtr();
  for (int row = r.top; row < r.bottom; row++) {
    uint8_t* dest = layer->GetBuffer() + (size_t)row * layer->GetPitch() + r.left * bpp;
    const uint8_t* crow = cache->GetBuffer() + (size_t)row * cache->GetPitch() + r.left * bpp;
    const uint8_t* mrow =
        cv->m_pStrokeMask->GetBuffer() + (size_t)row * cv->m_pStrokeMask->GetPitch() + r.left;
    const uint8_t* cliprow = nullptr;
    if (clip_mask) {
      const vx_rect& box = rgn->GetBox();
      // The clip mask starts at the corner of the region's box, not of the layer. With a box top
      // of 20, layer row 25 is mask row 5.
      cliprow = clip_mask->GetBuffer() + (size_t)(row - box.top) * clip_mask->GetPitch() +
                (r.left - box.left);
    }
    uint8_t* arow = la ? la->GetBuffer() + (size_t)row * la->GetPitch() + r.left : nullptr;
    const uint8_t* carow = ca ? ca->GetBuffer() + (size_t)row * ca->GetPitch() + r.left : nullptr;
    // There is no source row, as Prepare chose a writer with a constant colour.
    m_Composer.CompositeScanline(dest, crow, nullptr, cliprow, mrow, r.Width(), arow, carow,
                                 nullptr);
  }
  if (cv->m_pNotify) cv->m_pNotify->Flush(r);
  return 0;
}

void vxg_paint::SetPaintNib(vxg_paint_nib* nib) {
  if (m_bOwnNib) delete m_pNib;
  m_bOwnNib = 0;
  m_pNib = nib;
}

// Has to run before the manager deletes a nib. A paint that borrows it gets a private copy and can
// go on drawing. Null stands for whichever nib is borrowed.
void vxg_paint::ClearNib(const vxg_paint_nib* nib) {
  if (m_bOwnNib || !m_pNib) return;
  if (nib && nib != m_pNib) return;
  m_pNib = m_pNib->Clone();
  m_bOwnNib = 1;
}

// ---------------------------------------------------------------------------
// Paint manager and nib files
// ---------------------------------------------------------------------------

vxg_paint_mgr::vxg_paint_mgr() : m_CurrentType(-1) {}

// Paints may still point at nibs deleted in the first loop, but their destructors touch just a nib
// they own. The pool goes last, and a later Get would start an empty one.
vxg_paint_mgr::~vxg_paint_mgr() {
  for (auto& it : m_Nibs) delete it.second;
  for (auto& it : m_Paints) delete it.second;
  CVXG_NibCachePool::Destroy();
}

// Pens and erasers are made on first request and share the manager's canvas. m_CurrentType changes
// even when the type is unknown and null is returned.
vxg_paint* vxg_paint_mgr::GetPaint(int type) {
  m_CurrentType = type;
  auto it = m_Paints.find(type);
  if (it != m_Paints.end()) return it->second;
  if (type != vxg_paint::Pen && type != vxg_paint::Eraser) return nullptr;
  vxg_paint* p = new vxg_paint(type);
  p->SetCanvas(&m_Canvas);
  m_Paints[type] = p;
  return p;
}

void vxg_paint_mgr::SetCacheLimit(unsigned int bytes) { CVXG_NibCachePool::Get()->SetLimit(bytes); }

// Appends to out without clearing it. The nibs still belong to the manager.
int vxg_paint_mgr::ListAllPaintNib(std::vector<vxg_paint_nib*>& out) const {
  for (auto& it : m_Nibs) out.push_back(it.second);
  return m_Nibs.empty() ? 0 : 1;
}

// The newcomer wins: a nib with the same key is deleted and replaced. AddPaintNib does the
// opposite and keeps the old one.
void vxg_paint_mgr::Store(NibMap& map, vxg_paint_nib* nib) {
  std::string key = nib->GetKey();
  auto it = map.find(key);
  if (it != map.end()) delete it->second;
  map[key] = nib;
}

// Takes over nib whichever way it goes. If the key exists, nib is deleted and the stored one
// returned, so callers must use the result.
vxg_paint_nib* vxg_paint_mgr::AddPaintNib(vxg_paint_nib* nib) {
  if (!nib) return nullptr;
  std::string key = nib->GetKey();
  auto it = m_Nibs.find(key);
  if (it != m_Nibs.end()) {
    if (it->second != nib) delete nib;
    return it->second;
  }
  m_Nibs[key] = nib;
  return nib;
}

vxg_paint_nib* vxg_paint_mgr::CreatePaintNib(const char* name, int type, const void* params) {
  VX_ASSERT(type != 2 && type != 4);
  if (type == 5) return CaptureLayerNib(name);
  if (!params) return nullptr;
  if (type == 1) {
    const VXG_RoundNibParams* p = static_cast<const VXG_RoundNibParams*>(params);
    return AddPaintNib(vxg_paint_nib::CreateRoundNib(name, p->size, p->flag1, p->flag2, p->angle,
                                                     p->roundness, p->spacing, p->hardness));
  }
  if (type == 3) {
    const VXG_MaskNibParams* p = static_cast<const VXG_MaskNibParams*>(params);
    if (!p->mask) return nullptr;
    // From here the mask belongs to the nib, and it is deleted with it if AddPaintNib finds a
    // duplicate.
    return AddPaintNib(vxg_paint_nib::CreateMaskNib(name, p->size, p->flag1, p->flag2, p->angle,
                                                    p->roundness, p->spacing, p->mask));
  }
  return nullptr;
}

vxg_paint_nib* vxg_paint_mgr::CaptureLayerNib(const char* name) {
  const vx_dib* layer = m_Canvas.m_pLayer;
  if (!layer || !layer->GetBuffer()) return nullptr;
  int w = layer->GetWidth(), h = layer->GetHeight();
  vx_dib* mask = new vx_dib;
  if (!mask->Create(w, h, VX_DIB_8bppMask)) {
    delete mask;
    return nullptr;
  }
  // The layer over white as grey, inverted: ink becomes coverage.
  vx_rect box(w, h, 0, 0);
  const vx_region* clip = m_Canvas.m_pClipRgn;
  for (int y = 0; y < h; y++) {
    uint8_t* row = mask->GetBuffer() + (size_t)y * mask->GetPitch();
    for (int x = 0; x < w; x++) {
      uint32_t argb = layer->GetPixel(x, y);
      int a = layer->HasAlpha() || layer->IsAlphaMask() ? (int)(argb >> 24) : 255;
      if (clip && !clip->GetBox().Contains(x, y)) a = 0;
      int g = ((argb >> 16 & 255) * 299 + (argb >> 8 & 255) * 587 + (argb & 255) * 114) / 1000;
      if (layer->IsAlphaMask()) g = 0;
      // Black at alpha 128 gives 255 * 127 / 255 = 127 and is stored as 128. Opaque white gives
      // 255 and is stored as 0, so paper leaves no mark.
      int over_white = (g * a + 255 * (255 - a)) / 255;
      row[x] = (uint8_t)(255 - over_white);
      // The box begins inside out, so the first inked pixel sets all four edges, and a layer
      // without ink leaves it empty. A single pixel at (3, 4) gives 3, 4, 4, 5, as right and
      // bottom are exclusive.
      if (row[x]) {
        if (x < box.left) box.left = x;
        if (y < box.top) box.top = y;
        if (x + 1 > box.right) box.right = x + 1;
        if (y + 1 > box.bottom) box.bottom = y + 1;
      }
    }
  }
  vx_dib* tip = box.IsEmpty() ? nullptr : mask->Clone(&box);
  delete mask;
  if (!tip) return nullptr;
  int size = tip->GetWidth() > tip->GetHeight() ? tip->GetWidth() : tip->GetHeight();
  return AddPaintNib(vxg_paint_nib::CreateMaskNib(name, size, 0, 0, 0, 1, 0.25f, tip));
}

// Paints that borrow the nib get their copies first. The key is worked out from the nib's present
// parameters, so these must not have changed since it was stored.
int vxg_paint_mgr::DestroyPaintNib(vxg_paint_nib* nib) {
  if (!nib) return 0;
  for (auto& it : m_Paints) it.second->ClearNib(nib);
  auto it = m_Nibs.find(nib->GetKey());
  if (it == m_Nibs.end()) return 0;
  delete it->second;
  m_Nibs.erase(it);
  return 1;
}

int vxg_paint_mgr::LoadPaintNib(vxi_stream_reader* reader, int replace) {
  // With replace set, the file is read into a staging map first, so a bad file leaves the current
  // nibs as they are. Otherwise the new nibs are merged into the set.
  if (!replace) return LoadNibFile(reader);
  NibMap staging;
  int rc = ReadNibSet(reader, staging);
  if (rc != VXG_NIB_OK) {
    for (auto& it : staging) delete it.second;
    return rc;
  }
  // All stored nibs are about to be deleted, hence null instead of a single nib.
  for (auto& it : m_Paints) it.second->ClearNib(nullptr);
  for (auto& it : m_Nibs) delete it.second;
  m_Nibs.swap(staging);
  return VXG_NIB_OK;
}

int vxg_paint_mgr::LoadNibFile(vxi_stream_reader* reader) {
  NibMap staging;
  int rc = ReadNibSet(reader, staging);
  // Records read before a failure stay loaded.
  for (auto& it : staging) Store(m_Nibs, it.second);
  return rc;
}

namespace {

class ByteReader {
 public:
  explicit ByteReader(vxi_stream_reader* r) : m_r(r) {}
  bool Bytes(void* out, int n) { return n == 0 || m_r->Read(out, n); }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    // Little-endian on any host: bytes 1, 2, 0, 0 give 513. The top byte is widened to unsigned
    // first, since shifting it as an int could overflow.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | ((uint32_t)b[3] << 24);
    return true;
  }
  bool I32(int& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = (int)u;
    return true;
  }
  long Left() const { return (long)m_r->GetSize() - m_r->GetPos(); }
  vxi_stream_reader* m_r;
};

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
}

}  // namespace

// A header n from 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the next byte 1 - n
// times, and -128 is skipped. So 1, 5, 6, 254, 7 unpacks to 5, 6, 7, 7, 7. The output must be
// filled exactly, neither short nor over.
int vxg_paint_mgr::DecodeRle(const uint8_t* data, size_t size, uint8_t* out, size_t out_size) {
  size_t in = 0, o = 0;
  while (in < size) {
    int n = (int8_t)data[in++];
    if (n == -128) continue;
    if (n >= 0) {
      size_t count = (size_t)n + 1;
      if (in + count > size) return VXG_NIB_BAD_SIZE;
      if (o + count > out_size) return VXG_NIB_BAD_SIZE;
      memcpy(out + o, data + in, count);
      in += count;
      o += count;
    } else {
      size_t count = (size_t)(1 - n);
      if (in >= size) return VXG_NIB_BAD_SIZE;
      if (o + count > out_size) return VXG_NIB_BAD_SIZE;
      memset(out + o, data[in++], count);
      o += count;
    }
  }
  return o == out_size ? VXG_NIB_OK : VXG_NIB_BAD_SIZE;
}

int vxg_paint_mgr::FileDecodeRle(vxi_stream_reader* reader, vx_dib* mask) {
  ByteReader r(reader);
  size_t out_size = (size_t)mask->GetHeight() * mask->GetPitch();
  memset(mask->GetBuffer(), 0, out_size);
  uint32_t L;
  if (!r.U32(L)) return VXG_NIB_READ_FAILED;
  // The length comes from the file, so it is compared with the bytes left before the vector is
  // sized.
  if ((long)L > r.Left()) return VXG_NIB_READ_FAILED;
  std::vector<uint8_t> data(L);
  if (!r.Bytes(data.data(), (int)L)) return VXG_NIB_READ_FAILED;
  return DecodeRle(data.data(), L, mask->GetBuffer(), out_size);
}

void vxg_paint_mgr::EncodeRle(std::vector<uint8_t>& out, const uint8_t* data, size_t size) {
  size_t lit_header = (size_t)-1;  // position of the open literal record's header
  size_t i = 0;
  while (i < size) {
    size_t run = 1;
    while (i + run < size && data[i + run] == data[i]) run++;
    if (run >= 2) {
      lit_header = (size_t)-1;
      size_t left = run;
      // 129 is -127 as a signed byte and stands for 128 copies, the longest run. A run of 300 is
      // split into 128, 128 and 44.
      while (left > 128) {
        out.push_back(129);
        out.push_back(data[i]);
        left -= 128;
      }
      if (left >= 2) {
        out.push_back((uint8_t)(int8_t)(1 - (int)left));
        out.push_back(data[i]);
      } else {
        // One byte left over from a long run.
        out.push_back(0);
        out.push_back(data[i]);
        lit_header = out.size() - 2;
      }
      i += run;
      continue;
    }
    // A header of 127 marks a full literal record of 128 bytes, so a new one is opened; otherwise
    // the open record grows by one.
    if (lit_header == (size_t)-1 || out[lit_header] == 127) {
      out.push_back(0);
      lit_header = out.size() - 1;
    } else {
      out[lit_header]++;
    }
    out.push_back(data[i]);
    i++;
  }
}

int vxg_paint_mgr::EncodeRle(std::vector<uint8_t>& out, const vx_dib* mask, int& compressed) {
  size_t total = (size_t)mask->GetHeight() * mask->GetPitch();
  out.clear();
  // Runs are measured within a row; literal records may span rows.
  size_t lit_header = (size_t)-1;
  for (int row = 0; row < mask->GetHeight(); row++) {
    const uint8_t* p = mask->GetBuffer() + (size_t)row * mask->GetPitch();
    size_t n = mask->GetPitch();
    size_t i = 0;
    while (i < n) {
      size_t run = 1;
      while (i + run < n && p[i + run] == p[i]) run++;
      if (run >= 2) {
        lit_header = (size_t)-1;
        std::vector<uint8_t> part;
        EncodeRle(part, p + i, run);
        out.insert(out.end(), part.begin(), part.end());
        // A remainder of one leaves a literal header and its byte at the end of out, and later
        // literals may join that record. A run of 129 bytes v, for example, is written as 129, v,
        // 0, v.
        if (run % 128 == 1) lit_header = out.size() - 2;
        i += run;
        continue;
      }
      if (lit_header == (size_t)-1 || out[lit_header] == 127) {
        out.push_back(0);
        lit_header = out.size() - 1;
      } else {
        out[lit_header]++;
      }
      out.push_back(p[i]);
      i++;
    }
  }
  // Without a gain in size, SaveNibFile stores the raw rows.
  compressed = out.size() < total ? 1 : 0;
  return 1;
}

// Parses a nib file into out. After an error the nibs read so far stay in out, and the caller
// decides whether to keep or delete them.
int vxg_paint_mgr::ReadNibSet(vxi_stream_reader* reader, NibMap& out) {
  if (!reader) return VXG_NIB_READ_FAILED;
  ByteReader r(reader);
  char sig[4];
  uint32_t version, size, count;
  if (!r.Bytes(sig, 4)) return VXG_NIB_READ_FAILED;
  if (memcmp(sig, "PTNB", 4) != 0) return VXG_NIB_BAD_SIGNATURE;
  if (!r.U32(version)) return VXG_NIB_READ_FAILED;
  if (version != 1) return VXG_NIB_BAD_VERSION;
  if (!r.U32(size)) return VXG_NIB_READ_FAILED;
  // The header carries the stream's full length, so a shortened or extended file is caught before
  // its records are read.
  if (size != (uint32_t)reader->GetSize()) return VXG_NIB_BAD_SIZE;
  if (!r.U32(count)) return VXG_NIB_READ_FAILED;
  for (uint32_t n = 0; n < count; n++) {
    int kind;
    char name[256];
    int nsize, angle, roundness, spacing;
    uint8_t flags[7];
    if (!r.I32(kind) || !r.Bytes(name, 256) || !r.I32(nsize) || !r.I32(angle) ||
        !r.I32(roundness) || !r.I32(spacing) || !r.Bytes(flags, 7))
      return VXG_NIB_READ_FAILED;
    if (kind != vxg_paint_nib::Round && kind != vxg_paint_nib::Mask) return VXG_NIB_MALFORMED;
    // The name is used as a C string below, so a terminator must lie within its 256 bytes.
    if (!memchr(name, 0, 256)) return VXG_NIB_MALFORMED;
    // SaveNibFile writes these five bytes as zero.
    for (int i = 2; i < 7; i++)
      if (flags[i]) return VXG_NIB_MALFORMED;
    vxg_paint_nib* nib = nullptr;
    if (kind == vxg_paint_nib::Round) {
      int hardness;
      if (!r.I32(hardness)) return VXG_NIB_READ_FAILED;
      // Whole degrees and percentages become fractions: an angle of 90 gives 0.25 of a turn, and a
      // spacing of 25 gives 0.25.
      nib = vxg_paint_nib::CreateRoundNib(name, nsize, flags[0], flags[1], angle / 360.0f,
                                          roundness / 100.0f, spacing / 100.0f, hardness / 100.0f);
    } else {
      uint8_t b[2];
      int w, h, pitch, bpp;
      if (!r.Bytes(b, 2) || !r.I32(w) || !r.I32(h) || !r.I32(pitch) || !r.I32(bpp))
        return VXG_NIB_READ_FAILED;
      if (b[0] != 0 || b[1] > 1) return VXG_NIB_MALFORMED;
      int bits = bpp == 1 ? 1 : 8;
      // Checked before anything is allocated: the file is outside input.
      if (w <= 0 || h <= 0 || pitch <= 0 || w > 0xFFFFFF) return VXG_NIB_MALFORMED;
      // A row must have room for w pixels: 10 pixels need 10 bytes at 8 bits and (10 + 7) / 8 = 2
      // bytes at 1 bit.
      if ((int64_t)pitch < ((int64_t)w * bits + 7) / 8) return VXG_NIB_MALFORMED;
      if ((uint64_t)h * (uint64_t)pitch > VX_DIB_MAX_BYTES) return VXG_NIB_MALFORMED;
      // Raw rows must be present in full. Compressed data has its own length check in
      // FileDecodeRle.
      if (!b[1] && (int64_t)h * pitch > r.Left()) return VXG_NIB_READ_FAILED;
      vx_dib* mask = new vx_dib;
      if (!mask->Create(w, h, bits == 1 ? VX_DIB_1bppMask : VX_DIB_8bppMask, nullptr, pitch)) {
        delete mask;
        return VXG_NIB_MALFORMED;
      }
      int rc = VXG_NIB_OK;
      if (b[1])
        rc = FileDecodeRle(reader, mask);
      else if (!r.Bytes(mask->GetBuffer(), h * pitch))
        rc = VXG_NIB_READ_FAILED;
      if (rc != VXG_NIB_OK) {
        delete mask;
        return rc;
      }
      nib = vxg_paint_nib::CreateMaskNib(name, nsize, flags[0], flags[1], angle / 360.0f,
                                         roundness / 100.0f, spacing / 100.0f, mask);
    }
    Store(out, nib);
  }
  return VXG_NIB_OK;
}

int vxg_paint_mgr::SaveNibFile(vxi_stream_writer* writer) const {
  if (!writer) return VXG_NIB_WRITE_FAILED;
  // Everything is gathered in memory and written in one call, so the writer receives nothing until
  // all records are ready.
  std::vector<uint8_t> out;
  out.insert(out.end(), {'P', 'T', 'N', 'B'});
  PutU32(out, 1);
  // Holds the place of the total length, which is filled in at byte 8, after signature and
  // version, once it is known.
  PutU32(out, 0);
  PutU32(out, (uint32_t)m_Nibs.size());
  for (auto& it : m_Nibs) {
    const vxg_paint_nib* nib = it.second;
    const VXG_NibParams& p = nib->m_Params;
    VX_ASSERT(nib->m_Kind != 2 && nib->m_Kind != 4);
    PutU32(out, (uint32_t)nib->m_Kind);
    char name[256] = {0};
    // Longer names are cut to 255 characters, and the zeroed buffer supplies the terminator that
    // ReadNibSet looks for.
    strncpy(name, nib->m_Name.c_str(), 255);
    out.insert(out.end(), name, name + 256);
    PutU32(out, (uint32_t)p.size);
    // Fractions are stored as whole degrees and percentages with the remainder cut off, so 0.126
    // of a turn, 45.36 degrees, becomes 45.
    PutU32(out, (uint32_t)(int)(p.angle * 360));
    PutU32(out, (uint32_t)(int)(p.roundness * 100));
    PutU32(out, (uint32_t)(int)(p.spacing * 100));
    out.push_back(p.flag1 ? 1 : 0);
    out.push_back(p.flag2 ? 1 : 0);
    for (int i = 0; i < 5; i++) out.push_back(0);
    if (nib->m_Kind == vxg_paint_nib::Round) {
      PutU32(out, (uint32_t)(int)(p.hardness * 100));
    } else if (nib->m_Kind == vxg_paint_nib::Mask && p.mask) {
      std::vector<uint8_t> rle;
      int compressed = 0;
      EncodeRle(rle, p.mask, compressed);
      out.push_back(0);
      out.push_back((uint8_t)compressed);
      PutU32(out, (uint32_t)p.mask->GetWidth());
      PutU32(out, (uint32_t)p.mask->GetHeight());
      PutU32(out, p.mask->GetPitch());
      PutU32(out, (uint32_t)p.mask->GetBPP());
      if (compressed) {
        PutU32(out, (uint32_t)rle.size());
        out.insert(out.end(), rle.begin(), rle.end());
      } else {
        const uint8_t* b = p.mask->GetBuffer();
        // Rows are stored with their padding, which the reader can undo because the pitch is part
        // of the record.
        out.insert(out.end(), b, b + (size_t)p.mask->GetHeight() * p.mask->GetPitch());
      }
    }
  }
  if (out.size() > 0x7FFFFFFF) return VXG_NIB_WRITE_FAILED;
  // Bytes the writer already holds are counted too, because the reader compares this field with
  // the size of the entire stream.
  int base = writer->GetSize();
  uint32_t total = (uint32_t)(base + out.size());
  for (int i = 0; i < 4; i++) out[8 + i] = (uint8_t)(total >> (8 * i));
  // Every byte must reach the writer; a short write is a failed save.
  if (!writer->Write(out.data(), (int)out.size())) return VXG_NIB_WRITE_FAILED;
  if (!writer->Flush()) return VXG_NIB_WRITE_FAILED;
  return VXG_NIB_OK;
}

int vxg_paint_mgr::SavePaintNib(vxi_stream_writer* writer, int format) const {
  if (format != 1) return 1;
  return SaveNibFile(writer);
}
