// The PDF font: what a font dictionary of a page's resources becomes. Page
// objects measure text with it; text extraction and form appearances turn
// codes into Unicode and back with it. The font kinds (simple, Type 3,
// CID-keyed) derive from it.
//
// Thread contract: a font belongs to its document and so to the thread that
// uses the document.
#ifndef PDF_FONT_H
#define PDF_FONT_H

#include <stdint.h>

#include "vx/vx_coordinates.h"
#include "vx/vx_font.h"
#include "vx/vx_identity.h"
#include "vx/vx_string.h"
#include "vx/vx_system.h"

class pdf_dictionary;
class pdf_document;
class pdf_object;
class pdf_stream_acc;
class pdf_tounicode_map;

#define PDFFONT_TYPE1 1
#define PDFFONT_TRUETYPE 2
#define PDFFONT_TYPE3 3
#define PDFFONT_CIDFONT 4

// Font descriptor flags the font layer tests.
#define PDFFONT_FIXEDPITCH 0x1
#define PDFFONT_SYMBOLIC 0x4
#define PDFFONT_NONSYMBOLIC 0x20
#define PDFFONT_ITALIC 0x40
#define PDFFONT_ALLCAP 0x10000

// The code a font returns for a character it cannot encode.
#define PDFFONT_NO_CODE 0xFFFFFFFFu

class pdf_font : public vx_object {
 public:
  virtual ~pdf_font();

  // Makes and loads the font of a font dictionary by its Subtype; null when
  // it cannot be loaded. The caller owns the result.
  static pdf_font* CreateFontF(pdf_document* doc, pdf_dictionary* dict);
  // The shared font of a standard font name or alias ("Helvetica",
  // "Arial,Bold", ...), made on first request and kept by the font
  // globals; null for any other name.
  static pdf_font* GetStockFont(const vx_stringc& name);

  int GetFontType() const { return m_FontType; }
  // "Type1", "TrueType", "Type3" or "Type0"; empty for any other type.
  vx_string GetFontTypeName() const;
  pdf_dictionary* GetFontDict() const { return m_pFontDict; }
  // The number its dictionary had when the font was made (0 for a direct
  // one). Read without touching the dictionary, which the cache may
  // outlive.
  uint32_t GetFontDictObjNum() const { return m_FontDictObjNum; }
  // The key of the renderer's caches of this font's glyphs.
  uint64_t GetIdentity() const { return m_Identity.Get(); }
  // The document the font belongs to; null for stock fonts.
  pdf_document* GetDocument() const { return m_pDocument; }
  const vx_string& GetBaseFont() const { return m_BaseFont; }
  uint32_t GetFlags() const { return m_Flags; }
  // 1 when the font carries a program (FontFile, FontFile2, FontFile3)
  // that FreeType opened; a rejected program counts as absent.
  VX_BOOL IsEmbedded() const { return m_pFontFile != nullptr; }
  // 1 when the dictionary names a program, opened or not.
  VX_BOOL HasFontFile() const { return m_bHasFontFile; }
  // The face: the embedded program or a substitute; GetFace() may be null.
  vx_font& GetFont() { return m_Font; }
  const vx_font& GetFont() const { return m_Font; }
  int GetAscent() const { return m_Ascent; }
  int GetDescent() const { return m_Descent; }
  int GetItalicAngle() const { return m_ItalicAngle; }
  int GetStemV() const { return m_StemV; }
  // FontBBox: left, bottom, right, top in thousandths of text space.
  const int* GetFontBBox() const { return m_FontBBox; }

  // Codes in a byte string; simple fonts use one byte per code.
  virtual int CountChar(const char* str, int len) const;
  // The code at `offset` in a string of `len` bytes, which moves past it
  // and never beyond len.
  virtual uint32_t GetNextChar(const char* str, int len, int& offset) const;
  // Bytes of a code.
  virtual int GetCharSize(uint32_t code) const;
  // Writes the bytes of a code to out (room for 4); the count written.
  virtual int AppendChar(char* out, uint32_t code) const;
  // The glyph of the face that shows a code, or -1.
  virtual int GlyphFromCharCode(uint32_t code) = 0;
  // Advance in thousandths of text space. `level` counts nested Type 3
  // drawing.
  virtual float GetCharWidthF(uint32_t code, int level = 0) = 0;
  // The face's advance of the code's glyph; 0 without a face or glyph.
  virtual int GetCharTypeWidth(uint32_t code);
  // 1 when the code's glyph comes from the embedded program.
  int IsCharEmbedded(uint32_t code);
  // The outline of the code's glyph in ems, owned by the caller; null
  // without a face or glyph.
  vx_path* LoadGlyphPath(uint32_t code, int dest_width = 0);
  // Glyph box in thousandths of text space, y upward: left, right, and the
  // two y edges in top and bottom.
  virtual void GetCharBBox(uint32_t code, vx_rect& rect, int level = 0) = 0;

  // The text of a code: the ToUnicode map first, then the font's own
  // mapping; empty when neither knows it.
  virtual vx_wstring UnicodeFromCharCode(uint32_t code) const;
  // The character of a code by the font's own mapping alone (its encoding
  // and glyph names, or its CMap and collection), the ToUnicode map left
  // aside: what the glyph drawn is, not what the file says it means. 0
  // when the font does not know it.
  wchar_t FontUnicodeFromCharCode(uint32_t code) const { return _UnicodeFromCharCode(code); }
  // 1 when each code 0-255 gives unicodes[code] as its first character (0
  // where it gives none). The font's side is read once and kept.
  VX_BOOL SameFirstUnicodes(const wchar_t* unicodes) const;
  // 1 when the ToUnicode map holds a text for the code: its author's
  // choice, which extraction keeps as written.
  VX_BOOL HasMappedText(uint32_t code) const;
  // The code of a character; PDFFONT_NO_CODE when the font has none.
  uint32_t CharCodeFromUnicode(wchar_t u) const;
  // The bytes that show a text. Characters the font cannot encode are left
  // out and counted in *unencodable (when given), so a caller can refuse or
  // warn instead of showing wrong text.
  vx_string EncodeString(const vx_wstring& text, int* unencodable = nullptr) const;
  // The text of a shown string; a code without text gives its own value.
  vx_wstring DecodeString(const vx_string& bytes) const;
  // Sum of the advances of the string's codes; 0 for len < 1.
  int GetStringWidth(const char* str, int len);

  // Vertical writing (CID-keyed fonts only).
  virtual VX_BOOL IsVertWriting() const { return FALSE; }
  virtual uint16_t CIDFromCharCode(uint32_t code) const { return (uint16_t)code; }
  virtual void GetVertOrigin(uint16_t cid, short& vx, short& vy) const;
  virtual short GetVertWidth(uint16_t cid) const;

 protected:
  explicit pdf_font(int type);

  // Reads BaseFont and calls _Load.
  int Load();
  virtual int _Load() { return 1; }
  virtual wchar_t _UnicodeFromCharCode(uint32_t code) const {
    (void)code;
    return 0;
  }
  virtual uint32_t _CharCodeFromUnicode(wchar_t u) const {
    (void)u;
    return PDFFONT_NO_CODE;
  }
  void LoadFontDescriptor(pdf_dictionary* descriptor);
  // Fills a missing font box, ascent and descent from the face or glyphs.
  void CheckFontMetrics();
  void LoadUnicodeMap() const;
  // Reads a simple font's Encoding entry into base (PDFFONT_ENCODING_*) and,
  // for a Differences array, a new array of 256 glyph names the caller
  // deletes with delete[].
  void LoadPDFEncoding(pdf_object* encoding, int& base, vx_string*& names, VX_BOOL embedded,
                       VX_BOOL truetype) const;

  int m_FontType;
  vx_identity m_Identity;
  pdf_document* m_pDocument;
  pdf_dictionary* m_pFontDict;
  uint32_t m_FontDictObjNum;
  vx_string m_BaseFont;
  pdf_stream_acc* m_pFontFile;
  VX_BOOL m_bHasFontFile;
  vx_font m_Font;
  mutable pdf_tounicode_map* m_pToUnicodeMap;
  mutable VX_BOOL m_bToUnicodeLoaded;
  mutable wchar_t* m_pFirstUnicodes;
  uint32_t m_Flags;
  int m_FontBBox[4];
  int m_StemV;
  int m_Ascent;
  int m_Descent;
  int m_ItalicAngle;
};

#endif  // PDF_FONT_H
