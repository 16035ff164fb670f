// The object-view tool: it can be made current and takes no input.
#include <gtest/gtest.h>

#include "../tools_fixture.h"

namespace {

TEST(ObjectView, TakesNoInput) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  IRF_ToolHandler* tool = t.Use("tool_object_view");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(t.doc()->GetCurrentToolHandler(), tool);
  _RF_PointerInfo info;
  EXPECT_EQ(tool->OnLButtonDown(t.page0, info, toolfix::kOnName), 0);
  EXPECT_EQ(tool->OnMouseMove(t.page0, info, toolfix::kOnName), 0);
}

}  // namespace
