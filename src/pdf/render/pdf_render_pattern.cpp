// Shadings as page objects (the sh operator) and paths filled or stroked
// with a shading pattern: the shading is rasterised into an offscreen bitmap
// of the visible area and composited.
#include <math.h>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pattern.h"
#include "pdf_render_shading.h"
#include "pdf_render_status.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

pdf_dictionary* ShadingDictOf(pdf_shading_pattern* pattern) {
  pdf_object* obj = pattern->m_pShadingObj ? pattern->m_pShadingObj->GetDirect() : nullptr;
  if (!obj) return nullptr;
  if (obj->GetType() == PDFOBJ_STREAM) return static_cast<pdf_stream*>(obj)->GetDict();
  return obj->GetDict();
}

}  // namespace

int pdf_render_status::ProcessShading(const pdf_pageobject_shading* object,
                                      const vx_matrix* matrix) {
  vx_rect box = object->GetBBox(matrix);
  box.Intersect(m_pDevice->GetClipBox());
  if (box.IsEmpty()) return 1;
  vx_matrix m = object->m_Matrix;
  if (matrix) m.Concat(*matrix);
  pdf_shading_pattern* pattern = object->m_pShading;
  if (!pattern || !pattern->Load()) return 1;
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  int alpha = general ? PDF_RoundHalfAway(general->m_FillAlpha * 255) : 255;
  DrawShading(pattern, &m, box, alpha, m_Options.m_ColorMode == RENDER_COLOR_ALPHA);
  return 1;
}

void pdf_render_status::DrawShading(pdf_shading_pattern* pattern, vx_matrix* shading_matrix,
                                    vx_rect& clip, int alpha, int all_white) {
  pdf_dictionary* dict = ShadingDictOf(pattern);
  if (!dict) return;
  if (dict->KeyExist("BBox")) {
    pdf_rect box = dict->GetRect("BBox");
    float l = box.left, r = box.right, t = box.top, b = box.bottom;
    shading_matrix->TransformRect(l, r, t, b);
    clip.Intersect(pdf_rect(l, r, b, t).GetOutterRect());
  }
  if (clip.IsEmpty()) return;
  vx_dib bitmap;
  if (!bitmap.Create(clip.Width(), clip.Height(), VX_DIB_Argb)) {
    SetIncomplete();
    return;
  }
  bitmap.Clear(PDF_GetShadingBackground(pattern));
  vx_matrix m = *shading_matrix;
  m.Translate((float)-clip.left, (float)-clip.top);
  PDF_DrawShadingByType(&bitmap, &m, pattern, alpha);
  if (all_white) {
    // Coverage only: every painted pixel opaque white at its alpha.
    for (int y = 0; y < bitmap.GetHeight(); y++) {
      uint32_t* row = (uint32_t*)(bitmap.GetBuffer() + (size_t)y * bitmap.GetPitch());
      for (int x = 0; x < bitmap.GetWidth(); x++) row[x] = (row[x] & 0xFF000000u) | 0xFFFFFF;
    }
  } else if (m_Options.m_ColorMode == RENDER_COLOR_GRAY) {
    for (int y = 0; y < bitmap.GetHeight(); y++) {
      uint32_t* row = (uint32_t*)(bitmap.GetBuffer() + (size_t)y * bitmap.GetPitch());
      for (int x = 0; x < bitmap.GetWidth(); x++) row[x] = m_Options.TranslateColor(row[x]);
    }
  }
  CompositeDIBitmap(&bitmap, clip.left, clip.top, 0, 255, VX_BLEND_NORMAL, 0);
}

void pdf_render_status::DrawShadingPattern(pdf_shading_pattern* pattern,
                                           const pdf_pageobject_path* path, const vx_matrix* matrix,
                                           int stroke) {
  if (!pattern->Load()) return;
  const vx_path* shape = path->m_Path.GetObject();
  if (!shape) return;
  m_pDevice->SaveState();
  vx_matrix path_matrix = path->m_Matrix;
  if (matrix) path_matrix.Concat(*matrix);
  int clipped =
      stroke ? m_pDevice->SetClip_PathStroke(shape, &path_matrix, path->m_GraphState.GetObject())
             : m_pDevice->SetClip_PathFill(shape, &path_matrix, path->m_FillType);
  if (!clipped) {
    m_pDevice->RestoreState(0);
    return;
  }
  vx_matrix shading_matrix = pattern->m_Pattern2Form;
  if (matrix) shading_matrix.Concat(*matrix);
  vx_rect clip = path->GetBBox(matrix);
  clip.Intersect(m_pDevice->GetClipBox());
  const pdf_general_state_data* general = path->m_GeneralState.GetObject();
  int alpha = 255;
  if (general)
    alpha = PDF_RoundHalfAway((stroke ? general->m_StrokeAlpha : general->m_FillAlpha) * 255);
  DrawShading(pattern, &shading_matrix, clip, alpha, m_Options.m_ColorMode == RENDER_COLOR_ALPHA);
  m_pDevice->RestoreState(0);
}

void pdf_render_status::DrawPathWithPattern(const pdf_pageobject_path* path,
                                            const vx_matrix* matrix, const pdf_color* color,
                                            int stroke) {
  pdf_pattern* pattern = color ? color->GetPattern() : nullptr;
  if (!pattern) return;
  if (pattern->m_PatternType == PDFPATTERN_SHADING)
    DrawShadingPattern(static_cast<pdf_shading_pattern*>(pattern), path, matrix, stroke);
}
