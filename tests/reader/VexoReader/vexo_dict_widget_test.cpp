// The dictionaries panel: the reader's dictionaries as a tree, and a click
// on an entry typing it into the focused text field only when every
// condition holds (the field read back through qpdf).
#include <gtest/gtest.h>

#include <QTreeWidget>

#include "PFF_Module.h"
#include "VexoPanels.h"
#include "framework/form/rf_formconfig.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

// Returns the first widget on page 0 whose own dictionary has this T, or null. The cast skips
// annotations that are not widgets, and a name held only by a parent field would not match.
CRF_Widget* Named(CRF_Document* doc, const char* name) {
  CRF_Page* page = doc->GetPage(0);
  page->LoadAnnots();
  for (int i = 0; i < page->CountAnnots(); i++) {
    CRF_Widget* w = dynamic_cast<CRF_Widget*>(page->GetAnnotAt(i));
    if (w && w->GetAnnotDict()->GetString("T") == name) return w;
  }
  return nullptr;
}

TEST(VexoDictWidget, TreeAndTypingConditions) {
  VX_REQUIRE_TOOL("qpdf");
  PFF_InstallModule();
  shown_window s;
  const std::string path = FormFile("dicts.pdf", "", "");
  VexoPDFViewer* f = s.Open(path);
  ASSERT_TRUE(f);
  CRF_Document* doc = s.Doc();
  CRF_DictConfig* dicts = CRF_DictConfig::Create();
  CRF_DCDict* colours = dicts->AddDict(L"Colours");
  colours->m_Words.Add(vx_wstring(L"red"));
  colours->m_Words.Add(vx_wstring(L"green"));
  dicts->AddDict(L"Empty");
  // Set before the panel is built and loaded. The tree then shows two top-level items, so a
  // dictionary without words is listed as well.
  s.window->SetGlobalDictConfig(dicts);
  VexoDictWidget panel(s.window.get(), nullptr);
  panel.LoadDictsFromDocument(doc);
  QTreeWidget* tree = panel.GetDictTree();
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_TRUE(panel.GetFormConfigTree()->isHidden());
  QTreeWidgetItem* colourItem = tree->findItems(QStringLiteral("Colours"), Qt::MatchExactly)[0];
  ASSERT_EQ(colourItem->childCount(), 2);
  // Loading twice lists every dictionary twice; a reload does not.
  panel.LoadDictsFromDocument(doc);
  EXPECT_EQ(tree->topLevelItemCount(), 4);
  panel.ReloadDictsFromDocument(doc);
  EXPECT_EQ(tree->topLevelItemCount(), 2);
  // Looked up again because the reload cut the tree from four items back to two, and the item
  // found earlier may be gone with them.
  colourItem = tree->findItems(QStringLiteral("Colours"), Qt::MatchExactly)[0];

  CRF_Widget* a = Named(doc, "a");
  ASSERT_TRUE(a);
  struct row {
    const char* name;
    bool focus, readOnlyMode;
    unsigned perms;
    int fieldFlags;
    bool types;
  };
  // Each of the first four rows breaks one condition, and the last breaks none.
  const row rows[] = {
      {"no focus", false, false, 0xFFFFFFFF, 0, false},
      {"read-only reader", true, true, 0xFFFFFFFF, 0, false},
      {"no fill bits", true, false, ~0x120u, 0, false},
      {"read-only field", true, false, 0xFFFFFFFF, 1, false},
      {"all hold", true, false, 0xFFFFFFFF, 0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    s.window->SetReadOnlyMode(r.readOnlyMode);
    // ~0x120 clears 0x20 (annotate) and 0x100 (fill forms) together, because either PDF permission
    // is enough to allow filling.
    doc->SetPermissions(r.perms);
    a->GetAnnotDict()->SetAtInteger("Ff", r.fieldFlags);
    doc->SetFocusAnnot(r.focus ? a : nullptr);
    EXPECT_EQ(r.types, panel.InsertIntoFocusedField(colourItem->child(0)->text(0)));
    doc->SetFocusAnnot(nullptr);
  }
  // With these cleared and the field focused, the children of the item are all that is left to
  // stop the click.
  s.window->SetReadOnlyMode(0);
  a->GetAnnotDict()->SetAtInteger("Ff", 0);
  // A dictionary's own item has children: clicking it types nothing.
  doc->SetFocusAnnot(a);
  panel.on_dictTreeWidget_itemClicked(colourItem, 0);
  doc->SetFocusAnnot(nullptr);
  // A single "red": the last row typed the first word of Colours, and the click on the parent
  // added nothing.
  EXPECT_EQ(a->GetWidgetValue(), vx_wstring(L"red"));
  // Saving without a name writes to the opened file, which qpdf then reads; its JSON marks text
  // strings with "u:".
  ASSERT_TRUE(doc->Save(nullptr, 0));
  std::string json;
  ASSERT_EQ(
      0, vxtest::RunCommand("qpdf --json --json-key=acroform " + vxtest::ShellQuote(path), &json));
  EXPECT_NE(std::string::npos, json.find("\"value\": \"u:red\"")) << json;
}

}  // namespace
