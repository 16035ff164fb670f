// Fonts added to a document: system TrueType faces written as simple or
// CID-keyed fonts with their widths (no program embedded), and the standard
// Type 1 fonts.
#include <string.h>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_module.h"
#include "vx/vx_font.h"
#include "vx/vx_fontmapper.h"

#include "pdf_codepages.inc"

namespace {

// Windows character sets the writer knows.
const int kCharsetShiftJIS = 128;
const int kCharsetHangul = 129;
const int kCharsetGB2312 = 134;
const int kCharsetBig5 = 136;

// A run in which codes and CIDs rise together. For 231, 32, 125, code 32 is CID 231 and code 125
// is CID 324.
struct cid_range {
  int m_FirstCID;
  int m_FirstCode;
  int m_LastCode;
};

// Only the first m_RangeCount slots of m_Ranges are meaningful; the rest are zero-filled and must
// not be written out as widths.
struct cjk_info {
  int m_Charset;
  const char* m_CMapH;
  const char* m_CMapV;
  const char* m_Ordering;
  int m_Supplement;
  cid_range m_Ranges[4];
  int m_RangeCount;
};

// The last number of each row must match the ranges listed before it. Runs are split where the
// CIDs stop being consecutive: in the first row, code 126 is CID 631 and so cannot continue the
// run that ends with 125 at CID 324.
const cjk_info kCJK[] = {
    {kCharsetShiftJIS,
     "90ms-RKSJ-H",
     "90ms-RKSJ-V",
     "Japan1",
     5,
     {{231, 32, 125}, {326, 160, 160}, {327, 161, 223}, {631, 126, 126}},
     4},
    {kCharsetHangul, "KSCms-UHC-H", "KSCms-UHC-V", "Korea1", 2, {{1, 32, 126}}, 1},
    {kCharsetGB2312, "GBK-EUC-H", "GBK-EUC-V", "GB1", 2, {{7716, 32, 32}, {814, 33, 126}}, 2},
    {kCharsetBig5, "ETenms-B5-H", "ETenms-B5-V", "CNS1", 4, {{1, 32, 126}}, 1},
};

// Null tells AddFont to write a simple font instead of a CID-keyed one.
const cjk_info* FindCJK(int charset) {
  for (const cjk_info& info : kCJK)
    if (info.m_Charset == charset) return &info;
  return nullptr;
}

// m_Unicodes must have 128 entries, one for each code from 128 to 255; AddFont reads them all, and
// 0 marks a code with no character.
struct code_page {
  int m_Charset;
  const uint16_t* m_Unicodes;
};

const code_page kCodePages[] = {
    {222, kCodePage874},  {238, kCodePage1250}, {204, kCodePage1251}, {161, kCodePage1253},
    {162, kCodePage1254}, {177, kCodePage1255}, {178, kCodePage1256}, {186, kCodePage1257},
};

const uint16_t* FindCodePage(int charset) {
  for (const code_page& cp : kCodePages)
    if (cp.m_Charset == charset) return cp.m_Unicodes;
  return nullptr;
}

// The width goes from character to glyph to advance, so u must be a Unicode value. Without a
// loaded face the result is 0.
int GlyphWidth(vx_font* font, vx_unicode_encoding& encoding, wchar_t u) {
  if (!font->GetFace()) return 0;
  return font->GetGlyphWidth(encoding.GlyphFromCharCode((VX_DWORD)u));
}

// One W entry: "first last width" when every width is the same, else
// "first [widths]".
void AppendWidthRange(pdf_array* w, vx_font* font, vx_unicode_encoding& encoding,
                      const cid_range& range) {
  // For the range 1, 32, 126 with every width 500 this writes 1 95 500, where 95 is 1 + 126 - 32.
  // With mixed widths it writes 1 followed by an array of 95 numbers.
  w->AddInteger(range.m_FirstCID);
  int first_width = GlyphWidth(font, encoding, (wchar_t)range.m_FirstCode);
  bool same = true;
  pdf_array* widths = new pdf_array;
  for (int code = range.m_FirstCode; code <= range.m_LastCode; code++) {
    int width = GlyphWidth(font, encoding, (wchar_t)code);
    if (width != first_width) same = false;
    widths->AddInteger(width);
  }
  if (same) {
    // The list was never attached to anything, so it is freed here; in the other branch w takes it
    // over.
    delete widths;
    w->AddInteger(range.m_FirstCID + range.m_LastCode - range.m_FirstCode);
    w->AddInteger(first_width);
  } else {
    w->Add(widths);
  }
}

}  // namespace

// Builds the dictionaries from the face's metrics and then loads the result like any font of the
// document. Japanese, Korean and Chinese character sets give a Type0 font with one descendant,
// others a simple TrueType font. The face itself is only read, so the caller keeps ownership.
pdf_font* pdf_document::AddFont(vx_font* font, int charset, VX_BOOL vertical) {
  if (!font) return nullptr;
  vx_string base_name;
  if (font->GetSubstFont()) {
    base_name = font->GetSubstFont()->m_FamilyName;
    // PDF base names are written without spaces here: "Some Face" becomes "SomeFace".
    base_name.Remove(' ');
  }
  vx_unicode_encoding encoding(font);
  pdf_dictionary* font_dict = new pdf_dictionary;
  font_dict->SetAtName("Type", "Font");
  // The descriptor belongs to the dictionary that describes the glyphs: the font itself when
  // simple, the CID font when there is a descendant. The CID branch changes this pointer.
  pdf_dictionary* descriptor_owner = font_dict;
  int flags = PDFFONT_NONSYMBOLIC;

  const cjk_info* cjk = FindCJK(charset);
  if (cjk) {
    font_dict->SetAtName("Subtype", "Type0");
    font_dict->SetAtName("BaseFont", base_name);
    font_dict->SetAtName("Encoding", vertical ? cjk->m_CMapV : cjk->m_CMapH);
    pdf_dictionary* cid = new pdf_dictionary;
    cid->SetAtName("Type", "Font");
    cid->SetAtName("Subtype", "CIDFontType2");
    cid->SetAtName("BaseFont", base_name);
    pdf_dictionary* info = new pdf_dictionary;
    info->SetAtString("Registry", "Adobe");
    info->SetAtString("Ordering", cjk->m_Ordering);
    info->SetAtInteger("Supplement", cjk->m_Supplement);
    cid->SetAt("CIDSystemInfo", info);
    pdf_array* w = new pdf_array;
    for (int i = 0; i < cjk->m_RangeCount; i++)
      AppendWidthRange(w, font, encoding, cjk->m_Ranges[i]);
    cid->SetAt("W", w);
    // Numbered first because DescendantFonts holds a reference. The descriptor is added to the
    // same dictionary later, through descriptor_owner.
    uint32_t cid_num = AddIndirectObject(cid);
    pdf_array* descendants = new pdf_array;
    descendants->AddReference(this, cid_num);
    font_dict->SetAt("DescendantFonts", descendants);
    descriptor_owner = cid;
  } else {
    pdf_array* widths = new pdf_array;
    // Codes 32 to 127 are common to every simple font and give 96 widths. Branches that cover the
    // upper half add 128 more and must set last_char to 255 to match.
    for (int code = 32; code < 128; code++)
      widths->AddInteger(GlyphWidth(font, encoding, (wchar_t)code));
    int last_char = 127;
    const uint16_t* code_page = FindCodePage(charset);
    if (charset == 0 || charset == 1 || charset == 2) {
      font_dict->SetAtName("Encoding", "WinAnsiEncoding");
      for (int code = 128; code < 256; code++)
        widths->AddInteger(GlyphWidth(font, encoding, (wchar_t)code));
      last_char = 255;
      if (charset == 2) flags = PDFFONT_SYMBOLIC;
    } else if (code_page) {
      pdf_dictionary* enc = new pdf_dictionary;
      enc->SetAtName("BaseEncoding", "WinAnsiEncoding");
      pdf_array* differences = new pdf_array;
      // The single number 128 sets the starting code; the 128 names after it apply to 128, 129 and
      // so on up to 255.
      differences->AddInteger(128);
      for (int i = 0; i < 128; i++) {
        wchar_t u = (wchar_t)code_page[i];
        vx_string name = u ? PDF_AdobeNameFromUnicode(u) : vx_string();
        // An unmapped code still gets a name and a width of 0. Leaving it out would shift each
        // later name and width down by one code.
        differences->AddName(name.IsEmpty() ? vx_string(".notdef") : name);
        widths->AddInteger(u ? GlyphWidth(font, encoding, u) : 0);
      }
      enc->SetAt("Differences", differences);
      font_dict->SetAtReference("Encoding", this, AddIndirectObject(enc));
      last_char = 255;
    }
    // The style suffix is added before the descriptor is built, so BaseFont and FontName stay
    // equal, for example "SomeFace,Bold". CID-keyed fonts get no suffix.
    if (font->IsBold() && font->IsItalic())
      base_name += ",BoldItalic";
    else if (font->IsBold())
      base_name += ",Bold";
    else if (font->IsItalic())
      base_name += ",Italic";
    font_dict->SetAtName("Subtype", "TrueType");
    font_dict->SetAtName("BaseFont", base_name);
    font_dict->SetAtInteger("FirstChar", 32);
    // The widths end where LastChar says: other character sets stop at 127.
    font_dict->SetAtInteger("LastChar", last_char);
    font_dict->SetAt("Widths", widths);
  }
  AddIndirectObject(font_dict);

  pdf_dictionary* descriptor = new pdf_dictionary;
  descriptor->SetAtName("Type", "FontDescriptor");
  descriptor->SetAtName("FontName", base_name);
  descriptor->SetAtInteger("Flags", flags);
  vx_subst_font* subst = font->GetSubstFont();
  // Slant and weight come from the substitution record; a font without one gets 0 for both
  // ItalicAngle and StemV.
  descriptor->SetAtInteger("ItalicAngle", subst ? subst->m_ItalicAngle : 0);
  descriptor->SetAtInteger("Ascent", font->GetFace() ? font->GetAscent() : 0);
  descriptor->SetAtInteger("Descent", font->GetFace() ? font->GetDescent() : 0);
  vx_rect box(0, 0, 0, 0);
  if (font->GetFace()) font->GetBBox(box);
  pdf_array* bbox = new pdf_array;
  bbox->AddInteger(box.left);
  bbox->AddInteger(box.top);
  bbox->AddInteger(box.right);
  bbox->AddInteger(box.bottom);
  descriptor->SetAt("FontBBox", bbox);
  // The stem width is estimated from the weight by integer division: 400 gives 80 and 700 gives
  // 140.
  descriptor->SetAtInteger("StemV", subst ? subst->m_Weight / 5 : 0);
  descriptor_owner->SetAtReference("FontDescriptor", this, AddIndirectObject(descriptor));
  // Loading comes last, when the encoding, widths and descriptor are all in place.
  return LoadFont(font_dict);
}

pdf_font* pdf_document::AddNativeTrueTypeFont(const vx_string& face, unsigned char charset) {
  int code_page = 0;
  // Only the four CJK character sets name a code page for the face search; any other charset
  // passes 0.
  switch (charset) {
    case kCharsetShiftJIS:
      code_page = 932;
      break;
    case kCharsetHangul:
      code_page = 949;
      break;
    case kCharsetGB2312:
      code_page = 936;
      break;
    case kCharsetBig5:
      code_page = 950;
      break;
    default:
      break;
  }
  vx_font* font = new vx_font;
  font->LoadSubst(face, 1, 0, 0, 0, code_page, 0);
  pdf_font* result = AddFont(font, charset, FALSE);
  // The widths and metrics have been copied into dictionaries and LoadFont was given only those,
  // so the face is no longer needed.
  delete font;
  return result;
}

pdf_font* pdf_document::AddStandardFont(const char* name, const pdf_font_encoding* encoding) {
  vx_string standard(name);
  // Only names that VX_GetStandardFontName recognises go further; a null result means that the
  // document was not changed.
  if (standard.IsEmpty() || VX_GetStandardFontName(standard) < 0) return nullptr;
  if (m_pDocPage) {
    // A cached font fits when it is the plain standard font asked for and
    // its dictionary is still one of the document's loaded numbered
    // objects (the cache also holds fonts of dictionaries freed since,
    // which must not be looked at). The cache is searched, not every
    // loaded object: appearances ask once per widget.
    auto fits = [&](const pdf_font* font) {
      return font && font->GetFontType() == PDFFONT_TYPE1 && !font->IsEmbedded() &&
             font->GetBaseFont() == standard;
    };
    vx_array_tmpl<pdf_font*> candidates;
    bool walk = false;
    VX_POSITION pos = m_pDocPage->m_FontMap.GetStartPosition();
    while (pos && !walk) {
      uint64_t key = 0;
      void* value = nullptr;
      m_pDocPage->m_FontMap.GetNextAssoc(pos, key, value);
      pdf_font* font = static_cast<pdf_font*>(value);
      if (!fits(font)) continue;
      // A dictionary numbered after its font was made: only its number in
      // the table tells whether it is still loaded.
      if (!font->GetFontDictObjNum()) walk = true;
      pdf_object* obj = GetLoadedObject(font->GetFontDictObjNum());
      // The number alone is not enough, as another dictionary may hold it by now. The identity
      // must also equal the key under which the font was cached.
      if (obj && obj->GetType() == PDFOBJ_DICTIONARY && obj->GetIdentity() == key)
        candidates.Add(font);
    }
    if (walk) {
      // The walk over loaded objects finds every usable font again, so keeping the partial result
      // would only list some twice.
      candidates.RemoveAll();
      pos = GetStartPosition();
      while (pos) {
        uint32_t objnum = 0;
        pdf_object* obj = nullptr;
        GetNextAssoc(pos, objnum, obj);
        if (!obj || obj->GetType() != PDFOBJ_DICTIONARY) continue;
        if (obj->GetObjNum() == PDF_DELETED_OBJNUM) continue;
        void* value = nullptr;
        // Goes from a loaded dictionary to its cached font, so a font whose dictionary is gone is
        // never reached this way.
        if (m_pDocPage->m_FontMap.Lookup(obj->GetIdentity(), value) &&
            fits(static_cast<pdf_font*>(value)))
          candidates.Add(static_cast<pdf_font*>(value));
      }
    }
    // The cache is a hash map; take the lowest object number so the choice
    // does not depend on its order.
    pdf_font* best = nullptr;
    for (int i = 0; i < candidates.GetSize(); i++) {
      pdf_font* font = candidates[i];
      pdf_dictionary* dict = font->GetFontDict();
      // A dictionary with its own Widths is not the plain font that would be created below, so it
      // is not reused.
      if (!dict || dict->KeyExist("Widths")) continue;
      if (encoding && !font->SameFirstUnicodes(encoding->m_Unicodes)) continue;
      // With matches numbered 12 and 7, the one numbered 7 is chosen whichever comes first.
      if (!best || dict->GetObjNum() < best->GetFontDict()->GetObjNum()) best = font;
    }
    if (best) return best;
  }
  // Nothing in the cache fits, or there is no page data to search, so a new font is written.
  // Encoding is left out when none was asked for or when Realize returns null.
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Font");
  dict->SetAtName("Subtype", "Type1");
  dict->SetAtName("BaseFont", standard);
  if (encoding) {
    pdf_object* enc = encoding->Realize();
    if (enc) dict->SetAt("Encoding", enc);
  }
  AddIndirectObject(dict);
  return LoadFont(dict);
}
