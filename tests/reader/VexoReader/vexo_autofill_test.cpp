// Which fields auto-fill may write, and which it counts as empty, over
// every field kind.
#include <gtest/gtest.h>

#include <string>

#include "VexoAutoFill.h"
#include "form/form_fixture.h"

namespace {

// A widget with the on state given and Off, both drawn by object 5.
#define WIDGET(on) "/Subtype /Widget /Rect [0 0 10 10] /AP << /N << /" #on " 5 0 R /Off 5 0 R >> >>"

TEST(AutoFillFields, KindsThatMayBeFilledAndEmptyValues) {
  struct Row {
    const char* dict;
    bool canFill;
    bool empty;
  };
  const Row rows[] = {
      {"<< /T (push) /FT /Btn /Ff 65536 >>", false, true},
      {"<< /T (sig) /FT /Sig >>", false, true},
      {"<< /T (code) /FT /Tx /PMD << /Caption (x) >> >>", false, true},
      {"<< /T (code) /FT /Tx /PMD << >> /V (1234) >>", false, false},
      // Only a PMD dictionary makes a barcode field.
      {"<< /T (notcode) /FT /Tx /PMD (x) >>", true, true},
      {"<< /T (choicecode) /FT /Ch /PMD << >> >>", true, true},
      {"<< /T (text) /FT /Tx >>", true, true},
      {"<< /T (text) /FT /Tx /V () >>", true, true},
      {"<< /T (text) /FT /Tx /V (kept) >>", true, false},
      {"<< /T (check) /FT /Btn /V /Yes /AS /Yes " WIDGET(Yes) " >>", true, false},
      // An unchecked box has no value text.
      {"<< /T (check) /FT /Btn /V /Off /AS /Off " WIDGET(Yes) " >>", true, true},
      {"<< /T (radio) /FT /Btn /Ff 32768 /V /A /AS /A " WIDGET(A) " >>", true, false},
      {"<< /T (combo) /FT /Ch /Ff 131072 /Opt [(a) (b)] >>", true, true},
      {"<< /T (combo) /FT /Ch /Ff 131072 /Opt [(a) (b)] /V (b) >>", true, false},
      {"<< /T (list) /FT /Ch /Opt [(a) (b)] /V (a) >>", true, false},
      {"<< /T (list) /FT /Ch /Opt [(a) (b)] >>", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dict);
    formfix::one_field f(row.dict, {"<< /Length 0 >>\nstream\n\nendstream"});
    ASSERT_NE(f.field(), nullptr);
    EXPECT_EQ(RF_FieldCanAutoFill(f.field()), row.canFill);
    EXPECT_EQ(RF_FieldIsEmpty(f.field()), row.empty);
  }
  EXPECT_FALSE(RF_FieldCanAutoFill(nullptr));
}

}  // namespace
