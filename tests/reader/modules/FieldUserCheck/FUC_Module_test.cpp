// The field user-check tool turns a widget's user-checked state over,
// except on fields the reader keeps from the user.
#include <gtest/gtest.h>

#include "../tools_fixture.h"

namespace {

TEST(FieldUserCheck, ClicksTurnTheStateOver) {
  toolfix::fake_field_access fields;
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_field_check");
  _RF_PointerInfo info;
  CRF_Annot* name = t.Widget("name");
  CRF_Annot* dob = t.Widget("dob");
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  EXPECT_EQ(fields.IsUserChecked(name), 1);
  EXPECT_EQ(fields.IsUserChecked(dob), 0);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  EXPECT_EQ(fields.IsUserChecked(name), 0);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kBesideFields), 0);
}

// A masked, frozen or externally locked field keeps its state either way;
// the free field still turns over.
TEST(FieldUserCheck, LeavesMaskedFrozenAndLockedFieldsAlone) {
  for (const toolfix::field_lock& lock : toolfix::NameLocks()) {
    SCOPED_TRACE(lock.name);
    toolfix::fake_field_access fields;
    toolfix::tool_doc t;
    ASSERT_NE(t.doc(), nullptr);
    t.Use("tool_field_check");
    _RF_PointerInfo info;
    CRF_Annot* name = t.Widget("name");
    lock.apply(&t.d.reader);
    for (int on : {0, 1}) {
      fields.checked[name] = on;
      EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
      EXPECT_EQ(fields.IsUserChecked(name), on);
    }
    EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnDob), 1);
    EXPECT_EQ(fields.IsUserChecked(t.Widget("dob")), 1);
  }
}

}  // namespace

namespace {

// With the framework's own provider the form widget keeps the mark.
TEST(FieldUserCheck, FormWidgetsKeepTheMark) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_field_check");
  _RF_PointerInfo info;
  CRF_Annot* name = t.Widget("name");
  ASSERT_NE(name, nullptr);
  IRF_FieldAccess* own = RF_GetFieldAccess();
  EXPECT_EQ(own->IsUserChecked(name), 0);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  EXPECT_EQ(own->IsUserChecked(name), 1);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  EXPECT_EQ(own->IsUserChecked(name), 0);
}

}  // namespace
