/*
 * Walks a list of page objects and draws them on a device, charging the work to a budget kept in
 * the shared context. RenderObjectList drops objects outside the clip and passes the rest to
 * RenderSingleObject, which checks visibility, sets the clip, offers the object to the
 * transparency stage and otherwise draws it by type. ContinueSingleObject takes the same steps but
 * can pause within an image. A form is drawn by a child status one level deeper, whose outcome is
 * copied back to its parent. The clip in force is remembered between objects, and changing it
 * restores the device's saved state, so the caller must save one before the walk.
 */
#include "render/pdf_render_status.h"
#include "render/pdf_image_renderer.h"
#include "render/pdf_type3_cache.h"

#include <memory>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_cache.h"
#include "pdf/pdf_text_renderer.h"
#include "pdf/pdf_textobj.h"
#include "pdf/pdf_transferfunc.h"
#include "pdf/pdf_type3font.h"
#include "vx/vx_dib.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

// The device must not be null, while context, matrix, states, parent and options may be. Colours
// are inherited from the parent only when states are given as well.
pdf_render_status::pdf_render_status(int level, pdf_render_context* context,
                                     vx_render_device* device, const vx_matrix* device_matrix,
                                     const pdf_pageobject* stop_object,
                                     const pdf_render_status* parent,
                                     const pdf_graphic_states* states,
                                     const pdf_render_options* options, int group_flags,
                                     int drop_objects, int std_cs, unsigned glyph_fill_argb)
    : m_pContext(context),
      m_bStopped(0),
      m_Level(level),
      m_pDevice(device),
      m_pCurObj(nullptr),
      m_pStopObj(stop_object),
      m_bPrint(0),
      m_Transparency(group_flags),
      m_DitherBits(0),
      m_bDropObjects(drop_objects),
      m_bStdCS(std_cs),
      m_T3FillColor(glyph_fill_argb),
      m_pType3Char(nullptr),
      m_curBlend(VX_BLEND_NORMAL),
      m_bIncomplete(0),
      m_pImageRenderer(nullptr),
      m_pKnockout(nullptr),
      m_ListKnockout{nullptr, false},
      m_InheritedFillAlpha(1.0f),
      m_InheritedStrokeAlpha(1.0f),
      m_InheritedBlend(VX_BLEND_NORMAL) {
  if (options) m_Options = *options;
  if (device_matrix) m_DeviceMatrix = *device_matrix;
  // Set before the default layers are looked up, since they are asked for by this flag. A device
  // that is not a bitmap counts as printing.
  m_bPrint = device->GetDeviceCaps(VX_CAPS_CLASS) != VX_DEVICE_KIND_BITMAP;
  // Layers that are off by default stay hidden unless the caller chose.
  if (!m_Options.m_pOCContext && context)
    m_Options.m_pOCContext = context->GetDefaultOCContext(m_bPrint);
  m_DitherBits = device->GetDeviceCaps(VX_CAPS_DITHER);
  if (!states) {
    m_InitialStates.DefaultStates();
    return;
  }
  m_InitialStates.CopyStates(*states);
  if (!parent) return;
  // A child list whose colours were never set draws in its parent's.
  const pdf_color_state_data* own = m_InitialStates.m_ColorState.GetObject();
  const pdf_color_state_data* inherited = parent->m_InitialStates.m_ColorState.GetObject();
  if (!own || !inherited) return;
  // Fill and stroke are inherited separately: a form that sets just its fill colour keeps it and
  // still takes the parent's stroke colour.
  if (!own->m_FillColor.GetColorSpace()) {
    pdf_color_state_data* data = m_InitialStates.m_ColorState.GetModify();
    data->m_FillColor.Copy(&inherited->m_FillColor);
    data->m_FillRGB = inherited->m_FillRGB;
    // GetModify may hand back another object than the one read before, so the stroke test below
    // must look at the changed state.
    own = data;
  }
  if (!own->m_StrokeColor.GetColorSpace()) {
    pdf_color_state_data* data = m_InitialStates.m_ColorState.GetModify();
    data->m_StrokeColor.Copy(&inherited->m_StrokeColor);
    data->m_StrokeRGB = inherited->m_StrokeRGB;
  }
}

// A renderer is still held here when an image was paused by ContinueSingleObject and not finished.
pdf_render_status::~pdf_render_status() { delete m_pImageRenderer; }

void pdf_render_status::TakeChildResult(const pdf_render_status& child) {
  // A stop object met inside a form has to end the parent's walk too, which tests this flag after
  // each object.
  m_bStopped = child.m_bStopped;
  TakeLeftOut(child);
}

bool pdf_render_status::IsOverBudget() const {
  // Without a context there is no budget, and nothing counts as over it.
  return m_pContext && m_pContext->GetWork()->IsSpent();
}

bool pdf_render_status::SpendWork(int64_t units) {
  // False means the work was refused and the render is now marked incomplete; the caller must then
  // leave out what it was about to draw. Without a context all work is granted.
  if (!m_pContext || m_pContext->GetWork()->Spend(units)) return true;
  SetIncomplete();
  return false;
}

// ------------------------------------------------------------ the walk

void pdf_render_status::RenderObjectList(const pdf_pageobjects* objects, const vx_matrix* matrix) {
  if (!objects) return;
  // Lists nested past the limit (forms, masks and patterns drawing each
  // other) are left out, and the render says so.
  if (m_Level > PDF_RENDER_MAX_LEVEL || objects->m_bNestingCut) {
    SetIncomplete();
    // A list whose nesting was cut is still drawn with what it holds; too deep a level ends here.
    if (m_Level > PDF_RENDER_MAX_LEVEL) return;
  }
  if (objects->m_bContentUnread) SetIncomplete(PDF_LEFT_OUT_CONTENT);
  vx_matrix object_matrix;
  if (matrix) object_matrix = *matrix;
  // The clip is brought into the list's own space once, so objects are compared by their stored
  // boxes without transforming each of them. It is taken before the loop, where objects begin to
  // change the clip.
  const pdf_rect box = PDF_CullBox(m_pDevice->GetClipBox(), object_matrix);
  VX_POSITION pos = objects->GetFirstObjectPosition();
  while (pos) {
    const pdf_pageobject* object = objects->GetNextObject(pos);
    if (!object) continue;
    // Tested before the culling, so the walk ends at this object even if it lies outside the clip.
    // The object itself is not drawn.
    if (m_pStopObj && object == m_pStopObj) {
      m_bStopped = 1;
      return;
    }
    // Strict comparisons: a box holding NaN is drawn rather than lost.
    if (object->m_Left > box.right || object->m_Right < box.left || object->m_Bottom > box.top ||
        object->m_Top < box.bottom)
      continue;
    // Culled objects have already been passed over and cost nothing.
    if (!SpendWork(PDF_RENDER_OBJECT_WORK)) return;
    RenderSingleObject(object, &object_matrix);
    if (m_bStopped) return;
  }
}

// The device box an object's offscreen buffer needs, cut to the current clip. Any cut made by the
// edge of a band is recorded on the way. The context must not be null, as NoteBandCut reads it
// unchecked.
vx_rect pdf_render_status::BufferBox(const pdf_pageobject* object, const vx_matrix* matrix) {
  const vx_rect whole = object->GetBBox(matrix);
  vx_rect box = whole;
  box.Intersect(m_pDevice->GetClipBox());
  NoteBandCut(whole, box);
  return box;
}

void pdf_render_status::NoteBandCut(const vx_rect& whole, const vx_rect& box) {
  pdf_render_context* context = m_pContext;
  // Only drawing straight onto the band's device counts, and an object with nothing visible there
  // is ignored.
  if (m_pDevice != context->m_pBandDevice || box.IsEmpty()) return;
  // Both conditions are needed: the object reaches past the band, and the box ends exactly at the
  // band's edge. A box ended earlier by a narrower clip was not cut by the band.
  const bool top_cut = whole.top < context->m_BandTop && box.top == context->m_BandTop;
  const bool bottom_cut =
      whole.bottom > context->m_BandBottom && box.bottom == context->m_BandBottom;
  if (!top_cut && !bottom_cut) return;
  // The first cut starts the extent from the visible box; later cuts can only widen it.
  if (!context->m_bClipCutBuffer) {
    context->m_ClipCutTop = box.top;
    context->m_ClipCutBottom = box.bottom;
  }
  // With a band of 100..200, an object over 50..150 makes the extent 50..150, and a second one
  // over 180..260 widens it to 50..260.
  if (top_cut && whole.top < context->m_ClipCutTop) context->m_ClipCutTop = whole.top;
  if (bottom_cut && whole.bottom > context->m_ClipCutBottom)
    context->m_ClipCutBottom = whole.bottom;
  // Set last, because the test above uses it to recognise the first cut.
  context->m_bClipCutBuffer = 1;
}

// The clip box grown by 4 device pixels on each side and taken back through the matrix. With a
// scale of 2, a clip from 0 to 100 across becomes -4..104 on the device and -2..52 in the list's
// space.
pdf_rect PDF_CullBox(const vx_rect& clip, const vx_matrix& matrix) {
  const int margin = 4;
  vx_matrix inverse;
  inverse.SetInverse(matrix);
  pdf_rect box(
      vx_rect(clip.left - margin, clip.top - margin, clip.right + margin, clip.bottom + margin));
  box.Transform(&inverse);
  return box;
}

namespace {
// An object inside marked content whose optional-content group (named in
// the resources) is hidden is not drawn.
int CheckObjectVisible(pdfi_oc_context* context, const pdf_pageobject* object) {
  const pdf_content_mark_data* marks = object->m_ContentMark.GetObject();
  if (!marks) return 1;
  // Marks can be nested, and one hidden group among them is enough to hide the object.
  for (int i = 0; i < marks->CountItems(); i++) {
    const pdf_content_mark_item& item = marks->GetItem(i);
    if (item.GetParamType() != pdf_content_mark_item::PropertiesDict || !item.GetParam()) continue;
    if (item.GetName() == "OC" && !context->CheckOCGVisible(item.GetParam())) return 0;
  }
  return 1;
}
}  // namespace

void pdf_render_status::RenderSingleObject(const pdf_pageobject* object, const vx_matrix* matrix) {
  m_pCurObj = object;
  // Hidden objects return before the clip is touched, so they cost no clip work and leave the
  // remembered clip as it was.
  if (m_Options.m_pOCContext && !object->m_ContentMark.IsNull() &&
      !CheckObjectVisible(m_Options.m_pOCContext, object))
    return;
  ProcessClipPath(object->m_ClipPath, matrix);
  // A clip cut short by the budget would let the object show too much.
  if (IsOverBudget()) return;
  // A nonzero result means the transparency stage has dealt with the object, and drawing it again
  // here would paint it twice.
  if (ProcessTransparency(object, matrix)) return;
  ProcessObjectNoClip(object, matrix);
}

// Returns 1 while an image has more slices to draw and 0 once the object is finished or left out.
// After a 1, call it again with the same object and matrix, because the kept renderer belongs to
// them.
int pdf_render_status::ContinueSingleObject(const pdf_pageobject* object, const vx_matrix* matrix,
                                            vxi_pause* pause) {
  if (m_pImageRenderer) {
    if (m_pImageRenderer->Continue(pause)) return 1;
    // The image could not be drawn by its renderer, so the object goes through the background
    // route before the renderer is dropped.
    if (!m_pImageRenderer->GetResult()) DrawObjWithBackground(object, matrix);
    delete m_pImageRenderer;
    m_pImageRenderer = nullptr;
    return 0;
  }
  // Charged on the first call alone; continuing a paused image returns above and is not charged
  // again.
  if (!SpendWork(PDF_RENDER_OBJECT_WORK)) return 0;
  m_pCurObj = object;
  if (m_Options.m_pOCContext && !object->m_ContentMark.IsNull() &&
      !CheckObjectVisible(m_Options.m_pOCContext, object))
    return 0;
  ProcessClipPath(object->m_ClipPath, matrix);
  if (IsOverBudget()) return 0;
  if (ProcessTransparency(object, matrix)) return 0;
  if (object->m_Type != PDFPAGE_IMAGE) {
    ProcessObjectNoClip(object, matrix);
    return 0;
  }
  // Images are drawn in slices: the renderer is kept until it is done.
  m_pImageRenderer = new pdf_image_renderer;
  // A true result means slices remain. The nested call finds m_pImageRenderer set and goes into
  // the branch at the top, so it recurses just once.
  if (m_pImageRenderer->Start(this, static_cast<const pdf_pageobject_image*>(object), matrix, 0,
                              m_curBlend))
    return ContinueSingleObject(object, matrix, pause);
  if (!m_pImageRenderer->GetResult()) DrawObjWithBackground(object, matrix);
  delete m_pImageRenderer;
  m_pImageRenderer = nullptr;
  return 0;
}

void pdf_render_status::ProcessObjectNoClip(const pdf_pageobject* object, const vx_matrix* matrix) {
  switch (object->m_Type) {
    case PDFPAGE_TEXT:
      // ProcessText and ProcessPath return zero when the drawing failed, and the object then takes
      // the background route. Objects with nothing to paint return 1 and do not get there.
      if (!ProcessText(static_cast<const pdf_pageobject_text*>(object), matrix, nullptr))
        DrawObjWithBackground(object, matrix);
      return;
    case PDFPAGE_PATH:
      if (!ProcessPath(static_cast<const pdf_pageobject_path*>(object), matrix))
        DrawObjWithBackground(object, matrix);
      return;
    case PDFPAGE_FORM:
      ProcessForm(static_cast<const pdf_pageobject_form*>(object), matrix);
      return;
    case PDFPAGE_IMAGE: {
      // Here the image is drawn to its end in one go, so the renderer can live on the stack and is
      // given no pause.
      pdf_image_renderer renderer;
      if (renderer.Start(this, static_cast<const pdf_pageobject_image*>(object), matrix, m_bStdCS,
                         m_curBlend))
        while (renderer.Continue(nullptr)) {
        }
      if (!renderer.GetResult()) DrawObjWithBackground(object, matrix);
      return;
    }
    case PDFPAGE_SHADING:
      ProcessShading(static_cast<const pdf_pageobject_shading*>(object), matrix);
      return;
    case PDFPAGE_INLINES:
      // Inline-image runs wait for the content parser to make them.
      return;
    default:
      DrawObjWithBackground(object, matrix);
      return;
  }
}

// Serves two callers. With a null clip_path the text is painted; otherwise its outlines are
// collected in clip_path and no fill or stroke colour is used.
int pdf_render_status::ProcessText(const pdf_pageobject_text* text, const vx_matrix* matrix,
                                   vx_path* clip_path) {
  const pdf_text_state_data* state = text->m_TextState.GetObject();
  if (text->m_nChars <= 0 || !state || !state->m_pFont) return 1;
  const int mode = state->m_TextMode;
  // Mode 3 is invisible text. It paints nothing but still has outlines to give to a clip.
  if (mode == 3 && !clip_path) return 1;
  pdf_font* font = state->m_pFont;
  // Type 3 glyphs are drawn, also in a clip: they have no outlines.
  if (font->GetFontType() == PDFFONT_TYPE3) return ProcessType3Text(text, matrix);
  bool fill = false, stroke = false;
  if (!clip_path) {
    // Modes 4 to 7 are 0 to 3 with clipping added, so each pair paints alike; 7 paints nothing.
    // The clipping half comes in through ProcessClipPath.
    switch (mode) {
      case 1:
      case 5:
        stroke = true;
        break;
      case 2:
      case 6:
        fill = stroke = true;
        break;
      case 7:
        return 1;
      default:
        fill = true;
        break;
    }
  }
  const pdf_color_state_data* colors = text->m_ColorState.GetObject();
  // Pattern colours wait for the pattern code.
  if (fill && colors && colors->m_FillColor.GetColorSpace() &&
      colors->m_FillColor.GetColorSpace()->GetFamily() == PDFCS_PATTERN)
    fill = false;
  if (stroke && colors && colors->m_StrokeColor.GetColorSpace() &&
      colors->m_StrokeColor.GetColorSpace()->GetFamily() == PDFCS_PATTERN)
    stroke = false;
  // Reached with neither flag set when the colours in use were patterns; the text counts as
  // handled.
  if (!clip_path && !fill && !stroke) return 1;
  const unsigned fill_argb = fill ? GetFillArgb(text) : 0;
  const unsigned stroke_argb = stroke ? GetStrokeArgb(text) : 0;
  uint32_t single = 0;
  const uint32_t* codes = text->GetCodes(&single);
  vx_matrix text_matrix;
  text->GetTextMatrix(&text_matrix);
  // Plain filled text takes the ordinary glyph route with a single combined matrix. Strokes and
  // clips need outlines, and the text and device matrices apart.
  if (!stroke && !clip_path) {
    text_matrix.Concat(matrix ? *matrix : vx_matrix());
    return pdf_text_renderer::DrawNormalText(m_pDevice, text->m_nChars, codes, text->m_pCharPos,
                                             font, state->m_FontSize, &text_matrix, fill_argb,
                                             &m_Options);
  }
  vx_matrix device_matrix;
  if (matrix) device_matrix = *matrix;
  if (stroke) {
    // The pen is shaped in text space: the CTM's linear part moves from the
    // text matrix to the device matrix.
    const float a = state->m_CTM[0], c = state->m_CTM[1], b = state->m_CTM[2], d = state->m_CTM[3];
    if (!(a == 1 && d == 1)) {
      // What is taken out of the text matrix is put in front of the device matrix, so glyphs land
      // where they did before. With a CTM that scales by 2, the text matrix is halved and the
      // device matrix doubled, which doubles the pen as well.
      vx_matrix ctm(a, b, c, d, 0, 0), inverse;
      inverse.SetInverse(ctm);
      text_matrix.Concat(inverse);
      ctm.Concat(device_matrix);
      device_matrix = ctm;
    }
  }
  int flags = 0;
  if (fill && stroke) flags |= VX_FILL_STROKE_ONE_LAYER;
  const pdf_general_state_data* general = text->m_GeneralState.GetObject();
  if (stroke && general && general->m_StrokeAdjust) flags |= VX_FILL_ADJUST_STROKE;
  const vx_graph_state* graph = text->m_GraphState.GetObject();
  vx_graph_state default_graph;
  return pdf_text_renderer::DrawTextPath(
      m_pDevice, text->m_nChars, codes, text->m_pCharPos, font, state->m_FontSize, &text_matrix,
      &device_matrix, graph ? graph : &default_graph, fill_argb, stroke_argb, clip_path, flags);
}

// ------------------------------------------------------------ clipping

void pdf_render_status::ProcessClipPath(const pdf_clip_path& clip, const vx_matrix* matrix) {
  // An object without a clip must not inherit the one before it, so the device goes back to its
  // saved state.
  if (clip.IsNull()) {
    if (!m_LastClipPath.IsNull()) {
      m_pDevice->RestoreState(1);
      m_LastClipPath.SetNull();
    }
    return;
  }
  // Objects in a row often share one clip. The same clip data means the device is already set, and
  // nothing is rebuilt.
  if (clip.GetObject() == m_LastClipPath.GetObject()) return;
  m_LastClipPath = clip;
  // Setting a clip can only narrow the current one, so a new clip starts from the saved state,
  // which is kept for the next change.
  m_pDevice->RestoreState(1);
  const int count = clip.GetPathCount();
  for (int i = 0; i < count; i++) {
    pdf_path path = clip.GetPath(i);
    if (path.IsNull()) continue;
    // A clip that is no rectangle makes a mask over the clip box: paid by
    // its share of the device, so thousands of nested ones cannot take
    // seconds, and a page costs the same at any resolution.
    if (!path->IsRect()) {
      // Read afresh for each path: earlier paths have narrowed the box, so a nested mask is
      // charged for the smaller area it covers.
      const vx_rect& box = m_pDevice->GetClipBox();
      const int64_t area = box.IsEmpty() ? 0 : (int64_t)box.Width() * box.Height();
      const int64_t device = (int64_t)m_pDevice->GetWidth() * m_pDevice->GetHeight();
      // A mask over half the device costs half of PDF_RENDER_CLIP_MASK_WORK. The areas are 64-bit,
      // so large devices do not overflow the product.
      const int64_t share = device > 0 ? PDF_RENDER_CLIP_MASK_WORK * area / device : 0;
      // The clip is left half built here, too wide for the object. Callers must check IsOverBudget
      // before drawing, as RenderSingleObject does.
      if (!SpendWork(PDF_RENDER_OBJECT_WORK + share)) return;
    }
    if (path->GetPointCount() == 0) {
      // An empty clip path hides everything.
      vx_path empty;
      // This rectangle lies just outside the device's origin, so nothing is left once the clip is
      // narrowed to it.
      empty.AppendRect(-1, -1, 0, 0);
      m_pDevice->SetClip_PathFill(&empty, nullptr, VX_FILLRULE_NONZERO);
      continue;
    }
    m_pDevice->SetClip_PathFill(path.GetObject(), matrix, clip.GetClipType(i));
  }
  const int texts = clip.GetTextCount();
  if (!texts) return;
  if (m_pDevice->GetDeviceCaps(VX_CAPS_CLASS) == VX_DEVICE_KIND_BITMAP &&
      !(m_pDevice->GetRenderCaps() & VX_RENDER_AA_CLIP))
    return;  // the transparency stage draws through a text mask instead
  // Each group of texts, ended by a null entry, narrows the clip by the
  // union of its glyph outlines.
  std::unique_ptr<vx_path> outlines;
  for (int i = 0; i < texts; i++) {
    const pdf_pageobject_text* text = clip.GetText(i);
    if (!text) {
      if (outlines) {
        // No matrix is passed, because ProcessText has already taken it into account when
        // collecting the outlines.
        m_pDevice->SetClip_PathFill(outlines.get(), nullptr, VX_FILLRULE_NONZERO);
        // The next group starts with a fresh path; adding to this one would join the groups
        // instead of narrowing by each in turn.
        outlines.reset();
      }
      continue;
    }
    if (!outlines) outlines.reset(new vx_path);
    ProcessText(text, matrix, outlines.get());
  }
}

void pdf_render_status::DrawClipPath(const pdf_clip_path& clip, const vx_matrix* matrix) {
  if (clip.IsNull()) return;
  vx_graph_state state;
  for (int i = 0; i < clip.GetPathCount(); i++) {
    pdf_path path = clip.GetPath(i);
    if (path.IsNull()) continue;
    // Paints the outline of each path in opaque red with no fill, and leaves the clip itself
    // unchanged. Text clips are not shown.
    m_pDevice->DrawPath(path.GetObject(), matrix, &state, 0, 0xFFFF0000, 0);
  }
}

int pdf_render_status::SelectClipPath(const pdf_pageobject_path* path, const vx_matrix* matrix,
                                      int stroke) {
  // The path's own matrix comes first and the list's matrix after it, the same order in which
  // ProcessPath draws.
  vx_matrix m = path->m_Matrix;
  if (matrix) m.Concat(*matrix);
  // The stroke variant clips to the area the pen would cover, so it needs the path's graph state
  // as well.
  if (stroke)
    return m_pDevice->SetClip_PathStroke(path->m_Path.GetObject(), &m,
                                         path->m_GraphState.GetObject());
  return m_pDevice->SetClip_PathFill(path->m_Path.GetObject(), &m, path->m_FillType);
}

// The caller owns the returned copy; null states give null. Fill and stroke values are both set to
// the chosen colour: with a blue fill, a red stroke and stroke set, both become red.
pdf_graphic_states* pdf_render_status::CloneObjStates(const pdf_graphic_states* states,
                                                      int stroke) {
  if (!states) return nullptr;
  pdf_graphic_states* copy = new pdf_graphic_states;
  copy->CopyStates(*states);
  const pdf_color_state_data* colors = states->m_ColorState.GetObject();
  if (!colors) return copy;
  const pdf_color& chosen = stroke ? colors->m_StrokeColor : colors->m_FillColor;
  // A colour that was never set has no value worth spreading, so the copy keeps both as they were.
  if (chosen.GetColorSpace()) {
    const uint32_t value = stroke ? colors->m_StrokeRGB : colors->m_FillRGB;
    pdf_color_state_data* data = copy->m_ColorState.GetModify();
    data->m_FillRGB = value;
    data->m_StrokeRGB = value;
  }
  return copy;
}

// ------------------------------------------------------------ colours

pdf_transfer_function* pdf_render_status::GetTransferFunc(pdf_object* tr) const {
  VX_ASSERT(tr != nullptr);
  // Any missing link, be it context, document or render data, gives null, and the callers then
  // keep the colour untranslated.
  pdf_document* doc = m_pContext ? m_pContext->m_pDocument : nullptr;
  pdf_docrender_data* data = doc ? doc->GetRenderData() : nullptr;
  return data ? data->GetTransferFunc(tr) : nullptr;
}

namespace {
// The colour state an object is drawn with: its own, or the list's initial
// one when its colour was never set.
const pdf_color_state_data* ColorsOf(const pdf_pageobject* object,
                                     const pdf_graphic_states& initial, int stroke) {
  const pdf_color_state_data* own = object->m_ColorState.GetObject();
  const pdf_color* color = own ? (stroke ? &own->m_StrokeColor : &own->m_FillColor) : nullptr;
  // A colour without a colour space was never set. The fallback may itself be null, which both
  // callers test for.
  if (color && color->GetColorSpace()) return own;
  return initial.m_ColorState.GetObject();
}
}  // namespace

unsigned pdf_render_status::GetFillArgb(const pdf_pageobject* object, int ignore_glyph) const {
  // Inside a glyph that takes the text's colour, the text's colour (already
  // translated) wins.
  if (m_pType3Char && !ignore_glyph) {
    // A glyph that is not coloured takes the text's colour throughout; a coloured one does so just
    // for objects that set no fill colour themselves.
    const pdf_color_state_data* own = object->m_ColorState.GetObject();
    if (!m_pType3Char->m_bColored || !own || !own->m_FillColor.GetColorSpace())
      return m_T3FillColor;
  }
  const pdf_color_state_data* colors = ColorsOf(object, m_InitialStates, 0);
  if (!colors) return 0;
  uint32_t rgb = colors->m_FillRGB;
  // This value stands for no usable colour; the returned 0 has zero alpha.
  if (rgb == 0xFFFFFFFF) return 0;
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  // The object's alpha is multiplied by what enclosing forms handed down: 0.5 in each gives 0.25,
  // and 63.75 rounds to an alpha of 64.
  const float fill_alpha = (general ? general->m_FillAlpha : 1.0f) * m_InheritedFillAlpha;
  int alpha = PDF_RoundHalfAway(fill_alpha * 255);
  // The tables are looked up in the document's render data each time
  // rather than kept in the shared state, which outlives a cleared cache.
  if (general && general->m_pTR) {
    pdf_transfer_function* func = GetTransferFunc(general->m_pTR);
    // The transfer function changes the colour before alpha is packed in, and the render options
    // translate the finished word last.
    if (func) rgb = func->TranslateColor(rgb);
  }
  return m_Options.TranslateColor(vx_argb_encode(alpha, rgb));
}

unsigned pdf_render_status::GetStrokeArgb(const pdf_pageobject* object) const {
  // A stroke inside a glyph also falls back to the glyph's fill colour, since the text passes down
  // a single colour.
  if (m_pType3Char) {
    const pdf_color_state_data* own = object->m_ColorState.GetObject();
    if (!m_pType3Char->m_bColored || !own || !own->m_StrokeColor.GetColorSpace())
      return m_T3FillColor;
  }
  const pdf_color_state_data* colors = ColorsOf(object, m_InitialStates, 1);
  if (!colors) return 0;
  uint32_t rgb = colors->m_StrokeRGB;
  if (rgb == 0xFFFFFFFF) return 0;
  const pdf_general_state_data* general = object->m_GeneralState.GetObject();
  const float stroke_alpha = (general ? general->m_StrokeAlpha : 1.0f) * m_InheritedStrokeAlpha;
  int alpha = PDF_RoundHalfAway(stroke_alpha * 255);
  if (general && general->m_pTR) {
    pdf_transfer_function* func = GetTransferFunc(general->m_pTR);
    if (func) rgb = func->TranslateColor(rgb);
  }
  return m_Options.TranslateColor(vx_argb_encode(alpha, rgb));
}

// ------------------------------------------------------------ paths

int pdf_render_status::ProcessPath(const pdf_pageobject_path* path, const vx_matrix* matrix) {
  int fill = path->m_FillType;
  int stroke = path->m_bStroke;
  const pdf_color_state_data* colors = path->m_ColorState.GetObject();
  // Pattern colours are painted by the pattern code (shading patterns;
  // tiling patterns are still left out).
  if (fill && colors && colors->m_FillColor.GetColorSpace() &&
      colors->m_FillColor.GetColorSpace()->GetFamily() == PDFCS_PATTERN) {
    // The pattern code paints this part in full. Clearing the flag afterwards keeps the solid
    // drawing below from covering it.
    DrawPathWithPattern(path, matrix, &colors->m_FillColor, 0);
    fill = 0;
  }
  if (stroke && colors && colors->m_StrokeColor.GetColorSpace() &&
      colors->m_StrokeColor.GetColorSpace()->GetFamily() == PDFCS_PATTERN) {
    DrawPathWithPattern(path, matrix, &colors->m_StrokeColor, 1);
    stroke = 0;
  }
  // Returns 1 when nothing is left to paint, so the caller does not send the object through the
  // background route.
  if (!fill && !stroke) return 1;
  const unsigned fill_argb = fill ? GetFillArgb(path) : 0;
  const unsigned stroke_argb = stroke ? GetStrokeArgb(path) : 0;
  vx_matrix m = path->m_Matrix;
  if (matrix) m.Concat(*matrix);
  // The fill rule is the base of the mode word, and the option flags are added on top of it.
  int fill_mode = fill;
  if (fill && (m_Options.m_Flags & RENDER_FILL_NO_RECT_SHORTCUT))
    fill_mode |= VX_FILL_NO_RECT_SHORTCUT;
  if (m_Options.m_Flags & RENDER_FORCE_SOLID_COVER) fill_mode |= VX_FILL_SOLID_COVER;
  if (stroke) fill_mode |= VX_FILL_STROKE_ONE_LAYER;
  const pdf_general_state_data* general = path->m_GeneralState.GetObject();
  if (general && general->m_StrokeAdjust) fill_mode |= VX_FILL_ADJUST_STROKE;
  const vx_path* shape = path->m_Path.GetObject();
  if (!shape) return 1;
  const vx_graph_state* state = path->m_GraphState.GetObject();
  // The device is given a default graph state when the path carries none.
  vx_graph_state default_state;
  return m_pDevice->DrawPath(shape, &m, state ? state : &default_state, fill_argb, stroke_argb,
                             fill_mode, 0, nullptr, m_curBlend);
}

// ------------------------------------------------------------ forms

int pdf_render_status::ProcessForm(const pdf_pageobject_form* form, const vx_matrix* matrix) {
  pdf_form* list = form->m_pForm;
  if (!list) return 1;
  pdf_dictionary* oc = list->m_pFormDict ? list->m_pFormDict->GetDict("OC") : nullptr;
  // A hidden layer drops the whole form before it is parsed or charged.
  if (oc && m_Options.m_pOCContext && !m_Options.m_pOCContext->CheckOCGVisible(oc)) return 1;
  // Checked before parsing, so forms that contain each other come to an end without building yet
  // another list.
  if (m_Level + 1 > PDF_RENDER_MAX_LEVEL) {
    SetIncomplete();
    return 1;
  }
  if (!SpendWork(PDF_RENDER_FORM_WORK)) return 1;
  // The content must be parsed before the child walks the list.
  PDF_ParseObjectList(list, m_Level + 1);
  vx_matrix m = form->m_Matrix;
  if (matrix) m.Concat(*matrix);
  // The form serves as the child's initial states and this status as its parent, which lets
  // colours the form never set come from here.
  pdf_render_status child(m_Level + 1, m_pContext, m_pDevice, nullptr, m_pStopObj, this, form,
                          &m_Options, m_Transparency, m_bDropObjects, 0);
  child.m_curBlend = m_curBlend;
  child.m_pKnockout = m_pKnockout;
  // Objects of a plain form are painted one by one, so each needs the alphas and blend mode from
  // outside. For a group the child keeps the constructor's 1.0 and normal blending.
  if (!(list->m_Transparency & PDFTRANS_GROUP)) {
    child.m_InheritedFillAlpha = m_InheritedFillAlpha;
    child.m_InheritedStrokeAlpha = m_InheritedStrokeAlpha;
    child.m_InheritedBlend = m_InheritedBlend;
  }
  // The child starts with no remembered clip and restores to the latest saved state on each
  // change. Saving here makes that state the clip now in force, so the form's own clips stay
  // inside it.
  m_pDevice->SaveState();
  child.RenderObjectList(list, &m);
  TakeChildResult(child);
  // Drops the child's clips together with the saved state. The device then agrees again with this
  // status's m_LastClipPath, which was not touched meanwhile.
  m_pDevice->RestoreState(0);
  return 1;
}
