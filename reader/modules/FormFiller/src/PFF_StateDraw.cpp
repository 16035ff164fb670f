// The form filler's drawing of one widget: the widget itself (its edit
// window while active), then the states a clinical form must show at a
// glance as tints, outlines and small pictures.
#include "PFF_DrawBox.h"
#include "PFF_Fillers.h"
#include "PFF_FormFiller.h"
#include "framework/base/rf_utility.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_handler.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"
#include "vx/vx_system.h"

namespace {

// The lowest byte of rgb is passed right after the alpha and the third byte last: 0x332211 becomes
// vx_argb_encode(alpha, 0x11, 0x22, 0x33). Bits above the third byte are dropped, so alpha comes
// from the argument alone.
unsigned Argb(unsigned rgb, int alpha = 255) {
  return vx_argb_encode(alpha, (int)(rgb & 0xFF), (int)((rgb >> 8) & 0xFF),
                        (int)((rgb >> 16) & 0xFF));
}

// A tint over the box: multiplied for opaque RGB (the content shows
// through), or blended by its alpha for the translucent kind.
void Overlay(vx_render_device* device, const vx_rect& box, unsigned argb, bool translucent) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  // An empty or inverted box has nothing to tint. Like a bitmap that can't be made, it costs the
  // tint but not the rest of the drawing.
  if (w <= 0 || h <= 0) return;
  vx_dib bitmap;
  if (!bitmap.Create(w, h, translucent ? VX_DIB_Argb : VX_DIB_Rgb)) return;
  bitmap.Clear(argb);
  device->SetDIBits(&bitmap, box.left, box.top, translucent ? VX_BLEND_NORMAL : VX_BLEND_MULTIPLY);
}

// The picture keeps its own size at the box's top left corner; it is neither scaled nor cut to the
// box here. Null is skipped, so callers may pass a reader's picture without testing it.
void Picture(vx_render_device* device, const vx_rect& box, vx_dib* picture) {
  if (picture) device->SetDIBits(picture, box.left, box.top, VX_BLEND_NORMAL);
}

// A mask tile wins over the mask colour. The plain colour is filled with alpha 255 and not
// multiplied, so unlike a tint it hides the value beneath.
void MaskFill(CRF_Reader* reader, vx_render_device* device, const vx_rect& box) {
  if (vx_dib* tile = reader->GetMaskImage()) {
    CRF_Utility::RenderTiledDIB(device, box.left, box.top, box.right - box.left,
                                box.bottom - box.top, VX_BLEND_NORMAL, tile);
    return;
  }
  device->FillRect(&box, Argb(reader->GetMaskColor()));
}

// The path stays in page coordinates and the matrix takes it to the device, which is why this
// reads the annotation's rectangle and not the device box the tints use. The fill colour is 0:
// just the frame is stroked.
void Outline(CRF_Annot* annot, vx_render_device* device, const vx_matrix* matrix, unsigned argb) {
  pdf_rect rect = annot->GetRect();
  rect.Normalize();
  vx_path path;
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  vx_graph_state state;
  state.m_fWidth = 2;
  device->DrawPath(&path, matrix, &state, 0, argb, 0);
}

struct field_states {
  bool hw, readOnly, na, isVoid, masked, frozen, locked;
};

// Read once per drawing, so that tint, picture and the fillable test judge the same values. A
// widget without a form field never counts as masked. Frozen and locked are asked by field name,
// so widgets of one name get the same answer.
field_states ReadStates(CRF_Reader* reader, CRF_Widget* widget) {
  field_states s;
  const vx_wstring name = widget->GetName();
  s.hw = widget->IsWidgetValueHW() != 0;
  s.readOnly = widget->IsReadOnly() != 0;
  s.na = widget->IsWidgetNA() != 0;
  s.isVoid = widget->IsWidgetVoid() != 0;
  pdf_form_field* field = widget->GetFormField();
  s.masked = field && reader->IsMaskField(field);
  s.frozen = reader->IsFieldFrozen(name);
  s.locked = reader->IsFieldExternalLocked(name);
  return s;
}

// The first of masked, externally locked, frozen, void, NA (masked only
// where the caller lets it count).
void StateOverlay(CRF_Reader* reader, vx_render_device* device, const vx_rect& box,
                  const field_states& s) {
  if (s.masked)
    MaskFill(reader, device, box);
  else if (s.locked)
    Overlay(device, box, Argb(reader->m_ExternalLockedHighlightColor), false);
  else if (s.frozen)
    Overlay(device, box, Argb(reader->m_FrozenHighlightColor), false);
  else if (s.isVoid)
    Overlay(device, box, Argb(reader->m_VoidHighlightColor), false);
  else if (s.na)
    Overlay(device, box, Argb(reader->m_NAHighlightColor), false);
}

// The order is that of StateOverlay without the mask, which has no picture: a field both masked
// and frozen is covered by the mask and still shows the frozen mark on top.
void StatePicture(CRF_Reader* reader, vx_render_device* device, const vx_rect& box,
                  const field_states& s) {
  if (s.locked)
    Picture(device, box, reader->GetExternalLockedMark());
  else if (s.frozen)
    Picture(device, box, reader->GetFrozenMark());
  else if (s.isVoid)
    Picture(device, box, reader->GetVoidMark());
  else if (s.na)
    Picture(device, box, reader->GetNAMark());
}

void MouseOver(CRF_Reader* reader, CRF_Document* doc, CRF_Annot* annot, vx_render_device* device,
               const vx_matrix* matrix) {
  if (reader->m_bMouseOverHighlight && doc->GetMouseOverAnnot() == annot)
    Outline(annot, device, matrix, Argb(reader->m_MouseOverHighlightColor));
}

// The cheap tests come first: with the highlight off no script runs, and a queried field counts as
// failing without being validated. Otherwise a 0 from PFF_ValidateField is the failure.
bool FailsDataCheck(CRF_Reader* reader, CRF_Document* doc, CRF_Widget* widget) {
  if (!reader->m_bDataCheckHighlight) return false;
  if (reader->IsQueryOn() && doc->IsFieldQueriedHighlight(widget->GetName().c_str())) return true;
  return PFF_ValidateField(widget) == 0;
}

}  // namespace

// Draws in one of two ways. With a valid filler the live editor is drawn, then the focus frame,
// state tint and picture, and the method returns. Otherwise the resting look is drawn and layers
// go over it: check or mark colour, overflow mark, selection, states, mouse outline. Later layers
// cover earlier ones, so the order matters.
void CPFF_FormFiller::OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
                             const vx_matrix* matrix) {
  VX_ASSERT(view != nullptr);
  VX_ASSERT(annot->GetType() == "Widget");
  CRF_Page* page = annot->GetPage();
  VX_ASSERT(page != nullptr);
  CRF_Document* doc = page->GetDocument();
  VX_ASSERT(doc != nullptr);
  CRF_Reader* reader = m_pApp;
  VX_ASSERT(reader != nullptr);
  if (!annot->IsVisible()) return;
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  if (!widget) return;
  // Device pixels: the page may be drawn as a tile, away from the view's
  // origin.
  const vx_rect box = PFF_DeviceBox(annot, matrix);
  CPFF_FormField* filler = GetFormFiller(annot, 0);
  const field_states s = ReadStates(reader, widget);

  if (filler && filler->IsValid()) {
    filler->OnDraw(view, annot, device, matrix);
    if (doc->GetFocusAnnot() == annot) {
      vx_rect focus = filler->GetFocusBox(view);
      // The focus box comes in view coordinates; this shift moves it to where the device has the
      // widget, which differs when a tile is drawn.
      const vx_point shift = PFF_ViewToDevice(view, annot, matrix);
      focus.Offset(shift.x, shift.y);
      if (focus.left < focus.right && focus.top < focus.bottom) {
        // A closed frame of five points in device pixels: a dotted line.
        vx_path path;
        path.SetPointCount(5);
        const float xs[5] = {(float)focus.left, (float)focus.left, (float)focus.right,
                             (float)focus.right, (float)focus.left};
        const float ys[5] = {(float)focus.top, (float)focus.bottom, (float)focus.bottom,
                             (float)focus.top, (float)focus.top};
        // Point 0 moves and points 1 to 4 draw lines; the fifth point repeats the first and so
        // closes the frame.
        for (int i = 0; i < 5; i++) path.SetPoint(i, xs[i], ys[i], i ? VXPATH_LINE : VXPATH_MOVE);
        vx_graph_state state;
        state.m_fWidth = 1;
        state.SetDashCount(1);
        state.m_pDashes[0] = 1;
        state.m_fDashPhase = 0;
        // No matrix here: the points are device pixels already, and a matrix would move them a
        // second time.
        device->DrawPath(&path, nullptr, &state, 0, vx_argb_encode(255, 0, 0, 0), 0);
      }
    }
    // In an active field handwriting replaces the state tint altogether, but the state picture
    // below is still drawn.
    if (s.hw)
      Overlay(device, box, Argb(reader->m_SignatureHighlightColor), true);
    else
      StateOverlay(reader, device, box, s);
    StatePicture(reader, device, box, s);
    MouseOver(reader, doc, annot, device, matrix);
    return;
  }

  if (filler)
    filler->OnDrawDeactive(view, annot, device, matrix);
  else if (!annot->DrawAppearance(device, matrix, pdf_annot::Normal, nullptr))
    annot->GetPDFAnnot()->DrawBorder(device, matrix, nullptr);

  // Decides both the fill highlight and the overflow mark. A masked field can still count as
  // fillable; the mask is drawn over the result later.
  const bool fillable =
      !s.readOnly && !s.na && !s.isVoid && !s.frozen && !s.locked && IsFillingAllowed(widget);
  bool skipOverflow = false;
  // A field locked for a signed version gets this one tint in place of the mark, data check,
  // handwriting and fill colours, and no overflow mark. The state tints further down still apply.
  if (RF_IsLockedForSignedVersion(widget)) {
    Overlay(device, box, vx_argb_encode(128, 78, 184, 202), true);
    skipOverflow = true;
  } else {
    const bool marked = RF_HasMark(reader, widget) != 0;
    // The data check runs scripts: only when no mark decides first.
    bool coloured = false;
    // One of the two colours at most is drawn. For a field that is marked and also fails the
    // check, m_bMarkFirst gives the mark colour and skips the check; without it the check runs
    // first and its colour wins.
    if (reader->m_bMarkFirst) {
      if (marked) {
        Overlay(device, box, Argb(reader->m_MarkHighlightColor), false);
        coloured = true;
      } else if (FailsDataCheck(reader, doc, widget)) {
        Overlay(device, box, Argb(reader->m_DataCheckHighlightColor), false);
        coloured = true;
      }
    } else {
      if (FailsDataCheck(reader, doc, widget)) {
        Overlay(device, box, Argb(reader->m_DataCheckHighlightColor), false);
        coloured = true;
      } else if (marked) {
        Overlay(device, box, Argb(reader->m_MarkHighlightColor), false);
        coloured = true;
      }
    }
    if (!coloured) {
      // Handwriting is tinted even in a read-only file; the fill highlight needs a writable file,
      // the reader's setting and a fillable field.
      if (s.hw)
        Overlay(device, box, Argb(reader->m_SignatureHighlightColor), true);
      else if (!doc->IsFileReadOnly() && reader->m_bHighlight && fillable)
        PFF_DrawFillHighlight(reader, widget, device, matrix, box);
    }
  }
  if (!skipOverflow && fillable && widget->GetFieldType() == PDF_FIELDTYPE_TEXTFIELD)
    PFF_DrawOverflowMark(view, widget, device, box);
  if (annot->IsSelected(view)) Outline(annot, device, matrix, vx_argb_encode(255, 255, 0, 0));
  // Drawn after the check and mark colours, which it doesn't replace: a multiplied state tint
  // mixes with them, while a mask hides them.
  StateOverlay(reader, device, box, s);
  StatePicture(reader, device, box, s);
  MouseOver(reader, doc, annot, device, matrix);
}
