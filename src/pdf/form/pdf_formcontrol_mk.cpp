// A widget's appearance characteristics (MK), actions, default appearance,
// alignment and drawing.
#include <math.h>

#include "action/pdf_action_internal.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_text.h"
#include "vx/vx_graphstate.h"

namespace {

const char* const g_sHighlightingMode[] = {"N", "I", "O", "P", "T"};

float Channel(float v) {
  if (!isfinite(v) || v < 0) return 0;
  return v > 1 ? 1 : v;
}

// A dictionary that lives inside another object is copied before it is
// made indirect, so that no object has two owners. Null when it cannot be
// added.
pdf_dictionary* MakeIndirect(pdf_document* doc, pdf_dictionary* dict) {
  if (!doc || !dict) return nullptr;
  if (dict->GetObjNum()) return dict;
  pdf_dictionary* target = dict->GetContainer() ? (pdf_dictionary*)dict->Clone() : dict;
  if (!doc->AddIndirectObject(target)) {
    if (target != dict) target->Destroy();
    return nullptr;
  }
  return target;
}

}  // namespace

// ---- pdf_icon_fit

pdf_dictionary* pdf_icon_fit::Writable() {
  if (!m_pDict) m_pDict = new pdf_dictionary;
  return m_pDict;
}

pdf_icon_fit::ScaleMethod pdf_icon_fit::GetScaleMethod() const {
  if (!m_pDict) return Always;
  vx_string sw = m_pDict->GetString("SW", "A");
  if (sw == "B") return Bigger;
  if (sw == "S") return Smaller;
  if (sw == "N") return Never;
  return Always;
}

void pdf_icon_fit::SetScaleMethod(ScaleMethod method) {
  const char* name = method == Never ? "N" : method == Smaller ? "S" : method == Bigger ? "B" : "A";
  Writable()->SetAtName("SW", name);
}

VX_BOOL pdf_icon_fit::IsProportionalScale() const {
  return !m_pDict || m_pDict->GetString("S", "P") != "A";
}

void pdf_icon_fit::ProportionalScale(int bProportional) {
  Writable()->SetAtName("S", bProportional ? "P" : "A");
}

void pdf_icon_fit::GetIconPosition(float& x, float& y) const {
  x = y = 0.5f;
  pdf_array* a = m_pDict ? m_pDict->GetArray("A") : nullptr;
  if (!a) return;
  if (a->GetCount() > 0) x = a->GetNumber(0);
  if (a->GetCount() > 1) y = a->GetNumber(1);
}

void pdf_icon_fit::SetIconPosition(float x, float y) {
  pdf_array* a = new pdf_array;
  a->AddNumber(x);
  a->AddNumber(y);
  Writable()->SetAt("A", a);
}

VX_BOOL pdf_icon_fit::GetFittingBounds() const { return m_pDict && m_pDict->GetBoolean("FB"); }

void pdf_icon_fit::SetFittingBounds(int bFittingBounds) {
  Writable()->SetAtBoolean("FB", bFittingBounds != 0);
}

// ---- pdf_form_control: MK entries

namespace {

pdf_dictionary* GetMK(pdf_dictionary* widget) { return widget ? widget->GetDict("MK") : nullptr; }

pdf_dictionary* MakeMK(pdf_dictionary* widget) {
  pdf_dictionary* mk = widget->GetDict("MK");
  if (!mk) {
    mk = new pdf_dictionary;
    widget->SetAt("MK", mk);
  }
  return mk;
}

int Normalised(double degrees) {
  if (!isfinite(degrees)) return 0;
  double r = fmod(degrees, 360.0);
  if (r < 0) r += 360;
  int out = (int)r;
  return out >= 360 ? 0 : out;
}

}  // namespace

pdf_form_control::HighlightingMode pdf_form_control::GetHighlightingMode() const {
  if (!m_pWidgetDict) return Invert;
  vx_string h = m_pWidgetDict->GetString("H", "I");
  for (int i = 0; i < 5; i++) {
    if (h == g_sHighlightingMode[i]) return (HighlightingMode)i;
  }
  return Invert;
}

void pdf_form_control::SetHighlightingMode(HighlightingMode mode) {
  if (!m_pWidgetDict || mode == GetHighlightingMode()) return;
  if (mode < None || mode > Toggle) return;
  m_pWidgetDict->SetAtName("H", g_sHighlightingMode[mode]);
}

VX_BOOL pdf_form_control::HasMKEntry(vx_string key) const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  return mk && mk->KeyExist(key);
}

void pdf_form_control::RemoveMKEntry(vx_string key) {
  if (pdf_dictionary* mk = GetMK(m_pWidgetDict)) mk->RemoveAt(key);
}

int pdf_form_control::GetRotation() const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  return mk ? Normalised(mk->GetNumber("R")) : 0;
}

void pdf_form_control::SetRotation(int degrees) {
  int value = Normalised(degrees);
  if (!m_pWidgetDict || (value == GetRotation() && HasMKEntry("R"))) return;
  if (value == 0 && !GetMK(m_pWidgetDict)) return;
  MakeMK(m_pWidgetDict)->SetAtInteger("R", value);
}

pdf_icon_fit pdf_form_control::GetIconFit() const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  return pdf_icon_fit(mk ? mk->GetDict("IF") : nullptr);
}

void pdf_form_control::SetIconFit(const pdf_icon_fit& fit) {
  if (!m_pWidgetDict) return;
  pdf_dictionary* dict = fit.GetDict();
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  if (mk && mk->GetDict("IF") == dict) return;
  if (!mk) {
    if (!dict) return;
    mk = MakeMK(m_pWidgetDict);
  }
  if (!dict) {
    mk->RemoveAt("IF");
    return;
  }
  // A dictionary that already belongs somewhere is stored as a copy.
  if (dict->GetContainer() || dict->GetObjNum()) dict = (pdf_dictionary*)dict->Clone();
  mk->SetAt("IF", dict);
}

int pdf_form_control::GetTextPosition() const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  return mk ? mk->GetInteger("TP") : 0;
}

void pdf_form_control::SetTextPosition(int position) {
  if (!m_pWidgetDict || position == GetTextPosition()) return;
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  if (!mk) {
    if (position == 0) return;
    mk = MakeMK(m_pWidgetDict);
  }
  if (position == 0) {
    mk->RemoveAt("TP");
  } else {
    mk->SetAtInteger("TP", position);
  }
}

unsigned int pdf_form_control::GetColor(int& type, vx_string key) const {
  float c[4];
  GetOriginalColor(type, c, key);
  switch (type) {
    case 1: {
      int v = (int)(Channel(c[0]) * 255);
      return vx_argb_encode(255, v, v, v);
    }
    case 2:
      return vx_argb_encode(255, (int)(Channel(c[0]) * 255), (int)(Channel(c[1]) * 255),
                            (int)(Channel(c[2]) * 255));
    case 3: {
      float k = Channel(c[3]);
      float r = 1 - Channel(Channel(c[0]) + k);
      float g = 1 - Channel(Channel(c[1]) + k);
      float b = 1 - Channel(Channel(c[2]) + k);
      return vx_argb_encode(255, (int)(r * 255), (int)(g * 255), (int)(b * 255));
    }
    default:
      return 0;
  }
}

float pdf_form_control::GetOriginalColor(int index, vx_string key) const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  pdf_array* a = mk ? mk->GetArray(key) : nullptr;
  return a ? a->GetNumber(index) : 0;
}

void pdf_form_control::GetOriginalColor(int& type, float* components, vx_string key) const {
  type = 0;
  for (int i = 0; i < 4; i++) components[i] = 0;
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  pdf_array* a = mk ? mk->GetArray(key) : nullptr;
  if (!a) return;
  int n = a->GetCount();
  if (n == 4) {
    type = 3;
  } else if (n == 3) {
    type = 2;
  } else if (n == 1) {
    type = 1;
  } else {
    return;
  }
  for (int i = 0; i < n; i++) components[i] = a->GetNumber(i);
}

void pdf_form_control::SetColor(int type, unsigned int argb, vx_string key) {
  int current_type = 0;
  if (argb == GetColor(current_type, key)) return;
  if (!m_pWidgetDict) return;
  pdf_dictionary* mk = MakeMK(m_pWidgetDict);
  pdf_array* a = new pdf_array;
  float r = ((argb >> 16) & 0xFF) / 255.f;
  float g = ((argb >> 8) & 0xFF) / 255.f;
  float b = (argb & 0xFF) / 255.f;
  switch (type) {
    case 1:
      a->AddNumber(0.3f * r + 0.59f * g + 0.11f * b);
      break;
    case 2:
      a->AddNumber(r);
      a->AddNumber(g);
      a->AddNumber(b);
      break;
    case 3: {
      // The black is taken out of the other three, so that the colour
      // reads back as it was given.
      float k = 1 - r;
      if (1 - g < k) k = 1 - g;
      if (1 - b < k) k = 1 - b;
      a->AddNumber(1 - r - k);
      a->AddNumber(1 - g - k);
      a->AddNumber(1 - b - k);
      a->AddNumber(k);
      break;
    }
    default:
      break;
  }
  mk->SetAt(key, a);
}

vx_wstring pdf_form_control::GetCaption(vx_string key) const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  pdf_object* caption = mk ? mk->GetElementValue(key) : nullptr;
  return caption ? caption->GetUnicodeText() : vx_wstring();
}

void pdf_form_control::SetCaption(const vx_string& bytes, vx_string key) {
  if (!m_pWidgetDict) return;
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  if (mk && mk->KeyExist(key) && mk->GetString(key) == bytes) return;
  MakeMK(m_pWidgetDict)->SetAtString(key, bytes);
}

void pdf_form_control::SetCaption(const vx_wstring& text, vx_string key) {
  SetCaption(PDF_EncodeText(text.c_str(), text.GetLength()), key);
}

pdf_stream* pdf_form_control::GetIcon(vx_string key) const {
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  return mk ? mk->GetStream(key) : nullptr;
}

void pdf_form_control::SetIcon(const pdf_stream* icon, vx_string key) {
  if (!m_pWidgetDict || GetIcon(key) == icon) return;
  pdf_dictionary* mk = GetMK(m_pWidgetDict);
  if (!icon) {
    if (mk) mk->RemoveAt(key);
    return;
  }
  // Icons are shared pictures: only an object of the document is referred to.
  pdf_document* doc = m_pForm ? m_pForm->GetDocument() : nullptr;
  if (!doc || !icon->GetObjNum()) return;
  MakeMK(m_pWidgetDict)->SetAtReference(key, doc, icon->GetObjNum());
}

// ---- actions

pdf_action pdf_form_control::GetAction() const {
  if (m_pWidgetDict && m_pWidgetDict->KeyExist("A"))
    return pdf_action(pdfact::AsDict(m_pWidgetDict->GetElement("A")));
  pdf_object* inherited = m_pField ? PDF_GetFieldAttr(m_pField->GetFieldDict(), "A") : nullptr;
  return pdf_action(pdfact::AsDict(inherited));
}

void pdf_form_control::SetAction(const pdf_action& action) {
  pdf_dictionary* dict = action.GetDict();
  if (dict && dict == GetAction().GetDict()) return;
  if (!m_pWidgetDict) return;
  if (!dict) {
    m_pWidgetDict->RemoveAt("A");
    return;
  }
  dict = MakeIndirect(m_pForm ? m_pForm->GetDocument() : nullptr, dict);
  if (!dict) return;
  if (m_pWidgetDict->GetElementValue("A") != dict)
    m_pWidgetDict->SetAtReference("A", m_pForm->GetDocument(), dict->GetObjNum());
}

void pdf_form_control::SetAdditionalAction(const pdf_aaction& aaction) {
  pdf_dictionary* dict = aaction.GetDict();
  if (dict && dict == GetAdditionalAction().GetDict()) return;
  if (!m_pWidgetDict) return;
  if (!dict) {
    m_pWidgetDict->RemoveAt("AA");
    return;
  }
  dict = MakeIndirect(m_pForm ? m_pForm->GetDocument() : nullptr, dict);
  if (!dict) return;
  if (m_pWidgetDict->GetElementValue("AA") != dict)
    m_pWidgetDict->SetAtReference("AA", m_pForm->GetDocument(), dict->GetObjNum());
}

// ---- default appearance, font and alignment

pdf_default_appearance pdf_form_control::GetDefaultAppearance() const {
  if (!m_pWidgetDict) return pdf_default_appearance();
  if (m_pWidgetDict->KeyExist("DA")) return pdf_default_appearance(m_pWidgetDict->GetString("DA"));
  pdf_object* inherited = m_pField ? PDF_GetFieldAttr(m_pField->GetFieldDict(), "DA") : nullptr;
  if (inherited) return pdf_default_appearance(inherited->GetString());
  return m_pForm ? m_pForm->GetDefaultAppearance() : pdf_default_appearance();
}

void pdf_form_control::SetDefaultAppearance(const pdf_default_appearance& da) {
  if (!m_pWidgetDict || da.m_csDA == GetDefaultAppearance().m_csDA) return;
  if (da.m_csDA.IsEmpty()) {
    m_pWidgetDict->RemoveAt("DA");
  } else {
    m_pWidgetDict->SetAtString("DA", da.m_csDA);
  }
}

pdf_font* pdf_form_control::GetDefaultControlFont() const {
  vx_string name;
  float size = 0;
  GetDefaultAppearance().GetFont(name, size);
  if (name.IsEmpty() || !m_pForm) return nullptr;
  pdf_document* doc = m_pForm->GetDocument();
  if (!doc) return nullptr;
  pdf_object* dr = PDF_GetFieldAttr(m_pWidgetDict, "DR");
  pdf_dictionary* dr_dict = dr ? dr->GetDict() : nullptr;
  pdf_dictionary* fonts = dr_dict ? dr_dict->GetDict("Font") : nullptr;
  if (pdf_dictionary* font = fonts ? fonts->GetDict(name) : nullptr) return doc->LoadFont(font);
  // The look-up takes the name as written, #-escapes and all.
  if (pdf_font* font = GetInterFormFont(m_pForm->GetFormDict(), doc, PDF_NameEncode(name)))
    return font;
  // The page's resources, inherited up its page tree.
  pdf_dictionary* page = m_pWidgetDict->GetDict("P");
  for (int depth = 0; page && depth < 32; depth++) {
    if (pdf_dictionary* res = page->GetDict("Resources")) {
      pdf_dictionary* page_fonts = res->GetDict("Font");
      pdf_dictionary* font = page_fonts ? page_fonts->GetDict(name) : nullptr;
      return font ? doc->LoadFont(font) : nullptr;
    }
    page = page->GetDict("Parent");
  }
  return nullptr;
}

void pdf_form_control::SetDefaultControlFont(const pdf_font* font) {
  if (!font || !m_pWidgetDict || !m_pForm) return;
  vx_string tag;
  if (!FindInterFormFont(m_pForm->GetFormDict(), font, tag)) return;
  if (font == GetDefaultControlFont()) return;
  pdf_default_appearance da = GetDefaultAppearance();
  vx_string name;
  float size = 0;
  da.GetFont(name, size);
  da.SetFont(tag, size);
  m_pWidgetDict->SetAtString("DA", da.m_csDA);
}

int pdf_form_control::GetControlAlignment() const {
  if (!m_pWidgetDict) return 0;
  if (m_pWidgetDict->KeyExist("Q")) return m_pWidgetDict->GetInteger("Q");
  pdf_object* inherited = m_pField ? PDF_GetFieldAttr(m_pField->GetFieldDict(), "Q") : nullptr;
  if (inherited) return inherited->GetInteger();
  return m_pForm ? m_pForm->GetFormAlignment() : 0;
}

void pdf_form_control::SetControlAlignment(int q) {
  if (!m_pWidgetDict || q == GetControlAlignment()) return;
  m_pWidgetDict->SetAtInteger("Q", q);
}

// ---- check states and drawing

vx_string pdf_form_control::GetCheckedAPState() const {
  VX_ASSERT(m_pField && (m_pField->GetType() == pdf_form_field::CheckBox ||
                         m_pField->GetType() == pdf_form_field::RadioButton));
  vx_string state = GetOnStateName();
  if (m_pField->GetType() == pdf_form_field::RadioButton) {
    pdf_object* opt = PDF_GetFieldAttr(m_pField->GetFieldDict(), "Opt");
    if (opt && opt->GetType() == PDFOBJ_ARRAY) {
      char index[16];
      snprintf(index, sizeof index, "%d", m_pField->GetControlIndex(this));
      state = index;
    }
  }
  if (state.IsEmpty()) state = "Yes";
  return state;
}

void pdf_form_control::DrawControl(vx_render_device* device, vx_matrix* matrix, pdf_page* page,
                                   pdf_annot::AppearanceMode mode) {
  if (!device || !m_pWidgetDict || !m_pForm) return;
  if (m_pWidgetDict->GetInteger("F") & PDF_ANNOTFLAG_HIDDEN) return;
  pdf_stream* stream = PDF_GetAnnotAP(m_pWidgetDict, mode);
  if (!stream) return;
  pdf_dictionary* stream_dict = stream->GetDict();
  pdf_rect bbox = stream_dict ? stream_dict->GetRect("BBox") : pdf_rect();
  vx_matrix form_matrix = stream_dict ? stream_dict->GetMatrix("Matrix") : vx_matrix();
  bbox.Transform(form_matrix);
  // Normalised as annotation drawing does, so both paint the same pixels.
  pdf_rect rect = m_pWidgetDict->GetRect("Rect");
  rect.Normalize();
  vx_matrix m;
  m.MatchRect(rect, bbox);
  if (matrix) m.Concat(*matrix);
  pdf_dictionary* form_dict = m_pForm->GetFormDict();
  pdf_dictionary* dr = form_dict ? form_dict->GetDict("DR") : nullptr;
  pdf_form form(m_pForm->GetDocument(), dr, stream);
  form.ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  pdf_render_context context;
  if (page) {
    context.Create(page);
  } else {
    context.Create(m_pForm->GetDocument(), nullptr, nullptr);
  }
  context.DrawObjectList(device, &form, &m, nullptr);
}
