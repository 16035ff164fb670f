// Variable text: lifecycle, settings, word places and low-level access.
#include "pdf/pdf_vt.h"

#include <algorithm>

#include "pdf/pdf_vt_iterator.h"
#include "pdf_vt_section.h"

pdf_vt::pdf_vt() {}

pdf_vt::~pdf_vt() {
  delete m_pIterator;
  ResetSectionArray();
}

pdfi_vt_provider* pdf_vt::SetProvider(pdfi_vt_provider* provider) {
  pdfi_vt_provider* old = m_pProvider;
  m_pProvider = provider;
  return old;
}

void pdf_vt::Initialize() {
  if (m_bInitialized) return;
  pdf_vt_sectioninfo info;
  if (m_bRichText) {
    info.pProps = new pdf_vt_secionprops;
    info.pWordDefaults = new pdf_vt_wordprops;
    info.pWordDefaults->nFont = GetDefaultFontIndex();
    info.pWordDefaults->fSize = 18;
  }
  // Initialize runs before the flag is set, so the section is never refused.
  AddSection(pdf_vt_wordplace(0, -1, -1), info);
  pdf_vt_lineinfo line;
  int font = GetDefaultFontIndex();
  line.fAscent = GetFontAscent(font, m_fFontSize);
  line.fDescent = GetFontDescent(font, m_fFontSize);
  if (pdf_vt_typeset_section* section = GetSection(0)) {
    section->AddLine(line);
    section->ResetLinePlace();
  }
  m_bInitialized = 1;
}

void pdf_vt::ResetAll() {
  ResetSectionArray();
  m_bInitialized = 0;
}

void pdf_vt::ResetSectionArray() {
  for (pdf_vt_typeset_section* section : m_Sections) delete section;
  m_Sections.clear();
}

pdf_vt_iterator* pdf_vt::GetIterator() {
  if (!m_pIterator) m_pIterator = new pdf_vt_iterator(this);
  return m_pIterator;
}

pdf_vt* pdf_vt::Clone() const {
  pdf_vt* vt = new pdf_vt;
  vt->m_rcPlate = m_rcPlate;
  vt->m_rcContent = m_rcContent;
  vt->m_nLimitChar = m_nLimitChar;
  vt->m_nCharArray = m_nCharArray;
  vt->m_bMultiLine = m_bMultiLine;
  vt->m_bAutoReturn = m_bAutoReturn;
  vt->m_bAutoFontSize = m_bAutoFontSize;
  vt->m_nAlignment = m_nAlignment;
  vt->m_fLineLeading = m_fLineLeading;
  vt->m_fCharSpace = m_fCharSpace;
  vt->m_nHorzScale = m_nHorzScale;
  vt->m_wPasswordChar = m_wPasswordChar;
  vt->m_fFontSize = m_fFontSize;
  vt->m_bInitialized = m_bInitialized;
  vt->m_bRichText = m_bRichText;
  vt->m_bVisibleOnly = m_bVisibleOnly;
  for (const pdf_vt_typeset_section* section : m_Sections) {
    pdf_vt_typeset_section* copy = new pdf_vt_typeset_section(vt);
    copy->Copy(*section);
    vt->m_Sections.push_back(copy);
  }
  if (m_pIterator) vt->GetIterator()->SetAt(m_pIterator->GetAt());
  return vt;
}

// --- Section array --------------------------------------------------------

void pdf_vt::InsertSectionObject(int index, pdf_vt_typeset_section* section) {
  index = std::max(0, std::min(index, CountSections()));
  m_Sections.insert(m_Sections.begin() + index, section);
  RenumberSections(index);
}

void pdf_vt::RemoveSection(int index) {
  if (index < 0 || index >= CountSections()) return;
  delete m_Sections[index];
  m_Sections.erase(m_Sections.begin() + index);
  RenumberSections(index);
}

// Section indices follow every insertion and removal at once, so that the
// places a section gives stay right between an edit and the next layout.
void pdf_vt::RenumberSections(int from) {
  for (int i = std::max(from, 0); i < CountSections(); i++) m_Sections[i]->SetIndex(i);
}

// --- Word places ----------------------------------------------------------

pdf_vt_wordplace pdf_vt::GetBeginWordPlace() const {
  return m_bInitialized ? pdf_vt_wordplace(0, 0, -1) : pdf_vt_wordplace();
}

pdf_vt_wordplace pdf_vt::GetEndWordPlace() const {
  if (m_Sections.empty()) return pdf_vt_wordplace();
  return m_Sections.back()->GetEndWordPlace();
}

void pdf_vt::UpdateWordPlace(pdf_vt_wordplace& place) const {
  if (place.nSec < 0) {
    place = GetBeginWordPlace();
    return;
  }
  if (place.nSec >= CountSections()) {
    place = GetEndWordPlace();
    return;
  }
  if (place.nWord == -1 && place.nLine > 0) place = GetPrevWordPlace(place);
  if (pdf_vt_typeset_section* section = GetSection(place.nSec)) section->UpdateWordPlace(place);
}

pdf_vt_wordplace pdf_vt::GetPrevWordPlace(const pdf_vt_wordplace& place) const {
  if (m_Sections.empty()) return place;
  if (place.nSec < 0) return GetBeginWordPlace();
  if (place.nSec >= CountSections()) return GetEndWordPlace();
  const pdf_vt_typeset_section* section = m_Sections[place.nSec];
  if (place > section->GetBeginWordPlace()) return section->GetPrevWordPlace(place);
  if (place.nSec > 0) return m_Sections[place.nSec - 1]->GetEndWordPlace();
  return GetBeginWordPlace();
}

pdf_vt_wordplace pdf_vt::GetNextWordPlace(const pdf_vt_wordplace& place) const {
  if (m_Sections.empty()) return place;
  if (place.nSec < 0) return GetBeginWordPlace();
  if (place.nSec >= CountSections()) return GetEndWordPlace();
  const pdf_vt_typeset_section* section = m_Sections[place.nSec];
  if (place < section->GetEndWordPlace()) return section->GetNextWordPlace(place);
  if (place.nSec + 1 < CountSections()) return m_Sections[place.nSec + 1]->GetBeginWordPlace();
  return GetEndWordPlace();
}

pdf_vt_wordplace pdf_vt::GetLineBeginPlace(const pdf_vt_wordplace& place) const {
  return pdf_vt_wordplace(place.nSec, place.nLine, -1);
}

pdf_vt_wordplace pdf_vt::GetLineEndPlace(const pdf_vt_wordplace& place) const {
  if (const pdf_vt_typeset_section* section = GetSection(place.nSec)) {
    if (const pdf_vt_typeset_line* line = section->GetLine(place.nLine))
      return line->GetEndWordPlace();
  }
  return place;
}

pdf_vt_wordplace pdf_vt::GetSectionBeginPlace(const pdf_vt_wordplace& place) const {
  return pdf_vt_wordplace(place.nSec, 0, -1);
}

pdf_vt_wordplace pdf_vt::GetSectionEndPlace(const pdf_vt_wordplace& place) const {
  if (const pdf_vt_typeset_section* section = GetSection(place.nSec))
    return section->GetEndWordPlace();
  return place;
}

pdf_vt_wordplace pdf_vt::AjustLineHeader(const pdf_vt_wordplace& place, int toPrev) const {
  if (place.nWord < 0 && place.nLine > 0)
    return toPrev ? GetPrevWordPlace(place) : GetNextWordPlace(place);
  return place;
}

int pdf_vt::WordPlaceToWordIndex(const pdf_vt_wordplace& place) const {
  if (m_Sections.empty()) return -1;
  pdf_vt_wordplace p = place;
  UpdateWordPlace(p);
  int index = 0;
  for (int i = 0; i < p.nSec && i < CountSections(); i++) index += m_Sections[i]->CountWords() + 1;
  // A word beyond its section (left by an edit before the next layout)
  // counts as the section's end.
  int words = m_Sections[std::max(p.nSec, 0)]->CountWords();
  return index + std::max(-1, std::min(p.nWord, words - 1)) + 1;
}

pdf_vt_wordplace pdf_vt::WordIndexToWordPlace(int index) const {
  if (m_Sections.empty()) return pdf_vt_wordplace();
  if (index < 0) return GetBeginWordPlace();
  int begin = 0;
  for (const pdf_vt_typeset_section* section : m_Sections) {
    int words = section->CountWords();
    if (index == begin + words) return section->GetEndWordPlace();
    if (index < begin + words) {
      pdf_vt_wordplace p(section->Index(), m_bInitialized ? 0 : -1, index - begin - 1);
      section->UpdateWordPlace(p);
      return p;
    }
    begin += words + 1;
  }
  return GetEndWordPlace();
}

int pdf_vt::GetTotalWords() const {
  if (m_Sections.empty()) return -1;
  int total = CountSections() - 1;
  for (const pdf_vt_typeset_section* section : m_Sections) total += section->CountWords();
  return total;
}

// --- Low-level access -----------------------------------------------------

pdf_vt_wordplace pdf_vt::AddSection(const pdf_vt_wordplace& place, const pdf_vt_sectioninfo& info) {
  if (m_bInitialized && !m_bMultiLine) return place;
  pdf_vt_typeset_section* section = new pdf_vt_typeset_section(this);
  section->m_Info = info;
  InsertSectionObject(place.nSec, section);
  return place;
}

pdf_vt_wordplace pdf_vt::AddLine(const pdf_vt_wordplace& place, const pdf_vt_lineinfo& lineinfo) {
  pdf_vt_typeset_section* section = GetSection(place.nSec);
  return section ? section->AddLine(lineinfo) : place;
}

pdf_vt_wordplace pdf_vt::AddWord(const pdf_vt_wordplace& place, const pdf_vt_wordinfo& wordinfo) {
  if (m_Sections.empty()) return place;
  int index = std::max(0, std::min(place.nSec, CountSections() - 1));
  m_Sections[index]->AddWord(place, wordinfo);
  return place;
}

namespace {

void CopyWordData(const pdf_vt_wordinfo& from, pdf_vt_wordinfo& to) {
  to.wChar = from.wChar;
  to.nCharset = from.nCharset;
  to.nFont = from.nFont;
  if (from.pProps) {
    if (to.pProps)
      *to.pProps = *from.pProps;
    else
      to.pProps = new pdf_vt_wordprops(*from.pProps);
  }
}

}  // namespace

bool pdf_vt::GetWordInfo(const pdf_vt_wordplace& place, pdf_vt_wordinfo& info) const {
  const pdf_vt_typeset_section* section = GetSection(place.nSec);
  const pdf_vt_wordinfo* word = section ? section->GetWord(place.nWord) : nullptr;
  if (!word) return false;
  CopyWordData(*word, info);
  return true;
}

bool pdf_vt::SetWordInfo(const pdf_vt_wordplace& place, const pdf_vt_wordinfo& info) {
  pdf_vt_typeset_section* section = GetSection(place.nSec);
  pdf_vt_wordinfo* word = section ? section->GetWord(place.nWord) : nullptr;
  if (!word) return false;
  CopyWordData(info, *word);
  return true;
}

bool pdf_vt::GetLineInfo(const pdf_vt_wordplace& place, pdf_vt_lineinfo& lineinfo) const {
  const pdf_vt_typeset_section* section = GetSection(place.nSec);
  const pdf_vt_typeset_line* line = section ? section->GetLine(place.nLine) : nullptr;
  if (!line) return false;
  lineinfo = line->m_Info;
  return true;
}

bool pdf_vt::GetSectionInfo(const pdf_vt_wordplace& place, pdf_vt_sectioninfo& info) const {
  const pdf_vt_typeset_section* section = GetSection(place.nSec);
  if (!section) return false;
  info = section->m_Info;
  return true;
}

// --- Provider pass-throughs -------------------------------------------------

int pdf_vt::GetCharWidth(int font, wchar_t ch, wchar_t substitute, int style) const {
  if (!m_pProvider) return 0;
  return m_pProvider->GetCharWidth(font, substitute ? substitute : ch, style);
}

// Fonts without usable vertical metrics (a zero bounding box gives ascent
// and descent 0) would give lines of no height: carets of no height and
// point searches that cannot tell lines apart.
static bool HasNoHeight(int ascent, int descent) { return ascent <= descent; }

int pdf_vt::GetTypeAscent(int font) const {
  if (!m_pProvider) return 0;
  int ascent = m_pProvider->GetTypeAscent(font);
  return HasNoHeight(ascent, m_pProvider->GetTypeDescent(font)) ? 800 : ascent;
}

int pdf_vt::GetTypeDescent(int font) const {
  if (!m_pProvider) return 0;
  int descent = m_pProvider->GetTypeDescent(font);
  return HasNoHeight(m_pProvider->GetTypeAscent(font), descent) ? -200 : descent;
}

int pdf_vt::GetWordFontIndex(wchar_t ch, int charset, int font) const {
  return m_pProvider ? m_pProvider->GetWordFontIndex(ch, charset, font) : -1;
}

int pdf_vt::GetDefaultFontIndex() const {
  return m_pProvider ? m_pProvider->GetDefaultFontIndex() : -1;
}

bool pdf_vt::IsLatinWord(wchar_t ch) const {
  return m_pProvider ? m_pProvider->IsLatinWord(ch) : false;
}

vx_gpoint pdf_vt::InToOut(const vx_gpoint& point) const {
  return vx_gpoint(m_rcPlate.left + point.x, m_rcPlate.top - point.y);
}

vx_gpoint pdf_vt::OutToIn(const vx_gpoint& point) const {
  return vx_gpoint(point.x - m_rcPlate.left, m_rcPlate.top - point.y);
}
