// Font maps: which PDF font shows each character of an edit, and the
// resource name under which content streams name that font. Characters are
// whole code points (wchar_t), as the variable-text engine keeps them.
#ifndef VXE_FONTMAP_H
#define VXE_FONTMAP_H

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pdf/pdf_vt.h"
#include "vx/vx_string.h"

class pdf_dictionary;
class pdf_document;
class pdf_font;
class pdf_interactive_form;
class pdf_stream;

// Windows charset codes, as the font manager uses them.
#define VXE_CHARSET_ANSI 0
#define VXE_CHARSET_DEFAULT 1
#define VXE_CHARSET_SYMBOL 2
#define VXE_CHARSET_SHIFTJIS 128
#define VXE_CHARSET_HANGUL 129
#define VXE_CHARSET_GB2312 134
#define VXE_CHARSET_BIG5 136
#define VXE_CHARSET_ARABIC 178
#define VXE_CHARSET_RUSSIAN 204
#define VXE_CHARSET_EASTEUROPE 238

class IVXE_FontMap : public pdfi_vt_fontmapper {
 public:
  ~IVXE_FontMap() override {}
  pdf_font* GetPDFFont(int index) override = 0;
  vx_string GetPDFFontAlias(int index) override = 0;
  virtual int GetWordFontIndex(wchar_t word, int charset, int font_index) = 0;
  virtual int CharCodeFromUnicode(int index, wchar_t word) = 0;
  virtual int CharSetFromUnicode(wchar_t word, int charset) = 0;
};

struct VXE_FontMapData {
  pdf_font* pFont = nullptr;  // owned by the document's font cache
  int nCharset = 0;
  vx_string sFontName;  // the resource alias
};

struct VXE_NativeFont {
  int nCharset = 0;
  vx_string sFontName;
};

class CVXE_FontMap : public IVXE_FontMap {
 public:
  CVXE_FontMap();
  ~CVXE_FontMap() override;
  CVXE_FontMap(const CVXE_FontMap&) = delete;
  CVXE_FontMap& operator=(const CVXE_FontMap&) = delete;

  pdf_font* GetPDFFont(int index) override;
  vx_string GetPDFFontAlias(int index) override;
  int GetWordFontIndex(wchar_t word, int charset, int font_index) override;
  int CharCodeFromUnicode(int index, wchar_t word) override;
  int CharSetFromUnicode(wchar_t word, int charset) override;

  virtual void Initial(const char* font_name = nullptr);
  // A font already in the owner's resources with that base name and charset.
  virtual pdf_font* FindSameFont(const vx_string& name, int charset, vx_string& alias);
  virtual pdf_font* FindFontSameCharset(vx_string& alias, int charset);
  // Told of every font the map takes up, under its alias.
  virtual void AddedFont(pdf_font* font, const vx_string& alias);
  // The document new fonts are added to; the map's own, made on first use.
  virtual pdf_document* GetDocument();

  int GetFontIndex(const vx_string& name, int charset, int find);
  int FindFont(const vx_string& alias, int charset) const;
  int AddFontData(pdf_font* font, const vx_string& alias, int charset);
  const VXE_FontMapData* GetFontMapData(int index) const;
  int GetFontMapCount() const { return static_cast<int>(m_Data.size()); }
  vx_string GetFontName(int index) const;
  bool KnowWord(int index, wchar_t word);
  void Empty();

  // An index for drawing the widget's own marks in a charset: the first
  // entry of that charset under the alias Arial_vexo_XX, made once.
  int GetPDWFontIndex(wchar_t word, int charset);

  static vx_string EncodeFontAlias(const vx_string& name, int charset);
  static vx_string EncodeFontAlias(const vx_string& name);
  static bool IsStandardFont(const vx_string& name);
  static int GetNativeCharset();
  static vx_string GetNativeFont(int charset);
  vx_string GetNativeFontName(int charset);
  static vx_string GetDefaultFontByCharset(int charset);
  // The face installed on this system for a face name that older files and
  // the default table use (SimSun, MS Gothic, Batang, MingLiU, Arial,
  // Tahoma); the name itself when it has no stand-in.
  static vx_string GetInstalledFace(const vx_string& name);

  // Null on failure. An empty name is replaced by the native font of the
  // charset.
  static pdf_font* AddFontToDocument(pdf_document* doc, vx_string& name, unsigned char charset);
  static pdf_font* AddStandardFont(pdf_document* doc, vx_string& name);
  static pdf_font* AddSystemFont(pdf_document* doc, vx_string& name, unsigned char charset);

 protected:
  std::vector<std::unique_ptr<VXE_FontMapData>> m_Data;
  std::vector<VXE_NativeFont> m_NativeFonts;

 private:
  std::unique_ptr<pdf_document> m_pPDFDoc;
  // The entry made for each name and charset asked of GetFontIndex: a font
  // added under another name (the face installed in its place) is found
  // again, never added once more for every character.
  std::map<std::string, int> m_Requested;
  // Characters (with the charset asked) no fallback face covers.
  std::set<long long> m_Uncovered;
};

// The font map of one form widget: its default font comes from the DA and
// DR of the field or form, and every font it takes up is listed in the
// resources of the widget's appearance stream.
class CRF_FontMap : public CVXE_FontMap {
 public:
  CRF_FontMap(pdf_document* doc, pdf_interactive_form* form, pdf_dictionary* annot_dict);
  ~CRF_FontMap() override;

  void Initial(const char* font_name = nullptr) override;
  pdf_font* FindSameFont(const vx_string& name, int charset, vx_string& alias) override;
  pdf_font* FindFontSameCharset(vx_string& alias, int charset) override;
  void AddedFont(pdf_font* font, const vx_string& alias) override;
  pdf_document* GetDocument() override { return m_pPDFDocument; }
  virtual pdf_font* GetDefaultPDFFont() { return m_pDefaultFont; }

  void Reset();
  void SetAPType(const vx_string& type);
  void SetDefaultFont(pdf_font* font, const vx_string& alias);
  pdf_font* GetAnnotDefaultFont(vx_string& alias);
  // Lists the font in the widget's appearance of the current type when it
  // has a whole one; otherwise keeps it for ListFontsIn, never making a
  // stream of its own.
  void AddFontToAnnotDict(pdf_font* font, const vx_string& alias);
  // The fonts taken up with no appearance to list them in, listed in the
  // resources of `stream`, the whole appearance just written.
  void ListFontsIn(pdf_stream* stream) const;
  pdf_font* FindResFontSameCharset(pdf_dictionary* resources, vx_string& alias, int charset);

 private:
  pdf_document* m_pPDFDocument;
  pdf_interactive_form* m_pPDFInterForm;
  pdf_dictionary* m_pAnnotDict;
  pdf_font* m_pDefaultFont = nullptr;
  vx_string m_sDefaultFontName;
  vx_string m_sAPType = "N";
  // Alias and object number of each font waiting for ListFontsIn.
  std::vector<std::pair<vx_string, uint32_t>> m_Unlisted;
};

#endif  // VXE_FONTMAP_H
