// The process-wide font data: the CMap manager and the stock standard
// fonts every document shares.
#include "pdf/pdf_cmap.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_module.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_fontmapper.h"

// Builds the standard fonts on first request and keeps each in a slot that all documents share,
// beside the CMap manager. A request by name becomes an index, goes through the page module to
// this object and comes back with the slot's font, made from a dictionary put together on the
// spot. The slots own the fonts, so a pointer handed out is good only until ClearAll. A font that
// fails to load leaves its slot null, and the next request tries again.
pdf_font_globals::pdf_font_globals() : m_pCMapManager(new pdf_cmap_manager) {
  for (pdf_font*& font : m_StockFonts) font = nullptr;
}

pdf_font_globals::~pdf_font_globals() {
  ClearAll();
  delete m_pCMapManager;
}

void pdf_font_globals::ClearAll() {
  for (pdf_font*& font : m_StockFonts) {
    if (!font) continue;
    // Fetched before the delete, because the font can no longer be asked for its dictionary
    // afterwards.
    pdf_dictionary* dict = font->GetFontDict();
    delete font;
    if (dict) dict->Release();
    font = nullptr;
  }
}

pdf_font* pdf_font_globals::GetStockFont(int index) {
  if (index < 0 || index >= 14) return nullptr;
  if (!m_StockFonts[index]) {
    pdf_dictionary* dict = new pdf_dictionary;
    dict->SetAtName("Type", "Font");
    dict->SetAtName("Subtype", "Type1");
    dict->SetAtName("BaseFont", VX_GetStandardName(index));
    dict->SetAtName("Encoding", "WinAnsiEncoding");
    m_StockFonts[index] = pdf_font::CreateFontF(nullptr, dict);
    if (!m_StockFonts[index]) dict->Release();
  }
  return m_StockFonts[index];
}

pdf_font* pdf_font::GetStockFont(const vx_stringc& name) {
  vx_string normal(name);
  int index = VX_GetStandardFontName(normal);
  if (index < 0) return nullptr;
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  pdf_page_module* page = mgr ? mgr->GetPageModule() : nullptr;
  return page ? page->GetFontGlobals()->GetStockFont(index) : nullptr;
}
