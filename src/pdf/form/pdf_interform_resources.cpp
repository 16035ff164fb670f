// The form dictionary's shared resources: the fonts listed in DR, the
// default appearance and alignment, new resource names, and the
// calculation order.
#include <cstring>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_text.h"
#include "vx/vx_font.h"
#include "vx/vx_fontmgr.h"

namespace {

// Free functions work on any form dictionary, and the class members forward to them with
// m_pFormDict and m_pDocument. Font queries go through one filtered list, built afresh on each
// call, so indexes hold only until the dictionary changes. Functions that add or set take the
// dictionary pointer by reference and create the dictionary on demand, while lookups leave the
// document's form entries alone. A new font gets its tag from GenerateNewResourceName and is
// stored as a reference. The calculation order is handled the same way, as an array of references
// to field dictionaries.
pdf_dictionary* FontsOf(const pdf_dictionary* formDict) {
  pdf_dictionary* dr = formDict ? formDict->GetDict("DR") : nullptr;
  return dr ? dr->GetDict("Font") : nullptr;
}

// The tags of the listed fonts in the dictionary's order, with their
// dictionaries.
void ListFonts(const pdf_dictionary* formDict, vx_objectarray_tmpl<vx_string>& tags,
               vx_array_tmpl<pdf_dictionary*>& dicts) {
  // Both arrays grow together, so tags[i] always belongs to dicts[i]. An entry that is not a plain
  // dictionary with Type Font is skipped and takes no index.
  pdf_dictionary* fonts = FontsOf(formDict);
  if (!fonts) return;
  VX_POSITION pos = fonts->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* value = fonts->GetNextElement(pos, key);
    pdf_object* direct = value ? value->GetDirect() : nullptr;
    pdf_dictionary* dict = direct ? direct->GetDict() : nullptr;
    if (!dict || direct->GetType() != PDFOBJ_DICTIONARY || dict->GetString("Type") != "Font")
      continue;
    tags.Add(key);
    dicts.Add(dict);
  }
}

// Works on its own copy, so the caller's string keeps its spaces.
vx_string NoSpaces(vx_string s) {
  s.Remove(' ');
  return s;
}

// Gives -1 for a null font or one without a substitute. No unsigned char charset equals -1, so
// such a font never matches a charset search.
int FontCharset(const pdf_font* font) {
  const vx_subst_font* subst = font ? font->GetFont().GetSubstFont() : nullptr;
  return subst ? subst->m_Charset : -1;
}

// A charset outside the four cases gives 0; AddSystemFont hands the result to LoadSubst, so
// charset 128 arrives there as 932.
int CodePageOf(int charset) {
  switch (charset) {
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    default:
      return 0;
  }
}

}  // namespace

// ------------------------------------------------------------------ free functions

void InitInterFormDict(pdf_dictionary*& formDict, pdf_document* doc) {
  if (!doc) return;
  if (!formDict) {
    // The root is checked before anything is allocated, since a new dictionary with no root to
    // hang from would belong to no form.
    if (!doc->GetRoot()) return;
    formDict = new pdf_dictionary;
    uint32_t num = doc->AddIndirectObject(formDict);
    doc->GetRoot()->SetAtReference("AcroForm", doc, num);
  }
  vx_string da;
  // A Helvetica is listed only when DR is absent. formDict is already set here, so
  // AddInterFormFont does not call back into this function.
  if (!formDict->KeyExist("DR")) {
    pdf_font* font = pdf_interactive_form::AddStandardFont(doc, "Helvetica");
    vx_string tag;
    if (font) AddInterFormFont(formDict, doc, font, tag);
    // The default appearance names the font it lists, so text drawn with
    // it has a font; the native-font hooks of this platform add none.
    if (!tag.IsEmpty()) da = "/" + PDF_NameEncode(tag) + " 0 Tf";
  }
  // With the tag Helv the string becomes "/Helv 0 Tf 0 g"; with no font added it is just "0 g".
  if (!da.IsEmpty()) da += " ";
  da += "0 g";
  // A DA already present is kept, even when a font was added above.
  if (!formDict->KeyExist("DA")) formDict->SetAtString("DA", da);
}

// Counts only the entries that pass the filter in ListFonts, so valid indexes for GetInterFormFont
// run from 0 to this count minus one.
int CountInterFormFonts(const pdf_dictionary* formDict) {
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  return tags.GetSize();
}

// The tag is written only when the font loads. A negative index turns into a huge unsigned value
// and is refused by the same range check.
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, unsigned int index,
                           vx_string& tag) {
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  if (!doc || index >= (unsigned int)tags.GetSize()) return nullptr;
  pdf_font* font = doc->LoadFont(dicts[(int)index]);
  if (font) tag = tags[(int)index];
  return font;
}

// Expects the tag in its escaped form, as written in a DA string, and decodes it once: "A#20B"
// looks up the key "A B". The Type test matches the one in ListFonts, so both routes accept the
// same kind of entry.
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string tag) {
  pdf_dictionary* fonts = FontsOf(formDict);
  if (!fonts || !doc || tag.IsEmpty()) return nullptr;
  pdf_dictionary* dict = fonts->GetDict(PDF_NameDecode(tag).AsStringC());
  if (!dict || dict->GetString("Type") != "Font") return nullptr;
  return doc->LoadFont(dict);
}

// Spaces are removed from the listed base font names but not from fontName, so pass it without
// spaces. Fonts are loaded one by one until the first match.
pdf_font* GetInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string fontName,
                           vx_string& tag) {
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  for (int i = 0; doc && i < tags.GetSize(); i++) {
    pdf_font* font = doc->LoadFont(dicts[i]);
    if (font && NoSpaces(font->GetBaseFont()) == fontName) {
      tag = tags[i];
      return font;
    }
  }
  return nullptr;
}

// Returns the first listed font whose substitute has this charset; later ones are not considered,
// and the tag is left alone when none fits.
pdf_font* GetNativeInterFormFont(const pdf_dictionary* formDict, pdf_document* doc,
                                 unsigned char charset, vx_string& tag) {
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  for (int i = 0; doc && i < tags.GetSize(); i++) {
    pdf_font* font = doc->LoadFont(dicts[i]);
    if (font && FontCharset(font) == (int)charset) {
      tag = tags[i];
      return font;
    }
  }
  return nullptr;
}

pdf_font* GetNativeInterFormFont(const pdf_dictionary* formDict, pdf_document* doc,
                                 vx_string& tag) {
  tag.Empty();
  int native = vx_font_mgr::GetNativeCharset();
  pdf_font* def = GetDefaultInterFormFont(formDict, doc);
  // The default font wins over an earlier listed one when its charset is the native one, but only
  // if it is also listed, because the caller needs a tag for it.
  if (def && FontCharset(def) == native && FindInterFormFont(formDict, def, tag)) return def;
  return GetNativeInterFormFont(formDict, doc, (unsigned char)native, tag);
}

// Matches by dictionary identity, not by name, and loads nothing: another font with the same base
// name is not found. The tag stays untouched on FALSE, which AddInterFormFont relies on to keep
// the caller's suggested name.
VX_BOOL FindInterFormFont(const pdf_dictionary* formDict, const pdf_font* font, vx_string& tag) {
  if (!font) return FALSE;
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  for (int i = 0; i < tags.GetSize(); i++) {
    if (dicts[i] == font->GetFontDict()) {
      tag = tags[i];
      return TRUE;
    }
  }
  return FALSE;
}

// Spaces are ignored on both sides. The font argument is overwritten with each candidate along the
// way, so it is meaningful only when the result is TRUE.
VX_BOOL FindInterFormFont(const pdf_dictionary* formDict, pdf_document* doc, vx_string fontName,
                          pdf_font*& font, vx_string& tag) {
  font = nullptr;
  vx_string wanted = NoSpaces(fontName);
  vx_objectarray_tmpl<vx_string> tags;
  vx_array_tmpl<pdf_dictionary*> dicts;
  ListFonts(formDict, tags, dicts);
  for (int i = 0; doc && i < tags.GetSize(); i++) {
    font = doc->LoadFont(dicts[i]);
    if (font && NoSpaces(font->GetBaseFont()) == wanted) {
      tag = tags[i];
      return TRUE;
    }
  }
  return FALSE;
}

// The tag works both ways: on entry it suggests a name, on return it holds the one in use. A font
// already listed keeps its existing tag and the suggestion is dropped.
void AddInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, const pdf_font* font,
                      vx_string& tag) {
  if (!font || !doc) return;
  if (!formDict) InitInterFormDict(formDict, doc);
  if (!formDict) return;
  if (FindInterFormFont(formDict, font, tag)) return;
  pdf_dictionary* dr = formDict->GetDict("DR");
  if (!dr) {
    dr = new pdf_dictionary;
    formDict->SetAt("DR", dr);
  }
  pdf_dictionary* fonts = dr->GetDict("Font");
  if (!fonts) {
    fonts = new pdf_dictionary;
    dr->SetAt("Font", fonts);
  }
  if (tag.IsEmpty()) tag = font->GetBaseFont();
  tag.Remove(' ');
  // "Arial Black" loses its space and is cut to "Aria", or "Arial" if that is taken. The generator
  // drops characters that need escaping, so the key reads the same encoded or not.
  tag = pdf_interactive_form::GenerateNewResourceName(dr, "Font", 4, tag.c_str());
  pdf_dictionary* dict = font->GetFontDict();
  if (!dict) return;
  // A reference needs an object number, so a dictionary that has none is first added to the
  // document.
  if (dict->GetObjNum() == 0) doc->AddIndirectObject(dict);
  fonts->SetAtReference(tag.AsStringC(), doc, dict->GetObjNum());
}

// Only looks among the listed fonts. Nothing is added beyond what InitInterFormDict puts into a
// new form dictionary, so the result is null when no listed font has the charset.
pdf_font* AddNativeInterFormFont(pdf_dictionary*& formDict, pdf_document* doc,
                                 unsigned char charset, vx_string& tag) {
  if (!formDict) InitInterFormDict(formDict, doc);
  return GetNativeInterFormFont(formDict, doc, charset, tag);
}

pdf_font* AddNativeInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, vx_string& tag) {
  return AddNativeInterFormFont(formDict, doc, (unsigned char)vx_font_mgr::GetNativeCharset(), tag);
}

// Removes the entry under the first tag that leads to the font's dictionary; a second tag for the
// same dictionary stays.
void RemoveInterFormFont(pdf_dictionary* formDict, const pdf_font* font) {
  vx_string tag;
  if (FindInterFormFont(formDict, font, tag)) RemoveInterFormFont(formDict, tag);
}

// DA is not changed. If it still names the removed tag, GetDefaultInterFormFont finds no entry and
// returns null.
void RemoveInterFormFont(pdf_dictionary* formDict, vx_string tag) {
  pdf_dictionary* fonts = FontsOf(formDict);
  if (fonts && !tag.IsEmpty()) fonts->RemoveAt(tag.AsStringC());
}

pdf_font* GetDefaultInterFormFont(const pdf_dictionary* formDict, pdf_document* doc) {
  if (!formDict) return nullptr;
  vx_string name;
  float size = 0;
  pdf_default_appearance(formDict->GetString("DA")).GetFont(name, size);
  if (name.IsEmpty()) return nullptr;
  // The lookup by tag decodes its argument, so the name is encoded first; otherwise a "#" inside
  // it would be read as an escape.
  return GetInterFormFont(formDict, doc, PDF_NameEncode(name));
}

// The font must already be listed in DR, since DA can refer to it only by tag; for an unlisted
// font DA stays as it was.
void SetDefaultInterFormFont(pdf_dictionary*& formDict, pdf_document* doc, const pdf_font* font) {
  if (!font) return;
  if (!formDict) InitInterFormDict(formDict, doc);
  vx_string tag;
  if (!formDict || !FindInterFormFont(formDict, font, tag)) return;
  pdf_default_appearance da(formDict->GetString("DA"));
  // The old name is read only because GetFont delivers it with the size, which is carried over to
  // the new font.
  vx_string old_name;
  float size = 0;
  da.GetFont(old_name, size);
  da.SetFont(tag, size);
  formDict->SetAtString("DA", da.m_csDA);
}

// ------------------------------------------------------------------ members

void pdf_interactive_form::InitFormDict() { InitInterFormDict(m_pFormDict, m_pDocument); }

int pdf_interactive_form::GetFormAlignment() const {
  return m_pFormDict ? m_pFormDict->GetInteger("Q") : 0;
}

// Setters create the form dictionary when needed; the getters do not, so reading from a document
// without a form leaves it without one.
void pdf_interactive_form::SetFormAlignment(int q) {
  InitFormDict();
  if (m_pFormDict) m_pFormDict->SetAtInteger("Q", q);
}

pdf_default_appearance pdf_interactive_form::GetDefaultAppearance() const {
  return pdf_default_appearance(m_pFormDict ? m_pFormDict->GetString("DA") : vx_string());
}

void pdf_interactive_form::SetDefaultAppearance(const pdf_default_appearance& da) {
  InitFormDict();
  if (!m_pFormDict) return;
  // An empty appearance removes the key instead of storing an empty string. The next call that
  // runs InitFormDict finds DA missing and writes one again.
  if (da.m_csDA.IsEmpty())
    m_pFormDict->RemoveAt("DA");
  else
    m_pFormDict->SetAtString("DA", da.m_csDA);
}

vx_string pdf_interactive_form::GenerateNewResourceName(const pdf_dictionary* resources,
                                                        const char* type, int minLength,
                                                        const char* prefix) {
  vx_string category(type ? type : "");
  // Only printable ASCII that needs no escape: a prefix taken from a font's
  // name may be UTF-8, and cutting it to a length would split a character,
  // leaving a name no reader can decode.
  vx_string pre;
  for (const char* p = prefix ? prefix : ""; *p; p++) {
    const unsigned char c = (unsigned char)*p;
    if (c > 0x20 && c < 0x7F && !strchr("()<>[]{}/%#", c)) pre += (char)c;
  }
  // Reached when the prefix is null, empty, or loses all its characters to the filter, as a name
  // entirely in non-ASCII bytes does.
  if (pre.IsEmpty()) {
    if (category == "ExtGState")
      pre = "GS";
    else if (category == "ColorSpace")
      pre = "CS";
    else if (category == "Font")
      pre = "ZiTi";
    else
      pre = "Res";
  }
  vx_string candidate;
  int m;
  // With a minLength of 4, "Helvetica" is cut to "Helv", while "AB" is padded with its position
  // digits to "AB23". Without a minimum the whole prefix is the first candidate.
  if (minLength > 0) {
    candidate = pre.Left(minLength);
    for (m = candidate.GetLength(); m < minLength; m++) candidate += (char)('0' + m % 10);
    m = minLength;
  } else {
    candidate = pre;
    m = pre.GetLength();
  }
  // With no dictionary for the category nothing can collide, so the first candidate is returned
  // unchecked.
  pdf_dictionary* dict = resources ? resources->GetDict(category.AsStringC()) : nullptr;
  if (!dict) return candidate;
  // Each collision makes the candidate one character longer, so no name is tried twice and the
  // loop ends. Characters come from the rest of the prefix first ("Helv" becomes "Helve"), then
  // digits.
  while (dict->KeyExist(candidate.AsStringC())) {
    if (m < pre.GetLength()) {
      candidate += pre[m];
      m += 2;
    } else {
      candidate += (char)('0' + m % 10);
      m++;
    }
  }
  return candidate;
}

pdf_font* pdf_interactive_form::AddStandardFont(const pdf_document* doc, vx_string name) {
  if (!doc || name.IsEmpty()) return nullptr;
  pdf_document* d = const_cast<pdf_document*>(doc);
  // ZapfDingbats has a symbol encoding of its own, so it is added without the WinAnsi encoding the
  // other names get.
  if (name == "ZapfDingbats") return d->AddStandardFont(name.c_str(), nullptr);
  pdf_font_encoding winansi(PDFFONT_ENCODING_WINANSI);
  return d->AddStandardFont(name.c_str(), &winansi);
}

pdf_font* pdf_interactive_form::AddSystemFont(const pdf_document* doc, vx_string faceName,
                                              unsigned char charset) {
  if (!doc || faceName.IsEmpty()) return nullptr;
  // Charset 1 is replaced by the native charset, and both the code page and the AddFont call use
  // the replaced value.
  int set = charset == 1 ? vx_font_mgr::GetNativeCharset() : charset;
  vx_font* face = new vx_font;
  face->LoadSubst(faceName, 1, 0, 0, 0, CodePageOf(set), 0);
  pdf_font* font = const_cast<pdf_document*>(doc)->AddFont(face, set, FALSE);
  // The face is a temporary owned here, released whether or not AddFont returned a font.
  delete face;
  return font;
}

pdf_font* pdf_interactive_form::AddSystemFont(const pdf_document* doc, vx_wstring faceName,
                                              unsigned char charset) {
  return AddSystemFont(doc, faceName.UTF8Encode(), charset);
}

// The default and native font hooks yield null or an empty name for every argument, so callers
// need a path that works without a font.
pdf_font* pdf_interactive_form::AddSystemDefaultFont(const pdf_document*) { return nullptr; }
vx_string pdf_interactive_form::GetNativeFont(unsigned char, void*) { return vx_string(); }
vx_string pdf_interactive_form::GetNativeFont(void*) { return vx_string(); }
pdf_font* pdf_interactive_form::AddNativeFont(unsigned char, const pdf_document*) {
  return nullptr;
}
pdf_font* pdf_interactive_form::AddNativeFont(const pdf_document*) { return nullptr; }

int pdf_interactive_form::CountFormFonts() const { return CountInterFormFonts(m_pFormDict); }
pdf_font* pdf_interactive_form::GetFormFont(unsigned int index, vx_string& tag) const {
  return GetInterFormFont(m_pFormDict, m_pDocument, index, tag);
}
pdf_font* pdf_interactive_form::GetFormFont(vx_string tag) const {
  return GetInterFormFont(m_pFormDict, m_pDocument, tag);
}
pdf_font* pdf_interactive_form::GetFormFont(vx_string fontName, vx_string& tag) const {
  return GetInterFormFont(m_pFormDict, m_pDocument, fontName, tag);
}
pdf_font* pdf_interactive_form::GetNativeFormFont(unsigned char charset, vx_string& tag) const {
  return GetNativeInterFormFont(m_pFormDict, m_pDocument, charset, tag);
}
pdf_font* pdf_interactive_form::GetNativeFormFont(vx_string& tag) const {
  return GetNativeInterFormFont(m_pFormDict, m_pDocument, tag);
}
VX_BOOL pdf_interactive_form::FindFormFont(const pdf_font* font, vx_string& tag) const {
  return FindInterFormFont(m_pFormDict, font, tag);
}
VX_BOOL pdf_interactive_form::FindFormFont(vx_string fontName, pdf_font*& font,
                                           vx_string& tag) const {
  return FindInterFormFont(m_pFormDict, m_pDocument, fontName, font, tag);
}
// m_pFormDict is passed by reference: when the form has no dictionary yet, the one created inside
// is stored in the member.
void pdf_interactive_form::AddFormFont(const pdf_font* font, vx_string& tag) {
  AddInterFormFont(m_pFormDict, m_pDocument, font, tag);
}
pdf_font* pdf_interactive_form::AddNativeFormFont(unsigned char charset, vx_string& tag) {
  return AddNativeInterFormFont(m_pFormDict, m_pDocument, charset, tag);
}
pdf_font* pdf_interactive_form::AddNativeFormFont(vx_string& tag) {
  return AddNativeInterFormFont(m_pFormDict, m_pDocument, tag);
}
void pdf_interactive_form::RemoveFormFont(const pdf_font* font) {
  RemoveInterFormFont(m_pFormDict, font);
}
void pdf_interactive_form::RemoveFormFont(vx_string tag) { RemoveInterFormFont(m_pFormDict, tag); }
pdf_font* pdf_interactive_form::GetDefaultFormFont() const {
  return GetDefaultInterFormFont(m_pFormDict, m_pDocument);
}
void pdf_interactive_form::SetDefaultFormFont(const pdf_font* font) {
  SetDefaultInterFormFont(m_pFormDict, m_pDocument, font);
}

// ------------------------------------------------------------------ calculation order

namespace {

// Gives null for an entry that is not a dictionary, so a damaged array can still be walked by
// index.
pdf_dictionary* ElementDict(pdf_array* array, int i) {
  pdf_object* value = array->GetElementValue(i);
  return value && value->GetType() == PDFOBJ_DICTIONARY ? value->GetDict() : nullptr;
}

}  // namespace

// Counts raw entries, including those for which GetFieldInCalculationOrder returns null.
int pdf_interactive_form::CountFieldsInCalculationOrder() const {
  pdf_array* co = m_pFormDict ? m_pFormDict->GetArray("CO") : nullptr;
  return co ? co->GetCount() : 0;
}

// The entry is turned into a field by its full name through the field tree, so the result is null
// when the tree has no field of that name.
pdf_form_field* pdf_interactive_form::GetFieldInCalculationOrder(int index) const {
  pdf_array* co = m_pFormDict ? m_pFormDict->GetArray("CO") : nullptr;
  if (!co || index < 0 || index >= co->GetCount()) return nullptr;
  pdf_dictionary* dict = ElementDict(co, index);
  return dict ? m_pFieldTree->GetField(PDF_GetFullName(dict)) : nullptr;
}

int pdf_interactive_form::FindFieldInCalculationOrder(const pdf_form_field* field) const {
  pdf_array* co = m_pFormDict ? m_pFormDict->GetArray("CO") : nullptr;
  if (!co || !field) return -1;
  for (int i = 0; i < co->GetCount(); i++)
    if (ElementDict(co, i) == field->GetFieldDict()) return i;
  return -1;
}

// A field already in the order stays where it is and its current index is returned, whatever index
// was asked for; MoveFieldInCalculationOrder changes a position.
int pdf_interactive_form::InsertFieldInCalculationOrder(const pdf_form_field* field, int index) {
  if (!field || !field->GetFieldDict()) return -1;
  int existing = FindFieldInCalculationOrder(field);
  if (existing >= 0) return existing;
  InitFormDict();
  if (!m_pFormDict) return -1;
  pdf_array* co = m_pFormDict->GetArray("CO");
  if (!co) {
    co = new pdf_array;
    m_pFormDict->SetAt("CO", co);
  }
  pdf_dictionary* dict = field->GetFieldDict();
  if (dict->GetObjNum() == 0) m_pDocument->AddIndirectObject(dict);
  // A negative index, or one at or past the end, appends: with three entries, both -1 and 3 put
  // the field at 3.
  if (index < 0 || index >= co->GetCount()) {
    co->AddReference(m_pDocument, dict->GetObjNum());
    return co->GetCount() - 1;
  }
  co->InsertAt(index, new pdf_reference(m_pDocument, dict->GetObjNum()));
  return index;
}

// The index refers to the array before the move, and the field lands in front of the entry that
// stood there. The return value is its final position, which can be one lower than the index asked
// for.
int pdf_interactive_form::MoveFieldInCalculationOrder(const pdf_form_field* field, int index) {
  int p = FindFieldInCalculationOrder(field);
  if (p < 0) return -1;
  if (index == p) return p;
  pdf_array* co = m_pFormDict->GetArray("CO");
  co->RemoveAt(p);
  // Taking the field out shifts later entries down by one. In A B C D, moving A to 3 leaves B C D,
  // the index becomes 2, and the result is B C A D. Moving D to 1 needs no shift and gives A D B
  // C.
  if (p < index) index--;
  // An index outside the array moves the field to the end.
  if (index < 0 || index >= co->GetCount()) {
    co->AddReference(m_pDocument, field->GetFieldDict()->GetObjNum());
    return co->GetCount() - 1;
  }
  co->InsertAt(index, new pdf_reference(m_pDocument, field->GetFieldDict()->GetObjNum()));
  return index;
}

void pdf_interactive_form::RemoveFieldInCalculationOrder(const pdf_form_field* field) {
  int p = FindFieldInCalculationOrder(field);
  // A found index implies that the form dictionary and its CO array exist, so neither is tested
  // again. Only the first entry for the field is removed.
  if (p >= 0) m_pFormDict->GetArray("CO")->RemoveAt(p);
}
