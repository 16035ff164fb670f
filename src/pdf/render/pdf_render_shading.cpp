// Function-based, axial and radial shadings painted pixel by pixel.
#include "pdf_render_shading.h"

#include <math.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_dib.h"
#include "vx/vx_memory.h"
#include "vx/vx_system.h"

namespace {

// Function outputs of one sample: 16 on the stack, more on the heap.
class shading_values {
 public:
  // The buffer must hold the larger of the functions' total outputs and the colour space's
  // component count. Two one-output functions with a four-component space need 4 floats and stay
  // on the stack; 20 outputs go to the heap.
  shading_values(pdf_function** funcs, int nfuncs, pdf_colorspace* cs)
      : m_pFuncs(funcs), m_nFuncs(nfuncs), m_pCS(cs) {
    int total = 0;
    for (int i = 0; i < nfuncs; i++) {
      if (funcs[i]) total += funcs[i]->CountOutputs();
    }
    // The colour space reads its own component count even when the
    // functions deliver fewer values.
    m_nSize = total;
    if (cs && cs->CountComponents() > m_nSize) m_nSize = cs->CountComponents();
    if (m_nSize > 16) m_pHeap = (float*)VX_AllocMemoryArray(m_nSize, sizeof(float));
  }
  ~shading_values() { VX_FreeMemory(m_pHeap); }
  // The destructor frees m_pHeap, so a copy would free the same block twice.
  shading_values(const shading_values&) = delete;
  shading_values& operator=(const shading_values&) = delete;

  // Evaluates every function at the inputs and converts to an ARGB word.
  uint32_t Color(const float* inputs, int ninputs, int alpha) {
    float* values = m_pHeap ? m_pHeap : m_Stack;
    // The heap block could not be had and m_Stack is too small for m_nSize, so the sample becomes
    // black at the given alpha.
    if (m_nSize > 16 && !m_pHeap) return (uint32_t)alpha << 24;
    // The buffer is reused from sample to sample. Clearing it keeps values of the previous pixel
    // out of components that no function fills this time.
    for (int i = 0; i < m_nSize; i++) values[i] = 0;
    int offset = 0;
    for (int i = 0; i < m_nFuncs; i++) {
      pdf_function* func = m_pFuncs[i];
      if (!func) continue;
      // Call clamps its inputs in place: each function gets a fresh copy.
      float in[2] = {inputs[0], ninputs > 1 ? inputs[1] : 0};
      int n = 0;
      // Outputs are packed one after another. A failed call leaves offset where it was, so the
      // next function writes from the same slot.
      if (func->Call(in, ninputs, values + offset, n)) offset += n;
    }
    float r = 0, g = 0, b = 0;
    if (m_pCS) m_pCS->GetRGB(values, r, g, b);
    return (uint32_t)alpha << 24 | (uint32_t)PDF_ShadingChannel(r) << 16 |
           (uint32_t)PDF_ShadingChannel(g) << 8 | (uint32_t)PDF_ShadingChannel(b);
  }

 private:
  pdf_function** m_pFuncs;
  int m_nFuncs;
  pdf_colorspace* m_pCS;
  int m_nSize = 0;
  float m_Stack[16];
  // Stays null while m_nSize is 16 or less, and also when the allocation failed; Color tells the
  // two apart by m_nSize.
  float* m_pHeap = nullptr;
};

uint32_t* PixelRow(vx_dib* bitmap, int y) {
  // The row offset is widened before the multiplication, so a tall bitmap with a long pitch does
  // not overflow an int.
  return (uint32_t*)(bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch());
}

void ReadDomain(pdf_dictionary* dict, float& t0, float& t1) {
  // A missing or short array leaves 0..1. A reversed pair is kept as it is, and the colour table
  // then runs backwards.
  t0 = 0;
  t1 = 1;
  pdf_array* domain = dict->GetArray("Domain");
  if (domain && domain->GetCount() >= 2) {
    t0 = domain->GetNumber(0);
    t1 = domain->GetNumber(1);
  }
}

void ReadExtend(pdf_dictionary* dict, int& e0, int& e1) {
  e0 = e1 = 0;
  pdf_array* extend = dict->GetArray("Extend");
  if (extend && extend->GetCount() >= 2) {
    e0 = extend->GetInteger(0);
    e1 = extend->GetInteger(1);
  }
}

// The table entry for a parameter s along the axis, or -1 to leave the
// pixel. A parameter that is not a finite number (coinciding end points or
// circles) counts as lying before the start.
int TableIndex(float s, int e0, int e1) {
  if (!isfinite(s)) return e0 ? 0 : -1;
  float v = s * 255;
  // Both limits are tested before the cast, because converting a float outside int's range is
  // undefined. The half entry of slack lets s = 1.001 (v = 255.255) still paint entry 255 without
  // an extension.
  if (v <= -0.5f) return e0 ? 0 : -1;
  if (v >= 255.5f) return e1 ? 255 : -1;
  // Rounds to the nearest entry: s = 0.5 gives v = 127.5 and entry 128.
  int index = (int)(v + 0.5f);
  if (index < 0) return e0 ? 0 : -1;
  return index > 255 ? 255 : index;
}

}  // namespace

int PDF_ShadingChannel(float v) {
  float scaled = v * 255;
  if (!(scaled > 0)) return 0;  // also not a number
  // Large values and infinity leave here, so the cast below sees only numbers between 0 and 255;
  // 0.5 scales to 127.5 and becomes 128.
  if (scaled >= 255) return 255;
  return (int)(scaled + 0.5f);
}

void PDF_BuildShadingColorTable(float t0, float t1, pdf_function** funcs, int nfuncs,
                                pdf_colorspace* colorspace, int alpha, uint32_t table[256]) {
  shading_values values(funcs, nfuncs, colorspace);
  for (int i = 0; i < 256; i++) {
    // The step is 1/256 while TableIndex scales by 255. Over a domain of 0..1 the last entry is
    // sampled at 0.99609375, and that colour is used for s = 1.
    float t = t0 + i * (t1 - t0) * (1.0f / 256);
    table[i] = values.Color(&t, 1, alpha);
  }
}

void PDF_DrawFuncShading(vx_dib* pBitmap, vx_matrix* matrix, pdf_dictionary* dict,
                         pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace, int alpha) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!dict || !pBitmap->GetBuffer()) return;
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  pdf_array* domain = dict->GetArray("Domain");
  if (domain && domain->GetCount() >= 4) {
    x0 = domain->GetNumber(0);
    x1 = domain->GetNumber(1);
    y0 = domain->GetNumber(2);
    y1 = domain->GetNumber(3);
  }
  vx_matrix shading_matrix = dict->GetMatrix("Matrix");
  vx_matrix to_shading;
  // The drawing matrix is inverted because the loops run over bitmap pixels and need the shading
  // point behind each one.
  to_shading.SetInverse(*matrix);
  vx_matrix inverse_shading;
  inverse_shading.SetInverse(shading_matrix);
  // Order matters: a pixel goes back to shading space first, and from there through the inverse of
  // Matrix into the functions' domain.
  to_shading.Concat(inverse_shading);
  shading_values values(funcs, nfuncs, colorspace);
  int width = pBitmap->GetWidth(), height = pBitmap->GetHeight();
  for (int y = 0; y < height; y++) {
    uint32_t* row = PixelRow(pBitmap, y);
    for (int x = 0; x < width; x++) {
      float st[2];
      to_shading.TransformPoint((float)x, (float)y, st[0], st[1]);
      // Comparisons with NaN are false, so without this test such a point would pass the domain
      // check below and be painted.
      if (!isfinite(st[0]) || !isfinite(st[1])) continue;
      if (st[0] < x0 || st[0] > x1 || st[1] < y0 || st[1] > y1) continue;
      // Two inputs rule out a one-dimensional table, so the functions run for each pixel inside
      // the domain.
      row[x] = values.Color(st, 2, alpha);
    }
  }
}

void PDF_DrawAxialShading(vx_dib* pBitmap, vx_matrix* matrix, pdf_dictionary* dict,
                          pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace, int alpha) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!dict || !pBitmap->GetBuffer()) return;
  pdf_array* coords = dict->GetArray("Coords");
  if (!coords) return;
  float x0 = coords->GetNumber(0), y0 = coords->GetNumber(1);
  float x1 = coords->GetNumber(2), y1 = coords->GetNumber(3);
  float t0, t1;
  ReadDomain(dict, t0, t1);
  int e0, e1;
  ReadExtend(dict, e0, e1);
  uint32_t table[256];
  // The functions run 256 times here, however large the bitmap is; the pixel loop just looks
  // colours up.
  PDF_BuildShadingColorTable(t0, t1, funcs, nfuncs, colorspace, alpha, table);
  float dx = x1 - x0, dy = y1 - y0;
  float denominator = dx * dx + dy * dy;
  vx_matrix to_shading;
  to_shading.SetInverse(*matrix);
  int width = pBitmap->GetWidth(), height = pBitmap->GetHeight();
  for (int y = 0; y < height; y++) {
    uint32_t* row = PixelRow(pBitmap, y);
    for (int x = 0; x < width; x++) {
      float px, py;
      to_shading.TransformPoint((float)x, (float)y, px, py);
      // Projects the point onto the axis, 0 at the start and 1 at the end. With the axis (0,
      // 0)-(100, 0), the point (25, 40) gives 2500 / 10000 = 0.25, which is table entry 64.
      float s = ((px - x0) * dx + (py - y0) * dy) / denominator;
      int index = TableIndex(s, e0, e1);
      if (index >= 0) row[x] = table[index];
    }
  }
}

void PDF_DrawRadialShading(vx_dib* pBitmap, vx_matrix* matrix, pdf_dictionary* dict,
                           pdf_function** funcs, int nfuncs, pdf_colorspace* colorspace,
                           int alpha) {
  VX_ASSERT(pBitmap->GetFormat() == VX_DIB_Argb);
  if (!dict || !pBitmap->GetBuffer()) return;
  pdf_array* coords = dict->GetArray("Coords");
  if (!coords) return;
  float x0 = coords->GetNumber(0), y0 = coords->GetNumber(1), r0 = coords->GetNumber(2);
  float x1 = coords->GetNumber(3), y1 = coords->GetNumber(4), r1 = coords->GetNumber(5);
  float t0, t1;
  ReadDomain(dict, t0, t1);
  int e0, e1;
  ReadExtend(dict, e0, e1);
  uint32_t table[256];
  PDF_BuildShadingColorTable(t0, t1, funcs, nfuncs, colorspace, alpha, table);
  float dx = x1 - x0, dy = y1 - y0, dr = r1 - r0;
  // The circle at s has its centre at (x0 + s·dx, y0 + s·dy) and the radius r0 + s·dr. Asking
  // which circles pass through the pixel gives a·s² + b·s + c = 0, and a does not depend on the
  // pixel.
  float a = dx * dx + dy * dy - dr * dr;
  vx_matrix to_shading;
  to_shading.SetInverse(*matrix);
  int width = pBitmap->GetWidth(), height = pBitmap->GetHeight();
  for (int y = 0; y < height; y++) {
    uint32_t* row = PixelRow(pBitmap, y);
    for (int x = 0; x < width; x++) {
      float px, py;
      to_shading.TransformPoint((float)x, (float)y, px, py);
      float b = -2 * (dx * (px - x0) + dy * (py - y0) + r0 * dr);
      float c = (px - x0) * (px - x0) + (py - y0) * (py - y0) - r0 * r0;
      float s;
      if (a == 0) {
        // The quadratic term is gone and one root is left. If b is zero too, the result is not
        // finite and TableIndex deals with it.
        s = -c / b;
      } else {
        float discriminant = b * b - 4 * a * c;
        // No circle of the family passes through this point, so the pixel keeps what it had.
        if (discriminant < 0) continue;
        float root = sqrtf(discriminant);
        // Concentric circles of radius 0 and 10 and a point 5 from the centre give a = -100, b =
        // 0, c = 25 and a root of 100, hence s = 0.5 and s = -0.5.
        float s_lo = (-b - root) / (2 * a);
        float s_hi = (-b + root) / (2 * a);
        // A negative a turns the order of the two roots round; the choice below relies on s_lo
        // being the smaller.
        if (s_lo > s_hi) {
          float swap = s_lo;
          s_lo = s_hi;
          s_hi = swap;
        }
        // Shrinking circles prefer the smaller root, others the larger. The other root is taken
        // when the preferred one lies beyond an end that is not extended.
        if (r0 > r1) {
          s = (e0 || s_lo >= 0) ? s_lo : s_hi;
        } else {
          s = (e1 || s_hi <= 1) ? s_hi : s_lo;
        }
        // The radius at s would be negative, so the root stands for no real circle.
        if (dr * s + r0 < 0) continue;
      }
      int index = TableIndex(s, e0, e1);
      if (index >= 0) row[x] = table[index];
    }
  }
}

namespace {

// A shading may be a plain dictionary or a stream that carries one; callers get the dictionary
// either way, or null for a null object.
pdf_dictionary* ShadingDict(pdf_object* obj) {
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(obj)->GetDict();
  return obj->GetDict();
}

}  // namespace

void PDF_DrawShadingByType(vx_dib* bitmap, vx_matrix* matrix, pdf_shading_pattern* pattern,
                           int alpha, vx_work_budget* budget) {
  pdf_object* obj = pattern->m_pShadingObj ? pattern->m_pShadingObj->GetDirect() : nullptr;
  pdf_dictionary* dict = ShadingDict(obj);
  // ShadingDict gives null for a null object, so this return also protects the obj->GetType() call
  // below.
  if (!dict) return;
  pdf_function** funcs = pattern->m_pFunctions;
  int nfuncs = pattern->m_nFuncs;
  pdf_colorspace* cs = pattern->m_pCS;
  pdf_stream* stream = obj->GetType() == PDFOBJ_STREAM ? static_cast<pdf_stream*>(obj) : nullptr;
  switch (pattern->m_ShadingType) {
    case 1:
      PDF_DrawFuncShading(bitmap, matrix, dict, funcs, nfuncs, cs, alpha);
      break;
    case 2:
      PDF_DrawAxialShading(bitmap, matrix, dict, funcs, nfuncs, cs, alpha);
      break;
    case 3:
      PDF_DrawRadialShading(bitmap, matrix, dict, funcs, nfuncs, cs, alpha);
      break;
    case 4:
      PDF_DrawFreeGouraudShading(bitmap, matrix, stream, funcs, nfuncs, cs, alpha, budget);
      break;
    case 5:
      PDF_DrawLatticeGouraudShading(bitmap, matrix, stream, funcs, nfuncs, cs, alpha, budget);
      break;
    case 6:
    case 7:
      PDF_DrawCoonPatchMeshes(pattern->m_ShadingType - 6, bitmap, matrix, stream, funcs, nfuncs, cs,
                              alpha, budget);
      break;
    default:
      break;
  }
}

uint32_t PDF_GetShadingBackground(pdf_shading_pattern* pattern) {
  if (pattern->m_bShadingObj || !pattern->m_pCS) return 0;
  pdf_object* obj = pattern->m_pShadingObj ? pattern->m_pShadingObj->GetDirect() : nullptr;
  pdf_dictionary* dict = ShadingDict(obj);
  pdf_array* background = dict ? dict->GetArray("Background") : nullptr;
  int comps = pattern->m_pCS->CountComponents();
  // Extra numbers in the array are ignored; too few mean no background at all.
  if (!background || comps <= 0 || background->GetCount() < comps) return 0;
  float values[32] = {};
  if (comps > 32) return 0;
  for (int i = 0; i < comps; i++) values[i] = background->GetNumber(i);
  float r = 0, g = 0, b = 0;
  pattern->m_pCS->GetRGB(values, r, g, b);
  // Alpha is forced to 255, so a black background (0xFF000000) stays distinct from the 0 that
  // means none.
  return 0xFF000000u | (uint32_t)PDF_ShadingChannel(r) << 16 |
         (uint32_t)PDF_ShadingChannel(g) << 8 | (uint32_t)PDF_ShadingChannel(b);
}
