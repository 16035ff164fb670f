// The mark tool reports fields to the page: the events and their payloads
// (the field's JSON, compared under jq -S), and silence for masked, frozen
// and externally locked fields.
#include <gtest/gtest.h>

#include "../tools_fixture.h"
#include "framework/form/rf_interform.h"

using toolfix::ExpectSameJson;
using toolfix::SplitEvent;

namespace {

TEST(MarkTool, ClicksOnFieldsFireTheirJson) {
  VX_REQUIRE_TOOL("jq");
  toolfix::fake_field_access fields;
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_mark");
  docfix::test_reader& reader = t.d.reader;
  _RF_PointerInfo info;
  struct {
    const char* name;
    vx_point point;
    bool dbl;
    const char* event;  // null: none
    const char* field;
    int taken;
  } cases[] = {
      {"click on name", toolfix::kOnName, false, "markFieldClicked", "name", 1},
      {"double click on dob", toolfix::kOnDob, true, "markFieldDoubleClicked", "dob", 1},
      {"click beside the fields", toolfix::kBesideFields, false, nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reader.events.clear();
    int taken = c.dbl ? t.doc()->OnLButtonDblClk(t.page0, info, c.point)
                      : t.doc()->OnLButtonUp(t.page0, info, c.point);
    EXPECT_EQ(taken, c.taken);
    if (!c.event) {
      EXPECT_TRUE(reader.events.empty());
      continue;
    }
    ASSERT_EQ(reader.events.size(), 1u);
    auto fired = SplitEvent(reader.events[0]);
    EXPECT_EQ(fired.first, c.event);
    ExpectSameJson(fired.second, fields.GetFieldJson(t.Widget(c.field)).toStdString());
  }
}

TEST(MarkTool, LeavesMaskedFrozenAndLockedFieldsAlone) {
  toolfix::fake_field_access fields;
  for (const toolfix::field_lock& lock : toolfix::NameLocks()) {
    SCOPED_TRACE(lock.name);
    toolfix::tool_doc t;
    ASSERT_NE(t.doc(), nullptr);
    lock.apply(&t.d.reader);
    t.Use("tool_mark");
    _RF_PointerInfo info;
    t.d.reader.events.clear();
    EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, toolfix::kOnName), 1);
    EXPECT_EQ(t.doc()->OnLButtonDblClk(t.page0, info, toolfix::kOnName), 1);
    EXPECT_TRUE(t.d.reader.events.empty());
    // The other field still reports.
    EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, toolfix::kOnDob), 1);
    EXPECT_EQ(t.d.reader.events.size(), 1u);
  }
}

// With the framework's own provider the payload is the form layer's JSON
// of the field; an annotation that is no form widget reports nothing.
TEST(MarkTool, FormLayerJsonWithTheOwnProvider) {
  VX_REQUIRE_TOOL("jq");
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.Use("tool_mark");
  _RF_PointerInfo info;
  t.d.reader.events.clear();
  EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, toolfix::kOnName), 1);
  ASSERT_EQ(t.d.reader.events.size(), 1u);
  auto fired = SplitEvent(t.d.reader.events[0]);
  EXPECT_EQ(fired.first, "markFieldClicked");
  QString json = RF_GetInterForm(t.doc(), 1)->GetFieldJson(vx_wstring(L"name"));
  ASSERT_FALSE(json.isEmpty());
  ExpectSameJson(fired.second, json.toStdString());
  EXPECT_TRUE(RF_GetFieldAccess()->GetFieldJson(nullptr).isEmpty());
}

}  // namespace
