/*
 * Sorts font names into base-14 families by looking for known substrings, builds the styled face
 * names and gets a usable font into a document. The bold and italic tests go through
 * GetStandardFont first, so a style suffix counts only on a name that resolves to a base-14
 * family. AddAnnotFont is the one method that works on a document, and no state is kept between
 * calls.
 */
#include "Signature/SG_ReviewFonts.h"

#include "PDFEdit/vxe_fontmap.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"

namespace {

bool Has(const vx_string& name, const char* part) { return name.Find(part) >= 0; }

bool EndsWith(const vx_string& name, const char* tail) {
  vx_string t(tail);
  return name.GetLength() >= t.GetLength() && name.Right(t.GetLength()) == t;
}

}  // namespace

int CSG_ReviewFonts::GetStandardFont(const vx_string& name, vx_string& standard) {
  static const struct {
    const char* part;
    const char* standard;  // null: a system font, not base-14
  } kRows[] = {
      {"CourierNew", nullptr},      {"Courier New", nullptr}, {"Courier", "Courier"},
      {"Helvetica", "Helvetica"},   {"Symbol", "Symbol"},     {"TimesNewRoman", nullptr},
      {"Times New Roman", nullptr}, {"Times", "Times Roman"}, {"ZapfDingbats", "ZapfDingbats"}};
  // The first row found anywhere in the name wins, so the "New" rows must stay ahead of "Courier"
  // and "Times", which they contain. "Courier New" stops at its null row and gives 0, while
  // "Courier-Bold" gives "Courier".
  for (const auto& row : kRows) {
    if (!Has(name, row.part)) continue;
    if (!row.standard) return 0;
    standard = row.standard;
    return 1;
  }
  return 0;
}

vx_string CSG_ReviewFonts::GetScriptName(CRF_Reader*, const vx_string& name) { return name; }

// Expects the family as GetStandardFont spells it. "Times Roman" becomes "Times-Roman",
// "Times-Bold", "Times-Italic" or "Times-BoldItalic"; other families take "Oblique", as in
// "Helvetica-BoldOblique".
vx_string CSG_ReviewFonts::GetFontFullName(const vx_string& name, int bold, int italic) {
  bool times = name == "Times Roman";
  vx_string out = times ? vx_string(bold || italic ? "Times" : "Times-Roman") : name;
  if (bold) {
    out += "-Bold";
    if (italic) out += times ? "Italic" : "Oblique";
  } else if (italic) {
    out += times ? "-Italic" : "-Oblique";
  }
  return out;
}

int CSG_ReviewFonts::GetCharSetByFontName(const vx_wstring&) { return -1; }

int CSG_ReviewFonts::HasBoldItalicFont(const vx_string& name) {
  if (Has(name, "Courier New")) return 0;
  if (Has(name, "Courier") || Has(name, "Helvetica")) return 1;
  if (Has(name, "Times New Roman")) return 0;
  return Has(name, "Times") ? 1 : 0;
}

int CSG_ReviewFonts::IsFontBold(const vx_string& name) {
  vx_string standard;
  return GetStandardFont(name, standard) && Has(name, "-Bold") ? 1 : 0;
}

int CSG_ReviewFonts::IsFontItalic(const vx_string& name) {
  vx_string standard;
  if (!GetStandardFont(name, standard)) return 0;
  return EndsWith(name, "Italic") || EndsWith(name, "Oblique") ? 1 : 0;
}

float CSG_ReviewFonts::GetFontHeight(pdf_font* font, float size) {
  VX_ASSERT(font != nullptr);
  // Ascent and descent are in thousandths of the font size, and descent is normally negative, so
  // subtracting adds it: 750 and -250 at size 12 give 12.
  return static_cast<float>(font->GetAscent() - font->GetDescent()) * size / 1000;
}

pdf_font* CSG_ReviewFonts::AddAnnotFont(CRF_Document* document, const vx_string& name,
                                        vx_string& alias) {
  // Set first so that the caller has a resource name even when there is no form to supply one.
  alias = name;
  pdf_document* pdfDoc = document ? document->GetPDFDocument() : nullptr;
  VX_ASSERT(pdfDoc != nullptr);
  CRF_InterForm* form = RF_GetInterForm(document, 1);
  pdf_interactive_form* pdfForm = form ? form->GetPDFInterForm() : nullptr;
  pdf_font* font = nullptr;
  if (pdfForm && pdfForm->FindFormFont(name, font, alias) && font) return font;
  vx_string wanted = name;
  font = CVXE_FontMap::AddFontToDocument(pdfDoc, wanted, 0);
  if (!font) return nullptr;
  if (pdfForm) pdfForm->AddFormFont(font, alias);
  return font;
}
