// Objects that need a bitmap of their own: blend modes, soft masks, group
// opacity; and the generic offscreen fallback.
#include <string.h>

#include <memory>
#include <set>
#include <vector>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_text_renderer.h"
#include "pdf/pdf_textobj.h"
#include "render/pdf_image_renderer.h"
#include "render/pdf_render_status.h"
#include "render/pdf_scaled_render_buffer.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_render_device.h"

namespace {
// A bitmap that the device's pixels can be read into: of the device
// bitmap's own format, which read-back copies byte for byte.
int CreateReadbackBitmap(vx_render_device* device, vx_dib* bitmap, int width, int height) {
  if (device->GetBitmap()) return bitmap->Create(width, height, device->GetBitmap()->GetFormat());
  return device->CreateCompatibleBitmap(bitmap, width, height);
}

// How the group code mixes pixels of a bitmap itself: channel by channel
// (opaque colours and bare coverage), premultiplied (colour with alpha),
// or not at all (palettes, separate alpha masks).
enum mix_kind : int { kMixNone, kMixLinear, kMixArgb };

mix_kind MixKind(const vx_dib* bitmap) {
  if (!bitmap || !bitmap->GetBuffer()) return kMixNone;
  switch (bitmap->GetFormat()) {
    case VX_DIB_Rgb:
    case VX_DIB_Rgb32:
    case VX_DIB_8bppMask:
    case VX_DIB_Cmyk:
      return kMixLinear;
    case VX_DIB_Argb:
      return kMixArgb;
    default:
      return kMixNone;
  }
}

inline uint8_t* PixelAt(const vx_dib* bitmap, int x, int y) {
  return bitmap->GetBuffer() + (size_t)y * bitmap->GetPitch() + (size_t)x * (bitmap->GetBPP() / 8);
}

inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Division by a positive divisor rounding half away from zero.
inline int DivRound(int64_t n, int64_t d) {
  return (int)(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

// The group's weight at each pixel of one row: opacity × soft mask × text
// mask, each product divided by 255 once.
void RowWeights(uint8_t* weights, int width, int y, int opacity, const vx_dib* mask1,
                const vx_dib* mask2) {
  for (int x = 0; x < width; x++) weights[x] = (uint8_t)opacity;
  for (const vx_dib* mask : {mask1, mask2}) {
    if (!mask) continue;
    const uint8_t* row = mask->GetScanline(y);
    for (int x = 0; x < width; x++) weights[x] = (uint8_t)(weights[x] * row[x] / 255);
  }
}

// The device pixels under the box (dest at left/top) become the group
// result `rendered` mixed with them by the weights: exact for a group
// composited with the normal blend, whatever its elements did, because the
// rendered pixels already hold the backdrop where the group left it.
void MixGroupInto(vx_dib* dest, int left, int top, const vx_dib* rendered, int opacity,
                  const vx_dib* mask1, const vx_dib* mask2) {
  const int width = rendered->GetWidth(), height = rendered->GetHeight();
  const int bytes = dest->GetBPP() / 8;
  const bool argb = MixKind(dest) == kMixArgb;
  std::vector<uint8_t> weights(width);
  for (int y = 0; y < height; y++) {
    RowWeights(weights.data(), width, y, opacity, mask1, mask2);
    uint8_t* d = PixelAt(dest, left, top + y);
    const uint8_t* s = rendered->GetScanline(y);
    for (int x = 0; x < width; x++, d += bytes, s += bytes) {
      const int q = weights[x];
      if (q == 0) continue;
      if (!argb) {
        for (int c = 0; c < bytes; c++) d[c] = (uint8_t)((d[c] * (255 - q) + s[c] * q + 127) / 255);
        continue;
      }
      // Premultiplied: the alphas and the alpha-weighted colours are mixed.
      const int alpha = d[3] * (255 - q) + s[3] * q;  // × 255
      for (int c = 0; c < 3; c++) {
        const int colour = d[c] * d[3] * (255 - q) + s[c] * s[3] * q;
        d[c] = alpha ? (uint8_t)Clamp255(DivRound(colour, alpha)) : 0;
      }
      d[3] = (uint8_t)((alpha + 127) / 255);
    }
  }
}

// One knockout element: where it has shape f, the group's pixels become
// the initial pixels with the element composited over them; in
// premultiplied terms current + f × (initial − current) + (element −
// initial), where the element was drawn onto a copy of the initial pixels
// (its own opacity and blend included).
void MixKnockout(vx_dib* current, int left, int top, const vx_dib* initial, const vx_dib* element,
                 const vx_dib* shape) {
  const int width = element->GetWidth(), height = element->GetHeight();
  const int bytes = current->GetBPP() / 8;
  const bool argb = MixKind(current) == kMixArgb;
  for (int y = 0; y < height; y++) {
    uint8_t* p = PixelAt(current, left, top + y);
    const uint8_t* i = PixelAt(initial, left, top + y);
    const uint8_t* e = element->GetScanline(y);
    const uint8_t* f = shape->GetScanline(y);
    for (int x = 0; x < width; x++, p += bytes, i += bytes, e += bytes) {
      const int k = f[x];
      if (!argb) {
        for (int c = 0; c < bytes; c++)
          p[c] = (uint8_t)Clamp255(p[c] + DivRound(k * (i[c] - p[c]), 255) + e[c] - i[c]);
        continue;
      }
      if (k == 0 && e[3] == i[3] && !memcmp(e, i, 3)) continue;
      const int alpha = Clamp255(p[3] + DivRound(k * (i[3] - p[3]), 255) + e[3] - i[3]);
      for (int c = 0; c < 3; c++) {
        // Premultiplied colours in units of 1/255.
        const int pc = p[c] * p[3], ic = i[c] * i[3], ec = e[c] * e[3];
        int colour = pc + DivRound(k * (ic - pc), 255) + ec - ic;
        colour = colour < 0 ? 0 : colour > alpha * 255 ? alpha * 255 : colour;
        p[c] = alpha ? (uint8_t)DivRound(colour, alpha) : 0;
      }
      p[3] = (uint8_t)alpha;
    }
  }
}

// The colour a non-isolated group has of its own, for compositing it with
// a blend mode: `with_backdrop` is the group drawn over the backdrop,
// `alone` the group drawn over transparency (whose alpha is the group's
// alpha). The backdrop's share is taken out again:
//   C = Cn + (Cn − Cb) × (αb / α − αb).
// The answer is a VX_DIB_Argb of the box, null when it cannot be made.
vx_dib* RemoveBackdrop(const vx_dib* backdrop, int left, int top, const vx_dib* with_backdrop,
                       const vx_dib* alone) {
  const int width = alone->GetWidth(), height = alone->GetHeight();
  std::unique_ptr<vx_dib> result(new vx_dib);
  if (!result->Create(width, height, VX_DIB_Argb)) return nullptr;
  const int bytes = backdrop->GetBPP() / 8;
  const bool has_alpha = backdrop->HasAlpha();
  for (int y = 0; y < height; y++) {
    const uint8_t* b = PixelAt(backdrop, left, top + y);
    const uint8_t* n = with_backdrop->GetScanline(y);
    const uint8_t* a = alone->GetScanline(y);
    uint8_t* r = (uint8_t*)result->GetScanline(y);
    for (int x = 0; x < width; x++, b += bytes, n += bytes, a += 4, r += 4) {
      const int group_alpha = a[3];
      r[3] = (uint8_t)group_alpha;
      if (group_alpha == 0) {
        r[0] = r[1] = r[2] = 0;
        continue;
      }
      const int back_alpha = has_alpha ? b[3] : 255;
      const int64_t factor = (int64_t)back_alpha * (255 - group_alpha);  // / (α × 255)
      for (int c = 0; c < 3; c++)
        r[c] =
            (uint8_t)Clamp255(n[c] + DivRound((n[c] - b[c]) * factor, (int64_t)group_alpha * 255));
    }
  }
  return result.release();
}

// Whether anything drawn by the list blends with what lies below it (a
// blend mode other than normal, here or in the forms it draws); an
// isolated group of such a list needs a bitmap of its own.
bool ListBlends(const pdf_pageobjects* list, int level, std::set<const pdf_pageobjects*>& seen) {
  if (!list || level > PDF_RENDER_MAX_LEVEL || !seen.insert(list).second) return false;
  VX_POSITION pos = list->GetFirstObjectPosition();
  while (pos) {
    const pdf_pageobject* object = list->GetNextObject(pos);
    if (!object) continue;
    const pdf_general_state_data* general = object->m_GeneralState.GetObject();
    if (general && general->m_BlendType > VX_BLEND_NORMAL) return true;
    if (object->m_Type != PDFPAGE_FORM) continue;
    pdf_form* form = static_cast<const pdf_pageobject_form*>(object)->m_pForm;
    if (!form) continue;
    PDF_ParseObjectList(form, level + 1);
    if (ListBlends(form, level + 1, seen)) return true;
  }
  return false;
}

// Each form is looked at once, however often it is drawn: a form drawing
// itself twice would otherwise cost time exponential in the nesting limit.
bool ListBlends(const pdf_pageobjects* list, int level) {
  std::set<const pdf_pageobjects*> seen;
  return ListBlends(list, level, seen);
}

// A copy of the clip without its text entries, for a bitmap whose text
// clip is applied as a mask instead.
pdf_clip_path PathsOnly(const pdf_clip_path& clip) {
  if (!clip.GetTextCount()) return clip;
  pdf_clip_path paths;
  for (int i = 0; i < clip.GetPathCount(); i++)
    paths.AppendPath(clip.GetPath(i), clip.GetClipType(i), FALSE);
  return paths;
}

void TakeResult(pdf_render_status* parent, const pdf_render_status& child) {
  parent->m_bStopped = child.m_bStopped;
  parent->TakeLeftOut(child);
}

// Draws the object into `target` (the box, its pixels the group's initial
// backdrop) under the clip; a knockout group composites each element
// against those initial pixels.
void DrawIntoBitmap(pdf_render_status* parent, const pdf_pageobject* object,
                    const vx_matrix& group_matrix, vx_dib* target, const pdf_clip_path& clip,
                    bool knockout) {
  vx_device device;
  device.Attach(target);
  pdf_render_status child(parent->m_Level + 1, parent->m_pContext, &device, nullptr,
                          parent->m_pStopObj, nullptr, nullptr, &parent->m_Options, 0,
                          parent->m_bDropObjects, 0);
  if (object->m_Type == PDFPAGE_PATH || object->m_Type == PDFPAGE_TEXT) {
    // Their colours carry the alphas of a form around them; other objects
    // were given them as the bitmap's opacity.
    child.m_InheritedFillAlpha = parent->m_InheritedFillAlpha;
    child.m_InheritedStrokeAlpha = parent->m_InheritedStrokeAlpha;
  }
  std::unique_ptr<vx_dib> initial;
  pdf_knockout_group group = {nullptr, false};
  if (knockout) {
    initial.reset(target->Clone());
    if (initial) {
      group.initial = initial.get();
      child.m_pKnockout = &group;
    } else {
      parent->SetIncomplete();
    }
  }
  device.SaveState();
  child.ProcessClipPath(clip, &group_matrix);
  child.ProcessObjectNoClip(object, &group_matrix);
  device.RestoreState(0);
  TakeResult(parent, child);
}

// The text mask of a clip that the device cannot apply itself. Each group
// of text entries (ended by a null entry) is the union of its glyphs'
// coverage; the groups narrow the clip one after the other, so their masks
// are multiplied.
vx_dib* LoadTextMask(const pdf_clip_path& clip, int width, int height,
                     const vx_matrix& group_matrix) {
  vx_device device;
  if (!device.Create(width, height, VX_DIB_8bppMask)) return nullptr;
  vx_dib* glyphs = device.GetBitmap();
  std::unique_ptr<vx_dib> mask;
  vx_graph_state default_graph;
  bool open = false;
  const int count = clip.GetTextCount();
  for (int i = 0; i <= count; i++) {
    const pdf_pageobject_text* text = i < count ? clip.GetText(i) : nullptr;
    if (!text) {
      if (!open) continue;
      open = false;
      if (!mask) {
        mask.reset(glyphs->Clone());
        if (!mask) return nullptr;
        continue;
      }
      for (int y = 0; y < height; y++) {
        uint8_t* dest = (uint8_t*)mask->GetScanline(y);
        const uint8_t* src = glyphs->GetScanline(y);
        for (int x = 0; x < width; x++) dest[x] = (uint8_t)(dest[x] * src[x] / 255);
      }
      continue;
    }
    if (!open) {
      glyphs->Clear(0);
      open = true;
    }
    const pdf_text_state_data* state = text->m_TextState.GetObject();
    if (text->m_nChars <= 0 || !state || !state->m_pFont) continue;
    uint32_t single = 0;
    const uint32_t* codes = text->GetCodes(&single);
    vx_matrix text_matrix;
    text->GetTextMatrix(&text_matrix);
    const vx_graph_state* graph = text->m_GraphState.GetObject();
    // Square glyphs keep their edge coverage, as in a clip.
    pdf_text_renderer::DrawTextPath(&device, text->m_nChars, codes, text->m_pCharPos,
                                    state->m_pFont, state->m_FontSize, &text_matrix, &group_matrix,
                                    graph ? graph : &default_graph, 0xFFFFFFFF, 0, nullptr,
                                    VX_FILL_NO_RECT_SHORTCUT);
  }
  if (!mask) {
    // No glyphs at all: nothing shows through.
    mask.reset(new vx_dib);
    if (!mask->Create(width, height, VX_DIB_8bppMask)) return nullptr;
    mask->Clear(0);
  }
  return mask.release();
}
}  // namespace

int pdf_render_status::ProcessTransparency(const pdf_pageobject* object, const vx_matrix* matrix) {
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  int blend = general ? general->m_BlendType : VX_BLEND_NORMAL;
  pdf_dictionary* smask =
      general && general->m_pSoftMask ? general->m_pSoftMask->GetDict() : nullptr;
  if (blend == -1) return 1;
  // Inside a form that is no group, the form's blend mode applies where
  // the object sets none of its own.
  if (blend == VX_BLEND_NORMAL) blend = m_InheritedBlend;
  // An image with a soft mask of its own is drawn with that mask only.
  if (smask && object->m_Type == PDFPAGE_IMAGE) {
    const pdf_image* image = static_cast<const pdf_pageobject_image*>(object)->m_pImage;
    if (image && image->GetDict() && image->GetDict()->KeyExist("SMask")) smask = nullptr;
  }
  // Paths and text carry an inherited alpha in their colours; the others
  // are faded as a whole.
  float group_alpha = object->m_Type == PDFPAGE_PATH || object->m_Type == PDFPAGE_TEXT
                          ? 1.0f
                          : m_InheritedFillAlpha;
  int group_flags = m_Transparency;
  pdf_form* form = nullptr;
  if (object->m_Type == PDFPAGE_FORM) {
    if (general) group_alpha *= general->m_FillAlpha;
    form = static_cast<const pdf_pageobject_form*>(object)->m_pForm;
    group_flags = form ? form->m_Transparency : 0;
  }
  const bool is_group = form && (group_flags & PDFTRANS_GROUP);
  const bool knockout = is_group && (group_flags & PDFTRANS_KNOCKOUT);
  const bool plain = blend == VX_BLEND_NORMAL && !smask && group_alpha == 1.0f;
  if (m_pKnockout) {
    // A form that is no group of its own hands its objects on as elements.
    if (form && !is_group && plain) return 0;
    if (DrawKnockoutElement(object, matrix)) return 1;
  }
  const bool text_mask = object->m_ClipPath.GetTextCount() > 0 &&
                         m_pDevice->GetDeviceCaps(VX_CAPS_CLASS) == VX_DEVICE_KIND_BITMAP &&
                         !(m_pDevice->GetRenderCaps() & VX_RENDER_AA_CLIP);
  if (form && !is_group && !plain && !smask && !text_mask && !m_bPrint) {
    // A form that is no group is no unit either: its alpha and blend mode
    // apply to each of its objects, where they overlap as well.
    const float saved_fill = m_InheritedFillAlpha, saved_stroke = m_InheritedStrokeAlpha;
    const int saved_blend = m_InheritedBlend;
    m_InheritedFillAlpha = group_alpha;
    if (general) m_InheritedStrokeAlpha *= general->m_StrokeAlpha;
    m_InheritedBlend = blend;
    ProcessObjectNoClip(object, matrix);
    m_InheritedFillAlpha = saved_fill;
    m_InheritedStrokeAlpha = saved_stroke;
    m_InheritedBlend = saved_blend;
    return 1;
  }
  if (!text_mask && plain && !knockout &&
      !(is_group && (group_flags & PDFTRANS_ISOLATED) && ListBlends(form, m_Level + 1)))
    return 0;
  if (m_bPrint) {
    if ((m_pDevice->GetRenderCaps() & VX_RENDER_BLENDING) && !smask &&
        !(group_flags & PDFTRANS_ISOLATED) && !text_mask) {
      const VX_BlendMode saved = m_curBlend;
      m_curBlend = (VX_BlendMode)blend;
      const int drawn = DrawObjWithBlend(object, matrix);
      m_curBlend = saved;
      if (drawn) return 1;
    }
    DrawObjWithBackground(object, matrix);
    return 1;
  }
  vx_rect box = BufferBox(object, matrix);
  if (box.IsEmpty()) return 1;
  const int width = box.Width(), height = box.Height();
  vx_matrix group_matrix;
  if (matrix) group_matrix = *matrix;
  group_matrix.Translate((float)-box.left, (float)-box.top);
  // With a text mask the text clip is applied through the mask alone.
  const pdf_clip_path clip = text_mask ? PathsOnly(object->m_ClipPath) : object->m_ClipPath;
  std::unique_ptr<vx_dib> mask;
  if (smask) {
    vx_matrix smask_matrix = general->m_SMaskMatrix;
    if (matrix) smask_matrix.Concat(*matrix);
    mask.reset(LoadSMask(smask, &box, &smask_matrix));
  }
  std::unique_ptr<vx_dib> glyph_mask;
  if (text_mask) {
    glyph_mask.reset(LoadTextMask(object->m_ClipPath, width, height, group_matrix));
    if (!glyph_mask) {
      SetIncomplete();
      return 1;
    }
  }
  const int opacity = PDF_RoundHalfAway(group_alpha * 255);
  vx_dib* target = m_pDevice->GetBitmap();
  const mix_kind kind = MixKind(target);
  if (is_group && !(group_flags & PDFTRANS_ISOLATED) && kind != kMixNone &&
      (blend == VX_BLEND_NORMAL || target->IsAlphaMask() || target->GetFormat() == VX_DIB_Rgb ||
       target->GetFormat() == VX_DIB_Rgb32 || kind == kMixArgb)) {
    // A non-isolated group: its elements are drawn over a copy of what lies
    // below, so they blend with the backdrop as well as with each other.
    // The page's white paper is no backdrop to blend with: over an opaque
    // page, a group whose elements blend is drawn over the page's content
    // alone, fetched with its alpha, and the result put back over white.
    std::unique_ptr<vx_dib> page;
    if ((m_Transparency & PDFTRANS_ISOLATED) && kind == kMixLinear && !target->IsAlphaMask() &&
        !target->IsCmykImage() && ListBlends(form, m_Level + 1)) {
      int page_left = 0, page_top = 0;
      page.reset(GetBackdrop(m_pCurObj, box, page_left, page_top, 1));
      if (page && (page->GetFormat() != VX_DIB_Argb || page_left != box.left ||
                   page_top != box.top || page->GetWidth() != width || page->GetHeight() != height))
        page.reset();
    }
    vx_dib* under = page ? page.get() : target;
    const int under_left = page ? 0 : box.left, under_top = page ? 0 : box.top;
    std::unique_ptr<vx_dib> drawn(page ? page->Clone() : target->Clone(&box));
    if (!drawn) {
      SetIncomplete();
      return 1;
    }
    DrawIntoBitmap(this, object, group_matrix, drawn.get(), clip, knockout);
    if (blend == VX_BLEND_NORMAL || under->IsAlphaMask()) {
      MixGroupInto(under, under_left, under_top, drawn.get(), opacity, mask.get(),
                   glyph_mask.get());
    } else {
      // Another blend mode needs the group's own colour and alpha: the
      // group is drawn once more over transparency for its alpha.
      vx_dib alone;
      if (!alone.Create(width, height, VX_DIB_Argb)) {
        SetIncomplete();
        return 1;
      }
      alone.Clear(0);
      DrawIntoBitmap(this, object, group_matrix, &alone, clip, knockout);
      std::unique_ptr<vx_dib> own(
          RemoveBackdrop(under, under_left, under_top, drawn.get(), &alone));
      if (!own) {
        SetIncomplete();
        return 1;
      }
      if (mask) own->MultiplyAlpha(mask.get());
      if (glyph_mask) own->MultiplyAlpha(glyph_mask.get());
      if (opacity != 255) own->MultiplyAlpha(opacity);
      if (!page) {
        DropClip();
        CompositeDIBitmap(own.get(), box.left, box.top, 0, 255, (VX_BlendMode)blend,
                          m_Transparency | PDFTRANS_GROUP);
        return 1;
      }
      page->CompositeBitmap(0, 0, width, height, own.get(), 0, 0, blend);
    }
    if (page) {
      vx_dib flat;
      if (!flat.Create(width, height, VX_DIB_Rgb32)) {
        SetIncomplete();
        return 1;
      }
      flat.Clear(0xFFFFFFFF);
      flat.CompositeBitmap(0, 0, width, height, page.get(), 0, 0);
      DropClip();
      if (!m_pDevice->SetDIBits(&flat, box.left, box.top)) SetIncomplete();
    }
    return 1;
  }
  // An isolated group or a single object: a transparent bitmap of its own.
  std::unique_ptr<vx_dib> backdrop;
  if (!(group_flags & PDFTRANS_ISOLATED) && (m_pDevice->GetRenderCaps() & VX_RENDER_READBACK)) {
    backdrop.reset(new vx_dib);
    if (!CreateReadbackBitmap(m_pDevice, backdrop.get(), width, height)) {
      SetIncomplete();
      return 1;
    }
    m_pDevice->GetDIBits(backdrop.get(), box.left, box.top);
  }
  vx_dib bitmap;
  if (!bitmap.Create(width, height, VX_DIB_Argb)) {
    SetIncomplete();
    return 1;
  }
  bitmap.Clear(0);
  // The object's clip goes into the group bitmap, so that the bitmap can be
  // blended straight into device pixels.
  DrawIntoBitmap(this, object, group_matrix, &bitmap, clip, knockout);
  if (mask) bitmap.MultiplyAlpha(mask.get());
  if (glyph_mask) bitmap.MultiplyAlpha(glyph_mask.get());
  if (opacity != 255) bitmap.MultiplyAlpha(opacity);
  int flags = m_Transparency;
  if (form) flags |= PDFTRANS_GROUP;
  DropClip();
  CompositeDIBitmap(&bitmap, box.left, box.top, 0, 255, (VX_BlendMode)blend, flags);
  return 1;
}

void pdf_render_status::DropClip() {
  // The group bitmap carries the object's clip already; clipping it again
  // would apply the clip's edge coverage twice. The next object sets its
  // clip anew.
  if (m_LastClipPath.IsNull()) return;
  m_pDevice->RestoreState(1);
  m_LastClipPath.SetNull();
}

int pdf_render_status::DrawKnockoutElement(const pdf_pageobject* object, const vx_matrix* matrix) {
  vx_dib* current = m_pDevice->GetBitmap();
  const vx_dib* initial = m_pKnockout->initial;
  if (MixKind(current) == kMixNone || !initial || initial->GetFormat() != current->GetFormat() ||
      initial->GetWidth() != current->GetWidth() || initial->GetHeight() != current->GetHeight())
    return 0;
  vx_rect box = BufferBox(object, matrix);
  if (box.IsEmpty()) return 1;
  vx_matrix element_matrix;
  if (matrix) element_matrix = *matrix;
  element_matrix.Translate((float)-box.left, (float)-box.top);
  // The element over the initial pixels, with its own opacity and blend;
  // in an isolated group over transparency first, so that it blends with
  // nothing, and then over the initial pixels.
  std::unique_ptr<vx_dib> element(initial->Clone(&box));
  vx_dib shape, alone;
  if (!element || !shape.Create(box.Width(), box.Height(), VX_DIB_8bppMask) ||
      (m_pKnockout->isolated && !alone.Create(box.Width(), box.Height(), VX_DIB_Argb))) {
    SetIncomplete();
    return 1;
  }
  {
    vx_dib* drawn = element.get();
    if (m_pKnockout->isolated) {
      alone.Clear(0);
      drawn = &alone;
    }
    vx_device device;
    device.Attach(drawn);
    // A child of an isolated group would take the device's pixels for
    // paper; here they are the group's initial pixels, a backdrop.
    pdf_render_status child(m_Level + 1, m_pContext, &device, nullptr, m_pStopObj, nullptr, nullptr,
                            &m_Options, m_pKnockout->isolated ? 0 : m_Transparency, m_bDropObjects,
                            0);
    child.m_InheritedFillAlpha = m_InheritedFillAlpha;
    child.m_InheritedStrokeAlpha = m_InheritedStrokeAlpha;
    child.m_InheritedBlend = m_InheritedBlend;
    device.SaveState();
    child.RenderSingleObject(object, &element_matrix);
    device.RestoreState(0);
    TakeResult(this, child);
    if (m_pKnockout->isolated &&
        !element->CompositeBitmap(0, 0, box.Width(), box.Height(), &alone, 0, 0))
      SetIncomplete();
  }
  // Its shape: the coverage, every colour opaque.
  shape.Clear(0);
  {
    pdf_render_options options = m_Options;
    options.m_ColorMode = RENDER_COLOR_ALPHA;
    vx_device device;
    device.Attach(&shape);
    pdf_render_status child(m_Level + 1, m_pContext, &device, nullptr, m_pStopObj, nullptr, nullptr,
                            &options, 0, m_bDropObjects, 0);
    device.SaveState();
    child.ProcessClipPath(object->m_ClipPath, &element_matrix);
    child.ProcessObjectNoClip(object, &element_matrix);
    device.RestoreState(0);
    TakeLeftOut(child);
  }
  MixKnockout(current, box.left, box.top, initial, element.get(), &shape);
  return 1;
}

void pdf_render_status::StartListKnockout(int isolated) {
  // A device whose pixels cannot be mixed here draws the elements over
  // each other, as before.
  vx_dib* bitmap = m_pDevice->GetBitmap();
  if (MixKind(bitmap) == kMixNone) return;
  m_pListInitial.reset(bitmap->Clone());
  if (!m_pListInitial) {
    SetIncomplete();
    return;
  }
  m_ListKnockout.initial = m_pListInitial.get();
  m_ListKnockout.isolated = isolated != 0;
  m_pKnockout = &m_ListKnockout;
}

vx_dib* pdf_render_status::LoadSMask(pdf_dictionary* smask, const vx_rect* box,
                                     const vx_matrix* smask_matrix) {
  if (!smask || !box || box->IsEmpty()) return nullptr;
  const bool luminosity = smask->GetString("S") != "Alpha";
  pdf_object* group_obj = smask->GetElementValue("G");
  pdf_object* direct = group_obj ? group_obj->GetDirect() : nullptr;
  if (!direct || direct->GetType() != PDFOBJ_STREAM) return nullptr;
  pdf_stream* group = static_cast<pdf_stream*>(direct);
  pdf_function* tr = nullptr;
  pdf_object* tr_obj = smask->GetElementValue("TR");
  if (tr_obj &&
      (tr_obj->GetDirectType() == PDFOBJ_DICTIONARY || tr_obj->GetDirectType() == PDFOBJ_STREAM))
    tr = pdf_function::Load(tr_obj);
  std::unique_ptr<pdf_function> tr_owner(tr);
  pdf_document* doc = m_pContext ? m_pContext->m_pDocument : nullptr;
  pdf_form form(doc, m_pContext ? m_pContext->m_pPageResources : nullptr, group);
  PDF_ParseObjectList(&form, m_Level + 1);
  vx_matrix group_matrix;
  if (group->GetDict()) group_matrix = group->GetDict()->GetMatrix("Matrix");
  if (smask_matrix) group_matrix.Concat(*smask_matrix);
  group_matrix.Translate((float)-box->left, (float)-box->top);
  const int width = box->Width(), height = box->Height();
  vx_device device;
  if (!device.Create(width, height, luminosity ? VX_DIB_Rgb : VX_DIB_8bppMask)) return nullptr;
  if (!luminosity) {
    device.GetBitmap()->Clear(0);
  } else {
    uint32_t back = 0xFF000000;
    pdf_array* bc = smask->GetArray("BC");
    pdf_dictionary* group_dict = group->GetDict() ? group->GetDict()->GetDict("Group") : nullptr;
    pdf_object* cs_obj = group_dict ? group_dict->GetElementValue("CS") : nullptr;
    pdf_colorspace* cs = bc && cs_obj && doc ? doc->LoadColorSpace(cs_obj) : nullptr;
    // The backdrop needs one number per component of the group's space;
    // anything shorter keeps the default black.
    if (cs && cs->CountComponents() > 0 && cs->CountComponents() <= 32 &&
        bc->GetCount() >= cs->CountComponents()) {
      float values[32] = {0};
      for (int i = 0; i < cs->CountComponents(); i++) values[i] = bc->GetNumber(i);
      float r = 0, g = 0, b = 0;
      if (cs->GetRGB(values, r, g, b))
        back = 0xFF000000 | (uint32_t)PDF_RoundHalfAway(r * 255) << 16 |
               (uint32_t)PDF_RoundHalfAway(g * 255) << 8 | (uint32_t)PDF_RoundHalfAway(b * 255);
    }
    device.GetBitmap()->Clear(back);
  }
  pdf_render_options options;
  options.m_ColorMode = luminosity ? RENDER_COLOR_NORMAL : RENDER_COLOR_ALPHA;
  {
    pdf_render_status child(m_Level + 1, m_pContext, &device, nullptr, nullptr, nullptr, nullptr,
                            &options, 0, m_bDropObjects, 1);
    device.SaveState();
    child.RenderObjectList(&form, &group_matrix);
    device.RestoreState(0);
    TakeLeftOut(child);
  }
  vx_dib* result = new vx_dib;
  if (!result->Create(width, height, VX_DIB_8bppMask)) {
    delete result;
    return nullptr;
  }
  uint8_t table[256];
  for (int i = 0; i < 256; i++) {
    table[i] = (uint8_t)i;
    if (!tr) continue;
    float input = (float)i / 255, output[16] = {0};
    int count = 0;
    if (tr->CountOutputs() <= 16 && tr->Call(&input, 1, output, count) && count >= 1)
      table[i] = (uint8_t)PDF_RoundHalfAway(output[0] * 255);
  }
  const vx_dib* rendered = device.GetBitmap();
  for (int y = 0; y < height; y++) {
    const uint8_t* src = rendered->GetScanline(y);
    uint8_t* dest = (uint8_t*)result->GetScanline(y);
    if (!luminosity) {
      for (int x = 0; x < width; x++) dest[x] = table[src[x]];
    } else {
      for (int x = 0; x < width; x++, src += 3)
        dest[x] = table[vx_rgb_to_gray(src[2], src[1], src[0])];
    }
  }
  return result;
}

void pdf_render_status::CompositeDIBitmap(vx_dib* bitmap, int left, int top, unsigned mask_argb,
                                          int bitmap_alpha, VX_BlendMode blend, int group_flags) {
  if (!bitmap) return;
  const bool is_mask = bitmap->IsAlphaMask();
  bool backdrop_allowed;
  if (blend == VX_BLEND_NORMAL) {
    if (is_mask) {
      unsigned color = m_Options.TranslateColor(mask_argb);
      if (bitmap_alpha < 255)
        color = ((color >> 24) * bitmap_alpha / 255) << 24 | (color & 0xFFFFFF);
      if (m_pDevice->SetBitMask(bitmap, left, top, color)) return;
    } else {
      if (bitmap_alpha < 255) bitmap->MultiplyAlpha(bitmap_alpha);
      if (m_pDevice->SetDIBits(bitmap, left, top)) return;
    }
    backdrop_allowed = true;
  } else {
    backdrop_allowed = !(group_flags & PDFTRANS_ISOLATED) || m_bDropObjects;
  }
  const int caps = m_pDevice->GetRenderCaps();
  if ((caps & VX_RENDER_ALPHA_DEVICE) || ((caps & VX_RENDER_READBACK) && backdrop_allowed)) {
    int done;
    if ((group_flags & (PDFTRANS_GROUP | PDFTRANS_ISOLATED)) == PDFTRANS_GROUP) {
      vx_rect rect(left, top, left + bitmap->GetWidth(), top + bitmap->GetHeight());
      rect.Intersect(m_pDevice->GetClipBox());
      vx_dib* back = m_pDevice->GetBackDrop();
      if (back) {
        if (is_mask)
          back->CompositeMask(rect.left, rect.top, rect.Width(), rect.Height(), bitmap, mask_argb,
                              rect.left - left, rect.top - top, blend);
        else
          back->CompositeBitmap(rect.left, rect.top, rect.Width(), rect.Height(), bitmap,
                                rect.left - left, rect.top - top, blend);
        done = m_pDevice->SetDIBits(back, 0, 0);
      } else {
        done = m_pDevice->SetDIBits(bitmap, left, top, blend);
      }
    } else {
      done = m_pDevice->SetDIBits(bitmap, left, top, blend);
    }
    if (done) return;
    // The device refused the blend mode: composite over its pixels below.
  }
  vx_dib* target = m_pDevice->GetBitmap();
  if (target && ((caps & VX_RENDER_ALPHA_DEVICE) || backdrop_allowed)) {
    // The device's own pixels are the backdrop: blend into them. The group
    // bitmap already carries the object's clip; the device's clip box
    // bounds the rest.
    vx_rect rect(left, top, left + bitmap->GetWidth(), top + bitmap->GetHeight());
    rect.Intersect(m_pDevice->GetClipBox());
    if (rect.IsEmpty()) return;
    int done;
    if (is_mask)
      done = target->CompositeMask(rect.left, rect.top, rect.Width(), rect.Height(), bitmap,
                                   mask_argb, rect.left - left, rect.top - top, blend);
    else
      done = target->CompositeBitmap(rect.left, rect.top, rect.Width(), rect.Height(), bitmap,
                                     rect.left - left, rect.top - top, blend);
    if (!done) SetIncomplete();
    return;
  }
  // An opaque device under an isolated group: the white of the paper is no
  // backdrop, so the content below is drawn again on transparency.
  vx_rect rect(left, top, left + bitmap->GetWidth(), top + bitmap->GetHeight());
  int back_left = 0, back_top = 0;
  std::unique_ptr<vx_dib> backdrop(
      GetBackdrop(m_pCurObj, rect, back_left, back_top,
                  blend != VX_BLEND_NORMAL && (group_flags & PDFTRANS_ISOLATED)));
  if (!backdrop) {
    SetIncomplete();
    return;
  }
  if (is_mask)
    backdrop->CompositeMask(left - back_left, top - back_top, bitmap->GetWidth(),
                            bitmap->GetHeight(), bitmap, mask_argb, 0, 0, blend);
  else
    backdrop->CompositeBitmap(left - back_left, top - back_top, bitmap->GetWidth(),
                              bitmap->GetHeight(), bitmap, 0, 0, blend);
  vx_dib flat;
  if (!flat.Create(backdrop->GetWidth(), backdrop->GetHeight(), VX_DIB_Rgb32)) {
    SetIncomplete();
    return;
  }
  flat.Clear(0xFFFFFFFF);
  flat.CompositeBitmap(0, 0, flat.GetWidth(), flat.GetHeight(), backdrop.get(), 0, 0);
  m_pDevice->SetDIBits(&flat, back_left, back_top);
}

vx_dib* pdf_render_status::GetBackdrop(const pdf_pageobject* stop_object, const vx_rect& box,
                                       int& left, int& top, int need_alpha) {
  vx_rect rect = box;
  rect.Intersect(m_pDevice->GetClipBox());
  left = rect.left;
  top = rect.top;
  if (rect.IsEmpty()) return nullptr;
  const int width = rect.Width(), height = rect.Height();
  vx_dib* bitmap = new vx_dib;
  const bool with_alpha = need_alpha && !m_bDropObjects;
  int made = with_alpha ? bitmap->Create(width, height, VX_DIB_Argb)
                        : CreateReadbackBitmap(m_pDevice, bitmap, width, height);
  if (!made || !bitmap->GetBuffer()) {
    delete bitmap;
    return nullptr;
  }
  const int caps = m_pDevice->GetRenderCaps();
  if ((caps & VX_RENDER_READBACK) && (!bitmap->HasAlpha() || (caps & VX_RENDER_ALPHA_DEVICE))) {
    m_pDevice->GetDIBits(bitmap, left, top);
    return bitmap;
  }
  bitmap->Clear(bitmap->HasAlpha() ? 0 : 0xFFFFFFFF);
  vx_device device;
  device.Attach(bitmap);
  vx_matrix matrix = m_DeviceMatrix;
  matrix.Translate((float)-left, (float)-top);
  if (m_pContext) m_pContext->Render(&device, stop_object, &m_Options, &matrix);
  return bitmap;
}

int pdf_render_status::DrawObjWithBlend(const pdf_pageobject* object, const vx_matrix* matrix) {
  switch (object->m_Type) {
    case PDFPAGE_FORM:
      ProcessForm(static_cast<const pdf_pageobject_form*>(object), matrix);
      return 1;
    case PDFPAGE_IMAGE: {
      pdf_image_renderer renderer;
      if (renderer.Start(this, static_cast<const pdf_pageobject_image*>(object), matrix, m_bStdCS,
                         m_curBlend))
        while (renderer.Continue(nullptr)) {
        }
      return renderer.GetResult();
    }
    case PDFPAGE_PATH:
      return ProcessPath(static_cast<const pdf_pageobject_path*>(object), matrix);
    default:
      return 0;
  }
}

void pdf_render_status::DrawObjWithBackground(const pdf_pageobject* object,
                                              const vx_matrix* matrix) {
  // A device that keeps refusing the object ends at the level limit.
  if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) return;
  vx_rect box = BufferBox(object, matrix);
  if (box.IsEmpty()) return;
  const int max_dpi =
      object->m_Type == PDFPAGE_IMAGE && m_pDevice->GetDeviceCaps(VX_CAPS_CLASS) == 2 ? 0 : 300;
  pdf_scaled_render_buffer buffer;
  if (!buffer.Initialize(m_pContext, m_pDevice, &box, object, &m_Options, max_dpi)) {
    SetIncomplete();
    return;
  }
  vx_matrix object_matrix;
  if (matrix) object_matrix = *matrix;
  object_matrix.Concat(*buffer.GetMatrix());
  vx_render_device* device = buffer.GetDevice();
  // What the layers' matrices lead to, now in buffer pixels.
  vx_matrix device_matrix = m_DeviceMatrix;
  device_matrix.Concat(*buffer.GetMatrix());
  {
    pdf_render_status child(m_Level + 1, m_pContext, device, &device_matrix, nullptr, nullptr,
                            nullptr, &m_Options, m_Transparency, m_bDropObjects, 0);
    device->SaveState();
    child.RenderSingleObject(object, &object_matrix);
    device->RestoreState(0);
    TakeLeftOut(child);
  }
  buffer.OutputToDevice();
}

void pdf_render_status::DitherObjectArea(const pdf_pageobject* object, const vx_matrix* matrix) {
  vx_dib* bitmap = m_pDevice->GetBitmap();
  if (!bitmap) return;
  int levels;
  switch (m_DitherBits) {
    case 2:
      levels = 4;
      break;
    case 3:
      levels = 8;
      break;
    case 4:
      levels = 16;
      break;
    default:
      return;
  }
  vx_rect box = object->GetBBox(matrix);
  box.Intersect(m_pDevice->GetClipBox());
  uint32_t palette[16];
  for (int i = 0; i < levels; i++)
    palette[i] = (uint32_t)PDF_RoundHalfAway(255.0f * i / (levels - 1));
  bitmap->DitherFS(palette, levels, &box);
}
