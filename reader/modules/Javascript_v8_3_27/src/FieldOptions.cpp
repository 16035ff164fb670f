// Field properties of text, choice and button options. Reads report what
// the field's dictionaries say; writes are checked and converted (and
// recorded while the object delays) but change nothing in the document.
#include "Javascript_v8_3_27/src/Field.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"

namespace {

// An empty list matches no kind here. ControlIntProperty gives an empty list the opposite meaning,
// any kind, and so tests its size before calling this.
bool KindIn(int kind, std::initializer_list<int> kinds) {
  for (int k : kinds)
    if (k == kind) return true;
  return false;
}

}  // namespace

// A flag of Ff for the kinds that have it. `prop` < 0: a write records
// nothing.
bool Field::FlagProperty(CJS_PropValue& value, uint32_t mask, std::initializer_list<int> kinds,
                         int prop) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    // Writable is asked first, so a refused write converts and records nothing. A write does not
    // look up the field or compare its kind, so its success does not mean that the field has this
    // flag.
    if (!Writable()) return false;
    bool on = false;
    value >> on;
    // The test of prop comes before the cast, so -1 is never turned into a FIELD_PROP. When the
    // object does not delay, the converted value is dropped and the write still reports success.
    if (m_bDelayOn && prop >= 0) return AddDelay_Bool(static_cast<FIELD_PROP>(prop), on);
    return true;
  }
  pdf_form_field* field = FirstField();
  // Reading a flag that the field's kind does not have fails instead of giving false, which keeps
  // it apart from a flag that is merely clear.
  if (!field || !KindIn(field->GetFieldType(), kinds)) return false;
  // The flags are one integer with a bit for each option. With flags 0x1002000, password's mask
  // 0x2000 leaves 0x2000 and gives true, while multiline's mask 0x1000 leaves 0 and gives false.
  value << ((field->GetFieldFlags() & mask) != 0);
  return true;
}

// An integer read from the chosen widget of a field of the kinds (none:
// any kind), written as a recorded integer.
template <class Read>
bool Field::ControlIntProperty(CJS_PropValue& value, std::initializer_list<int> kinds,
                               FIELD_PROP prop, Read read) {
  VX_ASSERT(m_pDocument != nullptr);
  // A write returns inside this block, so `read` and `kinds` play no part in it.
  if (value.IsSetting()) {
    if (!Writable()) return false;
    int number = 0;
    value >> number;
    if (m_bDelayOn) return AddDelay_Int(prop, number);
    return true;
  }
  pdf_form_field* field = FirstField();
  // The size is tested first because KindIn would turn down every field for an empty list, and
  // rotation and textSize pass one to accept any kind.
  if (!field || (kinds.size() && !KindIn(field->GetFieldType(), kinds))) return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  // Past this point the control is not null, so the lambdas handed in as `read` use it without a
  // check of their own.
  if (!control) return false;
  value << read(control);
  return true;
}

namespace {

// With auto, the braces make a std::initializer_list, the type the helpers take. At namespace
// scope its elements live as long as the program, so the list can be passed around freely.
const auto kText = {PDF_FIELDTYPE_TEXTFIELD};
const auto kPush = {PDF_FIELDTYPE_PUSHBUTTON};

}  // namespace

bool Field::comb(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  // 0x1000000 is 1 << 24, which the PDF specification calls bit 25 because it counts from 1. The
  // other masks written as numbers read the same way: multiline's 0x1000 is 1 << 12, bit 13.
  return FlagProperty(value, 0x1000000, kText, FP_COMB);
}
bool Field::commitOnSelChange(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, 0x4000000, {PDF_FIELDTYPE_COMBOBOX, PDF_FIELDTYPE_LISTBOX},
                      FP_COMMITONSELCHANGE);
}
bool Field::doNotScroll(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, 0x800000, kText, FP_DONOTSCROLL);
}
bool Field::doNotSpellCheck(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  // With -1 a write is checked and converted but not recorded, even while the object delays. The
  // same holds for editable, fileSelect and radiosInUnison.
  return FlagProperty(value, 0x400000, {PDF_FIELDTYPE_COMBOBOX, PDF_FIELDTYPE_TEXTFIELD}, -1);
}
bool Field::editable(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, 0x40000, {PDF_FIELDTYPE_COMBOBOX}, -1);
}
bool Field::multiline(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, 0x1000, kText, FP_MULTILINE);
}
bool Field::multipleSelection(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, PDF_FIELDFLAG_MULTISELECT, {PDF_FIELDTYPE_LISTBOX},
                      FP_MULTIPLESELECTION);
}
bool Field::password(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, 0x2000, kText, FP_PASSWORD);
}
bool Field::richText(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return FlagProperty(value, PDF_FIELDFLAG_RICHTEXT, kText, FP_RICHTEXT);
}

bool Field::fileSelect(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  pdf_form_field* field = FirstField();
  // This runs for writes too, so setting the property on anything but a text field fails, where
  // FlagProperty alone would accept it.
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return false;
  return FlagProperty(value, PDF_FIELDFLAG_FILESELECT, kText, -1);
}

bool Field::radiosInUnison(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  // A write needs a field to exist but accepts one of any kind; the radio button test in
  // FlagProperty applies to reads.
  if (value.IsSetting() && !FirstField()) return false;
  return FlagProperty(value, PDF_FIELDFLAG_RADIOSINUNISON, {PDF_FIELDTYPE_RADIOBUTTON}, -1);
}

bool Field::alignment(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_string text;
    value >> text;
    // The text is recorded as it came, without being compared to the three names that a read can
    // give.
    if (m_bDelayOn) return AddDelay_String(FP_ALIGNMENT, text);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  if (!control) return false;
  static const char* const kNames[] = {"left", "center", "right"};
  int q = control->GetControlAlignment();
  // The number is an index into kNames, so 1 reads as "center". The range test keeps other numbers
  // from reaching past the array; they read as an empty string.
  value << vx_string(q >= 0 && q <= 2 ? kNames[q] : "");
  return true;
}

bool Field::buttonAlignX(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, kPush, FP_BUTTONALIGNX, [](pdf_form_control* control) {
    float x = 0, y = 0;
    control->GetIconFit().GetIconPosition(x, y);
    return static_cast<int>(x);
  });
}

bool Field::buttonAlignY(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, kPush, FP_BUTTONALIGNY, [](pdf_form_control* control) {
    float x = 0, y = 0;
    control->GetIconFit().GetIconPosition(x, y);
    return static_cast<int>(y);
  });
}

bool Field::buttonFitBounds(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  // Writes are handled here because the shared helper would convert the value to an integer and
  // record it with AddDelay_Int, while this property is recorded as a bool. The helper below
  // therefore only ever sees reads.
  if (value.IsSetting()) {
    if (!Writable()) return false;
    bool on = false;
    value >> on;
    if (m_bDelayOn) return AddDelay_Bool(FP_BUTTONFITBOUNDS, on);
    return true;
  }
  return ControlIntProperty(value, kPush, FP_BUTTONFITBOUNDS, [](pdf_form_control* control) {
    return control->GetIconFit().GetFittingBounds() ? 1 : 0;
  });
}

bool Field::buttonPosition(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, kPush, FP_BUTTONPOSITION,
                            [](pdf_form_control* control) { return control->GetTextPosition(); });
}

bool Field::buttonScaleHow(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, kPush, FP_BUTTONSCALEHOW, [](pdf_form_control* control) {
    // The sense is turned round: proportional scaling reads as 0 and any other scaling as 1.
    return control->GetIconFit().IsProportionalScale() ? 0 : 1;
  });
}

bool Field::buttonScaleWhen(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, kPush, FP_BUTTONSCALEWHEN, [](pdf_form_control* control) {
    // The scale method's own number goes to the script unchanged, so renumbering those values
    // would change what scripts read.
    return static_cast<int>(control->GetIconFit().GetScaleMethod());
  });
}

bool Field::rotation(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  // The empty list lets a field of any kind answer, as long as it has a control to ask.
  return ControlIntProperty(value, {}, FP_ROTATION,
                            [](pdf_form_control* control) { return control->GetRotation(); });
}

bool Field::textSize(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  return ControlIntProperty(value, {}, FP_TEXTSIZE, [](pdf_form_control* control) {
    vx_string font;
    // Starting from 0 gives a defined result even if GetFont leaves the size alone. The cast drops
    // the fraction, so a size of 9.5 reads as 9.
    float size = 0;
    control->GetDefaultAppearance().GetFont(font, size);
    return static_cast<int>(size);
  });
}

bool Field::calcOrderIndex(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    int number = 0;
    value >> number;
    if (m_bDelayOn) return AddDelay_Int(FP_CALCORDERINDEX, number);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || !KindIn(field->GetFieldType(), {PDF_FIELDTYPE_COMBOBOX, PDF_FIELDTYPE_TEXTFIELD}))
    return false;
  CRF_InterForm* form = RF_GetInterForm(m_pDocument, 1);
  VX_ASSERT(form != nullptr && form->GetPDFInterForm() != nullptr);
  // The index belongs to the whole document's calculation order, which is why the interactive form
  // is asked and not the field or one of its controls.
  value << form->GetPDFInterForm()->FindFieldInCalculationOrder(field);
  return true;
}

bool Field::charLimit(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    int number = 0;
    value >> number;
    if (m_bDelayOn) return AddDelay_Int(FP_CHARLIMIT, number);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || field->GetFieldType() != PDF_FIELDTYPE_TEXTFIELD) return false;
  // The limit is kept by the field and not by a widget, so no control is needed, unlike for
  // alignment.
  value << field->GetMaxLen();
  return true;
}

bool Field::style(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_string text;
    value >> text;
    if (m_bDelayOn) return AddDelay_String(FP_STYLE, text);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || !KindIn(field->GetFieldType(), {PDF_FIELDTYPE_CHECKBOX, PDF_FIELDTYPE_RADIOBUTTON}))
    return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  if (!control) return false;
  vx_wstring caption = control->GetCaption("CA");
  // Only the first character of the caption decides, and an empty caption is caught before it is
  // indexed. It becomes 0, which matches no case below and so reads as "check".
  wchar_t first = caption.IsEmpty() ? 0 : caption[0];
  // The default covers every caption without a case of its own. A caption "l" (a small L) reads as
  // "circle", "H" as "star" and "4" as "check".
  const char* name = "check";
  switch (first) {
    case L'8':
      name = "cross";
      break;
    case L'H':
      name = "star";
      break;
    case L'l':
      name = "circle";
      break;
    case L'n':
      name = "square";
      break;
    case L'u':
      name = "diamond";
      break;
    default:
      break;
  }
  value << vx_string(name);
  return true;
}

bool Field::textFont(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_string text;
    value >> text;
    // An empty font name is refused before anything is recorded, and also when the object does not
    // delay.
    if (text.IsEmpty()) return false;
    if (m_bDelayOn) return AddDelay_String(FP_TEXTFONT, text);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field || !KindIn(field->GetFieldType(), {PDF_FIELDTYPE_PUSHBUTTON, PDF_FIELDTYPE_COMBOBOX,
                                                PDF_FIELDTYPE_LISTBOX, PDF_FIELDTYPE_TEXTFIELD}))
    return false;
  pdf_form_control* control = GetSmartFieldControl(field);
  // A missing control and a control without a font both end as a null font, so the one test below
  // covers them.
  pdf_font* font = control ? control->GetDefaultControlFont() : nullptr;
  if (!font) return false;
  value << vx_wstring::FromUTF8(font->GetBaseFont().c_str());
  return true;
}

bool Field::userName(IRF_JSContext*, CJS_PropValue& value, vx_wstring&) {
  VX_ASSERT(m_pDocument != nullptr);
  if (value.IsSetting()) {
    if (!Writable()) return false;
    vx_wstring text;
    value >> text;
    // Recorded as a wide string, unlike the style and font names, so the text is not narrowed on
    // the way.
    if (m_bDelayOn) return AddDelay_WideString(FP_USERNAME, text);
    return true;
  }
  pdf_form_field* field = FirstField();
  if (!field) return false;
  value << field->GetAlternateName();
  return true;
}

bool Field::defaultStyle(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return false; }
bool Field::richValue(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
bool Field::submitName(IRF_JSContext*, CJS_PropValue&, vx_wstring&) { return true; }
