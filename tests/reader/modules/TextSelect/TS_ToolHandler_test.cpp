// The select tool: dragging over text selects and copies it, across pages
// in page order, a double click takes a word, and nothing reaches the
// clipboard while the reader's copy switch or the document's copy
// permission is off.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "../tools_fixture.h"
#include "TextSelect/TS_ToolHandler.h"
#include "framework/base/rf_convert.h"

namespace {

// On the leading halves of the H and the e, the trailing half of the o of
// "Hello" (the W, o and d of "World" on page 1), in view pixels.
const vx_point kBeforeH(11, 45), kAfterO(55, 45), kOnE(27, 45);

std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }

TEST(TextSelect, DragSelectsAndCopies) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  auto* tool = static_cast<CTS_ToolHandler*>(t.Use("tool_select"));
  ASSERT_NE(tool, nullptr);
  QGuiApplication::clipboard()->setText("before");
  _RF_PointerInfo info;
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, kBeforeH), 1);
  EXPECT_EQ(t.doc()->OnMouseMove(t.page0, info, kOnE), 1);
  EXPECT_EQ(tool->GetSelectedText(), L"H");
  EXPECT_EQ(t.doc()->OnMouseMove(t.page0, info, kAfterO), 1);
  EXPECT_EQ(Clipboard(), "before");  // copied when the drag ends
  EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, kAfterO), 1);
  EXPECT_EQ(Clipboard(), "Hello");
  // A press beside the text clears the selection and starts nothing.
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, vx_point(90, 10)), 1);
  EXPECT_TRUE(tool->GetSelection().empty());
  EXPECT_EQ(t.doc()->OnMouseMove(t.page0, info, kAfterO), 0);
  EXPECT_TRUE(tool->GetSelection().empty());
}

// The release point ends the selection even when the last moves were never
// reported (a fast drag under a window system that coalesces them).
TEST(TextSelect, ReleaseWithoutTheLastMoveStillEndsThere) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  ASSERT_NE(t.Use("tool_select"), nullptr);
  QGuiApplication::clipboard()->setText("before");
  _RF_PointerInfo info;
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page0, info, kBeforeH), 1);
  EXPECT_EQ(t.doc()->OnMouseMove(t.page0, info, kOnE), 1);
  EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, kAfterO), 1);
  EXPECT_EQ(Clipboard(), "Hello");
}

// Dragged from page 1 back to page 0, the text still reads in page order.
TEST(TextSelect, SelectionAcrossPagesReadsInPageOrder) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  auto* tool = static_cast<CTS_ToolHandler*>(t.Use("tool_select"));
  _RF_PointerInfo info;
  EXPECT_EQ(t.doc()->OnLButtonDown(t.page1, info, kOnE), 1);  // before the o
  EXPECT_EQ(t.doc()->OnMouseMove(t.page0, info, kOnE), 1);    // before the e
  ASSERT_EQ(tool->GetSelection().size(), 2u);
  EXPECT_EQ(tool->GetSelection().begin()->first, 0);
  EXPECT_EQ(tool->GetSelectedText(), L"ello\nW");
  EXPECT_EQ(t.doc()->OnLButtonUp(t.page0, info, kOnE), 1);
  EXPECT_EQ(Clipboard(), "ello\nW");
}

TEST(TextSelect, DoubleClickTakesAWord) {
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  auto* tool = static_cast<CTS_ToolHandler*>(t.Use("tool_select"));
  _RF_PointerInfo info;
  EXPECT_EQ(t.doc()->OnLButtonDblClk(t.page1, info, kOnE), 1);
  EXPECT_EQ(tool->GetSelectedText(), L"World");
  EXPECT_EQ(Clipboard(), "World");
}

TEST(TextSelect, CopySwitchAndPermissionKeepTheClipboard) {
  struct {
    const char* name;
    int copy_switch;
    unsigned permissions;
    bool copied;
  } cases[] = {
      {"both on", 1, 0xFFFFFFFFu, true},
      {"switch off", 0, 0xFFFFFFFFu, false},
      {"permission off", 1, ~0x10u, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    toolfix::tool_doc t;
    ASSERT_NE(t.doc(), nullptr);
    t.d.reader.m_bCopy = c.copy_switch;
    t.doc()->SetPermissions(c.permissions);
    auto* tool = static_cast<CTS_ToolHandler*>(t.Use("tool_select"));
    QGuiApplication::clipboard()->setText("kept");
    _RF_PointerInfo info;
    t.doc()->OnLButtonDown(t.page0, info, kBeforeH);
    t.doc()->OnMouseMove(t.page0, info, kAfterO);
    t.doc()->OnLButtonUp(t.page0, info, kAfterO);
    EXPECT_EQ(tool->GetSelectedText(), L"Hello");  // selecting itself is allowed
    EXPECT_EQ(Clipboard(), c.copied ? "Hello" : "kept");
    EXPECT_EQ(tool->CopySelection(), c.copied);
  }
}

}  // namespace
