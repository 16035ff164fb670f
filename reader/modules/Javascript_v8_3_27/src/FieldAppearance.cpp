// Field properties of how widgets look and where they sit: visibility,
// rectangle, border, colours and the push-button highlight, with their
// appliers.
#include "Javascript_v8_3_27/src/Document.h"
#include "Javascript_v8_3_27/src/Field.h"
#include "Javascript_v8_3_27/src/color.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "vx/vx_graphstate.h"

namespace {

// Annotation flags the visibility properties rewrite.
const int kInvisible = 0x1;
const int kHidden = 0x2;
const int kPrint = 0x4;
const int kNoView = 0x20;

// The position in the table is the code itself: SetBorderStyle turns a name into its index and
// borderStyle turns the widget's code back into the name, so "beveled" is 2 both ways. Reordering
// the entries would change the meaning of codes already stored on widgets.
const char* const kBorderNames[] = {"solid", "dashed", "beveled", "inset", "underline"};
// Indexed by the control's highlighting mode, so the order matters here too; entry 1, "invert",
// doubles as the answer for a mode outside the table.
const char* const kHighlightNames[] = {"none", "invert", "outline", "push", "toggle"};

// Runs `change` on the widgets the name and index select and refreshes
// what changed (appearance streams regenerated when `resetAP`). A change
// answers whether it wrote anything. False when the walk stopped at a
// field whose widgets do not reach the index. Each field is asked for its
// lock and the permissions at the time of the change, so a delayed change
// replayed after a signature locked the field is not applied.
template <class Change>
bool ForEachWidget(CRF_Document* document, const vx_wstring& name, int controlIndex, int resetAP,
                   Change change) {
  VX_ASSERT(document != nullptr);
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  // A document without a form has nothing to change, which counts as success and not as an index
  // that was not reached.
  if (!form) return true;
  vx_array_tmpl<void*> fields;
  Field::GetFormFields(document, name, fields);
  for (int i = 0; i < fields.GetSize(); i++) {
    pdf_form_field* field = static_cast<pdf_form_field*>(fields[i]);
    VX_ASSERT(field != nullptr);
    // Only an index of 0 or more can be out of reach: index 2 on a field with two widgets ends the
    // walk here. Fields earlier in the list have been handled by then and keep their change. A
    // negative index passes and selects every widget.
    if (controlIndex >= field->CountControls() && controlIndex >= 0) return false;
    // A field that may not be changed is skipped alone; the walk goes on with the other fields of
    // that name, and the result stays true.
    if (!Field::CanChange(document, field->GetFullName(), 0x128)) continue;
    if (controlIndex >= 0) {
      pdf_form_control* control = field->GetControl(controlIndex);
      CRF_Widget* widget = control ? form->GetWidget(control) : nullptr;
      if (!widget) continue;
      // With an index, just this control is refreshed, and only if the change wrote something.
      // Setting a value the widget already has therefore costs no refresh.
      if (change(widget)) Field::UpdateFormControl(document, control, 1, resetAP, 1);
      continue;
    }
    // Without an index all widgets of the field are written first and the field is refreshed once
    // afterwards. One changed widget among several is enough to trigger that refresh.
    bool changed = false;
    for (int n = 0; n < field->CountControls(); n++) {
      pdf_form_control* control = field->GetControl(n);
      VX_ASSERT(control != nullptr);
      CRF_Widget* widget = form->GetWidget(control);
      if (widget && change(widget)) changed = true;
    }
    if (changed) Field::UpdateFormField(document, field, 1, resetAP, 1);
  }
  return true;
}

// The answer feeds the walk in ForEachWidget: false for equal flags means the widget is not
// written and does not call for a refresh.
bool SetFlags(CRF_Widget* widget, int flags) {
  if (widget->GetFlags() == flags) return false;
  widget->SetFlags(static_cast<unsigned>(flags));
  return true;
}

// The flags of a display code (0 visible, 1 hidden, 2 noPrint, 3 noView);
// -1 for a code outside them.
int DisplayFlags(int flags, int display) {
  // Bits outside the four visibility flags pass through unchanged. Starting from 0x4 (print only),
  // code 1 gives 0x6, code 2 gives 0 and code 3 gives 0x24; display reads these back as 1, 2 and
  // 3.
  switch (display) {
    case 0:
      return (flags & ~(kInvisible | kHidden | kNoView)) | kPrint;
    case 1:
      return (flags & ~(kInvisible | kNoView)) | kHidden | kPrint;
    case 2:
      return flags & ~(kInvisible | kHidden | kPrint | kNoView);
    case 3:
      return (flags & ~kHidden) | kPrint | kNoView;
    default:
      return -1;
  }
}

}  // namespace

// Reading a property answers from a single control of the first matching field, whereas the
// appliers write to every widget the name and index select. Null when the name matches no field,
// which makes the getters fail.
pdf_form_control* Field::ReadControl() {
  pdf_form_field* field = FirstField();
  return field ? GetSmartFieldControl(field) : nullptr;
}

// The setters ask this before they convert the script's value or record a delayed change. It tests
// the object's own name only; ForEachWidget asks again for each field found, because one name can
// select several and a delayed change may run much later.
bool Field::Writable() const { return m_bWritable && CanChange(m_pDocument, m_wsName, 0x128); }

// ---- appliers

void Field::SetDisplay(CRF_Document* document, const vx_wstring& name, int controlIndex,
                       int display) {
  // This check keeps the -1 of DisplayFlags from ever reaching SetFlags, where it would be written
  // as a value with all bits set. Delayed codes are recorded unchecked, so a bad one is dropped
  // here during the replay.
  if (display < 0 || display > 3) return;
  ForEachWidget(document, name, controlIndex, 0, [display](CRF_Widget* widget) {
    return SetFlags(widget, DisplayFlags(widget->GetFlags(), display));
  });
}

void Field::SetHidden(CRF_Document* document, const vx_wstring& name, int controlIndex,
                      bool hidden) {
  ForEachWidget(document, name, controlIndex, 0, [hidden](CRF_Widget* widget) {
    // All four flags are cleared first, so showing a field also ends noView and noPrint: 0x24
    // becomes 0x4 for false and 0x6 for true. The print flag is set in both cases.
    int flags = widget->GetFlags() & ~(kInvisible | kHidden | kPrint | kNoView);
    return SetFlags(widget, flags | kPrint | (hidden ? kHidden : 0));
  });
}

void Field::SetRect(CRF_Document* document, const vx_wstring& name, int controlIndex,
                    const pdf_rect& rect) {
  // The rectangle is clipped separately for each widget, since widgets of one field can lie on
  // pages of different size. Capturing it by reference works because the walk finishes before this
  // call returns.
  ForEachWidget(document, name, controlIndex, 1, [&rect](CRF_Widget* widget) {
    CRF_Page* page = widget->GetPage();
    pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
    VX_ASSERT(pdfPage != nullptr);
    // The visible page: the crop box cut to the media box.
    pdf_rect box = pdfPage->GetCropBox();
    box.Intersect(pdfPage->GetMediaBox());
    // Each widget clips a fresh copy, so the result for one page does not narrow the rectangle for
    // the next. On a visible page reaching from 0 to 612 across, a left of 600 and a right of 700
    // end up as 600 and 612.
    pdf_rect clipped = rect;
    clipped.Intersect(box);
    // A rectangle that misses the visible page, or has no width or height left after clipping,
    // leaves the widget where it is. The test is written with a negation so that a NaN coordinate
    // is refused as well.
    if (!(clipped.left < clipped.right && clipped.bottom < clipped.top)) return false;
    // Compared after the clipping, because the clipped rectangle is what the widget holds.
    // Assigning the same oversized rectangle twice thus regenerates the appearance only once.
    pdf_rect current = widget->GetRect();
    if (current.left == clipped.left && current.right == clipped.right &&
        current.bottom == clipped.bottom && current.top == clipped.top)
      return false;
    widget->SetRect(clipped);
    return true;
  });
}

void Field::SetBorderStyle(CRF_Document* document, const vx_wstring& name, int controlIndex,
                           const vx_string& style) {
  int code = -1;
  for (int i = 0; i < 5; i++)
    if (style == kBorderNames[i]) code = i;
  // An unknown style name changes nothing and is not reported: the borderStyle setter still
  // answers true.
  if (code < 0) return;
  ForEachWidget(document, name, controlIndex, 1, [code](CRF_Widget* widget) {
    if (widget->GetBorderStyle() == code) return false;
    widget->SetBorderStyle(code);
    return true;
  });
}

void Field::SetLineWidth(CRF_Document* document, const vx_wstring& name, int controlIndex,
                         int width) {
  // The 1 before the callback has the appearance streams regenerated, since the border is drawn in
  // them; the visibility appliers pass 0 because flags do not alter the drawing.
  ForEachWidget(document, name, controlIndex, 1, [width](CRF_Widget* widget) {
    if (widget->GetBorderWidth() == width) return false;
    widget->SetBorderWidth(static_cast<float>(width));
    return true;
  });
}

// ---- properties

bool Field::display(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    int code = 0;
    value >> code;
    // While the delay switch is on, the change is only recorded under the property's id;
    // Field::DoDelay later hands it to the same applier that is called directly below.
    if (m_bDelayOn) return AddDelay_Int(FP_DISPLAY, code);
    SetDisplay(m_pDocument, m_wsName, m_nControlIndex, code);
    return true;
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  int flags = widget->GetFlags();
  // The order of the tests decides when several flags are set. Hidden wins over everything, then a
  // missing print flag, and only then noView: 0x24 reads as 3, but 0x20 without the print flag
  // reads as 2.
  if (flags & (kInvisible | kHidden))
    value << 1;
  else if (!(flags & kPrint))
    value << 2;
  else if (flags & kNoView)
    value << 3;
  else
    value << 0;
  return true;
}

bool Field::hidden(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    bool on = false;
    value >> on;
    if (m_bDelayOn) return AddDelay_Bool(FP_HIDDEN, on);
    SetHidden(m_pDocument, m_wsName, m_nControlIndex, on);
    return true;
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  // A widget that only has the noView flag does not count as hidden here, although it is not shown
  // on screen; display tells that state apart.
  value << ((widget->GetFlags() & (kInvisible | kHidden)) != 0);
  return true;
}

bool Field::print(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  // Asked for reading and writing alike: without it a write to a name that matches no field would
  // walk an empty list and report success.
  if (!FirstField()) return false;
  if (value.IsSetting()) {
    if (!Writable()) return false;
    bool on = false;
    value >> on;
    // Never delayed.
    return ForEachWidget(m_pDocument, m_wsName, m_nControlIndex, 0, [on](CRF_Widget* widget) {
      // Only the print bit changes, unlike in display and hidden, so a hidden widget stays hidden.
      // This setter also passes on the result of the walk and fails when the index is beyond a
      // field's widgets.
      int flags = widget->GetFlags();
      return SetFlags(widget, on ? (flags | kPrint) : (flags & ~kPrint));
    });
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  value << ((widget->GetFlags() & kPrint) != 0);
  return true;
}

bool Field::rect(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    v8::Local<v8::Value> assigned = value;
    if (assigned.IsEmpty() || !assigned->IsArray()) return false;
    v8::Local<v8::Array> array = assigned.As<v8::Array>();
    float parts[4] = {0, 0, 0, 0};
    // Elements missing from a short array stay 0 and those after the fourth are ignored. Each one
    // goes through a 32-bit integer, so 72.9 is taken as 72.
    for (unsigned i = 0; i < 4 && i < JS_GetArrayLength(array); i++)
      parts[i] = static_cast<float>(JS_ToInt32(JS_GetArrayElemnet(array, i)));
    // [left, top, right, bottom]; reversed corners are put right by the
    // clipping.
    pdf_rect rect(parts[0], parts[2], parts[3], parts[1]);
    if (m_bDelayOn) return AddDelay_Rect(FP_RECT, rect);
    SetRect(m_pDocument, m_wsName, m_nControlIndex, rect);
    return true;
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  pdf_rect rect = widget->GetRect();
  // Normalizing orders the edges, so the script gets left not above right and bottom not above top
  // even if the stored rectangle has its corners reversed. The casts then drop the fraction: 99.7
  // is answered as 99.
  rect.Normalize();
  CJS_Array array(m_pIsolate);
  array.SetElement(0, CJS_Value(m_pIsolate, static_cast<int>(rect.left)));
  array.SetElement(1, CJS_Value(m_pIsolate, static_cast<int>(rect.top)));
  array.SetElement(2, CJS_Value(m_pIsolate, static_cast<int>(rect.right)));
  array.SetElement(3, CJS_Value(m_pIsolate, static_cast<int>(rect.bottom)));
  value << array;
  return true;
}

bool Field::borderStyle(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_string style;
    value >> style;
    if (m_bDelayOn) return AddDelay_String(FP_BORDERSTYLE, style);
    SetBorderStyle(m_pDocument, m_wsName, m_nControlIndex, style);
    return true;
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  int code = widget->GetBorderStyle();
  // A code outside the table is answered as an empty string and not as a failure.
  value << vx_string(code >= 0 && code < 5 ? kBorderNames[code] : "");
  return true;
}

bool Field::lineWidth(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    int width = 0;
    value >> width;
    if (m_bDelayOn) return AddDelay_Int(FP_LINEWIDTH, width);
    SetLineWidth(m_pDocument, m_wsName, m_nControlIndex, width);
    return true;
  }
  pdf_form_control* control = ReadControl();
  CRF_Widget* widget = control ? GetWidget(m_pDocument, control) : nullptr;
  if (!widget) return false;
  value << widget->GetBorderWidth();
  return true;
}

namespace {

// A colour of MK as stored, as the script's array.
void AnswerMKColor(v8::Isolate* isolate, pdf_form_control* control, const char* key,
                   CJS_PropValue& value) {
  int type = 0;
  control->GetColor(type, key);
  float parts[4] = {0, 0, 0, 0};
  // The colour type fixes how many components are read: one for type 1, three for type 2, four for
  // type 3. Any other type reads none and is answered as transparent. The type number is passed on
  // unchanged, so it has to agree with the numbering CPDW_Color uses.
  int count = type == 1 ? 1 : type == 2 ? 3 : type == 3 ? 4 : 0;
  for (int i = 0; i < count; i++) parts[i] = control->GetOriginalColor(i, key);
  CPDW_Color colour(count ? type : PDW_COLORTYPE_TRANSPARENT, parts[0], parts[1], parts[2],
                    parts[3]);
  CJS_Array array(isolate);
  color::ConvertPDWColorToArray(colour, array);
  value << array;
}

// A written colour: false for a value that is not an array.
bool TakeColor(v8::Isolate* isolate, CJS_PropValue& value, CPDW_Color& colour) {
  // The raw script value is tested before the conversion, so a string or a number is refused and
  // the caller's colour stays untouched. The setters return false then, before anything is
  // recorded or applied.
  v8::Local<v8::Value> assigned = value;
  if (assigned.IsEmpty() || !assigned->IsArray()) return false;
  CJS_Array array(isolate);
  value >> array;
  color::ConvertArrayToPDWColor(array, colour);
  return true;
}

}  // namespace

bool Field::fillColor(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!FirstField() || !Writable()) return false;
    CPDW_Color colour;
    if (!TakeColor(m_pIsolate, value, colour)) return false;
    if (m_bDelayOn) return AddDelay_Color(FP_FILLCOLOR, colour);
    SetFillColor(m_pDocument, m_wsName, m_nControlIndex, colour);
    return true;
  }
  pdf_form_control* control = ReadControl();
  if (!control) return false;
  // BG is the background entry of the widget's MK dictionary; strokeColor reads the border entry,
  // BC, in the same way.
  AnswerMKColor(m_pIsolate, control, "BG", value);
  return true;
}

bool Field::strokeColor(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    CPDW_Color colour;
    if (!TakeColor(m_pIsolate, value, colour)) return false;
    if (m_bDelayOn) return AddDelay_Color(FP_STROKECOLOR, colour);
    SetStrokeColor(m_pDocument, m_wsName, m_nControlIndex, colour);
    return true;
  }
  pdf_form_control* control = ReadControl();
  if (!control) return false;
  AnswerMKColor(m_pIsolate, control, "BC", value);
  return true;
}

bool Field::textColor(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    CPDW_Color colour;
    if (!TakeColor(m_pIsolate, value, colour)) return false;
    if (m_bDelayOn) return AddDelay_Color(FP_TEXTCOLOR, colour);
    SetTextColor(m_pDocument, m_wsName, m_nControlIndex, colour);
    return true;
  }
  pdf_form_control* control = ReadControl();
  if (!control) return false;
  unsigned int argb = 0;
  int type = 0;
  control->GetDefaultAppearance().GetColor(argb, type, 0);
  CPDW_Color colour;
  // Type 0 means the default appearance yields no colour, and the default-constructed CPDW_Color
  // is answered. Otherwise the packed value is always answered as RGB, whatever colour space the
  // text uses, and the alpha is dropped: 255, 128, 0 becomes 1.0, about 0.5 and 0.
  if (type != 0) {
    int a = 0, r = 0, g = 0, b = 0;
    vx_argb_decode(argb, a, r, g, b);
    colour = CPDW_Color(PDW_COLORTYPE_RGB, r / 255.0f, g / 255.0f, b / 255.0f);
  }
  CJS_Array array(m_pIsolate);
  color::ConvertPDWColorToArray(colour, array);
  value << array;
  return true;
}

bool Field::highlight(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_string mode;
    value >> mode;
    if (m_bDelayOn) return AddDelay_String(FP_HIGHLIGHT, mode);
    SetHighlight(m_pDocument, m_wsName, m_nControlIndex, mode);
    return true;
  }
  pdf_form_field* field = FirstField();
  // Only reading checks for a push button here; the setter hands the mode to SetHighlight without
  // looking at the field's type.
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_PUSHBUTTON) return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  if (!control) return false;
  int mode = control->GetHighlightingMode();
  value << vx_string(kHighlightNames[mode >= 0 && mode < 5 ? mode : 1]);
  return true;
}
