// The seven tool modules: made in table order under their names, their
// tools registered with the reader and installed in each document.
#include <gtest/gtest.h>

#include "../../modules/tools_fixture.h"
#include "framework/reader/rf_modules.h"

namespace {

TEST(ToolModules, RegisteredInTableOrderUnderTheirNames) {
  struct {
    // Index into the table from RF_GetModuleFactories. The slots have gaps, so they can't be
    // replaced by the row's position.
    int slot;
    RF_ModuleFactory factory;
    const char* module;
    const char* tool;  // null: no tool of its own
  } modules[] = {
      {1, RF_CreateTextSelectModule, "module_text_select", "tool_select"},
      {2, RF_CreateObjectViewToolModule, "module_object_view", "tool_object_view"},
      {3, RF_CreateSnapshotModule, "module_snapshot", "tool_snapshot"},
      {10, RF_CreateMarkToolModule, "module_mark", "tool_mark"},
      {14, RF_CreateRichTextModule, "module_rich_text", nullptr},
      {15, RF_CreateFieldMultiSelectModule, "module_field_multi_select", "tool_field_select"},
      {16, RF_CreateFieldUserCheckModule, "module_field_check", "tool_field_check"},
  };
  toolfix::tool_doc t;
  ASSERT_NE(t.doc(), nullptr);
  CRF_Reader* reader = CRF_Reader::From(t.doc()->GetReader());
  for (const auto& m : modules) {
    SCOPED_TRACE(m.module);
    // Compares function addresses, so a factory moved to another slot fails here even if its
    // module still loads.
    EXPECT_EQ(RF_GetModuleFactories()[m.slot], m.factory);
    IRF_Module* module = reader->GetModuleByName(m.module);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetModuleName(), m.module);
    if (!m.tool) continue;
    // A tool exists on two levels: the reader holds its factory under the name, and the document
    // holds the handler that its own events go to. Both must answer to the same name.
    EXPECT_NE(reader->GetToolHandlerFactoryByName(m.tool), nullptr);
    IRF_ToolHandler* tool = t.doc()->GetToolHandlerByName(m.tool);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetName(), m.tool);
  }
  // The rich-text module fills the reader's rich-text slot.
  ASSERT_NE(reader->GetRichTextHandler(), nullptr);
  EXPECT_EQ(reader->GetRichTextHandler()->GetType(), "Widget");
}

TEST(ToolModules, UnloadingTakesTheirRegistrationsAway) {
  // Declared before the reader so that it is destroyed after it.
  pdfopen::context_scope context;
  docfix::test_reader reader;
  // Checked before unloading, since a lookup that never worked would also give null afterwards.
  ASSERT_NE(reader.GetToolHandlerFactoryByName("tool_select"), nullptr);
  reader.UnloadAllModules();
  for (const char* tool : {"tool_select", "tool_object_view", "tool_snapshot", "tool_mark",
                           "tool_field_select", "tool_field_check"})
    EXPECT_EQ(reader.GetToolHandlerFactoryByName(tool), nullptr) << tool;
  // Unloading also has to empty the slot that the rich-text module filled, or the reader would
  // keep a handler whose module is gone.
  EXPECT_EQ(reader.GetRichTextHandler(), nullptr);
}

}  // namespace
