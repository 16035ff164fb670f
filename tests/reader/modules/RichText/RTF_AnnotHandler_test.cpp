// The rich-text field handler reports presses and double clicks on fields
// to the page with the field's JSON (compared under jq -S), and leaves
// masked, frozen and externally locked fields alone.
#include <gtest/gtest.h>

#include "../tools_fixture.h"

using toolfix::ExpectSameJson;
using toolfix::SplitEvent;

namespace {

TEST(RichTextHandler, PressesAndDoubleClicksFireTheirJson) {
  VX_REQUIRE_TOOL("jq");
  // Declared before the document and so destroyed after it, which keeps the field access alive for
  // as long as the reader may use it.
  toolfix::fake_field_access fields;
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  IRF_AnnotHandler* handler = t.d.reader.GetRichTextHandler();
  ASSERT_NE(handler, nullptr);
  CRF_Annot* name = t.Widget("name");
  ASSERT_NE(name, nullptr);
  _RF_PointerInfo info;
  // Lambdas without captures convert to plain function pointers, so four different handler methods
  // share one column. The annotation is passed in directly, so a default point will do. Left and
  // right buttons are expected to fire the same event.
  struct {
    const char* name;
    int (*press)(IRF_AnnotHandler*, CRF_PageView*, CRF_Annot*, _RF_PointerInfo&);
    const char* event;
  } cases[] = {
      {"left press",
       [](IRF_AnnotHandler* h, CRF_PageView* v, CRF_Annot* a, _RF_PointerInfo& i) {
         return h->OnLButtonDown(v, a, i, vx_point());
       },
       "richTextFieldClicked"},
      {"right press",
       [](IRF_AnnotHandler* h, CRF_PageView* v, CRF_Annot* a, _RF_PointerInfo& i) {
         return h->OnRButtonDown(v, a, i, vx_point());
       },
       "richTextFieldClicked"},
      {"left double click",
       [](IRF_AnnotHandler* h, CRF_PageView* v, CRF_Annot* a, _RF_PointerInfo& i) {
         return h->OnLButtonDblClk(v, a, i, vx_point());
       },
       "richTextFieldDoubleClicked"},
      {"right double click",
       [](IRF_AnnotHandler* h, CRF_PageView* v, CRF_Annot* a, _RF_PointerInfo& i) {
         return h->OnRButtonDblClk(v, a, i, vx_point());
       },
       "richTextFieldDoubleClicked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the count of 1 belongs to this press alone; the assertion on it
    // also guards the access to events[0].
    t.d.reader.events.clear();
    EXPECT_EQ(c.press(handler, t.page0, name, info), 1);
    ASSERT_EQ(t.d.reader.events.size(), 1u);
    auto fired = SplitEvent(t.d.reader.events[0]);
    EXPECT_EQ(fired.first, c.event);
    // The expected JSON comes from the same field access for the same field, so the test needs no
    // copy of the text.
    ExpectSameJson(fired.second, fields.GetFieldJson(name).toStdString());
  }
}

// A masked, frozen or externally locked field gets nothing, by press or
// double click; the free field beside it still reports.
TEST(RichTextHandler, LeavesMaskedFrozenAndLockedFieldsAlone) {
  toolfix::fake_field_access fields;
  for (const toolfix::field_lock& lock : toolfix::NameLocks()) {
    SCOPED_TRACE(lock.name);
    // A new document for each lock keeps one kind of lock from hiding whether the next one works
    // by itself.
    toolfix::tool_doc t;
    ASSERT_NE(t.doc(), nullptr);
    lock.apply(&t.d.reader);
    IRF_AnnotHandler* handler = t.d.reader.GetRichTextHandler();
    ASSERT_NE(handler, nullptr);
    CRF_Annot* name = t.Widget("name");
    ASSERT_NE(name, nullptr);
    _RF_PointerInfo info;
    // Drops whatever was fired during the set-up, so the emptiness check speaks for the four
    // presses alone.
    t.d.reader.events.clear();
    // A result of 0 means the handler didn't take the press, where the free field gets 1.
    EXPECT_EQ(handler->OnLButtonDown(t.page0, name, info, vx_point()), 0);
    EXPECT_EQ(handler->OnRButtonDown(t.page0, name, info, vx_point()), 0);
    EXPECT_EQ(handler->OnLButtonDblClk(t.page0, name, info, vx_point()), 0);
    EXPECT_EQ(handler->OnRButtonDblClk(t.page0, name, info, vx_point()), 0);
    EXPECT_TRUE(t.d.reader.events.empty());
    // Shows that the lock on "name" doesn't silence the handler as a whole; without it a handler
    // that ignored all fields would pass. The count of 1 is this press, as the four before it
    // added nothing.
    EXPECT_EQ(handler->OnLButtonDown(t.page0, t.Widget("dob"), info, vx_point()), 1);
    EXPECT_EQ(t.d.reader.events.size(), 1u);
  }
}

}  // namespace
