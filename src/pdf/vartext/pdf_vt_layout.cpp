// Layout of a whole variable text: sections stacked top to bottom, the
// content rectangle, and the automatic font size.
#include <algorithm>

#include "pdf/pdf_vt.h"
#include "pdf_vt_section.h"
#include "pdf_vt_typeset.h"

// The typesetter lives for one call. A positive m_nCharArray selects the comb layout instead of
// normal line filling.
pdf_rect pdf_vt_typeset_section::Rearrange() {
  pdf_vt_typeset typeset(this);
  return m_pVT->m_nCharArray > 0 ? typeset.CharArray() : typeset.Typeset();
}

pdf_rect pdf_vt_typeset_section::GetSectionSize(float fontSize) {
  pdf_vt_typeset typeset(this);
  return typeset.GetEditSize(fontSize);
}

void pdf_vt::RearrangeAll() { Rearrange(pdf_vt_wordrange(GetBeginWordPlace(), GetEndWordPlace())); }

void pdf_vt::RearrangePart(const pdf_vt_wordrange& range) { Rearrange(range); }

void pdf_vt::Rearrange(const pdf_vt_wordrange& range) {
  if (!m_bInitialized) {
    m_rcContent = pdf_rect();
    return;
  }
  pdf_vt_wordrange r = range;
  if (m_bAutoFontSize) {
    m_fFontSize = GetAutoFontSize();
    // A new font size affects every section, so the requested range is widened to the whole text.
    r = pdf_vt_wordrange(GetBeginWordPlace(), GetEndWordPlace());
  }
  m_rcContent = RearrangeSections(r);
}

// Sections before the range keep their rectangles and only add their height to y, those inside are
// laid out again, and those after are moved. If section 1 grows from 10 to 30 below a section 20
// high, a section 2 that stood at 30 to 45 moves to 50 to 65.
pdf_rect pdf_vt::RearrangeSections(const pdf_vt_wordrange& range) {
  float y = 0;
  pdf_rect all;
  for (int i = 0; i < CountSections(); i++) {
    pdf_vt_typeset_section* section = m_Sections[i];
    section->SetIndex(i);
    pdf_rect& rc = section->m_Info.rcLayout;
    if (i > range.wpEnd.nSec) {
      // Read before rc.top changes, since rc refers to the section's own rectangle.
      float height = rc.bottom - rc.top;
      rc.top = y;
      rc.bottom = y + height;
      section->ResetLinePlace();
    } else if (i >= range.wpBegin.nSec) {
      pdf_rect result = section->Rearrange();
      rc = pdf_rect(result.left, result.right, y + (result.bottom - result.top), y);
      section->ResetLinePlace();
    }
    y += rc.bottom - rc.top;
    // Starting from the first section keeps the initial empty rectangle out of the union.
    if (i == 0) {
      all = rc;
    } else {
      all.left = std::min(all.left, rc.left);
      all.top = std::min(all.top, rc.top);
      all.right = std::max(all.right, rc.right);
      all.bottom = std::max(all.bottom, rc.bottom);
    }
  }
  return all;
}

namespace {

// Must stay ascending for the binary search. Multi-line text uses the first 12 entries and so
// stops at 35.
const float kFontSizes[] = {4,  6,  8,  9,  10, 12, 14, 18,  20,  25,  30,  35, 40,
                            45, 50, 55, 60, 70, 80, 90, 100, 110, 120, 130, 144};

}  // namespace

// Binary search, which assumes that once a size is too big all larger ones are too. For multi-line
// text where 18 fits and 20 does not, it tries 14, 25, 18 and 20 and returns 18.
float pdf_vt::GetAutoFontSize() {
  if (GetPlateWidth() <= 0) return 0;
  int count = m_bMultiLine ? 12 : 25;
  // The largest size that fits; the smallest when none does.
  int best = 0;
  int lo = 0;
  int hi = count - 1;
  int mid = count / 2;
  while (lo <= hi) {
    if (IsBigger(kFontSizes[mid])) {
      hi = mid - 1;
    } else {
      best = mid;
      lo = mid + 1;
    }
    mid = (lo + hi) / 2;
  }
  return kFontSizes[best];
}

// Sections are stacked, so heights add up while only the widest counts. The tolerance absorbs
// float rounding, so text that exactly fills the plate still fits.
bool pdf_vt::IsBigger(float fontSize) {
  const float kTolerance = 0.0001f;
  float widest = 0;
  float height = 0;
  for (pdf_vt_typeset_section* section : m_Sections) {
    pdf_rect size = section->GetSectionSize(fontSize);
    widest = std::max(widest, size.right - size.left);
    height += size.bottom - size.top;
    if (widest > GetPlateWidth() + kTolerance) return true;
    if (height > GetPlateHeight() + kTolerance) return true;
  }
  return false;
}

pdf_rect pdf_vt::GetContentRect() const {
  return pdf_rect(m_rcPlate.left + m_rcContent.left, m_rcPlate.left + m_rcContent.right,
                  m_rcPlate.top - m_rcContent.bottom, m_rcPlate.top - m_rcContent.top);
}
