// The field multi-select tool: the document's mode follows the tool, and
// clicks toggle the selected controls in the order picked.
#include <gtest/gtest.h>

#include "../tools_fixture.h"

namespace {

TEST(FieldMultiSelect, ModeFollowsTheToolAndClicksToggleControls) {
  toolfix::fake_field_access fields;
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  EXPECT_EQ(t.doc()->m_bControlSelection, 0);
  t.Use("tool_field_select");
  EXPECT_EQ(t.doc()->m_bControlSelection, 1);

  _RF_PointerInfo info;
  pdf_form_control* name = fields.GetFormControl(t.Widget("name"));
  pdf_form_control* dob = fields.GetFormControl(t.Widget("dob"));
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnDob), 1);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  ASSERT_EQ(t.doc()->GetSelectedControls().GetSize(), 2);
  EXPECT_EQ(t.doc()->GetSelectedControls()[0], dob);
  EXPECT_EQ(t.doc()->GetSelectedControls()[1], name);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnDob), 1);  // off again
  ASSERT_EQ(t.doc()->GetSelectedControls().GetSize(), 1);
  EXPECT_TRUE(t.doc()->IsControlSelected(name));
  EXPECT_FALSE(t.doc()->IsControlSelected(dob));
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kBesideFields), 0);

  t.doc()->SetCurrentToolHandler(nullptr);
  EXPECT_EQ(t.doc()->m_bControlSelection, 0);
  EXPECT_EQ(t.doc()->GetSelectedControls().GetSize(), 0);
}

// A masked, frozen or externally locked field is not picked, nor taken
// out when it was picked before the lock; the free field still is.
TEST(FieldMultiSelect, LeavesMaskedFrozenAndLockedFieldsAlone) {
  toolfix::fake_field_access fields;
  for (const toolfix::field_lock& lock : toolfix::NameLocks()) {
    SCOPED_TRACE(lock.name);
    toolfix::tool_doc t;
    ASSERT_NE(t.doc(), nullptr);
    t.Use("tool_field_select");
    _RF_PointerInfo info;
    pdf_form_control* name = fields.GetFormControl(t.Widget("name"));
    pdf_form_control* dob = fields.GetFormControl(t.Widget("dob"));
    EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
    ASSERT_TRUE(t.doc()->IsControlSelected(name));
    lock.apply(&t.d.reader);
    EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
    EXPECT_TRUE(t.doc()->IsControlSelected(name));
    t.doc()->UnselectControl(name);
    EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
    EXPECT_FALSE(t.doc()->IsControlSelected(name));
    EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnDob), 1);
    EXPECT_TRUE(t.doc()->IsControlSelected(dob));
  }
}

}  // namespace

namespace {

// With the framework's own provider the selected controls are the form
// widgets' engine controls.
TEST(FieldMultiSelect, FormWidgetsGiveTheirControls) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_field_select");
  _RF_PointerInfo info;
  pdf_form_control* name = RF_GetFieldAccess()->GetFormControl(t.Widget("name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, toolfix::kOnName), 1);
  ASSERT_EQ(t.doc()->GetSelectedControls().GetSize(), 1);
  EXPECT_EQ(t.doc()->GetSelectedControls()[0], name);
}

}  // namespace
