/*
 * Keeps a signature's visible settings in a style record and mirrors them into an appearance
 * window that draws them and writes them out as page content. The setters work with or without a
 * window, but Create passes only the rectangle, font map, text colour and parent handle to a new
 * one, so the remaining settings have to be sent through the setters after Create. The window uses
 * the preview's font map, so the map has to outlive it or be replaced in it first. Pictures stay
 * with the caller and have to live as long as the style points at them.
 */
#include "Signature/rf_signaturepreview.h"

#include <algorithm>

#include "PDFWindow/pdw_image_edit.h"
#include "PDFWindow/pdw_signature_appearance.h"
#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_system.h"

// Datetime starts as the moment of construction, so a style nobody dates shows that time.
RF_SignatureStyle::RF_SignatureStyle() : wsFontName(L"\u5B8B\u4F53") { Datetime.CurrentSystem(); }

void RF_SignatureStyle::Copy(const RF_SignatureStyle* source) {
  VX_ASSERT(nullptr != source);
  *this = *source;
}

// ------------------------------------------------------------ font map

void CRF_SignatureFontMap::Initial(const char* fontName) {
  // A null name and an empty one take the same path, the base class's default font.
  vx_string name = fontName ? vx_string(fontName) : vx_string();
  if (name.IsEmpty()) {
    CVXE_FontMap::Initial(nullptr);
    return;
  }
  // A name beyond the standard fonts takes the face in whatever character
  // set the system offers it.
  GetFontIndex(name, IsStandardFont(name) ? VXE_CHARSET_ANSI : VXE_CHARSET_DEFAULT, 0);
}

pdf_document* CRF_SignatureFontMap::GetDocument() {
  // Without a document of its own the map falls back on the one the base class knows.
  return m_pDocument ? m_pDocument : CVXE_FontMap::GetDocument();
}

int CRF_SignatureFontMap::FindFormFont(pdf_font* font, vx_string& name) {
  pdf_dictionary* root = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  pdf_dictionary* form = root ? root->GetDict("AcroForm") : nullptr;
  // A missing document, root or AcroForm counts as "not found", and name is left as it came in.
  if (!font || !form) return 0;
  return FindInterFormFont(form, font, name) ? 1 : 0;
}

void CRF_SignatureFontMap::AddFormFont(pdf_font* font, vx_string& name) {
  pdf_dictionary* root = m_pDocument ? m_pDocument->GetRoot() : nullptr;
  pdf_dictionary* form = root ? root->GetDict("AcroForm") : nullptr;
  if (!font || !form) return;
  AddInterFormFont(form, m_pDocument, font, name);
}

// ------------------------------------------------------------ preview

CRF_SignaturePreview::CRF_SignaturePreview(IRF_SignaturePreviewOwner* owner, int ownsOwner,
                                           pdf_document* doc)
    : m_pOwner(owner), m_bOwnsOwner(ownsOwner), m_pOwnerDoc(doc) {}

CRF_SignaturePreview::~CRF_SignaturePreview() {
  // The window goes before the owner because it was created with the owner's handle as its parent.
  DestroyView();
  if (m_bOwnsOwner) delete m_pOwner;
}

// Window first, then font map, since the window holds a pointer to the map. Both pointers are
// reset, so a repeated call, or a Create afterwards, finds nothing left to free.
void CRF_SignaturePreview::DestroyView() {
  if (m_pWindow) {
    m_pWindow->Destroy();
    delete m_pWindow;
    m_pWindow = nullptr;
  }
  delete m_pFontMap;
  m_pFontMap = nullptr;
}

bool CRF_SignaturePreview::Create(int kind, const vx_wstring& fontName, const pdf_rect& rect) {
  DestroyView();
  m_Rect = rect;
  // Recording the name along with the map lets a later SetFont with the same name return early.
  m_Style.wsFontName = fontName;
  m_pFontMap = new CRF_SignatureFontMap(m_pOwnerDoc);
  m_pFontMap->Initial(fontName.UTF8Encode().c_str());
  if (kind == 1)
    m_pWindow = new CPDW_SignatureAppearanceAdvanced;
  else
    m_pWindow = new CPDW_SignatureAppearanceDefault;
  // On failure the window object and the map stay in place until the next DestroyView.
  return m_pWindow->Create(rect, m_pFontMap, m_Style.nTextColor,
                           m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr);
}

void CRF_SignaturePreview::Redraw(int redraw) {
  if (redraw && m_pOwner) m_pOwner->RedrawWindow(m_Rect);
}

void CRF_SignaturePreview::SetRect(const pdf_rect& rect) {
  m_Rect = rect;
  if (m_pWindow) m_pWindow->Move(rect, 1, 1);
}

// Keeps only the estimated size and moves the face to the origin: an estimate spanning 10 to 130
// across and 200 to 262 up becomes 0 to 120 and 0 to 62. SetRect, in contrast, takes the position
// as given and does not repaint.
void CRF_SignaturePreview::UpdateWindowRect(const pdf_rect& rect) {
  pdf_rect estimate = EstimateSignatureRect(rect);
  m_Rect = pdf_rect(0, estimate.right - estimate.left, 0, estimate.top - estimate.bottom);
  if (m_pWindow) m_pWindow->Move(m_Rect, 1, 1);
  Redraw(1);
}

// Grows the rectangle to the right and downwards; left and top stay fixed and it never shrinks.
// Take a 100 by 40 rectangle, a 120 by 12 date and a 50 by 50 seal. Stacked, they need 120 by 62;
// side by side, 170 by 50. If review and reason texts then come to 30 and 40 high, the stacked
// case ends at 120 by 70, because the two blocks are compared and not added. Without a window the
// input comes back unchanged.
pdf_rect CRF_SignaturePreview::EstimateSignatureRect(const pdf_rect& rect) {
  pdf_rect out = rect;
  if (!m_pWindow) return out;
  float dateW = 0, dateH = 0;
  if (m_Style.bShowDate) {
    // The date is measured against a width of 65535 instead of the rectangle's own, so that its
    // length can widen the rectangle.
    pdf_rect r = PDW_ComputeTextRect(m_pFontMap, m_pWindow->GetDatetimeText(),
                                     m_Style.fDatetimeFontSize, pdf_rect(0, 65535, 0, 0));
    dateW = r.right - r.left;
    dateH = r.top - r.bottom;
  }
  float sealW = 0, sealH = 0;
  if (m_Style.pSealPic) m_pWindow->GetSealImageSize(sealW, sealH);
  float needW, needH;
  if (m_Style.bHoriAlign) {
    needW = dateW + sealW;
    needH = std::max(sealH, dateH);
  } else {
    needW = std::max(dateW, sealW);
    needH = sealH + dateH;
  }
  if (needW > out.right - out.left) out.right = out.left + needW;
  if (needH > out.top - out.bottom) out.bottom = out.top - needH;
  float reviewH = 0, reasonH = 0;
  if (m_Style.bReview) {
    // Review and reason texts are measured against the rectangle as already widened, so this has
    // to follow the width step above.
    pdf_rect r = PDW_ComputeTextRect(m_pFontMap, m_Style.wsReviewText, m_Style.fFontSize, out);
    reviewH = r.top - r.bottom;
  }
  // A reason picture takes the place of the typed reason, so only one of them adds height.
  if (m_Style.pReasonPic) {
    float w = 0;
    m_pWindow->GetReasonImageSize(w, reasonH);
  } else if (!m_Style.wsReason.IsEmpty()) {
    pdf_rect r = PDW_ComputeTextRect(m_pFontMap, m_Style.wsReason, m_Style.fFontSize, out);
    reasonH = r.top - r.bottom;
  }
  if (reviewH + reasonH > out.top - out.bottom) out.bottom = out.top - (reviewH + reasonH);
  return out;
}

void CRF_SignaturePreview::SetSignatureStyle(const RF_SignatureStyle* style, int redraw) {
  if (!style) return;
  // The values go through the setters and not through RF_SignatureStyle::Copy, because a plain
  // copy would change m_Style and leave the window with its old settings.
  SetFont(style->wsFontName, 0);
  SetFontSize(style->fFontSize, 0);
  SetTextColor(style->nTextColor, 1);
  SetShowDate(style->bShowDate, style->Datetime, 0);
  // SetShowDate passes the date to the window but does not record it, so the style's copy is set
  // here.
  m_Style.Datetime = style->Datetime;
  SetHoriAlign(style->bHoriAlign, 0);
  SetReview(style->bReview, 0);
  SetReviewText(style->wsReviewText, 0);
  if (style->pReasonPic)
    SetReasonPic(style->pReasonPic, style->fReasonDpiX, style->fReasonDpiY, 0);
  else
    SetReason(style->wsReason, 0);
  SetSigner(style->wsSigner, style->wsSignerDetail, 0);
  SetSealPic(style->pSealPic, style->fSealDpiX, style->fSealDpiY, 0);
  Redraw(redraw);
}

void CRF_SignaturePreview::OnDraw(vx_render_device* device, const vx_matrix& matrix) {
  if (!m_pWindow || !device) return;
  // DrawAppearance takes a pointer to a modifiable matrix, hence the local copy of the const
  // argument.
  vx_matrix m = matrix;
  m_pWindow->DrawAppearance(device, &m);
}

void CRF_SignaturePreview::GenerateContentForm(pdf_pageobjects* objects, const vx_matrix& matrix,
                                               pdf_stream** sealStream, pdf_stream** reasonStream) {
  VX_ASSERT(nullptr != m_pOwnerDoc);
  // Without a window nothing is generated and the two stream pointers are left untouched.
  if (!m_pWindow || !objects) return;
  m_pWindow->GenerateContent(objects, m_pOwnerDoc, matrix, sealStream, reasonStream);
}

void CRF_SignaturePreview::GenerateDefaultAppearance(pdf_default_appearance& da) {
  unsigned int c = m_Style.nTextColor;
  // Swaps red and blue and makes the colour opaque: 0x00332211 (blue 33, green 22, red 11) becomes
  // 0xFF112233.
  unsigned int argb = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  da.SetColor(argb, PDF_DA_COLOR_RGB, 0);
  pdf_font* font = m_pFontMap ? m_pFontMap->GetPDFFont(0) : nullptr;
  vx_string name;
  pdf_dictionary* root = m_pOwnerDoc ? m_pOwnerDoc->GetRoot() : nullptr;
  if (font && root && root->GetDict("AcroForm")) {
    // An entry already in the form is looked up first, so a font is added only when the lookup
    // fails.
    if (!m_pFontMap->FindFormFont(font, name)) {
      m_pFontMap->AddFormFont(font, name);
      VX_ASSERT(!name.IsEmpty());
    }
  }
  // With no font or no AcroForm the name is still empty, and the appearance gets its colour only.
  if (!name.IsEmpty()) da.SetFont(name, 0);
}

// ------------------------------------------------------------ setters

void CRF_SignaturePreview::SetOpacity(float opacity, int redraw) {
  m_Style.fOpacity = opacity;
  if (m_pWindow) m_pWindow->SetOpacity(opacity);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetTextColor(unsigned int colour, int redraw) {
  m_Style.nTextColor = colour;
  if (m_pWindow) {
    CPDW_Color c;
    c.COLORREF2PDWColor(colour);
    m_pWindow->SetTextColor(c);
  }
  Redraw(redraw);
}

void CRF_SignaturePreview::SetFont(const vx_wstring& name, int redraw) {
  // The map is tested too because DestroyView drops it but keeps the name; the same name then
  // still has to build a new map.
  if (name == m_Style.wsFontName && m_pFontMap) return;
  m_Style.wsFontName = name;
  CRF_SignatureFontMap* map = new CRF_SignatureFontMap(m_pOwnerDoc);
  map->Initial(name.UTF8Encode().c_str());
  // The window is switched to the new map before the old one is deleted, so it is not left
  // pointing at freed memory.
  if (m_pWindow) m_pWindow->SetFontMap(map);
  delete m_pFontMap;
  m_pFontMap = map;
  Redraw(redraw);
}

void CRF_SignaturePreview::SetFontSize(float size, int redraw) {
  m_Style.fFontSize = size;
  if (m_pWindow) m_pWindow->SetFontSize(size);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetDatetimeFontSize(float size, float redraw) {
  m_Style.fDatetimeFontSize = size;
  if (m_pWindow) m_pWindow->SetDatetimeFontSize(size);
  // The flag is a float here; comparing it with zero makes 0.5 count as a redraw, where conversion
  // to int would cut it to 0.
  Redraw(redraw != 0);
}

void CRF_SignaturePreview::SetSealPic(vx_dib* picture, float dpiX, float dpiY, int redraw) {
  // Only the pointer is recorded. Null means no seal, and EstimateSignatureRect then reserves no
  // room for one.
  m_Style.pSealPic = picture;
  m_Style.fSealDpiX = dpiX;
  m_Style.fSealDpiY = dpiY;
  if (m_pWindow) m_pWindow->SetSealPic(picture, dpiX, dpiY);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetSigner(const vx_wstring& signer, const vx_wstring& detail,
                                     int redraw) {
  m_Style.wsSigner = signer;
  m_Style.wsSignerDetail = detail;
  if (m_pWindow) m_pWindow->SetSigner(signer, detail);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetReason(const vx_wstring& text, int redraw) {
  m_Style.wsReason = text;
  if (m_pWindow) m_pWindow->SetReasonText(text);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetReasonPic(vx_dib* picture, float dpiX, float dpiY, int redraw) {
  m_Style.pReasonPic = picture;
  m_Style.fReasonDpiX = dpiX;
  m_Style.fReasonDpiY = dpiY;
  if (m_pWindow) m_pWindow->SetReasonPic(picture, dpiX, dpiY);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetShowDate(int show, const pdf_datetime& datetime, int redraw) {
  m_Style.bShowDate = show;
  if (m_pWindow) m_pWindow->SetDatetime(datetime);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetHoriAlign(int align, int redraw) {
  m_Style.bHoriAlign = align;
  if (m_pWindow) m_pWindow->SetHoriAlign(align);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetReview(int review, int redraw) {
  m_Style.bReview = review;
  if (m_pWindow) m_pWindow->SetReview(review);
  Redraw(redraw);
}

void CRF_SignaturePreview::SetReviewText(const vx_wstring& text, int redraw) {
  m_Style.wsReviewText = text;
  if (m_pWindow) m_pWindow->SetReviewVal(text);
  Redraw(redraw);
}
