// Fonts added to a document (system TrueType faces by character set, the
// standard Type 1 fonts) and the collection of one resource category over
// the page tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_fontencoding.h"
#include "pdf/pdf_serial.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_font.h"

using namespace pdfopen;

namespace {

std::string Str(const vx_string& s) { return std::string(s.c_str(), s.GetLength()); }

struct new_doc {
  new_doc() { doc.CreateNewDoc(); }
  context_scope ctx;
  pdf_document doc;
};

pdf_font* AddFace(pdf_document& doc, const char* face, int charset, bool vertical) {
  int code_page = charset == 134 ? 936 : charset == 128 ? 932 : 0;
  vx_font font;
  font.LoadSubst(face, 1, 0, 0, 0, code_page, vertical ? 1 : 0);
  return doc.AddFont(&font, charset, vertical ? TRUE : FALSE);
}

struct simple_case {
  int charset;
  const char* encoding;  // "" none, "ref" a Differences dictionary
  int widths;
  int last_char;
  int flags;
};

TEST(DocumentFonts, SimpleTrueTypeByCharset) {
  const simple_case cases[] = {
      {0, "WinAnsiEncoding", 224, 255, 32},
      {1, "WinAnsiEncoding", 224, 255, 32},
      {2, "WinAnsiEncoding", 224, 255, 4},
      {204, "ref", 224, 255, 32},
      {238, "ref", 224, 255, 32},
      // A set without a code page: widths stop at 127 and LastChar says so.
      {77, "", 96, 127, 32},
  };
  for (const simple_case& c : cases) {
    SCOPED_TRACE(c.charset);
    new_doc d;
    pdf_font* font = AddFace(d.doc, "Arial", c.charset, false);
    ASSERT_NE(font, nullptr);
    pdf_dictionary* dict = font->GetFontDict();
    ASSERT_NE(dict->GetObjNum(), 0u);
    EXPECT_EQ(Str(dict->GetString("Subtype")), "TrueType");
    EXPECT_EQ(dict->GetInteger("FirstChar"), 32);
    EXPECT_EQ(dict->GetInteger("LastChar"), c.last_char);
    ASSERT_NE(dict->GetArray("Widths"), nullptr);
    EXPECT_EQ(dict->GetArray("Widths")->GetCount(), c.widths);
    // LastChar - FirstChar + 1 widths, as readers expect.
    EXPECT_EQ(dict->GetArray("Widths")->GetCount(), c.last_char - 32 + 1);
    pdf_dictionary* descriptor = dict->GetDict("FontDescriptor");
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->GetInteger("Flags"), c.flags);
    EXPECT_EQ(descriptor->GetArray("FontBBox")->GetCount(), 4);
    EXPECT_FALSE(descriptor->KeyExist("FontFile2"));
    std::string enc = c.encoding;
    if (enc == "ref") {
      pdf_dictionary* e = dict->GetDict("Encoding");
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(Str(e->GetString("BaseEncoding")), "WinAnsiEncoding");
      pdf_array* diff = e->GetArray("Differences");
      ASSERT_NE(diff, nullptr);
      EXPECT_EQ(diff->GetCount(), 129);
      EXPECT_EQ(diff->GetInteger(0), 128);
    } else if (enc.empty()) {
      EXPECT_FALSE(dict->KeyExist("Encoding"));
    } else {
      EXPECT_EQ(Str(dict->GetString("Encoding")), enc);
    }
    // The space has a width from the face.
    EXPECT_GT(dict->GetArray("Widths")->GetInteger(0), 0);
  }
}

TEST(DocumentFonts, CyrillicDifferencesNameTheCodePage) {
  new_doc d;
  pdf_font* font = AddFace(d.doc, "Arial", 204, false);
  ASSERT_NE(font, nullptr);
  pdf_array* diff = font->GetFontDict()->GetDict("Encoding")->GetArray("Differences");
  // 0xC0 is U+0410 CYRILLIC CAPITAL LETTER A; 0x98 has no character.
  EXPECT_EQ(PDF_UnicodeFromAdobeName(diff->GetString(1 + 0xC0 - 128).c_str()), L'\x0410');
  EXPECT_EQ(Str(diff->GetString(1 + 0x98 - 128)), ".notdef");
  // The loaded font maps the code back to the character.
  EXPECT_EQ(font->UnicodeFromCharCode(0xC0), vx_wstring(L"\x0410"));
}

struct cjk_case {
  int charset;
  bool vertical;
  const char* encoding;
  const char* ordering;
  int supplement;
  int first_cid;
};

TEST(DocumentFonts, CJKType0ByCharset) {
  const cjk_case cases[] = {
      {134, false, "GBK-EUC-H", "GB1", 2, 7716},     {134, true, "GBK-EUC-V", "GB1", 2, 7716},
      {128, false, "90ms-RKSJ-H", "Japan1", 5, 231}, {129, true, "KSCms-UHC-V", "Korea1", 2, 1},
      {136, false, "ETenms-B5-H", "CNS1", 4, 1},
  };
  for (const cjk_case& c : cases) {
    SCOPED_TRACE(c.encoding);
    new_doc d;
    pdf_font* font = AddFace(d.doc, "Noto Sans CJK SC", c.charset, c.vertical);
    ASSERT_NE(font, nullptr);
    pdf_dictionary* dict = font->GetFontDict();
    EXPECT_EQ(Str(dict->GetString("Subtype")), "Type0");
    EXPECT_EQ(Str(dict->GetString("Encoding")), c.encoding);
    pdf_dictionary* cid = dict->GetArray("DescendantFonts")->GetDict(0);
    ASSERT_NE(cid, nullptr);
    EXPECT_NE(cid->GetObjNum(), 0u);
    EXPECT_EQ(Str(cid->GetString("Subtype")), "CIDFontType2");
    pdf_dictionary* info = cid->GetDict("CIDSystemInfo");
    EXPECT_EQ(Str(info->GetString("Registry")), "Adobe");
    EXPECT_EQ(Str(info->GetString("Ordering")), c.ordering);
    EXPECT_EQ(info->GetInteger("Supplement"), c.supplement);
    pdf_array* w = cid->GetArray("W");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetInteger(0), c.first_cid);
    EXPECT_EQ(cid->GetDict("FontDescriptor")->GetInteger("Flags"), 32);
    EXPECT_EQ(font->GetFontType(), PDFFONT_CIDFONT);
    EXPECT_EQ(font->IsVertWriting() ? true : false, c.vertical);
  }
}

TEST(DocumentFonts, CIDWidthRunsOfEqualWidthsAreThreeNumbers) {
  new_doc d;
  pdf_font* font = AddFace(d.doc, "Noto Sans CJK SC", 134, false);
  ASSERT_NE(font, nullptr);
  pdf_array* w = font->GetFontDict()->GetArray("DescendantFonts")->GetDict(0)->GetArray("W");
  // 7716: the space alone, "7716 7716 width"; 814: codes 33-126 of varying
  // widths, "814 [94 widths]".
  ASSERT_EQ(w->GetCount(), 5);
  EXPECT_EQ(w->GetInteger(0), 7716);
  EXPECT_EQ(w->GetInteger(1), 7716);
  EXPECT_GT(w->GetInteger(2), 0);
  EXPECT_EQ(w->GetInteger(3), 814);
  ASSERT_NE(w->GetArray(4), nullptr);
  EXPECT_EQ(w->GetArray(4)->GetCount(), 94);

  // A monospaced face gives one width for the whole run.
  new_doc mono;
  font = AddFace(mono.doc, "Courier New", 129, false);
  ASSERT_NE(font, nullptr);
  w = font->GetFontDict()->GetArray("DescendantFonts")->GetDict(0)->GetArray("W");
  ASSERT_EQ(w->GetCount(), 3);
  EXPECT_EQ(w->GetInteger(0), 1);
  EXPECT_EQ(w->GetInteger(1), 95);
}

TEST(DocumentFonts, NullFace) {
  new_doc d;
  EXPECT_EQ(d.doc.AddFont(nullptr, 0, FALSE), nullptr);
}

TEST(DocumentFonts, NativeTrueTypeFontsBySystemName) {
  new_doc d;
  pdf_font* arial = d.doc.AddNativeTrueTypeFont("Arial", 0);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(arial->GetFontType(), PDFFONT_TRUETYPE);
  EXPECT_FALSE(Str(arial->GetBaseFont()).empty());
  pdf_font* cjk = d.doc.AddNativeTrueTypeFont("Noto Sans CJK SC", 134);
  ASSERT_NE(cjk, nullptr);
  EXPECT_EQ(cjk->GetFontType(), PDFFONT_CIDFONT);
  EXPECT_EQ(Str(cjk->GetFontDict()->GetString("Encoding")), "GBK-EUC-H");
}

TEST(DocumentFonts, StandardFonts) {
  new_doc d;
  pdf_font_encoding winansi(PDFFONT_ENCODING_WINANSI);
  pdf_font* arial = d.doc.AddStandardFont("Arial", &winansi);
  ASSERT_NE(arial, nullptr);
  EXPECT_EQ(Str(arial->GetBaseFont()), "Helvetica");
  EXPECT_EQ(arial->GetFontType(), PDFFONT_TYPE1);
  EXPECT_EQ(Str(arial->GetFontDict()->GetString("Encoding")), "WinAnsiEncoding");
  // The same encoding reuses the font; another encoding or none makes one.
  EXPECT_EQ(d.doc.AddStandardFont("Helvetica", &winansi), arial);
  pdf_font_encoding mac(PDFFONT_ENCODING_MACROMAN);
  pdf_font* mac_font = d.doc.AddStandardFont("Helvetica", &mac);
  ASSERT_NE(mac_font, nullptr);
  EXPECT_NE(mac_font, arial);
  pdf_font* plain = d.doc.AddStandardFont("Times-Roman", nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(d.doc.AddStandardFont("Times-Roman", nullptr), plain);
  EXPECT_EQ(d.doc.AddStandardFont("NoSuchFont", nullptr), nullptr);
  EXPECT_EQ(d.doc.AddStandardFont("", nullptr), nullptr);
}

pdf_dictionary* HelveticaDict() {
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "Font");
  dict->SetAtName("Subtype", "Type1");
  dict->SetAtName("BaseFont", "Helvetica");
  dict->SetAtName("Encoding", "WinAnsiEncoding");
  return dict;
}

// Which loaded font AddStandardFont reuses: one whose dictionary is still a
// live numbered object, the lowest number first; a deleted or released
// dictionary is never handed out (its number would name nothing).
TEST(DocumentFonts, StandardFontReuseTakesLiveNumberedDictionaries) {
  enum { kDirectThenNumbered, kDeleted, kReleased, kLowestNumber };
  for (int kind : {kDirectThenNumbered, kDeleted, kReleased, kLowestNumber}) {
    SCOPED_TRACE(kind);
    new_doc d;
    pdf_font_encoding winansi(PDFFONT_ENCODING_WINANSI);
    pdf_font* expected = nullptr;
    pdf_font* gone = nullptr;
    if (kind == kDirectThenNumbered) {
      pdf_dictionary* dict = HelveticaDict();
      expected = d.doc.LoadFont(dict);
      ASSERT_NE(expected, nullptr);
      ASSERT_NE(d.doc.AddIndirectObject(dict), 0u);
    } else if (kind == kDeleted || kind == kReleased) {
      pdf_dictionary* dict = HelveticaDict();
      uint32_t num = d.doc.AddIndirectObject(dict);
      gone = d.doc.LoadFont(dict);
      ASSERT_NE(gone, nullptr);
      if (kind == kDeleted)
        d.doc.DeleteIndirectObject(num);
      else
        d.doc.ReleaseIndirectObject(num);
    } else {
      pdf_dictionary* low = HelveticaDict();
      pdf_dictionary* high = HelveticaDict();
      d.doc.AddIndirectObject(low);
      d.doc.AddIndirectObject(high);
      ASSERT_NE(d.doc.LoadFont(high), nullptr);
      expected = d.doc.LoadFont(low);
    }
    pdf_font* font = d.doc.AddStandardFont("Helvetica", &winansi);
    ASSERT_NE(font, nullptr);
    if (expected) {
      EXPECT_EQ(font, expected);
    }
    EXPECT_NE(font, gone);
    uint32_t num = font->GetFontDict()->GetObjNum();
    EXPECT_NE(num, 0u);
    EXPECT_NE(num, PDF_DELETED_OBJNUM);
    EXPECT_EQ(d.doc.GetIndirectObject(num), font->GetFontDict());
    // Asked again, the same font.
    EXPECT_EQ(d.doc.AddStandardFont("Helvetica", &winansi), font);
  }
}

std::vector<uint32_t> ResourceNums(pdf_document* doc, const char* category) {
  vx_array_tmpl<void*> out;
  doc->BuildResourceList(category, out);
  std::vector<uint32_t> nums;
  for (int i = 0; i < out.GetSize(); i++) nums.push_back(((pdf_object*)out[i])->GetObjNum());
  return nums;
}

TEST(DocumentFonts, BuildResourceList) {
  context_scope ctx;
  // Pages 3 and 4 share font 5; page 4 draws form 6 whose resources name
  // font 7 and a direct font; the inner node 2 lists a graphics state.
  opened f(BuildPdf({
                        "<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /Resources << /ExtGState << "
                        "/G 8 0 R >> >> >>",
                        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                        "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R /N null >> "
                        "/XObject << /X 6 0 R >> >> >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                        "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 /Resources << "
                        "/Font << /F2 7 "
                        "0 R /F3 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >> "
                        ">>\nstream\n\nendstream",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
                        "<< /Type /ExtGState /ca 0.5 >>",
                    })
               .data);
  ASSERT_EQ(f.result(), 0);
  std::vector<uint32_t> fonts = ResourceNums(f.doc(), "Font");
  // The direct font became object 9.
  EXPECT_EQ(fonts, (std::vector<uint32_t>{5, 7, 9}));
  pdf_dictionary* form_fonts =
      f.doc()->GetIndirectObject(6)->GetDict()->GetDict("Resources")->GetDict("Font");
  EXPECT_EQ(form_fonts->GetElement("F3")->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(ResourceNums(f.doc(), "ExtGState"), (std::vector<uint32_t>{8}));
  EXPECT_TRUE(ResourceNums(f.doc(), "Pattern").empty());
}

TEST(DocumentFonts, BuildResourceListEndsOnLoopingTrees) {
  context_scope ctx;
  // The page tree's node 2 lists itself and a page whose Kids lead back.
  opened f(BuildPdf({
                        "<< /Type /Catalog /Pages 2 0 R >>",
                        "<< /Type /Pages /Count 1 /Kids [2 0 R 3 0 R] >>",
                        "<< /Type /Page /Parent 2 0 R /Kids [2 0 R 3 0 R] /Resources << /Font << "
                        "/F 4 0 R >> >> >>",
                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                    })
               .data);
  ASSERT_EQ(f.result(), 0);
  EXPECT_EQ(ResourceNums(f.doc(), "Font"), (std::vector<uint32_t>{4}));
}

}  // namespace
