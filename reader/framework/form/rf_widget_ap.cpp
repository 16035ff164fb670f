// The appearance side of a form widget: streams generated from the field's
// value, MK and DA with the in-page controls' builders, the validity test,
// drawing with a fallback for check boxes and radios, and the highlight.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "PDFEdit/vxe_edit.h"
#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_edit.h"
#include "PDFWindow/pdw_utils.h"
#include "framework/base/rf_log.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_picture.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_dib.h"
#include "vx/vx_graphstate.h"
#include "vx/vx_path.h"
#include "vx/vx_render_device.h"

namespace {

// These test GetFieldFlags in ResetAppearance_TextField. They are single bits of the field's Ff
// entry: 0x1000 is 1 << 12, which the PDF format counts as bit 13, as its bit positions start at
// 1.
const uint32_t kMultiLine = 0x1000;
const uint32_t kPassword = 0x2000;
const uint32_t kComb = 0x1000000;

// Width of a combo box's drop button.
const float kDropButtonWidth = 13.0f;

// The colour of an MK entry ("BG", "BC"); transparent when absent.
CPDW_Color MKColor(pdf_form_control* control, const char* key) {
  // type stays 0 when the control writes nothing to it. A type outside gray to CMYK gives the
  // default colour, so callers can pass the result on without a test for a missing entry.
  int type = 0;
  float c[4] = {0, 0, 0, 0};
  control->GetOriginalColor(type, c, key);
  if (type < PDW_COLORTYPE_GRAY || type > PDW_COLORTYPE_CMYK) return CPDW_Color();
  return CPDW_Color(type, c[0], c[1], c[2], c[3]);
}

// The DA's fill colour; `fallback` when DA sets none.
CPDW_Color DAColor(pdf_form_control* control, const CPDW_Color& fallback) {
  // The last argument 0 picks the fill colour, not the stroke colour, as text is painted with the
  // fill.
  int type = 0;
  float c[4] = {0, 0, 0, 0};
  control->GetDefaultAppearance().GetColor(type, c, 0);
  if (type < PDF_DA_COLOR_GRAY || type > PDF_DA_COLOR_CMYK) return fallback;
  return CPDW_Color(type, c[0], c[1], c[2], c[3]);
}

// What every generator starts from: the boxes, the border and the colours
// (the user-checked colour over MK's BG; the text colour from DA, else
// `textFallback`).
struct widget_look {
  // Several generators unpack this struct with structured bindings, which go by position and not
  // by name. A field that is added, removed or moved here must be changed in the same way in each
  // of those lists, or values of like type swap silently.
  pdf_rect rotated, client;
  int style, bw;
  CPDW_Color background, border, text;
};

// Gathers the look afresh on each call, so a generator works from one consistent snapshot.
// textFallback differs by caller: text-bearing fields and push buttons pass gray 0 (black), while
// check boxes, radios and signatures pass an unset colour.
widget_look LookOf(CRF_Widget* widget, pdf_form_control* control, const CPDW_Color& textFallback) {
  widget_look look;
  look.rotated = widget->GetRotatedRect();
  look.client = widget->GetClientRect();
  look.style = widget->GetBorderStyle();
  look.bw = widget->GetBorderWidth();
  look.background = MKColor(control, "BG");
  // Must come after the MK colour is read, since it overwrites it. The border shades and pressed
  // backgrounds that generators derive from look.background then follow the user-checked colour
  // too.
  if (widget->IsUserChecked())
    look.background.COLORREF2PDWColor(RF_USERCHECKED_R, RF_USERCHECKED_G, RF_USERCHECKED_B);
  look.border = MKColor(control, "BC");
  look.text = DAColor(control, textFallback);
  return look;
}

// Turns 0xAARRGGBB into 0x00BBGGRR and drops the alpha. For example 0xFF336699 gives 0x33 | 0x6600
// | 0x990000 = 0x996633. DrawHighlight takes colours apart in this same order, with red in the low
// byte.
unsigned PackRGB(unsigned argb) {
  return ((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16);
}

// Border width, left-top and right-bottom colours of a style.
struct border_look {
  // The width to draw, which is twice the widget's own border width for beveled and inset styles;
  // see NormalBorder.
  float width;
  CPDW_Color leftTop;
  CPDW_Color rightBottom;
  CPDW_Dash dash;
};

// Derives shades from the style. Solid, dashed and other styles keep unset edge colours and the
// plain width, so only beveled and inset ones get a light and a dark side.
border_look NormalBorder(int style, int bw, const CPDW_Color& background) {
  border_look b{(float)bw, CPDW_Color(), CPDW_Color(), CPDW_Dash(3, 0, 0)};
  switch (style) {
    case PDW_BORDER_DASH:
      b.dash = CPDW_Dash(3, 3, 0);
      break;
    case PDW_BORDER_BEVELED:
      // Doubled to make room for the two shaded edges. GetClientRect doubles its inset for the
      // same two styles; the two places must agree, or the content would overlap the border or
      // leave a gap.
      b.width = 2.0f * bw;
      b.leftTop = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
      b.rightBottom = CPDW_Utils::DevideColor(background, 2);
      break;
    case PDW_BORDER_INSET:
      b.width = 2.0f * bw;
      b.leftTop = CPDW_Color(PDW_COLORTYPE_GRAY, 0.5f);
      b.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 0.75f);
      break;
    default:
      break;
  }
  return b;
}

// The pressed look of down appearances.
border_look PressedBorder(int style, int bw, const CPDW_Color& background) {
  // Starts from the normal border so that width and dash stay equal, and the content does not
  // shift when the button goes down. Beveled edges trade places, inset ones go from 0.5 and 0.75
  // to full black and white, and other styles are unchanged.
  border_look b = NormalBorder(style, bw, background);
  if (style == PDW_BORDER_BEVELED) {
    std::swap(b.leftTop, b.rightBottom);
  } else if (style == PDW_BORDER_INSET) {
    b.leftTop = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
    b.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  }
  return b;
}

vx_string Border(const pdf_rect& rect, const border_look& b, const CPDW_Color& color, int style) {
  return CPDW_Utils::GetBorderAppStream(rect, b.width, color, b.leftTop, b.rightBottom, style,
                                        b.dash);
}

// The object numbers of every AP entry (and state entry), to tell when a
// stream was replaced by another.
void CollectAP(pdf_dictionary* widget, std::vector<uint32_t>& out) {
  // A null widget or a missing AP leaves out as it was, which the caller reads as no streams at
  // all.
  pdf_dictionary* ap = widget ? widget->GetDict("AP") : nullptr;
  if (!ap) return;
  static const char* const kModes[] = {"N", "R", "D"};
  for (const char* mode : kModes) {
    pdf_object* entry = ap->GetElementValue(mode);
    if (!entry) continue;
    out.push_back(entry->GetObjNum());
    // A stream entry is complete with its own number. A dictionary holds one stream per state, as
    // check boxes and radios have, so its children are listed as well.
    if (entry->GetType() != PDFOBJ_DICTIONARY) continue;
    pdf_dictionary* states = entry->GetDict();
    VX_POSITION pos = states->GetStartPosition();
    while (pos) {
      vx_string key;
      pdf_object* child = states->GetNextElement(pos, key);
      pdf_object* direct = child ? child->GetDirect() : nullptr;
      // A child that does not resolve is recorded as 0. ResetAppearance ignores zeros when it
      // compares, so such entries cannot pass for a replaced stream.
      out.push_back(direct ? direct->GetObjNum() : 0);
    }
  }
}

// A temporary edit, deleted with the scope.
struct scoped_edit {
  // NewEdit may give null. Generators test edit before use and, without it, still write the
  // background and border.
  scoped_edit() : edit(IVXE_Edit::NewEdit()) {}
  ~scoped_edit() {
    if (edit) IVXE_Edit::DelEdit(edit);
  }
  IVXE_Edit* edit;
};

void SetEditFontSize(IVXE_Edit* edit, float size) {
  // A size of 0 in DA asks for automatic sizing. The small tolerance catches float values that are
  // zero but for rounding.
  if (fabsf(size) < 0.0001f)
    edit->SetAutoFontSize(1, 0);
  else
    edit->SetFontSize(size, 0);
}

// A number as content text: at most six decimals, no trailing zeros
// ("0.2", "0.443137", "13.8").
vx_string Num(float value) {
  // 64 bytes hold any finite float: the largest has 39 digits before the point, and a sign, the
  // point and six decimals bring that to 47 characters.
  char text[64];
  snprintf(text, sizeof(text), "%.6f", value);
  char* end = text + strlen(text);
  while (end > text && end[-1] == '0') *--end = 0;
  // The zero stripping stops at the point, so zeros of the whole part survive: "100.000000"
  // becomes "100." and then "100".
  if (end > text && end[-1] == '.') *--end = 0;
  // A tiny negative such as -0.0000001 prints as "-0.000000" and is stripped to "-0", which is
  // written as plain 0.
  if (strcmp(text, "-0") == 0) return vx_string("0");
  return vx_string(text);
}

// Uses the lower-case operators g, rg and k, which set the fill colour. A transparent or unknown
// type gives an empty string, leaving the current fill colour in force.
vx_string FillLine(const CPDW_Color& c) {
  vx_bytetext_buf out;
  switch (c.nColorType) {
    case PDW_COLORTYPE_GRAY:
      out << Num(c.fColor1) << " g\n";
      break;
    case PDW_COLORTYPE_RGB:
      out << Num(c.fColor1) << " " << Num(c.fColor2) << " " << Num(c.fColor3) << " rg\n";
      break;
    case PDW_COLORTYPE_CMYK:
      out << Num(c.fColor1) << " " << Num(c.fColor2) << " " << Num(c.fColor3) << " "
          << Num(c.fColor4) << " k\n";
      break;
    default:
      break;
  }
  return out.GetString();
}

void AppendRect(vx_bytetext_buf& out, const pdf_rect& r) {
  // Writes just the four operands x, y, width and height. The caller adds the re operator and what
  // follows it, a clip in one place and a fill in another.
  out << Num(r.left) << " " << Num(r.bottom) << " " << Num(r.Width()) << " " << Num(r.Height());
}

// Laid-out text as marked content in the text colour, clipped to `box` when
// the text's own extent `content` overflows it.
vx_string MarkedText(const vx_string& text, const pdf_rect& content, const pdf_rect& box,
                     const CPDW_Color& color) {
  vx_bytetext_buf out;
  // BMC and EMC tagged Tx mark the variable text of the field, so that a form program can find and
  // replace it. The q and Q inside them keep the clip and colour from reaching whatever is drawn
  // next.
  out << "/Tx BMC\nq\n";
  // Text that fits gets no clip, which keeps the stream short. Either dimension alone is enough to
  // need one.
  if (content.Width() > box.Width() || content.Height() > box.Height()) {
    AppendRect(out, box);
    // W takes effect with the next painting operator; n ends the path without painting it, so the
    // box clips but does not show.
    out << " re\nW\nn\n";
  }
  out << "BT\n" << CPDW_Utils::GetColorAppStream(color, 1) << text << "ET\nQ\nEMC\n";
  return out.GetString();
}

}  // namespace

// ------------------------------------------------------------ geometry, colours

pdf_rect CRF_Widget::GetClientRect() {
  pdf_rect rotated = GetRotatedRect();
  int style = GetBorderStyle();
  float bw = (float)GetBorderWidth();
  // The shaded styles take up twice their nominal width. With a width of 1, a solid border insets
  // the client box by 1 and a beveled one by 2, as NormalBorder draws it.
  if (style == PDW_BORDER_BEVELED || style == PDW_BORDER_INSET) bw *= 2;
  return CPDW_Utils::DeflateRect(rotated, bw);
}

int CRF_Widget::HasBorderColor() {
  pdf_form_control* control = Control();
  // type keeps its 0 when there is no control, so a widget without one reports no colour. The
  // other colour queries here rely on the same start value.
  int type = 0;
  if (control) control->GetColor(type, "BC");
  return type != 0 ? 1 : 0;
}

int CRF_Widget::HasBackgroundColor() {
  pdf_form_control* control = Control();
  int type = 0;
  if (control) control->GetColor(type, "BG");
  return type != 0 ? 1 : 0;
}

int CRF_Widget::HasTextColor() {
  pdf_form_control* control = Control();
  return control && control->GetDefaultAppearance().HasColor(0) ? 1 : 0;
}

int CRF_Widget::GetBorderColor(unsigned& rgb) {
  pdf_form_control* control = Control();
  int type = 0;
  // The return value tells whether the colour exists. rgb alone cannot, since 0 is both black and
  // the result for a missing control.
  rgb = control ? PackRGB(control->GetColor(type, "BC")) : 0;
  return type != 0 ? 1 : 0;
}

int CRF_Widget::GetBackgroundColor(unsigned& rgb) {
  pdf_form_control* control = Control();
  int type = 0;
  rgb = control ? PackRGB(control->GetColor(type, "BG")) : 0;
  return type != 0 ? 1 : 0;
}

int CRF_Widget::GetTextColor(unsigned& rgb) {
  pdf_form_control* control = Control();
  // argb starts at 0, so without a control rgb comes back as black and the result as 0.
  unsigned argb = 0;
  int type = 0;
  if (control) control->GetDefaultAppearance().GetColor(argb, type, 0);
  rgb = PackRGB(argb);
  return type != 0 ? 1 : 0;
}

int CRF_Widget::GetTextPosition() {
  pdf_form_control* control = Control();
  return control ? control->GetTextPosition() : 0;
}

void CRF_Widget::GetIconFit(int& proportional, int& fittingBounds, int& scaleMethod, float& x,
                            float& y) {
  // All outputs are set before the control is looked up, so a caller gets usable values even
  // without one: proportional, scaled in every case, and centred at 0.5, 0.5.
  proportional = 1;
  fittingBounds = 0;
  scaleMethod = pdf_icon_fit::Always;
  x = y = 0.5f;
  pdf_form_control* control = Control();
  if (!control) return;
  pdf_icon_fit fit = control->GetIconFit();
  proportional = fit.IsProportionalScale() ? 1 : 0;
  fittingBounds = fit.GetFittingBounds() ? 1 : 0;
  scaleMethod = fit.GetScaleMethod();
  fit.GetIconPosition(x, y);
}

vx_string CRF_Widget::GetBackgroundAppStream() {
  pdf_form_control* control = Control();
  if (!control) return vx_string();
  // Takes the MK colour directly, not through LookOf, so the user-checked colour does not show
  // here.
  return CPDW_Utils::GetRectFillAppStream(GetRotatedRect(), MKColor(control, "BG"));
}

vx_string CRF_Widget::GetBorderAppStream() {
  pdf_form_control* control = Control();
  if (!control) return vx_string();
  int style = GetBorderStyle();
  // The beveled shade derives from the MK background, again without the user-checked colour that
  // the generators would use.
  border_look b = NormalBorder(style, GetBorderWidth(), MKColor(control, "BG"));
  return Border(GetRotatedRect(), b, MKColor(control, "BC"), style);
}

// ------------------------------------------------------------ writing

pdf_stream* CRF_Widget::WriteAP(const char* mode, const vx_string& content, const vx_string& state,
                                int newIfShared) {
  // The rotated rect and the matrix go together: content is built in the unrotated box and the
  // matrix turns it into the widget's place. Generators must therefore draw in GetRotatedRect
  // coordinates, not in page ones.
  pdf_stream* stream =
      WriteAppearance(mode, GetRotatedRect(), GetMatrix(), content, state, newIfShared);
  // A stream of an older file may have a bare dictionary.
  if (stream && stream->GetDict()) {
    pdf_dictionary* dict = stream->GetDict();
    // Entries already present are kept. Without Subtype Form, a reader need not take the stream as
    // a form XObject.
    if (!dict->KeyExist("Type")) dict->SetAtName("Type", "XObject");
    if (!dict->KeyExist("Subtype")) dict->SetAtName("Subtype", "Form");
    if (!dict->KeyExist("FormType")) dict->SetAtInteger("FormType", 1);
  }
  return stream;
}

void CRF_Widget::AddImageToAppearance(const vx_string& mode, pdf_stream* image) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!image || !dict || !doc || !image->GetDict()) return;
  pdf_dictionary* ap = dict->GetDict("AP");
  pdf_stream* stream = ap ? ap->GetStream(mode) : nullptr;
  // Looks the stream up in AP, so WriteAP for the same mode must have run first. The image is
  // added by reference, which takes a non-zero object number; an image held as a direct object is
  // left out.
  if (!stream || !stream->GetDict() || !image->GetObjNum()) return;
  vx_string name = image->GetDict()->GetString("Name");
  // This name is the key under which the content stream finds the image, so it has to equal the
  // one used there. ResetAppearance_PushButton fills in missing names before it builds any
  // content.
  if (name.IsEmpty()) name = "IMG";
  pdf_dictionary* resources = stream->GetDict()->GetDict("Resources");
  if (!resources) {
    resources = new pdf_dictionary;
    // The stream's dictionary takes over the new Resources, so it is not deleted here.
    stream->GetDict()->SetAt("Resources", resources);
  }
  // A fresh dictionary replaces any XObject entry, so an image left from an earlier icon does not
  // linger in the resources.
  pdf_dictionary* xobjects = new pdf_dictionary;
  xobjects->SetAtReference(name, doc, image->GetObjNum());
  resources->SetAt("XObject", xobjects);
}

void CRF_Widget::RemoveAppearance(const vx_string& mode) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* ap = dict ? dict->GetDict("AP") : nullptr;
  if (ap) ap->RemoveAt(mode);
}

// ------------------------------------------------------------ dispatch

int CRF_Widget::ResetAppearance() {
  pdf_form_field* field = Field();
  if (!field) return 0;
  int type = field->GetFieldType();
  if (type == PDF_FIELDTYPE_COMBOBOX || type == PDF_FIELDTYPE_TEXTFIELD) {
    // Formatting runs scripts: before the lock, which scripts may need.
    int formatted = 0;
    vx_wstring text = m_pInterForm->OnFormat(field, formatted);
    // Null when no formatting took place, which makes the generator read the field's own value.
    // text lives until the call returns, so the pointer stays valid throughout.
    return ResetAppearance(formatted ? text.c_str() : nullptr, 1, -1);
  }
  return ResetAppearance(nullptr, 0, -1);
}

int CRF_Widget::ResetAppearance(const wchar_t* text, int valueChanged, float) {
  // A widget of a damaged file without a typed field: nothing to build,
  // said once.
  pdf_form_field* field = Field();
  pdf_dictionary* dict = GetAnnotDict();
  if (!field || !dict || !m_pInterForm) return 0;
  // m_Lock is a std::mutex and not recursive: a caller that already holds it would deadlock.
  // DrawAppearance takes the same lock, so no drawing sees an AP that is half rebuilt.
  std::lock_guard<std::mutex> lock(m_pInterForm->m_Lock);
  // Both counters rise before anything is built, and do so even if the generator then leaves the
  // appearance as it is. The value age moves only when the caller says the value changed.
  m_nAppearanceAge++;
  if (valueChanged) m_nValueAge++;
  std::vector<uint32_t> before, after;
  // Must be read before any generator runs, since they may replace streams in AP.
  CollectAP(dict, before);
  switch (field->GetFieldType()) {
    case PDF_FIELDTYPE_PUSHBUTTON:
      ResetAppearance_PushButton();
      break;
    case PDF_FIELDTYPE_CHECKBOX:
      ResetAppearance_CheckBox();
      break;
    case PDF_FIELDTYPE_RADIOBUTTON:
      ResetAppearance_RadioButton();
      break;
    case PDF_FIELDTYPE_COMBOBOX:
      ResetAppearance_ComboBox(text, valueChanged);
      break;
    case PDF_FIELDTYPE_LISTBOX:
      ResetAppearance_ListBox();
      break;
    case PDF_FIELDTYPE_SIGNATURE:
      ResetAppearance_Signature();
      break;
    case PDF_FIELDTYPE_TEXTFIELD: {
      // A barcode keeps the appearance it has.
      if (IsBarcode()) break;
      // Pictures, rich text and handwriting have appearances of their own;
      // when one cannot be made the value shows as plain text, so that it
      // never goes invisible.
      uint32_t flags = field->GetFieldFlags();
      // The order of the tests decides when several apply: file select before rich text, and both
      // before handwriting. A failed file select or handwriting attempt leaves the chain and
      // reaches the plain text call below.
      if (flags & PDF_FIELDFLAG_FILESELECT) {
        if (RF_ResetAppearance_FileSelect(this)) break;
      } else if (flags & PDF_FIELDFLAG_RICHTEXT) {
        vx_wstring plain;
        if (RF_ResetAppearance_RichTextField(this, text, &plain)) break;
        // plain is what the rich text code made of the value. If it is empty too, text is used,
        // and if that is null the generator reads the field's value.
        ResetAppearance_TextField(plain.IsEmpty() ? text : plain.c_str(), valueChanged);
        break;
      } else if (field->IsFieldValueHW()) {
        if (RF_ResetTextFieldHandwriting(this)) break;
      }
      ResetAppearance_TextField(text, valueChanged);
      break;
    }
    default:
      break;
  }
  // A stream that replaced another (a shared one copied) changes the
  // form's usage counts; a stream where there was none does not.
  CollectAP(dict, after);
  // set_difference needs both lists sorted. With before {12, 15} and after {12, 31}, gone is {15}
  // and the usage counts are cleared; with before empty and after {31}, gone is empty and they
  // stay.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  std::vector<uint32_t> gone;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  // A stream that was removed counts as gone as well, as when a push button drops its D and R.
  // Zeros are skipped because they name no indirect object.
  if (std::any_of(gone.begin(), gone.end(), [](uint32_t n) { return n != 0; })) {
    if (pdf_interactive_form* form = m_pInterForm->GetPDFInterForm()) form->ClearAPUsage();
  }
  // Comes last, so that the next drawing loads the new streams and not a form cached from the old
  // ones.
  ClearCachedAP();
  return 1;
}

void CRF_Widget::ResetFieldAppearance(int valueChanged, float fontSize) {
  pdf_form_field* field = Field();
  if (field) m_pInterForm->ResetFieldAppearance(field, nullptr, valueChanged, fontSize);
}

// ------------------------------------------------------------ push button

void CRF_Widget::ResetAppearance_PushButton() {
  pdf_form_control* control = Control();
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!control || !doc) return;
  // The names bind to widget_look's fields in order of declaration.
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color(PDW_COLORTYPE_GRAY, 0));
  // 12 is used when DA names no font. With a font, its size is passed on unchanged, and may be 0.
  float fontSize = GetFont().IsEmpty() ? 12.0f : GetFontSize();

  // Index 0 is the normal face, 1 the rollover and 2 the down face, for captions and icons alike.
  vx_wstring caption[3] = {control->GetCaption("CA"), vx_wstring(), vx_wstring()};
  pdf_stream* icon[3] = {control->GetIcon("I"), control->GetIcon("RI"), control->GetIcon("IX")};
  if (control->HasMKEntry("RC")) caption[1] = control->GetCaption("RC");
  if (control->HasMKEntry("AC")) caption[2] = control->GetCaption("AC");
  static const char* const kImageNames[3] = {"ImgA", "ImgB", "ImgC"};
  for (int i = 0; i < 3; i++) {
    // An existing name is kept. If two faces share one icon stream, the first pass names it and
    // the later ones leave it alone, so all faces refer to it by one name.
    if (icon[i] && icon[i]->GetDict() && icon[i]->GetDict()->GetString("Name").IsEmpty())
      icon[i]->GetDict()->SetAtName("Name", kImageNames[i]);
  }
  pdf_icon_fit fit = control->GetIconFit();
  // With fitting to the bounds, the icon may cover the border, so the face is the whole box;
  // otherwise it stays inside the border.
  pdf_rect face = fit.GetFittingBounds() ? rotated : client;
  int position = control->GetTextPosition();
  // Text positions run from 0 to 6. Anything else in a damaged file becomes 0, the caption alone.
  if (position < 1 || position > 6) position = 0;

  CRF_FontMap fontMap(doc, m_pInterForm->GetPDFInterForm(), GetAnnotDict());
  fontMap.Initial(nullptr);

  border_look normal = NormalBorder(style, bw, background);
  // Set before the content is built, because the builder asks this map for fonts and those must
  // belong to the N appearance. The same goes for R and D below.
  fontMap.SetAPType("N");
  vx_string content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                      Border(rotated, normal, borderColor, style) +
                      CPDW_Utils::GetPushButtonAppStream(face, &fontMap, icon[0], fit, caption[0],
                                                         textColor, fontSize, position);
  // The fonts the text took up are listed once the appearance is whole.
  if (pdf_stream* stream = WriteAP("N", content, vx_string(), 1)) fontMap.ListFontsIn(stream);
  // Depends on the N stream that was just written; the order of these two steps cannot be turned
  // round.
  if (icon[0]) AddImageToAppearance("N", icon[0]);

  pdf_form_control::HighlightingMode mode = control->GetHighlightingMode();
  // Other highlighting modes have no use for separate faces. D and R are removed so that stale
  // ones from an earlier mode or file are not shown.
  if (mode != pdf_form_control::Push && mode != pdf_form_control::Toggle) {
    RemoveAppearance("D");
    RemoveAppearance("R");
    return;
  }

  // The normal face stands in only when both parts are missing. A rollover with an icon but no
  // caption is shown without one, not with the normal caption.
  if (!icon[1] && caption[1].IsEmpty()) {
    caption[1] = caption[0];
    icon[1] = icon[0];
  }
  fontMap.SetAPType("R");
  content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
            Border(rotated, normal, borderColor, style) +
            CPDW_Utils::GetPushButtonAppStream(face, &fontMap, icon[1], fit, caption[1], textColor,
                                               fontSize, position);
  if (pdf_stream* stream = WriteAP("R", content, vx_string(), 1)) fontMap.ListFontsIn(stream);
  if (icon[1]) AddImageToAppearance("R", icon[1]);

  // Falls back to the normal face, not to the rollover one, even when the rollover has its own
  // caption or icon.
  if (!icon[2] && caption[2].IsEmpty()) {
    caption[2] = caption[0];
    icon[2] = icon[0];
  }
  // The down face differs by more than its caption: the edges are reversed and the background is
  // darkened by 0.25.
  border_look pressed = PressedBorder(style, bw, background);
  fontMap.SetAPType("D");
  content =
      CPDW_Utils::GetRectFillAppStream(rotated, CPDW_Utils::SubstractColor(background, 0.25f)) +
      Border(rotated, pressed, borderColor, style) +
      CPDW_Utils::GetPushButtonAppStream(face, &fontMap, icon[2], fit, caption[2], textColor,
                                         fontSize, position);
  if (pdf_stream* stream = WriteAP("D", content, vx_string(), 1)) fontMap.ListFontsIn(stream);
  if (icon[2]) AddImageToAppearance("D", icon[2]);
}

// ------------------------------------------------------------ check box, radio

namespace {

int CheckStyle(const vx_wstring& caption) {
  // The caption is a character of ZapfDingbats, where for instance 8 is a cross and H a star. An
  // empty caption maps to 0 and so to the default, a check mark, which also serves '4', the font's
  // own check.
  switch (caption.IsEmpty() ? 0 : caption[0]) {
    case L'8':
      return PDW_STYLE_CROSS;
    case L'H':
      return PDW_STYLE_STAR;
    case L'l':
      return PDW_STYLE_CIRCLE;
    case L'n':
      return PDW_STYLE_SQUARE;
    case L'u':
      return PDW_STYLE_DIAMOND;
    default:
      return PDW_STYLE_CHECK;
  }
}

int RadioStyle(const vx_wstring& caption) {
  switch (caption.IsEmpty() ? 0 : caption[0]) {
    case L'4':
      return PDW_STYLE_CHECK;
    case L'8':
      return PDW_STYLE_CROSS;
    case L'H':
      return PDW_STYLE_STAR;
    case L'n':
      return PDW_STYLE_SQUARE;
    case L'u':
      return PDW_STYLE_DIAMOND;
    default:
      return PDW_STYLE_CIRCLE;
  }
}

// The state name of the checked appearance; "Yes" for a widget that has
// none yet.
vx_string OnState(pdf_form_control* control) {
  vx_string state = control->GetCheckedAPState();
  // "Off" must not be used for the checked state: the callers write the marked stream first and
  // the unmarked one under "Off" after it, which would overwrite the mark.
  return state.IsEmpty() || state == "Off" ? vx_string("Yes") : state;
}

}  // namespace

void CRF_Widget::ResetAppearance_CheckBox() {
  pdf_form_control* control = Control();
  if (!control) return;
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color());
  int mark = CheckStyle(control->GetCaption("CA"));

  // The background and border fill the whole rotated box, while the mark is placed in client,
  // inside the border.
  vx_string normalOff = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                        Border(rotated, NormalBorder(style, bw, background), borderColor, style);
  vx_string downOff =
      CPDW_Utils::GetRectFillAppStream(rotated, CPDW_Utils::SubstractColor(background, 0.25f)) +
      Border(rotated, PressedBorder(style, bw, background), borderColor, style);
  vx_string markText = CPDW_Utils::GetCheckBoxAppStream(client, mark, textColor);
  vx_string on = OnState(control);
  // Four streams: normal and down, each with and without the mark. The off content is the common
  // base, so the two states differ in nothing but the mark.
  WriteAP("N", normalOff + markText, on, 1);
  WriteAP("N", normalOff, "Off", 1);
  WriteAP("D", downOff + markText, on, 1);
  WriteAP("D", downOff, "Off", 1);
  // An appearance state that is already set is kept, so rebuilding does not uncheck a box. One
  // without a state starts as Off, since a state is needed to choose among the streams.
  if (GetAppState().IsEmpty()) SetAppState("Off");
}

void CRF_Widget::ResetAppearance_RadioButton() {
  pdf_form_control* control = Control();
  if (!control) return;
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color());
  int mark = RadioStyle(control->GetCaption("CA"));
  CPDW_Color darker = CPDW_Utils::SubstractColor(background, 0.25f);

  vx_string normalOff, downOff;
  if (mark == PDW_STYLE_CIRCLE) {
    // The circle sits in the middle of the box whatever its shape. A box of 30 by 20 gives a
    // centred square of 20, which is drawn in by 1 on each side to 18.
    pdf_rect circle = CPDW_Utils::DeflateRect(CPDW_Utils::GetCenterSquare(rotated), 1.0f);
    border_look normal = NormalBorder(style, bw, background);
    // The round bevel takes the darkened background as its shadow, in place of the halved one that
    // rectangular borders use.
    if (style == PDW_BORDER_BEVELED) normal.rightBottom = darker;
    normalOff =
        CPDW_Utils::GetCircleFillAppStream(circle, background) +
        CPDW_Utils::GetCircleBorderAppStream(circle, normal.width, borderColor, normal.leftTop,
                                             normal.rightBottom, style, normal.dash);
    // A copy of normal, so the width and dash are shared and just the shades differ when pressed.
    border_look down = normal;
    CPDW_Color downBackground = darker;
    if (style == PDW_BORDER_BEVELED) {
      down.leftTop = darker;
      down.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
      // A pressed bevel keeps its background, as its reversed edges already show the state. The
      // other styles are filled with the darker colour.
      downBackground = background;
    } else if (style == PDW_BORDER_INSET) {
      down.leftTop = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
      down.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
    }
    downOff = CPDW_Utils::GetCircleFillAppStream(circle, downBackground) +
              CPDW_Utils::GetCircleBorderAppStream(circle, down.width, borderColor, down.leftTop,
                                                   down.rightBottom, style, down.dash);
  } else {
    // Marks other than a circle get the same square box as a check box.
    normalOff = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                Border(rotated, NormalBorder(style, bw, background), borderColor, style);
    downOff = CPDW_Utils::GetRectFillAppStream(rotated, darker) +
              Border(rotated, PressedBorder(style, bw, background), borderColor, style);
  }
  vx_string markText = CPDW_Utils::GetRadioButtonAppStream(client, mark, textColor);
  vx_string on = OnState(control);
  WriteAP("N", normalOff + markText, on, 1);
  WriteAP("N", normalOff, "Off", 1);
  WriteAP("D", downOff + markText, on, 1);
  WriteAP("D", downOff, "Off", 1);
  if (GetAppState().IsEmpty()) SetAppState("Off");
}

// ------------------------------------------------------------ combo and list boxes

void CRF_Widget::ResetAppearance_ComboBox(const wchar_t* text, int valueChanged) {
  pdf_form_control* control = Control();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!field || !doc) return;
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color(PDW_COLORTYPE_GRAY, 0));

  pdf_rect button = client;
  // The button takes the right 13 units of the client box and the text the rest. A client box from
  // 2 to 100 gives text from 2 to 87 and a button from 87 to 100.
  button.left = client.right - kDropButtonWidth;
  button.Normalize();
  pdf_rect textRect = client;
  textRect.right = client.right - kDropButtonWidth;
  // A client box narrower than the button puts right to the left of left; Normalize orders the
  // edges again.
  textRect.Normalize();

  vx_string body;
  scoped_edit e;
  // Declared outside the block because ListFontsIn needs it after the stream is written.
  CRF_FontMap fontMap(doc, m_pInterForm->GetPDFInterForm(), GetAnnotDict());
  if (e.edit) {
    fontMap.Initial(nullptr);
    e.edit->EnableRefresh(0);
    // The font map, box and font size are set before Initialize and SetText, so that the text is
    // laid out once with all of them in force.
    e.edit->SetFontMap(&fontMap);
    e.edit->SetPlateRect(textRect, 0);
    e.edit->SetAlignmentV(1, 0);
    SetEditFontSize(e.edit, GetFontSize());
    e.edit->Initialize();
    vx_wstring shown;
    if (text) {
      shown = text;
    } else {
      int index = field->GetSelectedIndex(0);
      // With no option selected the field's value is shown, which covers text typed into an
      // editable combo box that matches no option.
      shown = index >= 0 ? field->GetOptionLabel(index) : field->GetFieldValue();
    }
    // Set before SetText so that it limits the layout work, as in a text field.
    e.edit->SetVisibleOnly(1, 0);
    e.edit->SetText(shown.c_str());
    vx_string edit = CPDW_Utils::GetEditAppStream(e.edit, vx_gpoint(0, 0));
    // Empty text gives no marked content at all, and the box is drawn with just its background,
    // border and button.
    if (!edit.IsEmpty()) body = MarkedText(edit, e.edit->GetContentRect(), textRect, textColor);
  }
  vx_string content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                      Border(rotated, NormalBorder(style, bw, background), borderColor, style) +
                      body + CPDW_Utils::GetDropButtonAppStream(button);
  // valueChanged serves as newIfShared: a changed value gets a stream of its own, so that other
  // widgets sharing the old one do not change with it.
  if (pdf_stream* stream = WriteAP("N", content, vx_string(), valueChanged))
    fontMap.ListFontsIn(stream);
}

void CRF_Widget::ResetAppearance_ListBox() {
  pdf_form_control* control = Control();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!field || !doc) return;
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color(PDW_COLORTYPE_GRAY, 0));

  vx_string body;
  scoped_edit e;
  CRF_FontMap fontMap(doc, m_pInterForm->GetPDFInterForm(), GetAnnotDict());
  if (e.edit) {
    fontMap.Initial(nullptr);
    e.edit->EnableRefresh(0);
    e.edit->SetFontMap(&fontMap);
    // The box has the client's width but no height, with its top at 0. Each item is laid out there
    // and then moved to its row by the offset given to GetEditAppStream.
    e.edit->SetPlateRect(pdf_rect(client.left, client.right, 0, 0), 0);
    float size = GetFontSize();
    // A size of 0 becomes 12 here and is not passed on as automatic sizing, because the box has no
    // height to fit the text to.
    e.edit->SetFontSize(fabsf(size) < 0.0001f ? 12.0f : size, 0);
    e.edit->Initialize();

    std::vector<int> selected;
    // Collected once, before the loop, so that each option needs a lookup in this list and no
    // further calls on the field.
    for (int i = 0, n = field->CountSelectedItems(); i < n; i++)
      selected.push_back(field->GetSelectedIndex(i));
    vx_bytetext_buf items;
    bool any = false;
    float y = client.top;
    const CPDW_Color selectedFill(PDW_COLORTYPE_RGB, 0, 51.0f / 255.0f, 113.0f / 255.0f);
    // Starts at the scrolled-to option. The max guards against a negative index, which would not
    // be a valid option.
    for (int i = std::max(0, field->GetTopVisibleIndex()), n = field->CountOptions(); i < n; i++) {
      e.edit->SetText(field->GetOptionLabel(i).c_str());
      // Measured after SetText for each option, so rows can differ in height. From a top of 100,
      // heights of 14 and 16 give rows 86 to 100 and 70 to 86.
      float h = e.edit->GetContentRect().Height();
      vx_string line = CPDW_Utils::GetEditAppStream(e.edit, vx_gpoint(0, y));
      if (std::find(selected.begin(), selected.end(), i) != selected.end()) {
        // The bar is painted before its text, or it would cover it. Its q and Q keep the fill
        // colour from the text, which then sets its own, white.
        items << "q\n" << FillLine(selectedFill);
        AppendRect(items, pdf_rect(client.left, client.right, y - h, y));
        items << " re f\nQ\n";
        items << "BT\n"
              << CPDW_Utils::GetColorAppStream(CPDW_Color(PDW_COLORTYPE_GRAY, 1), 1) << line
              << "ET\n";
      } else {
        items << "BT\n" << CPDW_Utils::GetColorAppStream(textColor, 1) << line << "ET\n";
      }
      any = true;
      y -= h;
    }
    // Without options the body stays empty, so no empty marked content is written.
    if (any) {
      vx_bytetext_buf out;
      out << "/Tx BMC\nq\n";
      // The clip is written in every case, unlike in MarkedText: the loop does not stop at the
      // bottom of the box, and rows that run past it are cut off here.
      AppendRect(out, client);
      out << " re\nW\nn\n" << items.GetString() << "Q\nEMC\n";
      body = out.GetString();
    }
  }
  vx_string content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                      Border(rotated, NormalBorder(style, bw, background), borderColor, style) +
                      body;
  if (pdf_stream* stream = WriteAP("N", content, vx_string(), 1)) fontMap.ListFontsIn(stream);
}

// ------------------------------------------------------------ text field

void CRF_Widget::ResetAppearance_TextField(const wchar_t* text, int valueChanged) {
  pdf_form_control* control = Control();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  pdf_document* doc = m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
  if (!field || !doc) return;
  auto [rotated, client, style, bw, background, borderColor, textColor] =
      LookOf(this, control, CPDW_Color(PDW_COLORTYPE_GRAY, 0));
  uint32_t flags = field->GetFieldFlags();
  int comb = (flags & kComb) != 0;
  int password = (flags & kPassword) != 0;
  int maxLen = field->GetMaxLen();
  // A text that is empty but not null is shown as empty. Only null falls back to the field's
  // value, so a formatting result of "" blanks the field.
  vx_wstring value = text ? vx_wstring(text) : field->GetFieldValue();

  vx_string body;
  scoped_edit e;
  CRF_FontMap fontMap(doc, m_pInterForm->GetPDFInterForm(), GetAnnotDict());
  if (e.edit) {
    fontMap.Initial(nullptr);
    e.edit->EnableRefresh(0);
    e.edit->SetFontMap(&fontMap);
    e.edit->SetPlateRect(client, 0);
    e.edit->SetAlignmentH(control->GetControlAlignment(), 0);
    if (flags & kMultiLine) {
      e.edit->SetMultiLine(1, 0);
      // Multi-line text wraps at the box and starts at its top; a single line is centred
      // vertically.
      e.edit->SetAutoReturn(1, 0);
    } else {
      e.edit->SetAlignmentV(1, 0);
    }
    if (password) e.edit->SetPasswordChar(L'*', 0);
    float size = GetFontSize();
    // A MaxLen of 0 or less means no limit, and then the comb flag has no effect either, since the
    // number of cells is not known.
    if (maxLen > 0) {
      if (comb) {
        // Divides the box into maxLen equal cells with one character each. Automatic sizing then
        // has to fit a cell and not the whole line, so the size is worked out here from the first
        // font, which Initial has already set up.
        e.edit->SetCharArray(maxLen, 0);
        if (fabsf(size) < 0.0001f)
          size = CPDW_Edit::GetCharArrayAutoFontSize(fontMap.GetPDFFont(0), client, maxLen);
      } else {
        // The appearance never cuts a value longer than MaxLen.
        e.edit->SetLimitChar(value.IsEmpty() ? maxLen : std::max(maxLen, value.GetLength()), 0);
      }
    }
    // size may have been replaced by the comb calculation above, so this must follow it.
    SetEditFontSize(e.edit, size);
    e.edit->Initialize();
    // A long value shows a few hundred characters at most; the rest would
    // cost a laid-out word each.
    e.edit->SetVisibleOnly(1, 0);
    e.edit->SetText(value.c_str());
    // Comb text is not written as continuous runs, since each character has its own place in a
    // cell. The asterisk goes to the stream builder as well as to the edit, so that the stream
    // holds asterisks and not the password.
    vx_string edit = CPDW_Utils::GetEditAppStream(e.edit, vx_gpoint(0, 0), nullptr, comb ? 0 : 1,
                                                  password ? L'*' : 0);
    if (!edit.IsEmpty()) body = MarkedText(edit, e.edit->GetContentRect(), client, textColor);
  }

  vx_string dividers;
  // Shaded borders get no dividers, nor does a border without colour. maxLen > 1 both skips the
  // single cell, which has nothing to divide, and keeps the division below from a zero.
  if (comb && (style == PDW_BORDER_SOLID || style == PDW_BORDER_DASH) &&
      borderColor.nColorType != PDW_COLORTYPE_TRANSPARENT && maxLen > 1) {
    vx_bytetext_buf out;
    // The dividers use the border's colour and width, so they look like part of it. The 0 asks for
    // the stroke colour, as these are lines.
    out << "q\n" << bw << " w\n" << CPDW_Utils::GetColorAppStream(borderColor, 0);
    if (style == PDW_BORDER_SOLID)
      out << " 2 J 0 j\n";
    else
      out << "[" << 3 << " " << 3 << "] " << 0 << " d\n";
    float cell = client.Width() / maxLen;
    // Starts at 1 and stops before maxLen because the outer edges belong to the border. A box from
    // 2 to 102 with 5 cells has dividers at 22, 42, 62 and 82.
    for (int i = 1; i < maxLen; i++) {
      float x = client.left + cell * i;
      out << Num(x) << " " << Num(client.bottom) << " m\n"
          << Num(x) << " " << Num(client.top) << " l S\n";
    }
    out << "Q\n";
    dividers = out.GetString();
  }
  // The dividers come before the text, so a wide character is drawn over a line and not under it.
  vx_string content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                      Border(rotated, NormalBorder(style, bw, background), borderColor, style) +
                      dividers + body;
  if (pdf_stream* stream = WriteAP("N", content, vx_string(), valueChanged))
    fontMap.ListFontsIn(stream);
}

// ------------------------------------------------------------ signature

void CRF_Widget::ResetAppearance_Signature() {
  pdf_form_control* control = Control();
  if (!control) return;
  widget_look look = LookOf(this, control, CPDW_Color());
  const pdf_rect& rotated = look.rotated;
  int style = look.style;
  CPDW_Color background = look.background;
  border_look b = NormalBorder(style, look.bw, background);
  // The edge shades are those PressedBorder gives, so an unpressed signature field looks sunken
  // for both styles.
  if (style == PDW_BORDER_BEVELED) {
    b.leftTop = CPDW_Utils::DevideColor(background, 2);
    b.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  } else if (style == PDW_BORDER_INSET) {
    b.leftTop = CPDW_Color(PDW_COLORTYPE_GRAY, 0);
    b.rightBottom = CPDW_Color(PDW_COLORTYPE_GRAY, 1);
  }
  vx_string content = CPDW_Utils::GetRectFillAppStream(rotated, background) +
                      Border(rotated, b, look.border, style);
  // Just a background and border under N; no text is built, so no font map is needed.
  WriteAP("N", content, vx_string(), 1);
}

// ------------------------------------------------------------ validity, drawing

int CRF_Widget::IsAppearanceValid() {
  // In a dynamic XFA document this answer does not depend on AP at all.
  if (m_pDocument && m_pDocument->GetDocumentType() == RF_DOCTYPE_XFA_DYNAMIC) return 1;
  return CRF_Annot::IsAppearanceValid();
}

int CRF_Widget::IsAppearanceValid(int mode) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* ap = dict ? dict->GetDict("AP") : nullptr;
  if (!ap) return 0;
  const char* key = mode == 1 ? "R" : mode == 2 ? "D" : "N";
  // A missing rollover or down appearance is judged by the normal one, which stands in for it.
  if (!ap->KeyExist(key)) key = "N";
  pdf_object* entry = ap->GetElementValue(key);
  if (!entry) return 0;
  switch (GetFieldType()) {
    case PDF_FIELDTYPE_PUSHBUTTON:
    case PDF_FIELDTYPE_COMBOBOX:
    case PDF_FIELDTYPE_LISTBOX:
    case PDF_FIELDTYPE_TEXTFIELD:
    case PDF_FIELDTYPE_SIGNATURE:
      return entry->GetType() == PDFOBJ_STREAM ? 1 : 0;
    case PDF_FIELDTYPE_CHECKBOX:
    case PDF_FIELDTYPE_RADIOBUTTON: {
      if (entry->GetType() != PDFOBJ_DICTIONARY) return 0;
      // The stream must exist for the current state. With a state of "Yes" and an N that holds
      // just "Off", the result is 0, and DrawAppearance draws its fallback.
      return entry->GetDict()->GetStream(GetAppState()) ? 1 : 0;
    }
    default:
      return 0;
  }
}

int CRF_Widget::DrawAppearance(vx_render_device* device, const vx_matrix* matrix,
                               pdf_annot::AppearanceMode mode, const pdf_render_options* options) {
  if (!device) return 0;
  int type = GetFieldType();
  if (!m_pInterForm) return CRF_Annot::DrawAppearance(device, matrix, mode, options);
  // Held for the whole drawing, because ResetAppearance may replace the streams from another
  // thread. Code called from here must not take m_Lock again.
  std::lock_guard<std::mutex> lock(m_pInterForm->m_Lock);
  // Applies to the normal mode of check boxes and radios alone, so that a box with no stream for
  // its state can still be seen.
  if (mode == pdf_annot::Normal &&
      (type == PDF_FIELDTYPE_CHECKBOX || type == PDF_FIELDTYPE_RADIOBUTTON) &&
      !IsAppearanceValid(0)) {
    pdf_rect rect = GetRect();
    rect.Normalize();
    vx_path path;
    path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
    vx_graph_state state;
    // Width 0 asks for the thinnest line at any zoom. The fill colour is 0, fully transparent, so
    // just a gray outline is drawn.
    state.m_fWidth = 0;
    return device->DrawPath(&path, matrix, &state, 0, 0xFFAAAAAA, 1);
  }
  return CRF_Annot::DrawAppearance(device, matrix, mode, options);
}

void CRF_Widget::DrawHighlight(vx_render_device* device, CRF_PageView* pageView) {
  VX_ASSERT(m_pDocument != nullptr);
  if (!device || !pageView || !m_pDocument) return;
  IRF_FormHost* host = RF_GetFormHost(m_pDocument);
  // Red is in the low byte: the default is red 204, green 215 and blue 255, a light blue, used
  // when the document has no form host.
  unsigned highlight = host ? host->GetFieldHighlightColor() : (204 | 215 << 8 | 255u << 16);
  pdf_rect rect = GetRect();
  rect.Normalize();
  vx_rect box = pageView->ViewRectFromDocRect(rect);
  int width = box.Width(), height = box.Height();
  // At a small zoom the box may round to nothing, and a bitmap without area is not worth creating.
  // The required outline below is still drawn.
  if (width > 0 && height > 0) {
    vx_dib bitmap;
    if (bitmap.Create(width, height, VX_DIB_Rgb)) {
      bitmap.Clear(vx_argb_encode(255, (int)(highlight & 0xFF), (int)((highlight >> 8) & 0xFF),
                                  (int)((highlight >> 16) & 0xFF)));
      // Multiplying tints light areas and leaves black text black, so the highlight can lie over
      // the content without hiding it.
      device->SetDIBits(&bitmap, box.left, box.top, VX_BLEND_MULTIPLY);
    }
  }
  if (!host || !host->IsRequiredHighlightOn()) return;
  pdf_form_field* field = Field();
  if (!field) return;
  // The outline is skipped only when both tests agree: the Required flag is off and the field may
  // be empty. Either one alone marks the field.
  if (!(field->GetFieldFlags() & PDF_FIELDFLAG_REQUIRED) && field->IsAllowEmpty()) return;
  unsigned required = host->GetFieldRequiredColor();
  // The path stays in document coordinates and is transformed while drawing, whereas the highlight
  // bitmap above was placed in view pixels.
  vx_matrix display = pageView->GetDisplayMatrix();
  vx_path path;
  path.AppendRect(rect.left, rect.bottom, rect.right, rect.top);
  vx_graph_state state;
  state.m_fWidth = 0.001f;
  device->DrawPath(&path, &display, &state, 0,
                   vx_argb_encode(255, (int)(required & 0xFF), (int)((required >> 8) & 0xFF),
                                  (int)((required >> 16) & 0xFF)),
                   0);
}

void CRF_Widget::ResetFieldAppearances() {
  pdf_form_field* field = Field();
  if (!field || !m_pInterForm) return;
  for (int i = 0; i < field->CountControls(); i++) {
    pdf_form_control* control = field->GetControl(i);
    CRF_Widget* widget = control ? m_pInterForm->GetWidget(control) : nullptr;
    // Takes the form's lock anew for each widget, so this method must be called without it. The
    // null text makes text and combo fields show their raw value, with no call to OnFormat.
    if (widget) widget->ResetAppearance(nullptr, 1, -1);
  }
}

void CRF_Widget::UpdateField() {
  pdf_form_field* field = Field();
  if (field && m_pInterForm) m_pInterForm->UpdateField(field);
}
