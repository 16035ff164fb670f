#include "render/pdf_quick_drawer.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_graphicstate.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_textobj.h"
#include "render/pdf_quick_stretcher.h"
#include "render/pdf_render_status.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// The opaque device colour of an RGB reference (red in the low byte).
unsigned OpaqueArgb(uint32_t rgb) { return vx_argb_encode(255, rgb); }

// Half way from the colour to white, per channel.
unsigned Lighten(unsigned argb) {
  const unsigned r = (((argb >> 16) & 0xFF) + 255) / 2;
  const unsigned g = (((argb >> 8) & 0xFF) + 255) / 2;
  const unsigned b = ((argb & 0xFF) + 255) / 2;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// The colour a fill is drawn in: its value when the colour was set, else
// black.
unsigned FillArgb(const pdf_pageobject* object) {
  const pdf_color_state_data* colors = object->m_ColorState.GetObject();
  if (colors && colors->m_FillColor.GetColorSpace()) return OpaqueArgb(colors->m_FillRGB);
  return 0xFF000000u;
}

// A device rectangle from a rectangle mapped to device space, each edge
// rounded half away from zero (saturating, NaN giving 0).
vx_rect RoundedRect(const pdf_rect& box) {
  pdf_rect n = box;
  n.Normalize();
  return vx_rect(VX_RoundToInt(n.left), VX_RoundToInt(n.bottom), VX_RoundToInt(n.right),
                 VX_RoundToInt(n.top));
}

// Sets one pixel when it lies inside the device's clip box; positions from
// a file may be anywhere, and the device's own one-pixel rectangle would
// overflow at the edge of the integer range.
void SetPixelInside(vx_render_device* device, int x, int y, unsigned color) {
  const vx_rect& clip = device->GetClipBox();
  if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
  device->SetPixel(x, y, color);
}

bool IsVertical(const pdf_font* font) {
  return font->GetFontType() == PDFFONT_CIDFONT && font->IsVertWriting();
}

}  // namespace

pdf_quick_drawer::pdf_quick_drawer()
    : m_pContext(nullptr),
      m_pDevice(nullptr),
      m_LayerIndex(0),
      m_ObjectIndex(0),
      m_pStretcher(nullptr),
      m_Level(0) {}

pdf_quick_drawer::~pdf_quick_drawer() { DropStretcher(); }

void pdf_quick_drawer::DropStretcher() {
  delete m_pStretcher;
  m_pStretcher = nullptr;
}

void pdf_quick_drawer::Start(pdf_render_context* context, vx_render_device* device) {
  m_pContext = context;
  m_pDevice = device;
  m_LayerIndex = 0;
  m_ObjectIndex = 0;
}

int pdf_quick_drawer::Continue(vxi_pause* pause) {
  if (!m_pContext || !m_pDevice) return 0;
  int countdown = PDF_RENDER_PAUSE_STEP;
  while (m_LayerIndex < (uint32_t)m_pContext->CountLayers()) {
    pdf_render_layer* layer = m_pContext->GetLayer((int)m_LayerIndex);
    m_Matrix = layer->m_Matrix;
    pdf_pageobjects* list = layer->m_pObjectList;
    if (list) {
      // A page not yet parsed is parsed at once, as the full renderer does.
      PDF_ParseObjectList(list, m_Level);
      VX_POSITION pos = list->GetFirstObjectPosition();
      for (int i = 0; i < m_ObjectIndex && pos; i++) list->GetNextObject(pos);
      while (pos) {
        const pdf_pageobject* object = list->GetObjectAt(pos);
        if (!object) {
          list->GetNextObject(pos);
          m_ObjectIndex++;
          continue;
        }
        if (object->m_Type == PDFPAGE_IMAGE && m_pStretcher) {
          // An image drawn in slices keeps the drawer on it until done.
          if (m_pStretcher->Continue(pause)) return 1;
          if (m_pStretcher->GetBitmap())
            m_pDevice->SetDIBits(m_pStretcher->GetBitmap(), m_pStretcher->GetLeft(),
                                 m_pStretcher->GetTop());
          DropStretcher();
        } else {
          DrawObject(object);
        }
        list->GetNextObject(pos);
        m_ObjectIndex++;
        if (object->m_Type == PDFPAGE_IMAGE || object->m_Type == PDFPAGE_FORM)
          countdown = 0;
        else
          countdown--;
        if (countdown > 0) continue;
        countdown = PDF_RENDER_PAUSE_STEP;
        if (pause && pause->NeedToPauseNow()) return 1;
      }
    }
    m_ObjectIndex = 0;
    m_LayerIndex++;
  }
  return 0;
}

void pdf_quick_drawer::DrawObject(const pdf_pageobject* object) {
  switch (object->m_Type) {
    case PDFPAGE_TEXT:
      QuickDrawText(static_cast<const pdf_pageobject_text*>(object));
      return;
    case PDFPAGE_PATH:
      QuickDrawPath(static_cast<const pdf_pageobject_path*>(object));
      return;
    case PDFPAGE_IMAGE:
      QuickDrawImage(static_cast<const pdf_pageobject_image*>(object), nullptr);
      return;
    case PDFPAGE_SHADING:
      QuickDrawShading(static_cast<const pdf_pageobject_shading*>(object));
      return;
    case PDFPAGE_FORM:
      QuickDrawForm(static_cast<const pdf_pageobject_form*>(object));
      return;
    default:
      return;
  }
}

void pdf_quick_drawer::QuickDrawText(const pdf_pageobject_text* text) {
  const pdf_text_state_data* state = text->m_TextState.GetObject();
  if (!state || !state->m_pFont || text->m_nChars <= 0) return;
  // Invisible text (the searchable layer over a scanned page) stays so.
  if (state->m_TextMode == 3 || state->m_TextMode == 7) return;
  pdf_font* font = state->m_pFont;
  const unsigned color = Lighten(FillArgb(text));
  const bool vertical = IsVertical(font);
  const float scale = state->m_FontSize / 1000;
  vx_matrix matrix;
  text->GetTextMatrix(&matrix);
  matrix.Concat(m_Matrix);
  for (int i = 0; i < text->m_nChars; i++) {
    const uint32_t code = text->CodeAt(i);
    if (code == PDF_KERNING_CODE) continue;
    vx_rect glyph;
    font->GetCharBBox(code, glyph, 0);
    if (glyph.left == glyph.right || glyph.top == glyph.bottom) continue;
    const float position = i ? text->m_pCharPos[i - 1] : 0;
    pdf_rect box((float)glyph.left * scale, (float)glyph.right * scale,
                 (float)std::min(glyph.top, glyph.bottom) * scale,
                 (float)std::max(glyph.top, glyph.bottom) * scale);
    if (vertical) {
      // Vertical glyphs hang from their vertical origin and advance in y.
      short vx = 0, vy = 0;
      font->GetVertOrigin(font->CIDFromCharCode(code), vx, vy);
      box.left -= vx * scale;
      box.right -= vx * scale;
      box.bottom += position - vy * scale;
      box.top += position - vy * scale;
    } else {
      box.left += position;
      box.right += position;
    }
    box.Transform(matrix);
    const vx_rect device_box = RoundedRect(box);
    if ((int64_t)device_box.right - device_box.left == 1 &&
        (int64_t)device_box.bottom - device_box.top == 1)
      SetPixelInside(m_pDevice, device_box.left, device_box.top, color);
    else
      m_pDevice->FillRect(&device_box, color);
  }
}

void pdf_quick_drawer::QuickDrawPath(const pdf_pageobject_path* path) {
  const vx_path* shape = path->m_Path.GetObject();
  if (!shape) return;
  // A path that is neither filled nor stroked shows nothing.
  if (!path->m_FillType && !path->m_bStroke) return;
  const pdf_color_state_data* colors = path->m_ColorState.GetObject();
  uint32_t rgb = 0;
  if (colors) rgb = path->m_bStroke ? colors->m_StrokeRGB : colors->m_FillRGB;
  if (rgb == 0xFFFFFFFF) return;
  const unsigned color = OpaqueArgb(rgb);
  const vx_rect box = path->GetBBox(&m_Matrix);
  const int64_t area = ((int64_t)box.right - box.left) * ((int64_t)box.bottom - box.top);
  if (area < shape->GetPointCount()) {
    m_pDevice->FillRect(&box, color);
    return;
  }
  vx_matrix matrix = path->m_Matrix;
  matrix.Concat(m_Matrix);
  const vx_graph_state* graph = path->m_GraphState.GetObject();
  vx_graph_state default_graph;
  // Only a stroked path gets an outline: a filled one keeps its size.
  m_pDevice->DrawPath(shape, &matrix, graph ? graph : &default_graph, color,
                      path->m_bStroke ? color : 0, path->m_FillType);
}

int pdf_quick_drawer::QuickDrawImage(const pdf_pageobject_image* image, vxi_pause* pause) {
  (void)pause;
  vx_matrix matrix = image->m_Matrix;
  matrix.Concat(m_Matrix);
  // A placement that is not a number puts the image nowhere.
  if (!std::isfinite(matrix.a) || !std::isfinite(matrix.b) || !std::isfinite(matrix.c) ||
      !std::isfinite(matrix.d) || !std::isfinite(matrix.e) || !std::isfinite(matrix.f))
    return 0;
  if (matrix.GetUnitArea() < 4) {
    SetPixelInside(m_pDevice, VX_RoundToInt(matrix.e), VX_RoundToInt(matrix.f), PDF_QUICK_GREY);
    return 0;
  }
  if (!image->m_pImage) return 0;
  pdf_image_loader loader;
  loader.Load(image, m_pContext->m_pPageCache, 0);
  if (!loader.m_pBitmap) return 0;
  // Only the part inside the device's clip box is made.
  const vx_rect clip = m_pDevice->GetClipBox();
  int left = 0, top = 0;
  std::unique_ptr<vx_dib> placed(loader.m_pBitmap->TransformTo(&matrix, left, top, 1, &clip));
  if (!placed) return 0;
  // An image mask is a stencil: it paints the fill colour.
  if (placed->IsAlphaMask())
    m_pDevice->SetBitMask(placed.get(), left, top, FillArgb(image));
  else
    m_pDevice->SetDIBits(placed.get(), left, top);
  return 0;
}

void pdf_quick_drawer::QuickDrawShading(const pdf_pageobject_shading* shading) {
  const vx_rect box = shading->GetBBox(&m_Matrix);
  m_pDevice->FillRect(&box, PDF_QUICK_GREY);
}

void pdf_quick_drawer::QuickDrawForm(const pdf_pageobject_form* form) {
  pdf_form* list = form->m_pForm;
  if (!list) return;
  // Forms inside forms (a form drawing itself among them) stop where the
  // full renderer stops.
  if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) return;
  PDF_ParseObjectList(list, m_Level + 1);
  vx_matrix matrix = form->m_Matrix;
  matrix.Concat(m_Matrix);
  pdf_quick_drawer nested;
  nested.Start(m_pContext, m_pDevice);
  nested.m_Level = m_Level + 1;
  nested.QuickDrawObjectList(list, &matrix);
}

void pdf_quick_drawer::QuickDrawObjectList(const pdf_pageobjects* objects,
                                           const vx_matrix* matrix) {
  if (matrix) m_Matrix = *matrix;
  if (!objects) return;
  VX_POSITION pos = objects->GetFirstObjectPosition();
  while (pos) {
    const pdf_pageobject* object = objects->GetNextObject(pos);
    if (object) DrawObject(object);
  }
}

void pdf_quick_drawer::QuickStroke(const vx_path* path, const vx_matrix* matrix, unsigned color) {
  (void)path;
  (void)matrix;
  (void)color;
}
