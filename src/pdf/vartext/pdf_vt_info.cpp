// Copy rules of the word and section records, and UTF-16 output of a
// character.
#include "pdf/pdf_vt.h"

// Each record owns its pProps and deletes it, so a copy needs a properties object of its own.
pdf_vt_wordinfo::pdf_vt_wordinfo(const pdf_vt_wordinfo& o)
    : wChar(o.wChar),
      nCharset(o.nCharset),
      fX(o.fX),
      fY(o.fY),
      fTail(o.fTail),
      nFont(o.nFont),
      pProps(o.pProps ? new pdf_vt_wordprops(*o.pProps) : nullptr) {}

// Takes over the properties without allocating. Being noexcept, it lets a std::vector move its
// elements when it grows instead of copying them.
pdf_vt_wordinfo::pdf_vt_wordinfo(pdf_vt_wordinfo&& o) noexcept
    : wChar(o.wChar),
      nCharset(o.nCharset),
      fX(o.fX),
      fY(o.fY),
      fTail(o.fTail),
      nFont(o.nFont),
      pProps(o.pProps) {
  // Otherwise both destructors would delete the same object.
  o.pProps = nullptr;
}

pdf_vt_wordinfo& pdf_vt_wordinfo::operator=(const pdf_vt_wordinfo& o) {
  // Without this test, self-assignment would delete pProps and then copy from it.
  if (this == &o) return *this;
  wChar = o.wChar;
  nCharset = o.nCharset;
  fX = o.fX;
  fY = o.fY;
  fTail = o.fTail;
  nFont = o.nFont;
  delete pProps;
  pProps = o.pProps ? new pdf_vt_wordprops(*o.pProps) : nullptr;
  return *this;
}

pdf_vt_wordinfo& pdf_vt_wordinfo::operator=(pdf_vt_wordinfo&& o) noexcept {
  if (this == &o) return *this;
  wChar = o.wChar;
  nCharset = o.nCharset;
  fX = o.fX;
  fY = o.fY;
  fTail = o.fTail;
  nFont = o.nFont;
  delete pProps;
  pProps = o.pProps;
  o.pProps = nullptr;
  return *this;
}

pdf_vt_wordinfo::~pdf_vt_wordinfo() { delete pProps; }

// Unlike the assignment of a word, a null pointer in the source leaves the target's own object in
// place, and an existing object is overwritten rather than replaced.
pdf_vt_sectioninfo& pdf_vt_sectioninfo::operator=(const pdf_vt_sectioninfo& o) {
  if (this == &o) return *this;
  rcLayout = o.rcLayout;
  nLines = o.nLines;
  if (o.pProps) {
    if (pProps)
      *pProps = *o.pProps;
    else
      pProps = new pdf_vt_secionprops(*o.pProps);
  }
  if (o.pWordDefaults) {
    if (pWordDefaults)
      *pWordDefaults = *o.pWordDefaults;
    else
      pWordDefaults = new pdf_vt_wordprops(*o.pWordDefaults);
  }
  return *this;
}

pdf_vt_sectioninfo::~pdf_vt_sectioninfo() {
  delete pProps;
  delete pWordDefaults;
}

// Returns the number of units written; units[1] is untouched when that is 1. For 0x1F600 the
// offset is 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
int PDF_VT_CharToUTF16(wchar_t ch, unsigned short units[2]) {
  VX_DWORD cp = static_cast<VX_DWORD>(ch);
  if (cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x10000) {
    units[0] = static_cast<unsigned short>(cp);
    return 1;
  }
  cp -= 0x10000;
  units[0] = static_cast<unsigned short>(0xD800 + (cp >> 10));
  units[1] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
  return 2;
}
