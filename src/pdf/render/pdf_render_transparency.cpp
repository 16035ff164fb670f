// Objects that need a bitmap of their own: blend modes, soft masks, group
// opacity; and the generic offscreen fallback.
#include <memory>

#include "pdf/pdf_colorspace.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_function.h"
#include "pdf/pdf_image.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobjects.h"
#include "render/pdf_render_status.h"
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
}  // namespace

int pdf_render_status::ProcessTransparency(const pdf_pageobject* object, const vx_matrix* matrix) {
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  int blend = general ? general->m_BlendType : VX_BLEND_NORMAL;
  pdf_dictionary* smask =
      general && general->m_pSoftMask ? general->m_pSoftMask->GetDict() : nullptr;
  if (blend == -1) return 1;
  // An image with a soft mask of its own is drawn with that mask only.
  if (smask && object->m_Type == PDFPAGE_IMAGE) {
    const pdf_image* image = static_cast<const pdf_pageobject_image*>(object)->m_pImage;
    if (image && image->GetDict() && image->GetDict()->KeyExist("SMask")) smask = nullptr;
  }
  float group_alpha = 1.0f;
  int group_flags = m_Transparency;
  if (object->m_Type == PDFPAGE_FORM) {
    group_alpha = general ? general->m_FillAlpha : 1.0f;
    const pdf_form* form = static_cast<const pdf_pageobject_form*>(object)->m_pForm;
    group_flags = form ? form->m_Transparency : 0;
  }
  // Text clips are applied by the device itself (it clips with coverage),
  // so no text mask is needed on a bitmap device.
  if (blend == VX_BLEND_NORMAL && !smask && group_alpha == 1.0f) return 0;
  if (m_bPrint) {
    if ((m_pDevice->GetRenderCaps() & VX_RENDER_BLENDING) && !smask &&
        !(group_flags & PDFTRANS_ISOLATED)) {
      const VX_BlendMode saved = m_curBlend;
      m_curBlend = (VX_BlendMode)blend;
      const int drawn = DrawObjWithBlend(object, matrix);
      m_curBlend = saved;
      if (drawn) return 1;
    }
    DrawObjWithBackground(object, matrix);
    return 1;
  }
  vx_rect box = object->GetBBox(matrix);
  box.Intersect(m_pDevice->GetClipBox());
  if (box.IsEmpty()) return 1;
  const int width = box.Width(), height = box.Height();
  std::unique_ptr<vx_dib> backdrop;
  if (!(group_flags & PDFTRANS_ISOLATED) && (m_pDevice->GetRenderCaps() & VX_RENDER_READBACK)) {
    backdrop.reset(new vx_dib);
    if (!CreateReadbackBitmap(m_pDevice, backdrop.get(), width, height)) {
      SetIncomplete();
      return 1;
    }
    m_pDevice->GetDIBits(backdrop.get(), box.left, box.top);
  }
  vx_device group_device;
  if (!group_device.Create(width, height, VX_DIB_Argb, 0, backdrop.get())) {
    SetIncomplete();
    return 1;
  }
  vx_dib* bitmap = group_device.GetBitmap();
  bitmap->Clear(0);
  vx_matrix group_matrix;
  if (matrix) group_matrix = *matrix;
  group_matrix.Translate((float)-box.left, (float)-box.top);
  {
    pdf_render_status child(m_Level + 1, m_pContext, &group_device, nullptr, m_pStopObj, nullptr,
                            nullptr, &m_Options, 0, m_bDropObjects, 0);
    group_device.SaveState();
    // The object's clip goes into the group bitmap, so that the bitmap can
    // be blended straight into device pixels.
    child.ProcessClipPath(object->m_ClipPath, &group_matrix);
    child.ProcessObjectNoClip(object, &group_matrix);
    group_device.RestoreState(0);
    TakeChildResult(child);
  }
  if (smask) {
    vx_matrix smask_matrix = general->m_SMaskMatrix;
    if (matrix) smask_matrix.Concat(*matrix);
    std::unique_ptr<vx_dib> mask(LoadSMask(smask, &box, &smask_matrix));
    if (mask) bitmap->MultiplyAlpha(mask.get());
  }
  if (group_alpha != 1.0f) bitmap->MultiplyAlpha(PDF_RoundHalfAway(group_alpha * 255));
  int flags = m_Transparency;
  if (object->m_Type == PDFPAGE_FORM) flags |= PDFTRANS_GROUP;
  CompositeDIBitmap(bitmap, box.left, box.top, 0, 255, (VX_BlendMode)blend, flags);
  return 1;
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
    if (child.IsIncomplete()) SetIncomplete();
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
    case PDFPAGE_PATH:
      return ProcessPath(static_cast<const pdf_pageobject_path*>(object), matrix);
    default:
      return 0;
  }
}

void pdf_render_status::DrawObjWithBackground(const pdf_pageobject* object,
                                              const vx_matrix* matrix) {
  // The object is drawn into a bitmap of its own and put back; a nest that
  // keeps refusing ends at the level limit.
  if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) return;
  vx_rect box = object->GetBBox(matrix);
  box.Intersect(m_pDevice->GetClipBox());
  if (box.IsEmpty()) return;
  vx_device device;
  if (!device.Create(box.Width(), box.Height(), VX_DIB_Argb)) {
    SetIncomplete();
    return;
  }
  device.GetBitmap()->Clear(0);
  vx_matrix buffer_matrix;
  buffer_matrix.Translate((float)-box.left, (float)-box.top);
  vx_matrix object_matrix;
  if (matrix) object_matrix = *matrix;
  object_matrix.Concat(buffer_matrix);
  {
    pdf_render_status child(m_Level + 1, m_pContext, &device, &buffer_matrix, nullptr, nullptr,
                            nullptr, &m_Options, m_Transparency, m_bDropObjects, 0);
    device.SaveState();
    child.RenderSingleObject(object, &object_matrix);
    device.RestoreState(0);
    if (child.IsIncomplete()) SetIncomplete();
  }
  if (!m_pDevice->SetDIBits(device.GetBitmap(), box.left, box.top)) SetIncomplete();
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
