// Type 3 text: glyphs reduced to bitmaps are drawn from the document's
// glyph cache, collected into one mask per run on display devices; glyphs
// with content are drawn as small forms under the glyph matrix.
#include <memory>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_image_source.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_textobj.h"
#include "pdf/pdf_type3font.h"
#include "render/pdf_image_renderer.h"
#include "render/pdf_render_status.h"
#include "render/pdf_type3_cache.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// A cached glyph placed at its device origin.
struct placed_glyph {
  const pdf_type3_glyph* glyph;
  int origin_x;
  int origin_y;
};

void DrawGlyph(vx_render_device* device, const placed_glyph& p, unsigned fill) {
  device->SetBitMask(&p.glyph->m_Bitmap, p.origin_x + p.glyph->m_Left, p.origin_y - p.glyph->m_Top,
                     fill);
}

// Draws the collected glyphs as one mask and forgets them.
void DrawCollected(vx_render_device* device, std::vector<placed_glyph>& placed, unsigned fill) {
  if (placed.empty()) return;
  int left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (const placed_glyph& p : placed) {
    const int l = p.origin_x + p.glyph->m_Left, t = p.origin_y - p.glyph->m_Top;
    const int r = l + p.glyph->m_Bitmap.GetWidth(), b = t + p.glyph->m_Bitmap.GetHeight();
    if (first || l < left) left = l;
    if (first || t < top) top = t;
    if (first || r > right) right = r;
    if (first || b > bottom) bottom = b;
    first = false;
  }
  vx_dib mask;
  // A run too large for one mask is drawn glyph by glyph.
  if (right <= left || bottom <= top || !mask.Create(right - left, bottom - top, VX_DIB_8bppMask)) {
    for (const placed_glyph& p : placed) DrawGlyph(device, p, fill);
    placed.clear();
    return;
  }
  mask.Clear(0);
  for (const placed_glyph& p : placed) {
    const vx_dib& bitmap = p.glyph->m_Bitmap;
    mask.TransferBitmap(p.origin_x - left + p.glyph->m_Left, p.origin_y - top - p.glyph->m_Top,
                        bitmap.GetWidth(), bitmap.GetHeight(), &bitmap, 0, 0);
  }
  device->SetBitMask(&mask, left, top, fill);
  placed.clear();
}

// A glyph whose content is a single image and that takes the text's colour
// becomes that image's bitmap for good.
void ReduceToBitmap(pdf_type3_char* glyph) {
  if (glyph->m_pBitmap || !glyph->m_pForm || glyph->m_bColored) return;
  if (glyph->m_pForm->CountObjects() != 1) return;
  const pdf_pageobject* only =
      glyph->m_pForm->GetObjectAt(glyph->m_pForm->GetFirstObjectPosition());
  if (!only || only->m_Type != PDFPAGE_IMAGE) return;
  const pdf_pageobject_image* image = static_cast<const pdf_pageobject_image*>(only);
  if (!image->m_pImage) return;
  std::unique_ptr<pdf_image_source> source(image->m_pImage->LoadDIBSource());
  if (!source) return;
  vx_dib* copy = source->Clone();
  if (!copy) return;
  glyph->m_ImageMatrix = image->m_Matrix;
  glyph->m_pBitmap = copy;
  delete glyph->m_pForm;
  glyph->m_pForm = nullptr;
}

}  // namespace

int pdf_render_status::ProcessType3Text(const pdf_pageobject_text* text, const vx_matrix* matrix) {
  const pdf_text_state_data* state = text->m_TextState.GetObject();
  pdf_type3_font* font = static_cast<pdf_type3_font*>(state->m_pFont);
  // A glyph that shows itself (or a ring of glyphs that do) stops here;
  // each level multiplies the work by the glyphs it shows.
  if (m_pContext && m_pContext->m_Type3Nesting >= PDF_TYPE3_MAX_NESTING) return 1;
  vx_matrix base = font->GetFontMatrix();
  base.Scale(state->m_FontSize, state->m_FontSize);
  const unsigned fill = GetFillArgb(text, 1);
  const bool display = !m_bPrint;
  if (!display && (int)(fill >> 24) != 255) return 0;
  vx_matrix text_matrix;
  text->GetTextMatrix(&text_matrix);
  pdf_document* doc = font->GetDocument();
  pdf_docrender_data* render_data = doc ? doc->GetRenderData() : nullptr;
  pdf_type3_cache* cache = render_data ? render_data->GetCachedType3(font) : nullptr;
  std::vector<placed_glyph> placed;
  // Glyphs are collected until the first glyph with content; later bitmap
  // glyphs are drawn one by one so they stay above earlier content.
  bool collect = display;
  for (int i = 0; i < text->m_nChars; i++) {
    const uint32_t code = text->CodeAt(i);
    if (code == (uint32_t)-1) continue;
    pdf_type3_char* glyph = font->LoadChar(code, 0);
    if (!glyph) continue;
    vx_matrix glyph_matrix = base;
    if (i > 0) glyph_matrix.e += text->m_pCharPos[i - 1];
    glyph_matrix.Concat(text_matrix);
    if (matrix) glyph_matrix.Concat(*matrix);
    ReduceToBitmap(glyph);
    if (!glyph->m_pBitmap && !glyph->m_pForm) continue;
    if (glyph->m_pBitmap) {
      if (display) {
        pdf_type3_glyph* device_glyph = cache ? cache->LoadGlyph(code, &glyph_matrix) : nullptr;
        if (!device_glyph) continue;
        const placed_glyph p = {device_glyph, PDF_RoundHalfAway(glyph_matrix.e),
                                PDF_RoundHalfAway(glyph_matrix.f)};
        if (collect)
          placed.push_back(p);
        else
          DrawGlyph(m_pDevice, p, fill);
        continue;
      }
      vx_matrix image_matrix = glyph->m_ImageMatrix;
      image_matrix.Concat(glyph_matrix);
      pdf_image_renderer renderer;
      if (renderer.Start(this, glyph->m_pBitmap, fill, 255, &image_matrix, 0, 0, VX_BLEND_NORMAL))
        while (renderer.Continue(nullptr)) {
        }
      if (!renderer.GetResult()) return 0;
      continue;
    }
    if (display) {
      DrawCollected(m_pDevice, placed, fill);
      collect = false;
    }
    if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) continue;
    pdf_form* content = glyph->m_pForm;
    PDF_ParseObjectList(content, m_Level + 1);
    std::unique_ptr<pdf_graphic_states> states(CloneObjStates(text, 0));
    pdf_render_options options = m_Options;
    options.m_Flags &= ~RENDER_NO_NATIVETEXT;
    options.m_Flags |= RENDER_NOIMAGESMOOTH | RENDER_FILL_NO_RECT_SHORTCUT;
    pdf_render_status child(m_Level + 1, m_pContext, m_pDevice, nullptr, nullptr, this,
                            states.get(), &options, content->m_Transparency, m_bDropObjects, 0,
                            fill);
    child.m_pType3Char = glyph;
    if (m_pContext) m_pContext->m_Type3Nesting++;
    if ((int)(fill >> 24) == 255) {
      m_pDevice->SaveState();
      child.RenderObjectList(content, &glyph_matrix);
      m_pDevice->RestoreState(0);
      TakeChildResult(child);
    } else {
      // Translucent text: the glyph is drawn into a bitmap of its own and
      // laid onto the page in one piece. Only the part inside the device's
      // clip is made, so a glyph with a huge box costs no huge bitmap.
      pdf_rect box = content->CalcBoundingBox();
      box.Transform(glyph_matrix);
      vx_rect area = box.GetOutterRect();
      area.Intersect(m_pDevice->GetClipBox());
      vx_device bitmap_device;
      if (!area.IsEmpty() && !bitmap_device.Create(area.Width(), area.Height(), VX_DIB_Argb)) {
        SetIncomplete();
      } else if (!area.IsEmpty()) {
        bitmap_device.GetBitmap()->Clear(0);
        pdf_render_status offscreen(m_Level + 1, m_pContext, &bitmap_device, nullptr, nullptr, this,
                                    states.get(), &options, content->m_Transparency, m_bDropObjects,
                                    0, fill);
        offscreen.m_pType3Char = glyph;
        vx_matrix shifted = glyph_matrix;
        shifted.Translate((float)-area.left, (float)-area.top);
        offscreen.RenderObjectList(content, &shifted);
        TakeChildResult(offscreen);
        m_pDevice->SetDIBits(bitmap_device.GetBitmap(), area.left, area.top, VX_BLEND_NORMAL);
      }
    }
    if (m_pContext) m_pContext->m_Type3Nesting--;
  }
  if (display) DrawCollected(m_pDevice, placed, fill);
  return 1;
}
