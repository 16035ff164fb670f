/*
 * Turns a Han character into the first letter of its Latin reading by way of ICU, with "#" as the
 * answer whenever there is none.
 */
#include "FormFiller/pickers/PFF_Hanzi.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// Made once: building the transliterator reads ICU's rule data. GUI
// thread only, as the pickers that use it.
icu::Transliterator* HanLatin() {
  static std::unique_ptr<icu::Transliterator> instance = []() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        icu::UnicodeString("Han-Latin; Latin-ASCII; Lower", -1, US_INV), UTRANS_FORWARD, status));
    // A failure is kept as null for the rest of the run, and every lookup then gives "#".
    if (U_FAILURE(status)) t.reset();
    return t;
  }();
  return instance.get();
}

}  // namespace

// For example 中 becomes "zhong" and returns "z"; a character ICU leaves unchanged ends the loop
// and returns "#".
QString matchHanzi(unsigned short c) {
  if (c < 0x4E00 || c > 0x9FA5) return QStringLiteral("#");
  icu::Transliterator* t = HanLatin();
  if (!t) return QStringLiteral("#");
  icu::UnicodeString text((UChar)c);
  t->transliterate(text);
  for (int i = 0; i < text.length(); i++) {
    const UChar ch = text.charAt(i);
    if (ch >= 'a' && ch <= 'z') return QString(QChar(ch));
    if (ch != ' ') break;
  }
  return QStringLiteral("#");
}
