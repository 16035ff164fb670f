// The ink engine: pen points with pressure become anti-aliased nib stamps
// composited into a caller's bitmap while the pen moves. A paint manager
// owns the canvas (target layer, per-stroke cache and coverage mask), the
// pen and eraser painters and the nibs; changed rectangles go back to the
// caller through vxgi_notify. Single-threaded: everything runs on the
// caller's (GUI) thread.
#ifndef VXG_INK_H
#define VXG_INK_H

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "vx/vx_coordinates.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_path.h"
#include "vx/vx_pause.h"
#include "vx/vx_region.h"
#include "vx/vx_stream.h"

class vxg_paint;
class vxg_canvas;

// A tool colour: space 1 gray, 2 RGB, 3 CMYK; components 0..1 in the order
// of the space's name (red, green, blue), an optional last one is opacity.
struct VXG_Color {
  int m_iColorSpace = 2;
  std::vector<float> m_Components{0, 0, 0, 1};

  static VXG_Color Rgb(float r, float g, float b, float a = 1.0f) {
    VXG_Color c;
    c.m_iColorSpace = 2;
    c.m_Components = {r, g, b, a};
    return c;
  }
  static VXG_Color Gray(float g, float a = 1.0f) {
    VXG_Color c;
    c.m_iColorSpace = 1;
    c.m_Components = {g, a};
    return c;
  }
};

// Input flags of a pen point.
enum { VXG_PT_MOVE = 2, VXG_PT_START = 4, VXG_PT_END = 8 };

struct VXG_InkPoint {
  int flags = 0;
  float x = 0, y = 0;
  float pressure = 1.0f;
  uint64_t reserved = 0;
};

// One nib stamp queued by a path filter.
struct VXG_RenderPoint {
  float x = 0, y = 0;
  float diameter = 0;
  float reserved = 0;
  float opacity = 0;
  float angle = 0;
};

class vxgi_notify {
 public:
  virtual ~vxgi_notify() {}
  // The layer rectangle a stamp has just changed.
  virtual void Flush(const vx_rect& rect) = 0;
};

// Ring queue (render points by value, or path pointers). Growth that
// cannot get memory is reported: adding returns 0 and the queue stays as
// it was.
template <class T>
class vxg_ring_queue {
 public:
  vxg_ring_queue(int capacity, int grow_step)
      : m_nCount(0), m_nCapacity(0), m_nGrowStep(grow_step > 0 ? grow_step : 1) {
    if (capacity > 0) {
      m_pHead = static_cast<T*>(VX_AllocMemoryArray(capacity, sizeof(T)));
      if (m_pHead) m_nCapacity = capacity;
    }
    m_pFront = m_pRear = m_pHead;
    m_pEnd = m_pHead + m_nCapacity;
  }
  ~vxg_ring_queue() { VX_FreeMemory(m_pHead); }
  vxg_ring_queue(const vxg_ring_queue&) = delete;
  vxg_ring_queue& operator=(const vxg_ring_queue&) = delete;

  int Add(const T* items, int count) {
    VX_ASSERT(count > 0);
    if (count <= 0) return 0;
    int free_slots = m_nCapacity - m_nCount;
    if (free_slots < count) {
      int need = count - free_slots;
      if (!GrowUp(need > m_nGrowStep ? need : m_nGrowStep)) return 0;
    }
    int to_end = (int)(m_pEnd - m_pRear);
    int first = count < to_end ? count : to_end;
    memcpy(m_pRear, items, first * sizeof(T));
    if (count > first) {
      memcpy(m_pHead, items + first, (count - first) * sizeof(T));
      m_pRear = m_pHead + (count - first);
    } else {
      m_pRear += first;
    }
    if (m_pRear == m_pEnd) m_pRear = m_pHead;
    m_nCount += count;
    return 1;
  }
  int Get(T* out) {
    if (m_nCount == 0) return 0;
    *out = *m_pFront;
    m_nCount--;
    if (++m_pFront == m_pEnd) m_pFront = m_pHead;
    return 1;
  }
  int GrowUp(int n) {
    if (n <= 0 || m_nCapacity > 0x7FFFFFF - n) return 0;
    int capacity = m_nCapacity + n;
    T* block = static_cast<T*>(VX_AllocMemoryArray(capacity, sizeof(T)));
    if (!block) return 0;
    // Queue order from the new head: front to end, then the wrapped part.
    int first = m_nCount;
    if (m_nCount > 0 && m_pFront + m_nCount > m_pEnd) first = (int)(m_pEnd - m_pFront);
    if (first > 0) memcpy(block, m_pFront, first * sizeof(T));
    if (m_nCount > first) memcpy(block + first, m_pHead, (m_nCount - first) * sizeof(T));
    VX_FreeMemory(m_pHead);
    m_pHead = block;
    m_nCapacity = capacity;
    m_pEnd = block + capacity;
    m_pFront = block;
    m_pRear = block + m_nCount;
    if (m_pRear == m_pEnd) m_pRear = m_pHead;
    return 1;
  }
  int GetCount() const { return m_nCount; }
  int GetCapacity() const { return m_nCapacity; }

 private:
  int m_nCount;
  int m_nCapacity;
  int m_nGrowStep;
  T* m_pFront = nullptr;
  T* m_pRear = nullptr;
  T* m_pHead = nullptr;
  T* m_pEnd = nullptr;
};

class vxg_point_queue : public vxg_ring_queue<VXG_RenderPoint> {
 public:
  vxg_point_queue(int capacity, int grow_step) : vxg_ring_queue(capacity, grow_step) {}
  int AddPoint(const VXG_RenderPoint* points, int count) { return Add(points, count); }
  int GetPoint(VXG_RenderPoint* out) { return Get(out); }
};

// The consumer owns every path it pops.
class vxg_path_queue : public vxg_ring_queue<vx_path*> {
 public:
  vxg_path_queue(int capacity, int grow_step) : vxg_ring_queue(capacity, grow_step) {}
  ~vxg_path_queue() {
    vx_path* p;
    while (Get(&p)) delete p;
  }
  int AddPath(vx_path* const* paths, int count) {
    for (int i = 0; i < count; i++) VX_ASSERT(paths[i]);
    return Add(paths, count);
  }
  int GetPath(vx_path*& out) {
    out = nullptr;
    return Get(&out);
  }
};

class vxg_canvas {
 public:
  vxg_canvas();
  ~vxg_canvas();
  vxg_canvas(const vxg_canvas&) = delete;
  vxg_canvas& operator=(const vxg_canvas&) = delete;

  // The canvas draws into the caller's bitmap (8 bits per pixel or more);
  // not owned.
  void AttachLayer(vx_dib* bitmap);
  int CreateLayer(int width, int height, VX_DibFormat format);
  int Prepare();
  // A caller's region: not owned and never changed by the canvas.
  void SetClipRgn(vx_region* rgn);
  int CreateLayerCache();
  void ClearLayerCache();
  void SetFGColor(const VXG_Color* color) { m_FGColor = *color; }
  void SetBGColor(const VXG_Color* color) { m_BGColor = *color; }
  const VXG_Color* GetFGColor() const { return &m_FGColor; }
  const VXG_Color* GetBGColor() const { return &m_BGColor; }
  void SetFilterNotify(vxgi_notify* notify);

  vx_dib* m_pLayer;
  vx_dib* m_pLayerCache;
  vx_dib* m_pStrokeMask;
  vx_region* m_pClipRgn;
  vxgi_notify* m_pNotify;
  int m_bOwnLayer;
  int m_bOwnClipRgn;
  int m_bOwnNotify;
  VXG_Color m_FGColor;
  VXG_Color m_BGColor;
};

// --- span composer ---------------------------------------------------------

class CVXG_ScanlineComposer;
typedef void (*VXG_SpanWriter)(const CVXG_ScanlineComposer* c, uint8_t* dest, const uint8_t* cache,
                               const uint8_t* src, const uint8_t* clip, const uint8_t* mask,
                               int width, uint8_t* dest_alpha, const uint8_t* cache_alpha,
                               const uint8_t* src_alpha);

class CVXG_ScanlineComposer {
 public:
  // `format` is the layer's VX_DibFormat. The colour bytes are given by
  // meaning: c0 is red (cyan), c1 green (magenta), c2 blue (yellow); the
  // writers place them at the layout's own byte positions.
  int Init(int format, int src_format, const VXG_Color* color, int clip, int cache, int blend_mode,
           uint8_t opacity, uint8_t c2, uint8_t c1, uint8_t c0, uint8_t gray_or_k);
  // Table 1 gray, 2 RGB, 3 CMYK; index 0..15.
  int Select(int index, int table);
  void CompositeScanline(uint8_t* dest, const uint8_t* cache, const uint8_t* src,
                         const uint8_t* clip, const uint8_t* mask, int width,
                         uint8_t* dest_alpha = nullptr, const uint8_t* cache_alpha = nullptr,
                         const uint8_t* src_alpha = nullptr) const;

  int m_DestFormat = 0;
  int m_SrcFormat = 0;
  uint8_t m_Gray = 255, m_C0 = 255, m_C1 = 255, m_C2 = 255, m_Alpha = 255;
  int m_Bpp = 0;
  int m_WriterIndex = -1;
  int m_WriterTable = 0;
  VXG_SpanWriter m_pWriter = nullptr;
  int m_BlendMode = 0;
  int m_bErase = 0;
};

// One of the twelve separable blends (0 Normal .. 11 Exclusion); 12 and
// above are Normal.
int VXG_Blend(int index, int back, int src);

// --- nibs ------------------------------------------------------------------

struct VXG_NibParams {
  int size = 0;
  int flag1 = 0;
  int flag2 = 0;
  float angle = 0;
  float roundness = 0;
  float spacing = 0;
  float hardness = 0;      // round nibs
  vx_dib* mask = nullptr;  // mask nibs (owned)
};

class vxg_paint_nib {
 public:
  enum { Round = 1, Mask = 3 };
  vxg_paint_nib(int kind, const char* name);
  ~vxg_paint_nib();
  vxg_paint_nib(const vxg_paint_nib&) = delete;
  vxg_paint_nib& operator=(const vxg_paint_nib&) = delete;

  static vxg_paint_nib* CreateRoundNib(const char* name, int size, int flag1, int flag2,
                                       float angle, float roundness, float spacing, float hardness);
  // Takes ownership of `mask` (8-bit or 1-bit mask).
  static vxg_paint_nib* CreateMaskNib(const char* name, int size, int flag1, int flag2, float angle,
                                      float roundness, float spacing, vx_dib* mask);

  int Prepare() const;
  std::string GetKey() const;
  // The bitmap for the nib's own size; owned by the cache.
  vx_dib* GetNib() const;
  // The bitmap for one stamp; owned by the cache (or the nib) and valid
  // until the cache next drops its bitmaps.
  vx_dib* GetNib(float diameter, float angle) const;
  vxg_paint_nib* Clone() const;
  int Copy(const vxg_paint_nib* other);

  int m_Kind;
  std::string m_Name;
  VXG_NibParams m_Params;
};

// Process-wide cache of nib bitmaps by key; used from one thread only.
class CVXG_NibCachePool {
 public:
  static CVXG_NibCachePool* Get();
  static void Destroy();
  vx_dib* GetNib(const std::string& key) const;
  // Takes ownership of `bitmap` (deleted at once when the key exists).
  // Returns the cached bitmap for the key.
  vx_dib* PushNib(const std::string& key, vx_dib* bitmap);
  void SetLimit(unsigned int bytes) { m_Limit = bytes; }
  unsigned int GetTotal() const { return m_Total; }
  int GetCount() const { return (int)m_Map.size(); }

 private:
  CVXG_NibCachePool();
  ~CVXG_NibCachePool();
  void CheckThread() const;
  unsigned int m_Limit;
  unsigned int m_Total;
  std::map<std::string, vx_dib*> m_Map;
  unsigned long m_Thread;
};

std::string VXG_GenerateKeyForRound(float size, int flag1, int flag2, float angle, float roundness,
                                    float hardness);
std::string VXG_GenerateKeyForMask(const VXG_NibParams& params, int width, int height, int flag1,
                                   int flag2, float angle, float roundness);
// The round tip mask (VX_DIB_8bppMask) for diameter d into an empty bitmap.
int VXG_CreateRoundMask(vx_dib* out, float d, float hardness, int hard_edge);

// --- geometry of the outline filters ----------------------------------------

struct VXG_PointF {
  float x = 0, y = 0;
};

// The two outer common tangents of two circles.
class CVXG_Tangency {
 public:
  // 0 (the tangents unchanged) when the centres coincide or one circle lies
  // inside the other.
  int CalculateTangency(float x1, float y1, float r1, float x2, float y2, float r2);
  void GetLeft(float& x1, float& y1, float& x2, float& y2) const;
  void GetRight(float& x1, float& y1, float& x2, float& y2) const;
  static void Rotate(float angle, float cx, float cy, float x, float y, float& out_x, float& out_y);
  float m_Left[4] = {0, 0, 0, 0};
  float m_Right[4] = {0, 0, 0, 0};
};

// Appends the closed polygon (at least 3 points) as a smooth closed Bezier
// figure through its points.
void VXG_PolygonToBezier(vx_path* path, const std::vector<VXG_PointF>& polygon, float smoothing);

// --- ink path and filters ---------------------------------------------------

class vxg_path_filter;

class vxg_ink_path {
 public:
  explicit vxg_ink_path(vxg_paint* paint);
  ~vxg_ink_path();
  vxg_ink_path(const vxg_ink_path&) = delete;
  vxg_ink_path& operator=(const vxg_ink_path&) = delete;

  // 0 simulated pressure, 1 stamping, 2 vector outline (not with 1), 3
  // outline; other types are accepted and ignored.
  int AddPathFilter(int type);
  int RemovePathFilter(int type);
  void AddPoint(const VXG_InkPoint& point);
  // Kind 1: hands the outline path (owned by the caller) out of the chain's
  // outline filter.
  int GeneratePSI(int kind, vx_path*& out);
  bool HasFilter(int type) const { return m_Filters.count(type) != 0; }
  vxg_path_filter* GetHeadFilter() const { return m_pHeadFilter; }

 private:
  void SerializeFilter();
  vxg_paint* m_pPaint;
  std::map<int, vxg_path_filter*> m_Filters;
  vxg_path_filter* m_pHeadFilter;
  int m_bInStroke;
};

// Simulated pressure of the type 0 filter for a move of `distance` pixels
// with nib size `size`.
float VXG_SimulatePressure(float distance, int size);

// --- painter ----------------------------------------------------------------

// Bilinear resampling of a nib onto the stroke mask at a sub-pixel place.
class vxg_aa_filter {
 public:
  // The weight table entry for fractional offsets (hundredths).
  static const uint8_t* Weights(int fy, int fx);
  int Init(vx_dib* mask, const vx_rect& clip, const vx_dib* nib, float x, float y);
  void Filter(float opacity);

  const uint8_t* m_pWeight = nullptr;
  int m_NibCol = 0, m_NibRow = 0;
  int m_NibWidth = 0, m_NibHeight = 0;
  vx_rect m_Rect;
  vx_dib* m_pMask = nullptr;
  const vx_dib* m_pNib = nullptr;
};

class vxg_paint {
 public:
  enum { Pen = 2, Eraser = 3 };
  explicit vxg_paint(int type);
  ~vxg_paint();
  vxg_paint(const vxg_paint&) = delete;
  vxg_paint& operator=(const vxg_paint&) = delete;

  int Prepare();
  int OnMessage(int code, void* data);
  // 2 paused with work left, 3 done.
  int Render(vxi_pause* pause);
  int DrawPoint(const VXG_RenderPoint& pt);
  void SetPaintNib(vxg_paint_nib* nib);
  vxg_paint_nib* GetPaintNib() const { return m_pNib; }
  void ClearNib(const vxg_paint_nib* nib);
  int AddPathFilter(int type);
  int RemovePathFilter(int type);
  int DrawPath(const vx_path& path);
  // The ARGB fill colour of paths (set by Prepare).
  uint32_t GetFillColor() const { return m_FillColor; }
  vxg_path_queue* GetPathQueue() const { return m_pPathQueue; }
  vxg_ink_path* GetInkPath() const { return m_pInkPath; }
  vxg_point_queue* GetQueue() const { return m_pQueue; }
  void SetHost(void* host) { m_pHost = host; }
  void SetCanvas(vxg_canvas* canvas) { m_pCanvas = canvas; }
  const CVXG_ScanlineComposer& GetComposer() const { return m_Composer; }
  // The tool colour translated for the layer.
  VXG_Color GetColor() const;

 private:
  int m_Type;
  vxg_canvas* m_pCanvas;
  vxg_ink_path* m_pInkPath;
  vxg_paint_nib* m_pNib;
  void* m_pHost;
  vxg_point_queue* m_pQueue;
  vxg_path_queue* m_pPathQueue;
  int m_QueueMode;
  uint32_t m_FillColor;
  int m_bOwnNib;
  int m_bClip;
  CVXG_ScanlineComposer m_Composer;
};

// --- paint manager and nib files -------------------------------------------

// Nib file results.
enum {
  VXG_NIB_OK = 0,
  VXG_NIB_READ_FAILED = 2,
  VXG_NIB_WRITE_FAILED = 3,
  VXG_NIB_BAD_SIZE = 4,  // size field, or run-length data of the wrong length
  VXG_NIB_BAD_SIGNATURE = 6,
  VXG_NIB_BAD_VERSION = 7,
  VXG_NIB_MALFORMED = 8,  // a record outside the format or the bitmap limits
};

struct VXG_RoundNibParams {
  int size;
  int flag1;
  int flag2;
  float angle;
  float roundness;
  float spacing;
  float hardness;
};

struct VXG_MaskNibParams {
  int size;
  int flag1;
  int flag2;
  float angle;
  float roundness;
  float spacing;
  vx_dib* mask;
};

class vxg_paint_mgr {
 public:
  vxg_paint_mgr();
  ~vxg_paint_mgr();
  vxg_paint_mgr(const vxg_paint_mgr&) = delete;
  vxg_paint_mgr& operator=(const vxg_paint_mgr&) = delete;

  vxg_paint* GetPaint(int type);
  vxg_canvas* GetCanvas() { return &m_Canvas; }
  void SetCacheLimit(unsigned int bytes);
  int ListAllPaintNib(std::vector<vxg_paint_nib*>& out) const;
  // Type 1 round nib (params: VXG_RoundNibParams), type 3 mask nib
  // (VXG_MaskNibParams; the nib takes the mask), type 5 a mask nib of what
  // the layer shows (params unused; null for an empty layer). An equal key
  // gives the stored nib back.
  vxg_paint_nib* CreatePaintNib(const char* name, int type, const void* params);
  // Stores a nib made elsewhere (takes ownership); returns the stored one.
  vxg_paint_nib* AddPaintNib(vxg_paint_nib* nib);
  int DestroyPaintNib(vxg_paint_nib* nib);
  // With `replace` the stored set is replaced only when the whole file
  // reads; a failed load changes nothing.
  int LoadPaintNib(vxi_stream_reader* reader, int replace);
  int LoadNibFile(vxi_stream_reader* reader);
  int SaveNibFile(vxi_stream_writer* writer) const;
  int SavePaintNib(vxi_stream_writer* writer, int format) const;

  // PackBits (TIFF compression 32773).
  static void EncodeRle(std::vector<uint8_t>& out, const uint8_t* data, size_t size);
  static int EncodeRle(std::vector<uint8_t>& out, const vx_dib* mask, int& compressed);
  // Reads a 4-byte length and the run-length data into the mask's pixels;
  // 0 when exactly height × pitch bytes result, 4 otherwise, 2 on a read
  // failure.
  static int FileDecodeRle(vxi_stream_reader* reader, vx_dib* mask);
  // The same over a memory block (no length prefix).
  static int DecodeRle(const uint8_t* data, size_t size, uint8_t* out, size_t out_size);

 private:
  typedef std::map<std::string, vxg_paint_nib*> NibMap;
  static int ReadNibSet(vxi_stream_reader* reader, NibMap& out);
  vxg_paint_nib* CaptureLayerNib(const char* name);
  static void Store(NibMap& map, vxg_paint_nib* nib);
  int m_CurrentType;
  std::map<int, vxg_paint*> m_Paints;
  NibMap m_Nibs;
  vxg_canvas m_Canvas;
};

#endif  // VXG_INK_H
