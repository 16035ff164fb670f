/*
 * Reads and edits the properties of markup annotations, and parses and rewrites default appearance
 * strings. The annotation methods keep no copy of a property: they work on the annotation's
 * dictionary, and several setters create the nested dictionary or array they need. Grouping is
 * stored only in the members, as RT and an IRT reference to the header, so finding a header's
 * members means scanning the page. The default appearance methods work on the text m_csDA, where
 * FindEntry locates an operator with its operands and the getters and editors build on that range.
 * Both halves share the colour packing helpers, which put red in the low byte.
 */
#include "framework/annot/rf_markupannot.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_simple_parser.h"
#include "pdf/pdf_text.h"
#include "vx/vx_conv.h"

namespace {

// The index is the MKA_LineEndStyle value, and index 0 doubles as the fallback, so the order must
// follow the enum.
const char* const kLineStyleNames[] = {"None",         "Square",      "Circle", "Diamond",
                                       "OpenArrow",    "ClosedArrow", "Butt",   "ROpenArrow",
                                       "RClosedArrow", "Slash"};

// Border style names for MKA_BS_SOLID..MKA_BS_UNDERLINE.
const char kStyleLetters[] = "SDBIU";

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Out-of-range components are clamped: an unguarded 2.0 would spill into the
// next channel of the packed value.
unsigned int Channel(float v) { return (unsigned int)(Clamp01(v) * 255); }

// The fraction is cut off, not rounded: 0.5 gives 127 in each channel, so the result is 0x7F7F7F.
unsigned int PackGray(float g) {
  unsigned int c = Channel(g);
  return c | c << 8 | c << 16;
}

// Red goes in the low byte and blue in the third: pure red is 0x0000FF and pure blue 0xFF0000.
// SetColor unpacks in the same order.
unsigned int PackRGB(float r, float g, float b) {
  return Channel(r) | Channel(g) << 8 | Channel(b) << 16;
}

// Black is added to each ink and the sum is capped at 1 before it is inverted. With c 0.5 and k
// 0.25 red is 0.25, packed as 63; with c 0.75 and k 0.5 it is 0. Clamping comes first so that a
// negative input can't cancel another one.
unsigned int PackCMYK(float c, float m, float y, float k) {
  c = Clamp01(c), m = Clamp01(m), y = Clamp01(y), k = Clamp01(k);
  auto part = [k](float x) { return 1 - (x + k < 1 ? x + k : 1); };
  return PackRGB(part(c), part(m), part(y));
}

}  // namespace

// The search starts at 1 because "None" and an unknown name both end in MKA_LES_NONE.
MKA_LineEndStyle MKA_GetLineStyleFromName(const vx_string& name) {
  for (int i = 1; i <= 9; i++) {
    if (name == kLineStyleNames[i]) return (MKA_LineEndStyle)i;
  }
  return MKA_LES_NONE;
}

// A value outside 1 to 9 is written as "None", which keeps the table index in range.
vx_string MKA_GetLineStyleFromEnum(MKA_LineEndStyle style) {
  int i = (int)style;
  return kLineStyleNames[i >= 1 && i <= 9 ? i : 0];
}

// ------------------------------------------------------------ markup base

int CRF_MarkupAnnot::GetColor(unsigned int& color) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_array* c = dict ? dict->GetArray("C") : nullptr;
  if (!c) return 0;
  // The number of components selects the colour space: one is gray, three RGB and four CMYK. Any
  // other count, an empty array included, returns 0 and leaves color as it was.
  switch (c->GetCount()) {
    case 1:
      color = PackGray(c->GetNumber(0));
      return 1;
    case 3:
      color = PackRGB(c->GetNumber(0), c->GetNumber(1), c->GetNumber(2));
      return 1;
    case 4:
      color = PackCMYK(c->GetNumber(0), c->GetNumber(1), c->GetNumber(2), c->GetNumber(3));
      return 1;
    default:
      return 0;
  }
}

// Without a CA entry the result is 0 and opacity keeps the caller's value, so a default can be set
// before the call.
int CRF_MarkupAnnot::GetOpacity(float& opacity) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("CA")) return 0;
  opacity = Clamp01(dict->GetNumber("CA"));
  return 1;
}

void CRF_MarkupAnnot::SetOpacity(float opacity) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtNumber("CA", Clamp01(opacity));
}

int CRF_MarkupAnnot::GetSubject(vx_wstring& subject) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("Subj")) return 0;
  subject = PDF_DecodeText(dict->GetString("Subj"));
  return 1;
}

void CRF_MarkupAnnot::SetSubject(const vx_wstring& subject) {
  if (pdf_dictionary* dict = GetAnnotDict())
    dict->SetAtString("Subj", PDF_EncodeText(subject.c_str(), subject.GetLength()));
}

// The remainder takes the sign of the dividend, so negative angles need the extra turn: -90
// becomes 270, while 450 becomes 90. GetRotate and SetRotate both use this, so the range is 0 to
// 359 on either side.
static int NormalizeAngle(int angle) {
  int r = angle % 360;
  return r < 0 ? r + 360 : r;
}

int CRF_MarkupAnnot::GetRotate(int& angle) {
  angle = 0;
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("Rotate")) return 0;
  angle = NormalizeAngle(dict->GetInteger("Rotate"));
  return 1;
}

void CRF_MarkupAnnot::SetRotate(int angle) {
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtInteger("Rotate", NormalizeAngle(angle));
}

int CRF_MarkupAnnot::GetCreationDate(pdf_datetime& date) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("CreationDate")) return 0;
  date.FromPDFDatetimeString(dict->GetString("CreationDate"));
  return 1;
}

void CRF_MarkupAnnot::SetCreationDate(const pdf_datetime& date) {
  vx_string text = date.ToPDFDateTimeString();
  VX_ASSERT(!text.IsEmpty());
  if (pdf_dictionary* dict = GetAnnotDict()) dict->SetAtString("CreationDate", text);
}

// The style for the other end is read into a local and dropped.
int CRF_MarkupAnnot::GetLineStartingStyle(MKA_LineEndStyle& style) {
  MKA_LineEndStyle end;
  style = MKA_LES_NONE;
  return GetLineStyle(style, end);
}

int CRF_MarkupAnnot::GetLineEndingStyle(MKA_LineEndStyle& style) {
  MKA_LineEndStyle start;
  style = MKA_LES_NONE;
  return GetLineStyle(start, style);
}

// A single name instead of an array applies to both ends. An array with one element sets only the
// start, and the end stays MKA_LES_NONE. The result is 1 whenever LE exists, even if its names are
// unknown.
int CRF_MarkupAnnot::GetLineStyle(MKA_LineEndStyle& start, MKA_LineEndStyle& end) {
  start = end = MKA_LES_NONE;
  pdf_dictionary* dict = GetAnnotDict();
  pdf_object* le = dict ? dict->GetElementValue("LE") : nullptr;
  if (!le) return 0;
  if (pdf_array* a = le->GetArray()) {
    if (a->GetCount() > 0) start = MKA_GetLineStyleFromName(a->GetString(0));
    if (a->GetCount() > 1) end = MKA_GetLineStyleFromName(a->GetString(1));
  } else {
    start = end = MKA_GetLineStyleFromName(le->GetString());
  }
  return 1;
}

// A new array is attached while still empty, so each caller has to add the elements it needs.
pdf_array* CRF_MarkupAnnot::TakeLEArray() {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return nullptr;
  pdf_array* a = dict->GetArray("LE");
  if (!a) {
    a = new pdf_array;
    dict->SetAt("LE", a);
  }
  return a;
}

void CRF_MarkupAnnot::SetLineStartingStyle(MKA_LineEndStyle style) {
  pdf_array* a = TakeLEArray();
  if (!a) return;
  if (a->GetCount() > 0) {
    a->SetAt(0, pdf_object::CreateName(MKA_GetLineStyleFromEnum(style)));
  } else {
    // An empty array gets both elements, so that the end has its own place from the start.
    a->AddName(MKA_GetLineStyleFromEnum(style));
    a->AddName("None");
  }
}

void CRF_MarkupAnnot::SetLineEndingStyle(MKA_LineEndStyle style) {
  pdf_array* a = TakeLEArray();
  if (!a) return;
  // A one-element array gets its missing end appended.
  if (a->GetCount() >= 2) {
    a->SetAt(1, pdf_object::CreateName(MKA_GetLineStyleFromEnum(style)));
  } else {
    // The end belongs at index 1, so an empty array first gets a start; otherwise the new name
    // would be read as the start.
    if (a->GetCount() == 0) a->AddName("None");
    a->AddName(MKA_GetLineStyleFromEnum(style));
  }
}

// Elements are removed from the back until none are left, so extra ones in an existing array don't
// survive.
void CRF_MarkupAnnot::SetLineStyle(MKA_LineEndStyle start, MKA_LineEndStyle end) {
  pdf_array* a = TakeLEArray();
  if (!a) return;
  while (a->GetCount() > 0) a->RemoveAt(a->GetCount() - 1);
  a->AddName(MKA_GetLineStyleFromEnum(start));
  a->AddName(MKA_GetLineStyleFromEnum(end));
}

// A missing S and the value "S" both mean no effect and return 0. Any other value counts as
// cloudy.
int CRF_MarkupAnnot::GetBorderEffect(MKA_BorderEffect& effect) const {
  effect = MKA_BE_NONE;
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* be = dict ? dict->GetDict("BE") : nullptr;
  if (!be) return 0;
  if (!be->KeyExist("S") || be->GetString("S") == "S") return 0;
  effect = MKA_BE_CLOUDY;
  return 1;
}

// A null dict gives null back, so the setters can pass GetAnnotDict() directly and test only the
// result.
static pdf_dictionary* TakeDict(pdf_dictionary* dict, const char* key) {
  if (!dict) return nullptr;
  pdf_dictionary* sub = dict->GetDict(key);
  if (!sub) {
    sub = new pdf_dictionary;
    dict->SetAt(key, sub);
  }
  return sub;
}

void CRF_MarkupAnnot::SetBorderEffect(MKA_BorderEffect effect) {
  if (pdf_dictionary* be = TakeDict(GetAnnotDict(), "BE")) {
    be->SetAtName("S", effect == MKA_BE_CLOUDY ? "C" : "S");
  }
}

// BS is asked first and Border only when BS is missing or its style is not one of the five
// letters. A return of 0 leaves the style at MKA_BS_SOLID.
int CRF_MarkupAnnot::GetBorderStyle(MKA_BorderStyle& style) const {
  style = MKA_BS_SOLID;
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return 0;
  if (pdf_dictionary* bs = dict->GetDict("BS")) {
    // A BS dictionary without S counts as solid and ends the search here, so Border is not
    // consulted.
    vx_string s = bs->KeyExist("S") ? bs->GetString("S") : vx_string("S");
    for (int i = 0; i < 5; i++) {
      if (s.GetLength() == 1 && s[0] == kStyleLetters[i]) {
        // The letters start at index 0 and the styles at 1: "D" is at index 1 and gives style 2.
        style = (MKA_BorderStyle)(i + 1);
        return 1;
      }
    }
  }
  pdf_object* border = dict->GetElementValue("Border");
  if (!border) return 0;
  pdf_array* a = border->GetArray();
  if (!a) {
    style = MKA_BS_PLAIN;
    return 1;
  }
  // The dash array is the fourth element. A shorter Border says nothing about the style and gives
  // the solid default with a return of 0.
  if (a->GetCount() < 4) return 0;
  if (pdf_array* dash = a->GetArray(3)) {
    // An empty dash array means an unbroken line, so it is reported like a missing style.
    if (dash->GetCount() == 0) return 0;
    style = MKA_BS_DASHED;
    return 1;
  }
  style = MKA_BS_PLAIN;
  return 1;
}

void CRF_MarkupAnnot::SetBorderStyle(MKA_BorderStyle style) {
  pdf_dictionary* bs = TakeDict(GetAnnotDict(), "BS");
  if (!bs) return;
  // The letter is looked up at style - 1, the reverse of GetBorderStyle. For a style outside this
  // range S is left alone.
  if (style >= MKA_BS_SOLID && style <= MKA_BS_UNDERLINE) {
    char name[2] = {kStyleLetters[style - 1], 0};
    bs->SetAtName("S", name);
  }
}

static int ClampWidth(int w) { return w < 0 ? 0 : (w > 12 ? 12 : w); }

// On a return of 0 the width is 1, the PDF default. Otherwise the value found is limited to 0 to
// 12, so a Border of [0 0 20] reads as 12.
int CRF_MarkupAnnot::GetBorderWidth(int& width) const {
  width = 1;
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return 0;
  int found = 0;
  if (pdf_dictionary* bs = dict->GetDict("BS")) {
    // BS wins as soon as it exists, even without W.
    if (!bs->KeyExist("W")) return 0;
    found = bs->GetInteger("W");
  } else {
    pdf_array* border = dict->GetArray("Border");
    if (!border) return 0;
    // A Border array too short to hold a width reads as 0, not as the default of 1.
    found = border->GetCount() > 2 ? border->GetInteger(2) : 0;
  }
  width = ClampWidth(found);
  return 1;
}

// The width goes into BS, which GetBorderWidth prefers, and also into a Border array if there is
// one, so the two agree.
void CRF_MarkupAnnot::SetBorderWidth(int width) {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict) return;
  width = ClampWidth(width);
  TakeDict(dict, "BS")->SetAtInteger("W", width);
  // A short Border array is padded so the width lands in its place.
  if (pdf_array* border = dict->GetArray("Border")) {
    while (border->GetCount() < 3) border->AddInteger(0);
    border->SetAt(2, new pdf_number(width));
  }
}

// A BE dictionary is enough for a return of 1; without one the intensity is 0.
int CRF_MarkupAnnot::GetCloudyIntensity(int& intensity) {
  intensity = 0;
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* be = dict ? dict->GetDict("BE") : nullptr;
  if (!be) return 0;
  intensity = be->GetInteger("I");
  return 1;
}

void CRF_MarkupAnnot::SetCloudyIntensity(int intensity) {
  if (pdf_dictionary* be = TakeDict(GetAnnotDict(), "BE")) {
    be->SetAtInteger("I", intensity);
  }
}

// A member points to the header with IRT and has RT set to Group. The dictionaries are compared by
// address, and the header is not a member of its own group.
int CRF_MarkupAnnot::IsMemberOf(CRF_Annot* annot, pdf_dictionary* header) const {
  pdf_dictionary* dict = annot ? annot->GetAnnotDict() : nullptr;
  if (!dict || !header || dict == header) return 0;
  return dict->GetDict("IRT") == header && dict->GetString("RT") == "Group";
}

// True for both sides of a group: a member is known by its own RT, a header only by the members
// that point to it.
int CRF_MarkupAnnot::IsGroup() {
  pdf_dictionary* dict = GetAnnotDict();
  if (dict && dict->GetString("RT") == "Group") return 1;
  return IsHeader();
}

// Nothing in the header's own dictionary marks it, so the page's annotations are searched until
// one refers to it. The cost grows with the number of annotations on the page.
int CRF_MarkupAnnot::IsHeader() {
  CRF_Page* page = GetPage();
  pdf_dictionary* dict = GetAnnotDict();
  if (!page || !dict) return 0;
  for (int i = 0; i < page->CountAnnots(); i++) {
    if (IsMemberOf(page->GetAnnotAt(i), dict)) return 1;
  }
  return 0;
}

// A missing RT counts as "R", the PDF default, so an IRT alone makes a reply. An annotation with a
// State entry records a status and is left out.
int CRF_MarkupAnnot::IsReply() {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || !dict->KeyExist("IRT") || dict->KeyExist("State")) return 0;
  return dict->GetString("RT", "R") == "R";
}

vx_string CRF_MarkupAnnot::GetIT() const {
  pdf_dictionary* dict = GetAnnotDict();
  return dict ? dict->GetString("RT") : vx_string();
}

// Follows IRT by one step and does not look at RT, so for a reply it gives the annotation replied
// to. Without IRT the annotation is its own header. The result is null if there is no page or the
// target is not a markup object on it.
CRF_MarkupAnnot* CRF_MarkupAnnot::GetHeader() {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* irt = dict ? dict->GetDict("IRT") : nullptr;
  if (!irt) return this;
  CRF_Page* page = GetPage();
  // Every annotation object a page makes is a markup object or the
  // framework's plain one; only the former can head a group.
  return page ? dynamic_cast<CRF_MarkupAnnot*>(page->FindAnnot(irt)) : nullptr;
}

// Members are appended in page order. The array is not cleared first, and the header itself is not
// added.
void CRF_MarkupAnnot::GetGroupMembers(vx_array_tmpl<CRF_Annot*>& members) {
  CRF_Page* page = GetPage();
  pdf_dictionary* dict = GetAnnotDict();
  if (!page || !dict) return;
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Annot* annot = page->GetAnnotAt(i);
    if (IsMemberOf(annot, dict)) members.Add(annot);
  }
}

// The members are collected before the first removal, because removing while walking the page
// would shift the indexes and skip annotations. The header stays on the page.
void CRF_MarkupAnnot::RemoveAllMembers() {
  vx_array_tmpl<CRF_Annot*> members;
  GetGroupMembers(members);
  CRF_Page* page = GetPage();
  for (int i = 0; i < members.GetSize(); i++) page->RemoveAnnot(members[i]);
}

// The link is a reference, so both annotations need an object number. Everything is checked before
// the first write, so a refused call leaves the dictionary unchanged.
void CRF_MarkupAnnot::GroupTo(CRF_Annot* header) {
  pdf_dictionary* dict = GetAnnotDict();
  pdf_dictionary* head = header ? header->GetAnnotDict() : nullptr;
  CRF_Document* doc = GetDocument();
  if (!dict || !head || !doc || !doc->GetPDFDocument()) return;
  if (dict->GetObjNum() == 0 || head->GetObjNum() == 0 || dict == head) return;
  dict->SetAtName("RT", "Group");
  dict->SetAtReference("IRT", doc->GetPDFDocument(), head->GetObjNum());
}

// Only a member can leave a group. For a header this returns 0, since the links to it are in its
// members' dictionaries.
int CRF_MarkupAnnot::UnGroup() {
  pdf_dictionary* dict = GetAnnotDict();
  if (!dict || dict->GetString("RT") != "Group" || IsHeader()) return 0;
  dict->RemoveAt("RT");
  dict->RemoveAt("IRT");
  return 1;
}

// ------------------------------------------------------------ DA strings

bool CMKA_DefaultAppearance::FindEntry(const vx_stringc& tag, int n, int& start, int& end) const {
  if (m_csDA.IsEmpty()) return false;
  // FindTagParam leaves the parser before the tag's n operands. Reading n + 1 words then passes
  // the operands and the operator: for "/Helv 12 Tf" with n 2 these are /Helv, 12 and Tf. The
  // range may begin with white space, which the editors allow for.
  pdf_simple_parser parser(m_csDA.AsStringC());
  if (!parser.FindTagParam(tag, n)) return false;
  start = (int)parser.GetPos();
  for (int i = 0; i <= n; i++) parser.GetWord();
  end = (int)parser.GetPos();
  return true;
}

int CMKA_DefaultAppearance::HasEntry(const vx_stringc& tag, int n) const {
  int start, end;
  return FindEntry(tag, n, start, end) ? 1 : 0;
}

vx_string CMKA_DefaultAppearance::GetEntryString(const vx_stringc& tag, int n) const {
  int start, end;
  if (!FindEntry(tag, n, start, end)) return vx_string();
  return m_csDA.Mid(start, end - start);
}

// The index counts operands from 0 and never reaches the operator: with "/Helv 12 Tf" and n 2,
// index 1 gives 12 and index 2 an empty string.
vx_string CMKA_DefaultAppearance::GetEntryParam(const vx_stringc& tag, int n, int index) const {
  int start, end;
  if (index < 0 || index >= n || !FindEntry(tag, n, start, end)) return vx_string();
  pdf_simple_parser parser(m_csDA.AsStringC());
  parser.SetPos((uint32_t)start);
  for (int i = 0; i < index; i++) parser.GetWord();
  return parser.GetWord();
}

// Joins the words with single blanks, so "/Helv   12  Tf" comes back as "/Helv 12 Tf". For the
// text exactly as stored there is GetEntryString.
vx_string CMKA_DefaultAppearance::RebuildEntry(const vx_stringc& tag, int n) const {
  int start, end;
  if (!FindEntry(tag, n, start, end)) return vx_string();
  pdf_simple_parser parser(m_csDA.AsStringC());
  parser.SetPos((uint32_t)start);
  vx_string out;
  for (int i = 0; i <= n; i++) {
    if (i) out += ' ';
    out += parser.GetWord();
  }
  return out;
}

// Unlike ReplaceOrAppend this moves the entry to the end of the text: the old one is removed, then
// the operands and the operator are appended.
void CMKA_DefaultAppearance::SetEntry(const vx_stringc& tag, int n,
                                      vx_objectarray_tmpl<vx_string>& params) {
  RemoveEntry(tag, n);
  if (!m_csDA.IsEmpty()) m_csDA += ' ';
  for (int i = 0; i < params.GetSize(); i++) {
    m_csDA += params[i];
    m_csDA += ' ';
  }
  m_csDA += tag;
}

void CMKA_DefaultAppearance::RemoveEntry(const vx_stringc& tag, int n) {
  int start, end;
  if (FindEntry(tag, n, start, end)) m_csDA.Delete(start, end - start);
}

// The editors put the new text where the old entry stood. Replacing the
// rebuilt words everywhere in the text would miss an entry written with
// other white space and could hit the same words inside another entry.
void CMKA_DefaultAppearance::ReplaceOrAppend(const vx_stringc& tag, int n, const vx_string& entry) {
  int start, end;
  if (FindEntry(tag, n, start, end)) {
    // The white space in front of the old entry stays.
    while (start < end && PDF_IsWhiteSpace((unsigned char)m_csDA[start])) start++;
    m_csDA.Delete(start, end - start);
    m_csDA.Insert(start, entry.c_str());
  } else {
    m_csDA += entry;
  }
}

int CMKA_DefaultAppearance::HasFont() const { return HasEntry("Tf", 2); }

vx_string CMKA_DefaultAppearance::GetFontString() const { return RebuildEntry("Tf", 2); }

// Both outputs are reset first, so without a Tf entry the caller gets an empty name and size 0.
void CMKA_DefaultAppearance::GetFont(vx_string& name, float& size) const {
  name = vx_string();
  size = 0;
  if (!HasFont()) return;
  vx_string operand = GetEntryParam("Tf", 2, 0);
  if (operand.GetLength() > 0 && operand[0] == '/') operand = operand.Mid(1);
  // Decoded, so that a name SetFont escaped reads back as given.
  name = PDF_NameDecode(operand);
  size = VXSYS_atof(GetEntryParam("Tf", 2, 1).AsStringC());
}

void CMKA_DefaultAppearance::SetFont(const vx_string& name, float size) {
  if (name.IsEmpty()) return;
  // The slash is optional in the argument. It is removed before encoding and put back after, so
  // "Helv" and "/Helv" give the same entry.
  vx_string bare = name[0] == '/' ? name.Mid(1) : name;
  vx_string entry = "/" + PDF_NameEncode(bare).AsStringC();
  entry += ' ';
  entry += vx_string::FromFloat(size);
  entry += " Tf";
  int start, end;
  if (FindEntry("Tf", 2, start, end)) {
    // The entry starts at its name's slash: white space in front stays.
    int slash = m_csDA.Find('/', start);
    if (slash >= 0 && slash < end) start = slash;
    m_csDA.Delete(start, end - start);
    m_csDA.Insert(start, entry.c_str());
  } else {
    // No blank is needed in between, because the slash that starts the entry already ends the word
    // before it.
    m_csDA += entry;
  }
}

// Lower case operators set the fill colour and upper case ones the stroke colour. Gray is tried
// first, then RGB, then CMYK, so with several present this order decides, not their place in the
// text. On false, tag and n are untouched.
bool CMKA_DefaultAppearance::FindColor(int stroke, const char*& tag, int& n) const {
  static const char* const kFill[] = {"g", "rg", "k"};
  static const char* const kStroke[] = {"G", "RG", "K"};
  static const int kCounts[] = {1, 3, 4};
  for (int i = 0; i < 3; i++) {
    const char* t = stroke ? kStroke[i] : kFill[i];
    if (HasEntry(t, kCounts[i])) {
      tag = t;
      n = kCounts[i];
      return true;
    }
  }
  return false;
}

int CMKA_DefaultAppearance::HasColor(int stroke) const {
  const char* tag;
  int n;
  return FindColor(stroke, tag, n) ? 1 : 0;
}

vx_string CMKA_DefaultAppearance::GetColorString(int stroke) const {
  const char* tag;
  int n;
  return FindColor(stroke, tag, n) ? RebuildEntry(tag, n) : vx_string();
}

// The type is 1 for gray, 2 for RGB and 3 for CMYK, the same numbers SetColor takes. Without a
// colour of that kind both outputs keep their values.
void CMKA_DefaultAppearance::GetColor(unsigned int& color, int& type, int stroke) const {
  const char* tag;
  int n;
  if (!FindColor(stroke, tag, n)) return;
  float v[4];
  for (int i = 0; i < n; i++) v[i] = VXSYS_atof(GetEntryParam(tag, n, i).AsStringC());
  type = n == 1 ? 1 : (n == 3 ? 2 : 3);
  color = n == 1 ? PackGray(v[0])
                 : (n == 3 ? PackRGB(v[0], v[1], v[2]) : PackCMYK(v[0], v[1], v[2], v[3]));
}

void CMKA_DefaultAppearance::SetColor(unsigned int color, int type, int stroke) {
  float r = (float)(color & 0xFF) / 255, g = (float)((color >> 8) & 0xFF) / 255,
        b = (float)((color >> 16) & 0xFF) / 255;
  vx_string entry;
  // Each number brings its own leading blank, which separates the entry from the text in front
  // when it is appended.
  auto num = [&entry](float v) {
    entry += ' ';
    entry += vx_string::FromFloat(v);
  };
  if (type == 1) {
    // The weights add up to 1, so white stays 1, while pure red becomes 0.3.
    num(0.3f * r + 0.59f * g + 0.11f * b);
    entry += stroke ? " G" : " g";
  } else if (type == 2) {
    num(r), num(g), num(b);
    entry += stroke ? " RG" : " rg";
  } else if (type == 3) {
    // The black part is taken out of the three inks.
    float c = 1 - r, m = 1 - g, y = 1 - b;
    float k = c < m ? c : m;
    k = k < y ? k : y;
    num(c - k), num(m - k), num(y - k), num(k);
    entry += stroke ? " K" : " k";
  }
  // The new colour takes the old one's place, whatever its type; with no
  // colour of that kind it is appended, and an unknown type removes it.
  const char* tag = stroke ? "G" : "g";
  // This default pair holds only if FindColor finds nothing. ReplaceOrAppend then finds nothing
  // either and appends the entry.
  int n = 1;
  FindColor(stroke, tag, n);
  ReplaceOrAppend(tag, n, entry);
}

int CMKA_DefaultAppearance::HasHorzScale() const { return HasEntry("Tz", 1); }
int CMKA_DefaultAppearance::HasCharSpace() const { return HasEntry("Tc", 1); }
int CMKA_DefaultAppearance::HasLineLeading() const { return LeadingTag() ? 1 : 0; }
int CMKA_DefaultAppearance::HasTextMatrix() const { return HasEntry("Tm", 6); }

// Both spellings are accepted when reading, with TL preferred, and the tag found is passed on so
// that the operand is read from the same entry.
const char* CMKA_DefaultAppearance::LeadingTag() const {
  if (HasEntry("TL", 1)) return "TL";
  if (HasEntry("Tl", 1)) return "Tl";
  return nullptr;
}

vx_string CMKA_DefaultAppearance::GetHorzScaleString() const { return RebuildEntry("Tz", 1); }
vx_string CMKA_DefaultAppearance::GetCharSpaceString() const { return RebuildEntry("Tc", 1); }
vx_string CMKA_DefaultAppearance::GetLineLeadingString() const {
  const char* tag = LeadingTag();
  return tag ? RebuildEntry(tag, 1) : vx_string();
}
vx_string CMKA_DefaultAppearance::GetTextMatrixString() const { return RebuildEntry("Tm", 6); }

// An empty text leaves scale as it was. With text but no Tz entry it becomes 100, meaning
// unscaled; the two getters below follow the same pattern with 0.
void CMKA_DefaultAppearance::GetHorzScale(float& scale) const {
  if (m_csDA.IsEmpty()) return;
  scale = 100;
  if (HasHorzScale()) scale = VXSYS_atof(GetEntryParam("Tz", 1, 0).AsStringC());
}

void CMKA_DefaultAppearance::GetCharSpace(float& space) const {
  if (m_csDA.IsEmpty()) return;
  space = 0;
  if (HasCharSpace()) space = VXSYS_atof(GetEntryParam("Tc", 1, 0).AsStringC());
}

void CMKA_DefaultAppearance::GetLineLeading(float& leading) const {
  if (m_csDA.IsEmpty()) return;
  leading = 0;
  if (const char* tag = LeadingTag()) leading = VXSYS_atof(GetEntryParam(tag, 1, 0).AsStringC());
}

// Without a Tm entry the result is the identity matrix, so callers can apply it without asking
// HasTextMatrix first.
vx_matrix CMKA_DefaultAppearance::GetTextMatrix() const {
  if (!HasTextMatrix()) return vx_matrix(1, 0, 0, 1, 0, 0);
  float v[6];
  for (int i = 0; i < 6; i++) v[i] = VXSYS_atof(GetEntryParam("Tm", 6, i).AsStringC());
  return vx_matrix(v[0], v[1], v[2], v[3], v[4], v[5]);
}

// The leading blank keeps the number apart from the preceding operator when the entry is appended.
static vx_string NumberEntry(float value, const char* op) {
  vx_string entry = " " + vx_string::FromFloat(value).AsStringC();
  entry += ' ';
  entry += op;
  return entry;
}

void CMKA_DefaultAppearance::SetHorzScale(float scale) {
  ReplaceOrAppend("Tz", 1, NumberEntry(scale, "Tz"));
}

void CMKA_DefaultAppearance::SetCharSpace(float space) {
  ReplaceOrAppend("Tc", 1, NumberEntry(space, "Tc"));
  // ReplaceOrAppend keeps the white space before the old entry and the new one brings its own
  // blank, so the resulting pairs are folded here.
  m_csDA.Replace("  ", " ");
}

void CMKA_DefaultAppearance::SetLineLeading(float leading) {
  const char* tag = LeadingTag();
  // The old entry is found under either spelling, but the new one is written as TL, so an edit
  // also changes Tl to TL.
  ReplaceOrAppend(tag ? tag : "TL", 1, NumberEntry(leading, "TL"));
}

void CMKA_DefaultAppearance::SetTextMatrix(const vx_matrix& m) {
  vx_string entry;
  // The order a to f is the operand order of Tm and the one GetTextMatrix reads back.
  for (float v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    entry += ' ';
    entry += vx_string::FromFloat(v);
  }
  entry += " Tm";
  ReplaceOrAppend("Tm", 6, entry);
}
