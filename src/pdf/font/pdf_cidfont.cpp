// CID-keyed fonts: the CMap, the descendant's metrics and Unicode through
// the CMap's coding. Character collections' CID-to-Unicode tables are not
// compiled in yet, so CID-coded text needs a ToUnicode map.
#include "pdf/pdf_cidfont.h"

#include "pdf/pdf_cmap.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_limits.h"

pdf_cid_font::pdf_cid_font()
    : pdf_font(PDFFONT_CIDFONT),
      m_pCMap(nullptr),
      m_Charset(0),
      m_bCFFBased(FALSE),
      m_DefaultWidth(1000),
      m_DefaultVY(880),
      m_DefaultW1(-1000) {}

pdf_cid_font::~pdf_cid_font() { delete m_pCMap; }

int pdf_cid_font::_Load() {
  pdf_array* descendants = m_pFontDict->GetArray("DescendantFonts");
  if (!descendants || descendants->GetCount() != 1) return 0;
  pdf_dictionary* cid = descendants->GetDict(0);
  if (!cid) return 0;
  pdf_object* encoding = m_pFontDict->GetElementValue("Encoding");
  if (!encoding) return 0;
  if (encoding->GetType() == PDFOBJ_NAME) {
    m_pCMap = new pdf_cmap;
    m_pCMap->LoadPredefined(encoding->GetString());
  } else if (encoding->GetType() == PDFOBJ_STREAM) {
    pdf_stream_acc acc;
    acc.LoadAllData((const pdf_stream*)encoding);
    m_pCMap = new pdf_cmap;
    m_pCMap->LoadEmbedded(acc.GetData(), acc.GetSize());
  } else {
    return 0;
  }
  m_bCFFBased = cid->GetString("Subtype") == "CIDFontType0";
  pdf_dictionary* descriptor = cid->GetDict("FontDescriptor");
  if (descriptor) LoadFontDescriptor(descriptor);
  m_Charset = m_pCMap->GetCharset();
  pdf_dictionary* info = cid->GetDict("CIDSystemInfo");
  if (m_Charset == 0 && info) m_Charset = PDF_CharsetFromOrdering(info->GetString("Ordering"));
  m_DefaultWidth = cid->GetInteger("DW", 1000);
  LoadMetricsArray(cid->GetArray("W"), m_WidthList, 1);
  if (IsVertWriting()) {
    LoadMetricsArray(cid->GetArray("W2"), m_VertMetrics, 3);
    pdf_array* dw2 = cid->GetArray("DW2");
    if (dw2 && dw2->GetCount() >= 2) {
      m_DefaultVY = (short)dw2->GetInteger(0);
      m_DefaultW1 = (short)dw2->GetInteger(1);
    }
  }
  return 1;
}

void pdf_cid_font::LoadMetricsArray(pdf_array* array, std::vector<int>& out, int n) {
  if (!array) return;
  int state = 0, first = 0, last = 0, values = 0;
  for (int i = 0; i < array->GetCount(); ++i) {
    pdf_object* item = array->GetElementValue(i);
    if (!item || item->GetType() == PDFOBJ_NULL) continue;
    // Hostile arrays may expand to huge tables; stop at the bound.
    if (out.size() >= PDF_CMAP_MAX_ENTRIES) return;
    pdf_array* group = item->GetType() == PDFOBJ_ARRAY ? item->GetArray() : nullptr;
    if (state == 0) {
      if (group) return;
      first = item->GetInteger();
      state = 1;
    } else if (state == 1) {
      if (group) {
        for (int g = 0; g < group->GetCount() && out.size() < PDF_CMAP_MAX_ENTRIES; g += n) {
          out.push_back(first);
          out.push_back(first);
          for (int k = 0; k < n; ++k)
            out.push_back(g + k < group->GetCount() ? group->GetInteger(g + k) : 0);
          ++first;
        }
        state = 0;
      } else {
        last = item->GetInteger();
        state = 2;
        values = 0;
      }
    } else {
      if (group) return;
      if (values == 0) {
        out.push_back(first);
        out.push_back(last);
      }
      out.push_back(item->GetInteger());
      if (++values == n) state = 0;
    }
  }
  // A record cut short by the end of the array is completed with zeros.
  if (state == 2 && values > 0) {
    for (; values < n; ++values) out.push_back(0);
  }
}

int pdf_cid_font::CountChar(const char* str, int len) const {
  return m_pCMap ? m_pCMap->CountChar(str, len) : pdf_font::CountChar(str, len);
}

uint32_t pdf_cid_font::GetNextChar(const char* str, int len, int& offset) const {
  return m_pCMap ? m_pCMap->GetNextChar(str, len, offset) : pdf_font::GetNextChar(str, len, offset);
}

int pdf_cid_font::GetCharSize(uint32_t code) const {
  return m_pCMap ? m_pCMap->GetCharSize(code) : 1;
}

int pdf_cid_font::AppendChar(char* out, uint32_t code) const {
  return m_pCMap ? m_pCMap->AppendChar(out, code) : pdf_font::AppendChar(out, code);
}

VX_BOOL pdf_cid_font::IsVertWriting() const { return m_pCMap && m_pCMap->IsVertWriting(); }

uint16_t pdf_cid_font::CIDFromCharCode(uint32_t code) const {
  return m_pCMap ? m_pCMap->CIDFromCharCode(code) : (uint16_t)code;
}

float pdf_cid_font::GetCharWidthF(uint32_t code, int level) {
  (void)level;
  int cid = CIDFromCharCode(code);
  for (size_t i = 0; i + 2 < m_WidthList.size(); i += 3) {
    if (m_WidthList[i] <= cid && cid <= m_WidthList[i + 1]) return (float)m_WidthList[i + 2];
  }
  return (float)m_DefaultWidth;
}

void pdf_cid_font::GetCharBBox(uint32_t code, vx_rect& rect, int level) {
  rect.left = 0;
  rect.right = (int)GetCharWidthF(code, level);
  rect.top = m_FontBBox[3];
  rect.bottom = m_FontBBox[1];
}

void pdf_cid_font::GetVertOrigin(uint16_t cid, short& vx, short& vy) const {
  for (size_t i = 0; i + 4 < m_VertMetrics.size(); i += 5) {
    if (m_VertMetrics[i] <= cid && cid <= m_VertMetrics[i + 1]) {
      vx = (short)m_VertMetrics[i + 3];
      vy = (short)m_VertMetrics[i + 4];
      return;
    }
  }
  vx = (short)(m_DefaultWidth >> 1);
  vy = m_DefaultVY;
}

short pdf_cid_font::GetVertWidth(uint16_t cid) const {
  for (size_t i = 0; i + 4 < m_VertMetrics.size(); i += 5) {
    if (m_VertMetrics[i] <= cid && cid <= m_VertMetrics[i + 1]) return (short)m_VertMetrics[i + 2];
  }
  return m_DefaultW1;
}

wchar_t pdf_cid_font::_UnicodeFromCharCode(uint32_t code) const {
  if (!m_pCMap) return 0;
  int coding = m_pCMap->GetCoding();
  if (coding == PDF_CIDCODING_UCS2 || coding == PDF_CIDCODING_UTF16) return (wchar_t)code;
  return 0;
}

uint32_t pdf_cid_font::_CharCodeFromUnicode(wchar_t u) const {
  if (!m_pCMap) return PDFFONT_NO_CODE;
  int coding = m_pCMap->GetCoding();
  if (coding == PDF_CIDCODING_UCS2 || coding == PDF_CIDCODING_UTF16)
    return (uint32_t)u <= 0xFFFF ? (uint32_t)u : PDFFONT_NO_CODE;
  // Codes of other codings are unknown without the collection's tables;
  // ASCII stays itself in the legacy double-byte codings.
  if (coding != PDF_CIDCODING_CID && coding != PDF_CIDCODING_UNKNOWN && u < 128) return (uint32_t)u;
  return PDFFONT_NO_CODE;
}
