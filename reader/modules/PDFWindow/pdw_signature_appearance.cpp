/*
 * Arranges a seal, a date, a reason given as text or picture and an optional review inside one
 * widget, and writes the same arrangement out as a PDF form object. CreateChildWnd makes the child
 * edits; afterwards the setters that affect the layout change a child or a flag and call Relayout,
 * whose RePosChildWnd measures the children and moves them. GenerateContent does no layout of its
 * own: it relies on the last one and asks AppendContent for the children's page objects. Both
 * layouts fill the base class's child pointers, which is how the base setters reach their
 * children.
 */
#include "PDFWindow/pdw_signature_appearance.h"

#include <assert.h>
#include <stdio.h>

#include <algorithm>

#include "PDFWindow/pdw_utils.h"
#include "pdf/pdf_datetime.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_pageobj.h"
#include "pdf/pdf_pageobjects.h"

namespace {

// Plates wide enough that nothing breaks but explicit line ends.
const pdf_rect kDatePlate(0, 65535, 0, 0);
// The advanced layout's rows wrap at 120 points.
const pdf_rect kRowPlate(0, 120, 0, 0);

// The rectangle constructor takes left, right, bottom, top, while the layouts think in a lower
// left corner and a size.
pdf_rect Box(float left, float bottom, float w, float h) {
  return pdf_rect(left, left + w, bottom, bottom + h);
}

}  // namespace

// ---------------------------------------------------------------- common

bool CPDW_SignatureAppearance::Create(const pdf_rect& rect, IVXE_FontMap* font_map, unsigned colour,
                                      void* native_view) {
  PDW_CREATEPARAM p = PDW_EditorCreateParam(rect, font_map, colour);
  p.hAttachedWnd = native_view;
  CPDW_Wnd::Create(p);
  return true;
}

void CPDW_SignatureAppearance::OnDestroy() {
  // The window base deletes the children.
  m_pSeal = m_pReasonPic = nullptr;
  m_pReasonText = m_pDateText = m_pReviewText = nullptr;
  // SetFontMap walks this list without null checks, so it must not keep labels that are gone.
  m_aLabels.clear();
}

// The edit is created on an empty rectangle; its real place comes from RePosChildWnd. The same
// holds for the labels.
CPDW_ImageEdit* CPDW_SignatureAppearance::NewImage(const PDW_CREATEPARAM& param) {
  CPDW_ImageEdit* edit = new CPDW_ImageEdit;
  edit->Create(param, this, pdf_rect());
  return edit;
}

CPDW_LabelEdit* CPDW_SignatureAppearance::NewLabel(const PDW_CREATEPARAM& param) {
  CPDW_LabelEdit* label = new CPDW_LabelEdit;
  label->Create(param, this, pdf_rect());
  // The label edit starts black; the colour given to the widget is meant.
  label->SetTextColor(param.sTextColor);
  m_aLabels.push_back(label);
  return label;
}

CPDW_LabelEdit* CPDW_SignatureAppearance::NewTopLabel(const PDW_CREATEPARAM& param) {
  CPDW_LabelEdit* label = NewLabel(param);
  // The order matters: the flags are changed first, DoFlagChange puts them into effect, and the
  // fixed size is set last.
  label->RemoveFlag(PLS_VCENTER | PDWS_AUTOFONTSIZE);
  label->AddFlag(PLS_TOP);
  label->DoFlagChange();
  // The automatic size it was created with has already replaced the size.
  label->SetFontSize(param.fFontSize);
  return label;
}

void CPDW_SignatureAppearance::SetFontMap(IVXE_FontMap* font_map) {
  assert(nullptr != font_map && "nullptr != pFontMap");
  // The labels get the new map before Relayout, because their texts are measured with the label's
  // own font map.
  for (CPDW_LabelEdit* label : m_aLabels) label->SetFontMap(font_map);
  CPDW_Wnd::SetFontMap(font_map);
  Relayout();
}

void CPDW_SignatureAppearance::SetOpacity(float opacity) {
  // The value is stored even while there are no pictures, since SetSealPic and SetReasonPic apply
  // it again to every new one.
  m_fOpacity = opacity;
  if (m_pSeal) m_pSeal->SetOpacity(opacity);
  if (m_pReasonPic) m_pReasonPic->SetOpacity(opacity);
}

void CPDW_SignatureAppearance::SetSealPic(vx_dib* dib, float xres, float yres) {
  if (!m_pSeal) return;
  // A new picture starts opaque; the widget's opacity still holds.
  m_pSeal->SetImage(dib, xres, yres);
  m_pSeal->SetOpacity(m_fOpacity);
  Relayout();
}

void CPDW_SignatureAppearance::SetReasonText(const vx_wstring& text) {
  // Text and picture exclude each other: choosing one empties the other, so a stale reason can't
  // come back when the mode changes again.
  m_bReasonPic = 0;
  if (m_pReasonText) m_pReasonText->SetText(text.c_str());
  if (m_pReasonPic) m_pReasonPic->SetImage(nullptr, 72, 72);
  Relayout();
}

void CPDW_SignatureAppearance::SetReasonPic(vx_dib* dib, float xres, float yres) {
  // A null dib still switches to picture mode; the reason then measures 0 by 0.
  m_bReasonPic = 1;
  if (m_pReasonText) m_pReasonText->SetText(L"");
  if (m_pReasonPic) {
    m_pReasonPic->SetImage(dib, xres, yres);
    m_pReasonPic->SetOpacity(m_fOpacity);
  }
  Relayout();
}

void CPDW_SignatureAppearance::SetHoriAlign(int hori) {
  if (hori == m_bHori) return;
  m_bHori = hori;
  Relayout();
}

void CPDW_SignatureAppearance::SetReview(int review) {
  if (review == m_bReview) return;
  m_bReview = review;
  Relayout();
}

void CPDW_SignatureAppearance::SetReviewVal(const vx_wstring& text) {
  if (m_pReviewText) m_pReviewText->SetText(text.c_str());
  Relayout();
}

vx_wstring CPDW_SignatureAppearance::GetReasonText() const {
  return m_pReasonText ? m_pReasonText->GetText() : vx_wstring();
}

vx_wstring CPDW_SignatureAppearance::GetDatetimeText() const {
  return m_pDateText ? m_pDateText->GetText() : vx_wstring();
}

namespace {

void PictureSize(const CPDW_ImageEdit* edit, float& w, float& h) {
  // A missing picture counts as 0 by 0, so the layouts can add its size to their sums without a
  // special case.
  w = h = 0;
  if (!edit || !edit->GetImage()) return;
  const pdf_rect r = edit->GetActualImageRect();
  w = r.right - r.left;
  h = r.top - r.bottom;
}

}  // namespace

void CPDW_SignatureAppearance::GetSealImageSize(float& w, float& h) const {
  PictureSize(m_pSeal, w, h);
}

void CPDW_SignatureAppearance::GetReasonImageSize(float& w, float& h) const {
  PictureSize(m_pReasonPic, w, h);
}

// The plate's width decides where the text wraps, so the height depends on it. A null label
// measures 0 by 0.
void CPDW_SignatureAppearance::Measure(CPDW_LabelEdit* label, const pdf_rect& plate, float& w,
                                       float& h) const {
  w = h = 0;
  if (!label) return;
  const pdf_rect r =
      PDW_ComputeTextRect(label->GetFontMap(), label->GetText(), label->GetFontSize(), plate);
  w = r.right - r.left;
  h = r.top - r.bottom;
}

void CPDW_SignatureAppearance::Place(CPDW_Wnd* child, const pdf_rect& rect) {
  if (child) child->Move(rect, 1, 0);
}

// The out-parameter is written only when a stream was produced. A caller that wants to tell "no
// picture" apart must set it to null beforehand.
void CPDW_SignatureAppearance::PictureContent(CPDW_ImageEdit* edit, pdf_pageobjects* objects,
                                              pdf_document* doc, pdf_stream** out_image) {
  if (!edit || !edit->GetImage()) return;
  pdf_stream* image = nullptr;
  edit->GenerateContent(objects, doc, &image);
  if (out_image && image) *out_image = image;
}

void CPDW_SignatureAppearance::LabelContent(CPDW_LabelEdit* label, pdf_pageobjects* objects,
                                            pdf_document* doc) {
  if (label && !label->GetText().IsEmpty()) label->GenerateContent(objects, doc);
}

// Builds a form XObject around the children's page objects. They keep the widget's own
// coordinates; the matrix given to PDW_AppendFormObject is what brings the form onto the page.
void CPDW_SignatureAppearance::GenerateContent(pdf_pageobjects* objects, pdf_document* doc,
                                               const vx_matrix& matrix, pdf_stream** out_seal,
                                               pdf_stream** out_reason) {
  assert(nullptr != objects);
  assert(nullptr != doc);
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  dict->SetAt("Resources", new pdf_dictionary);
  pdf_stream* stream = new pdf_stream(nullptr, 0, dict);
  pdf_form* form = new pdf_form(doc, nullptr, stream);
  AppendContent(form, doc, out_seal, out_reason);
  // The dictionary already belongs to the stream and is still being filled in here. A form's
  // content is clipped to its BBox, so anything a child draws outside the client rectangle does
  // not show.
  dict->SetAtRect("BBox", GetClientRect());
  PDW_AppendFormObject(objects, form, matrix);
}

// ---------------------------------------------------------------- default

void CPDW_SignatureAppearanceDefault::CreateChildWnd(const PDW_CREATEPARAM& param) {
  // The children are created from back to front: reason picture, review, reason text, date, seal.
  // AppendContent follows the same order, so a change here needs the same change there.
  m_pReasonPic = NewImage(param);
  m_pReviewText = NewTopLabel(param);
  // This has to come after NewTopLabel, which has just given the label the widget's text colour.
  m_pReviewText->SetTextColor(
      CPDW_Color(PDW_COLORTYPE_RGB, 200 / 255.0f, 46 / 255.0f, 59 / 255.0f));
  m_pReasonText = NewTopLabel(param);
  m_pDateText = NewLabel(param);
  m_pDateText->RemoveFlag(PLS_LEFT);
  m_pDateText->AddFlag(PLS_CENTER);
  m_pDateText->DoFlagChange();
  m_pDateText->SetFontSize(m_fDateFontSize);
  // Last, so the seal is drawn over everything.
  m_pSeal = NewImage(param);
}

void CPDW_SignatureAppearanceDefault::SetDatetimeFontSize(float size) {
  // The size is kept in the member as well as in the label, because RePosChildWnd measures the
  // date with the member.
  m_fDateFontSize = size;
  if (m_pDateText) m_pDateText->SetFontSize(size);
  Relayout();
}

void CPDW_SignatureAppearanceDefault::SetSealPic(vx_dib* dib, float xres, float yres) {
  if (!m_pSeal) return;
  m_pSeal->SetImage(dib, xres, yres);
  m_pSeal->SetOpacity(m_fOpacity);
  float w = 0, h = 0;
  GetSealImageSize(w, h);
  // The date never stands taller than a third of the seal above it.
  if (dib && m_fDateFontSize > h / 3) {
    m_fDateFontSize = h / 3;
    if (m_pDateText) m_pDateText->SetFontSize(m_fDateFontSize);
  }
  Relayout();
}

void CPDW_SignatureAppearanceDefault::SetDatetime(const pdf_datetime& datetime) {
  char text[64];
  // Month, day, hour and minute are padded with zeros, as in "2024-03-05 09:07"; a year below 1000
  // is padded with spaces.
  snprintf(text, sizeof(text), "%4d-%02d-%02d %02d:%02d", datetime.year, datetime.month,
           datetime.day, datetime.hour, datetime.minute);
  if (m_pDateText) m_pDateText->SetText(vx_wstring::FromUTF8(text).c_str());
  Relayout();
}

void CPDW_SignatureAppearanceDefault::SetTextColor(const CPDW_Color& color) {
  CPDW_Wnd::SetTextColor(color);
  if (m_pReasonText) m_pReasonText->SetTextColor(color);
  if (m_pDateText) m_pDateText->SetTextColor(color);
}

void CPDW_SignatureAppearanceDefault::SetFontSize(float size) {
  if (m_pReviewText) m_pReviewText->SetFontSize(size);
  if (m_pReasonText) m_pReasonText->SetFontSize(size);
  Relayout();
}

void CPDW_SignatureAppearanceDefault::RePosChildWnd() {
  // The layout needs all five children, so a call that comes while some of them do not exist yet
  // does nothing.
  if (!m_pSeal || !m_pReasonPic || !m_pReasonText || !m_pDateText || !m_pReviewText) return;
  const pdf_rect c = GetClientRect();
  const float cw = c.right - c.left, ch = c.top - c.bottom;
  const bool reason =
      m_bReasonPic ? m_pReasonPic->GetImage() != nullptr : !m_pReasonText->GetText().IsEmpty();

  float dateW = 0, dateH = 0;
  const vx_wstring date = m_pDateText->GetText();
  // An empty date keeps the size 0 by 0 and takes no room in the block.
  if (!date.IsEmpty()) {
    const pdf_rect r =
        PDW_ComputeTextRect(m_pDateText->GetFontMap(), date, m_fDateFontSize, kDatePlate);
    dateW = r.right - r.left;
    dateH = r.top - r.bottom;
  }
  float sealW = 0, sealH = 0;
  GetSealImageSize(sealW, sealH);
  // The seal and the date form one block. With a date of 80 by 12 and a seal of 60 by 60 it is 80
  // by 72 when stacked and 140 by 60 side by side.
  const float blockW = m_bHori ? dateW + sealW : std::max(dateW, sealW);
  const float blockH = m_bHori ? std::max(dateH, sealH) : dateH + sealH;
  const pdf_rect none;

  if (!m_bReview && !reason) {
    // The seal and the date alone, centred together.
    if (!m_bHori) {
      // In a client area of 200 by 100 the stacked block of 72 leaves 14 above and below. The date
      // stands from 14 to 26 and the seal from 26 to 86, each centred across the width by itself.
      const float top = c.top - (ch - blockH) * 0.5f;
      Place(m_pDateText,
            Box(c.left + (cw - dateW) * 0.5f, c.bottom + (ch - blockH) * 0.5f, dateW, dateH));
      Place(m_pSeal, Box(c.left + (cw - sealW) * 0.5f, top - sealH, sealW, sealH));
    } else {
      // The seal is placed from the block's left edge and the date from its right edge. In the 200
      // wide example the seal runs from 30 to 90 and the date from 90 to 170, so they meet without
      // a gap.
      const float right = c.right - (cw - blockW) * 0.5f;
      Place(m_pSeal,
            Box(c.left + (cw - blockW) * 0.5f, c.bottom + (ch - sealH) * 0.5f, sealW, sealH));
      Place(m_pDateText, Box(right - dateW, c.bottom + (ch - dateH) * 0.5f, dateW, dateH));
    }
    // The unused children are moved to an empty rectangle, or they would stay where an earlier
    // layout put them.
    Place(m_pReviewText, none);
    Place(m_pReasonText, none);
    Place(m_pReasonPic, none);
    return;
  }

  // Texts fill the width from the top; the seal and the date go to the
  // lower right corner, over the texts when they must.
  float reviewW = 0, reviewH = 0;
  // The client rectangle is the plate here, so the texts wrap at the widget's width.
  if (m_bReview) Measure(m_pReviewText, c, reviewW, reviewH);
  float reasonW = 0, reasonH = 0;
  if (m_bReasonPic) {
    GetReasonImageSize(reasonW, reasonH);
  } else if (reason) {
    Measure(m_pReasonText, c, reasonW, reasonH);
  }
  if (!m_bHori) {
    // The narrower of the two is centred over the wider one. With the sizes above and a right edge
    // of 200, the date covers 120 to 200 and the seal 130 to 190.
    const float date_right = c.right - (blockW - dateW) * 0.5f;
    const float seal_right = c.right - (blockW - sealW) * 0.5f;
    Place(m_pDateText, Box(date_right - dateW, c.bottom, dateW, dateH));
    Place(m_pSeal, Box(seal_right - sealW, c.bottom + dateH, sealW, sealH));
  } else {
    // Side by side, the date touches the right edge and the seal stands to its left; the lower of
    // the two is centred on the height of the taller.
    Place(m_pDateText, Box(c.right - dateW, c.bottom + (blockH - dateH) * 0.5f, dateW, dateH));
    Place(m_pSeal, Box(c.right - blockW, c.bottom + (blockH - sealH) * 0.5f, sealW, sealH));
  }
  if (m_bReview) {
    // A review that needs more height than there is gets the full height instead of reaching below
    // the client area.
    Place(m_pReviewText,
          pdf_rect(c.left, c.right, reviewH > ch ? c.bottom : c.top - reviewH, c.top));
  } else {
    Place(m_pReviewText, none);
  }
  // A review taller than the widget leaves the reason no room rather than
  // room below the widget.
  const float below = c.top - std::min(reviewH, ch);
  const float room = below - c.bottom;
  // The reason starts right under the review. With a height of 100, a review of 30 and a reason of
  // 90, the room is 70 and the reason gets 0 to 70.
  if (!m_bReasonPic) {
    Place(m_pReasonText,
          pdf_rect(c.left, c.right, reasonH > room ? c.bottom : below - reasonH, below));
    Place(m_pReasonPic, none);
  } else {
    Place(m_pReasonText, none);
    // A picture too wide or too high for the room gets all of the remaining area; a smaller one
    // keeps its actual size in the upper left corner of it.
    if (reasonW > cw || reasonH > room) {
      Place(m_pReasonPic, pdf_rect(c.left, c.right, c.bottom, below));
    } else {
      Place(m_pReasonPic, Box(c.left, below - reasonH, reasonW, reasonH));
    }
  }
}

void CPDW_SignatureAppearanceDefault::AppendContent(pdf_pageobjects* objects, pdf_document* doc,
                                                    pdf_stream** out_seal,
                                                    pdf_stream** out_reason) {
  // Later page objects cover earlier ones, so this order puts the seal on top. The mode flags are
  // tested again here because a label may still hold text that the layout has hidden, such as a
  // review that is switched off.
  if (m_bReview) LabelContent(m_pReviewText, objects, doc);
  if (m_bReasonPic) {
    PictureContent(m_pReasonPic, objects, doc, out_reason);
  } else {
    LabelContent(m_pReasonText, objects, doc);
  }
  LabelContent(m_pDateText, objects, doc);
  PictureContent(m_pSeal, objects, doc, out_seal);
}

// ---------------------------------------------------------------- advanced

void CPDW_SignatureAppearanceAdvanced::CreateChildWnd(const PDW_CREATEPARAM& param) {
  PDW_CREATEPARAM p = param;
  p.dwBorderWidth = 0;
  // Every label of this layout is 9 points from the start.
  p.fFontSize = 9;
  m_pSeal = NewImage(p);
  static const wchar_t* const kCaptions[] = {L"Signer:", L"Email:", L"Revise:", L"Reason:"};
  // Captions have even indices and their values follow at the odd ones, so half the index picks
  // the caption: 6, REASON_CAPTION, takes entry 3, "Reason:". The date's pair is made separately,
  // after the reason picture.
  for (int i = SIGNER_CAPTION; i <= REASON; ++i) {
    m_pLabels[i] = NewTopLabel(p);
    if (i % 2 == 0) m_pLabels[i]->SetText(kCaptions[i / 2]);
  }
  m_pReasonPic = NewImage(p);
  m_pLabels[DATE_CAPTION] = NewTopLabel(p);
  m_pLabels[DATE_CAPTION]->SetText(L"Time:");
  m_pLabels[DATE] = NewTopLabel(p);
  // These are second names for labels in the array. They let the base class's setters and getters
  // work on the rows of this layout.
  m_pReviewText = m_pLabels[REVIEW];
  m_pReasonText = m_pLabels[REASON];
  m_pDateText = m_pLabels[DATE];
}

void CPDW_SignatureAppearanceAdvanced::OnDestroy() {
  CPDW_SignatureAppearance::OnDestroy();
  // The base class has cleared its own pointers, but the array refers to the same labels and must
  // be cleared too.
  for (CPDW_LabelEdit*& label : m_pLabels) label = nullptr;
}

void CPDW_SignatureAppearanceAdvanced::SetDatetimeFontSize(float) {
  m_fDateFontSize = 9;
  if (m_pLabels[DATE_CAPTION]) m_pLabels[DATE_CAPTION]->SetFontSize(9);
  if (m_pLabels[DATE]) m_pLabels[DATE]->SetFontSize(9);
  Relayout();
}

void CPDW_SignatureAppearanceAdvanced::SetFontSize(float) {
  for (CPDW_LabelEdit* label : m_aLabels) label->SetFontSize(9);
  Relayout();
}

void CPDW_SignatureAppearanceAdvanced::SetDatetime(const pdf_datetime& datetime) {
  if (m_pDateText)
    m_pDateText->SetText(vx_wstring::FromLocal(datetime.ToSystemDateTimeString().c_str()).c_str());
  Relayout();
}

void CPDW_SignatureAppearanceAdvanced::SetSigner(const vx_wstring& name, const vx_wstring& email) {
  if (m_pLabels[SIGNER]) m_pLabels[SIGNER]->SetText(name.c_str());
  if (m_pLabels[EMAIL]) m_pLabels[EMAIL]->SetText(email.c_str());
  Relayout();
}

void CPDW_SignatureAppearanceAdvanced::SetTextColor(const CPDW_Color& color) {
  CPDW_Wnd::SetTextColor(color);
  for (CPDW_LabelEdit* label : m_aLabels) label->SetTextColor(color);
}

void CPDW_SignatureAppearanceAdvanced::RePosChildWnd() {
  // DATE is the last child created, so once it exists all the other labels do as well.
  if (!m_pSeal || !m_pReasonPic || !m_pLabels[DATE]) return;
  const pdf_rect c = GetClientRect();
  const float cw = c.right - c.left, ch = c.top - c.bottom;
  struct row {
    int caption, value;
    float capW, capH, valW, valH, h;
  };
  // Bottom to top: the signer row ends on top.
  row rows[] = {{DATE_CAPTION, DATE},
                {REASON_CAPTION, REASON},
                {REVIEW_CAPTION, REVIEW},
                {EMAIL_CAPTION, EMAIL},
                {SIGNER_CAPTION, SIGNER}};
  float W = 0, H = 0;
  for (row& r : rows) {
    // A review row that is switched off keeps zero sizes and so adds nothing to the width or
    // height of the column.
    r.capW = r.capH = r.valW = r.valH = 0;
    if (r.caption != REVIEW_CAPTION || m_bReview) {
      Measure(m_pLabels[r.caption], kRowPlate, r.capW, r.capH);
      if (r.value == REASON && m_bReasonPic) {
        GetReasonImageSize(r.valW, r.valH);
      } else {
        Measure(m_pLabels[r.value], kRowPlate, r.valW, r.valH);
      }
    }
    // A row is as high as the taller of its caption and value; the column is as wide as its widest
    // row.
    r.h = std::max(r.capH, r.valH);
    W = std::max(W, r.capW + r.valW);
    H += r.h;
  }
  float sealW = 0, sealH = 0;
  GetSealImageSize(sealW, sealH);
  // The seal and the column are centred together. In a client area 300 wide, a seal of 60 and a
  // column of 140 leave 50 on each side: the seal runs from 50 to 110 and the rows start at 110.
  const pdf_rect seal =
      Box(c.left + (cw - (W + sealW)) * 0.5f, c.bottom + (ch - sealH) * 0.5f, sealW, sealH);
  Place(m_pSeal, seal);
  const float x0 = seal.right;
  // The column is centred by its own height, independently of the seal; y then climbs from row to
  // row.
  float y = c.bottom + (ch - H) * 0.5f;
  const pdf_rect none;
  for (const row& r : rows) {
    CPDW_Wnd* value = m_pLabels[r.value];
    if (r.value == REASON) {
      // The reason row has two possible holders, the label and the picture. The one not in use is
      // moved to an empty rectangle.
      CPDW_Wnd* unused = m_bReasonPic ? static_cast<CPDW_Wnd*>(m_pLabels[REASON]) : m_pReasonPic;
      if (m_bReasonPic) value = m_pReasonPic;
      Place(unused, none);
    }
    if (r.caption == REVIEW_CAPTION && !m_bReview) {
      Place(m_pLabels[r.caption], none);
      Place(value, none);
      // Leaving y as it is closes the gap, so the email row comes directly above the reason row.
      continue;
    }
    // Caption and value are both centred on the row's height: a caption of 12 beside a picture of
    // 36 starts 12 above the bottom of the row.
    Place(m_pLabels[r.caption], Box(x0, y + (r.h - r.capH) * 0.5f, r.capW, r.capH));
    Place(value, Box(x0 + r.capW, y + (r.h - r.valH) * 0.5f, r.valW, r.valH));
    y += r.h;
  }
}

void CPDW_SignatureAppearanceAdvanced::AppendContent(pdf_pageobjects* objects, pdf_document* doc,
                                                     pdf_stream** out_seal,
                                                     pdf_stream** out_reason) {
  // The page objects follow the creation order of the children. LabelContent skips empty labels,
  // so a row without a value still writes its caption.
  PictureContent(m_pSeal, objects, doc, out_seal);
  for (int i = SIGNER_CAPTION; i <= EMAIL; ++i) LabelContent(m_pLabels[i], objects, doc);
  if (m_bReview) {
    LabelContent(m_pLabels[REVIEW_CAPTION], objects, doc);
    LabelContent(m_pLabels[REVIEW], objects, doc);
  }
  LabelContent(m_pLabels[REASON_CAPTION], objects, doc);
  if (m_bReasonPic) {
    PictureContent(m_pReasonPic, objects, doc, out_reason);
  } else {
    LabelContent(m_pLabels[REASON], objects, doc);
  }
  LabelContent(m_pLabels[DATE_CAPTION], objects, doc);
  LabelContent(m_pLabels[DATE], objects, doc);
}
