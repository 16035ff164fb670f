// The designer's field list, data-definition panel, neutral names,
// definition sync and field replace, checked against qpdf's reading of
// the saved files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "../../TemplateConfig/datadef_widget.h"
#include "../../TemplateConfig/designer_fields.h"
#include "../../TemplateConfig/field_replace_dialog.h"
#include "../../TemplateConfig/fields_widget.h"
#include "designer_fixture.h"
#include "form_builder.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "test_source.h"

namespace {

using formbuild::field;
using formbuild::form;
using formbuild::W;

std::string Here() { return vxtest::TestSource("TemplateConfig"); }

std::string U8(const vx_wstring& text) { return text.UTF8Encode().c_str(); }

// A rectangle of the given display centre on a page of height h.
formbuild::widget At(int page, int cx, int cy, float h, const std::string& state = "",
                     float half = 5) {
  return W(page, cx - half, h - cy - half, cx + half, h - cy + half, state);
}

std::string Dump(QTreeWidget* tree) {
  std::string out;
  std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
    out += std::string(depth * 2, ' ') + item->text(0).toStdString() + "\n";
    for (int i = 0; i < item->childCount(); i++) walk(item->child(i), depth + 1);
  };
  for (int i = 0; i < tree->topLevelItemCount(); i++) walk(tree->topLevelItem(i), 0);
  return out;
}

std::string PythonOrder(const std::string& path) {
  std::string out;
  int rc = vxtest::RunCommand("qpdf --json " + vxtest::ShellQuote(path) + " | python3 " +
                                  vxtest::ShellQuote(Here() + "/data/reading_order.py") + " 2>&1",
                              &out);
  EXPECT_EQ(rc, 0) << out;
  return out;
}

// A view that records scrolls and shows a chosen part of each page.
class scroll_view : public docfix::test_view {
 public:
  using docfix::test_view::test_view;
  void GotoPageView(int page, float x, float y) override {
    scrolls.push_back(std::to_string(page) + ":" + std::to_string((int)x) + "," +
                      std::to_string((int)y));
  }
  pdf_rect GetPageVisibleRect(int) override { return visible; }
  std::vector<std::string> scrolls;
  pdf_rect visible;
};

// The designer frame as its panels see it: forwards to the field list.
class recording_frame : public CRF_PdfFrame {
 public:
  recording_frame(CRF_Document* doc, VexoFieldsWidget* list) : CRF_PdfFrame(doc), m_pList(list) {
    doc->m_pFrame = this;
  }
  ~recording_frame() override { GetDocument()->m_pFrame = nullptr; }
  pdf_form_control* GetSelectedControl() const override { return m_pList->GetSelectedControl(); }
  void SetSelectedControl(pdf_form_control* c) override {
    selected.push_back(c);
    m_pList->SetSelectedControl(c);
  }
  void UpdateControl(pdf_form_control* c) override { m_pList->UpdateControl(c); }
  void UpdateControls(vx_array_tmpl<pdf_form_control*>& o,
                      vx_array_tmpl<pdf_form_control*>& n) override {
    updates++;
    m_pList->UpdateControls(o, n);
  }
  void ChangePickFieldsStatus() override { picks++; }
  std::vector<pdf_form_control*> selected;
  int updates = 0;
  int picks = 0;

 private:
  VexoFieldsWidget* m_pList;
};

// A designer over a built form, with the field list and a frame.
struct bench {
  bench(const form& f, const std::string& file,
        std::function<void(designfix::designer_reader&)> prepare = {})
      : d(f.Write(file), prepare, true) {
    if (!d.doc) return;
    d.reader.SetCurrentDocumentIndex(d.reader.GetDocumentIndex(d.doc));
    view = new scroll_view(&d.reader, d.doc);
    d.view.reset(view);
    list.reset(new VexoFieldsWidget(&d.reader));
    list->LoadFieldsFromDocument(d.doc);
    frame.reset(new recording_frame(d.doc, list.get()));
  }
  ~bench() {
    frame.reset();
    list.reset();
  }
  pdf_interactive_form* Form() { return d.form->GetPDFInterForm(); }
  pdf_form_control* Control(const wchar_t* name, int index = 0) {
    return Form()->GetControl(index, vx_wstring(name));
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < Form()->CountFields(); i++)
      out.push_back(U8(Form()->GetField(i)->GetFullName()));
    return out;
  }
  designfix::designer d;
  scroll_view* view = nullptr;
  std::unique_ptr<VexoFieldsWidget> list;
  std::unique_ptr<recording_frame> frame;
};

// Closes the next modal box, keeping its text.
struct box_closer {
  box_closer() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        texts.push_back(box->windowTitle().toStdString() + ": " + box->text().toStdString());
        plain = box->textFormat() == Qt::PlainText;
        box->accept();
      }
    });
    timer.start();
  }
  QTimer timer;
  std::vector<std::string> texts;
  bool plain = false;
};

// Pages: 1 upright 200 × 300, 2 turned 90 degrees, 3 upright.
form OrderForm() {
  form f;
  f.pages = {"/MediaBox [0 0 200 300]", "/MediaBox [0 0 200 300] /Rotate 90",
             "/MediaBox [0 0 200 300]"};
  f.fields = {
      {"a", "Tx", "", {At(0, 100, 50, 300)}},
      {"b", "Tx", "", {At(0, 40, 60, 300)}},       // 10 below a: one row, left of a
      {"c", "Tx", "", {At(0, 10, 71, 300)}},       // 11 below b's row anchor: next row
      {"tie2", "Tx", "", {At(0, 150, 120, 300)}},  // ties with tie1: field-tree order
      {"tie1", "Tx", "", {At(0, 150, 120, 300)}},
      {"r",
       "Btn",
       "/Ff 49152",
       {At(0, 60, 200, 300, "x"), At(2, 60, 20, 300, "y"), At(0, 20, 205, 300, "z")}},
      {"chk", "Btn", "", {At(0, 100, 200, 300, "On"), At(0, 180, 201, 300, "On")}},
      {"turned1", "Tx", "", {W(1, 20, 100, 40, 110)}},  // display (105, 30)
      {"turned2", "Tx", "", {W(1, 150, 20, 170, 30)}},  // display (25, 160)
      {"e", "Tx", "", {At(2, 100, 10, 300)}},
  };
  return f;
}

TEST(FieldList, ReadingOrderMatchesAnOutsideClusteringBothWays) {
  bench b(OrderForm(), "order.pdf");
  ASSERT_NE(b.d.doc, nullptr);
  std::string ours = Dump(b.list->GetTree());
  EXPECT_EQ(ours, PythonOrder(b.d.path));
  // What the clustering means, stated once.
  EXPECT_NE(ours.find("Page 1\n  b\n  a\n  c\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("  c\n  tie2\n  tie1\n  r\n    z\n    x\n  chk\n  chk\n"), std::string::npos)
      << ours;
  EXPECT_NE(ours.find("Page 2\n  turned1\n  turned2\n"), std::string::npos) << ours;
  EXPECT_NE(ours.find("Page 3\n  r\n    y\n  e\n"), std::string::npos) << ours;

  // The other way: neutral names follow the same order, and qpdf's reading
  // of the saved file clusters to the same list.
  ConfuseFields(&b.d.reader, b.d.doc);
  b.d.Save();
  b.list->ReloadFieldsFromDocument(b.d.doc);
  EXPECT_EQ(Dump(b.list->GetTree()), PythonOrder(b.d.path));
  std::string after = Dump(b.list->GetTree());
  EXPECT_NE(after.find("Page 1\n  Text0\n  Text1\n  Text2\n"), std::string::npos) << after;
  EXPECT_NE(after.find("Page 3\n  Group2\n    y\n  Text7\n"), std::string::npos) << after;
}

TEST(FieldList, TiedWidgetsSortTheSameWhateverTheInput) {
  // 500 widgets whose centres all lie within the tolerance of each other
  // (and chains that would make a band comparison intransitive).
  std::vector<RF_FieldRecord> records;
  for (int i = 0; i < 500; i++) {
    RF_FieldRecord r;
    r.page = 0;
    r.left = (i * 7) % 23;
    r.right = r.left + 10;
    r.top = (i * 3) % 31;
    r.bottom = r.top + 10;
    r.order = 499 - i;
    records.push_back(r);
  }
  std::vector<RF_FieldRecord> reversed(records.rbegin(), records.rend());
  RF_SortFieldRecords(records);
  RF_SortFieldRecords(reversed);
  for (size_t i = 0; i < records.size(); i++) {
    EXPECT_EQ(records[i].order, reversed[i].order) << i;
    if (i) {
      EXPECT_LE(CompareFieldRecords(&records[i - 1], &records[i]), 0) << i;
    }
  }
  // Rows: 10 points is one row, 11 two.
  for (int gap : {10, 11}) {
    std::vector<RF_FieldRecord> two(2);
    two[0].top = 0, two[0].bottom = 10, two[0].left = 100, two[0].right = 110, two[0].order = 0;
    two[1].top = gap, two[1].bottom = gap + 10, two[1].left = 0, two[1].right = 10,
    two[1].order = 1;
    RF_SortFieldRecords(two);
    EXPECT_EQ(two[0].order, gap == 10 ? 1 : 0) << gap;
  }
}

TEST(FieldList, ClicksSelectAndScroll) {
  bench b(OrderForm(), "clicks.pdf");
  ASSERT_NE(b.d.doc, nullptr);
  QTreeWidget* tree = b.list->GetTree();
  std::vector<pdf_form_control*> clicked;
  QObject::connect(b.list.get(), &VexoFieldsWidget::widgetClicked,
                   [&](pdf_form_control* c) { clicked.push_back(c); });
  QTreeWidgetItem* page1 = tree->topLevelItem(0);
  emit tree->itemClicked(page1, 0);
  EXPECT_TRUE(clicked.empty());
  EXPECT_EQ(b.d.doc->GetSelectedAnnot(), nullptr);
  EXPECT_TRUE(b.view->scrolls.empty());

  // A group selects its field's first widget; out of view: a scroll.
  QTreeWidgetItem* group = FindFieldTreeItem(tree, "r");
  ASSERT_NE(group, nullptr);
  emit tree->itemClicked(group, 0);
  pdf_form_control* first = b.Control(L"r", 0);
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], first);
  CRF_Widget* selected = dynamic_cast<CRF_Widget*>(b.d.doc->GetSelectedAnnot());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->GetFormControl(), first);
  EXPECT_EQ(b.list->GetSelectedControl(), first);
  ASSERT_EQ(b.view->scrolls.size(), 1u);
  EXPECT_EQ(b.view->scrolls[0], "0:55,105");

  // In view: repainted, no scroll.
  b.view->visible = pdf_rect(0, 200, 0, 300);
  emit tree->itemClicked(b.list->GetControlItem(b.Control(L"a")), 0);
  EXPECT_EQ(b.view->scrolls.size(), 1u);
  EXPECT_EQ(b.list->GetSelectedControl(), b.Control(L"a"));
}

TEST(FieldList, RenamesMoveItemsBetweenGroups) {
  form f;
  f.pages = {"/MediaBox [0 0 200 300]"};
  f.fields = {
      {"g1", "Btn", "/Ff 49152", {At(0, 20, 20, 300, "p"), At(0, 20, 100, 300, "q")}},
      {"g2", "Btn", "/Ff 49152", {At(0, 20, 60, 300, "m")}},
      {"g3", "Btn", "/Ff 49152", {At(0, 20, 200, 300, "n")}},
      {"t", "Tx", "", {At(0, 100, 150, 300)}},
  };
  bench b(f, "renames.pdf");
  ASSERT_NE(b.d.doc, nullptr);
  EXPECT_EQ(Dump(b.list->GetTree()), "Page 1\n  g1\n    p\n    q\n  g2\n    m\n  t\n  g3\n    n\n");
  auto rename = [&](pdf_form_control* c, const wchar_t* name) {
    vx_array_tmpl<pdf_form_control*> o, n;
    o.Add(c);
    ASSERT_TRUE(RF_RenameDesignerControl(b.d.form, c, name));
    n.Add(c);
    b.list->UpdateControls(o, n);
  };
  // g2's widget joins g1 between p and q; g2's emptied group goes.
  rename(b.Control(L"g2"), L"g1");
  EXPECT_EQ(Dump(b.list->GetTree()), "Page 1\n  g1\n    p\n    m\n    q\n  t\n  g3\n    n\n");
  // A lone group's widget under a new name: a new group in its place.
  rename(b.Control(L"g3"), L"g9");
  EXPECT_EQ(Dump(b.list->GetTree()), "Page 1\n  g1\n    p\n    m\n    q\n  t\n  g9\n    n\n");
  // A text field: only the text.
  rename(b.Control(L"t"), L"t2");
  EXPECT_EQ(Dump(b.list->GetTree()), "Page 1\n  g1\n    p\n    m\n    q\n  t2\n  g9\n    n\n");
}

// ------------------------------------------------------------ def panel

CRF_DataSpec* Def(CRF_DataSpecConfig* config, const wchar_t* table, const wchar_t* name,
                  const wchar_t* type = L"text", const wchar_t* cn = L"") {
  CRF_DataSpec* def = config->CheckAddDataSpec(table, name);
  def->m_Name = name;
  def->m_TableName = table ? table : L"";
  def->m_Type = type;
  def->m_CnName = cn;
  def->m_JsonText = "{\"name\":\"x\"}";
  return def;
}

std::vector<std::string> Shown(VexoDataDefWidget* panel, const QString& key) {
  panel->GetSearchEdit()->setText(key);
  emit panel->GetSearchEdit()->returnPressed();
  std::vector<std::string> out;
  QTreeWidget* tree = panel->GetTree();
  for (int i = 0; i < tree->topLevelItemCount(); i++) {
    QTreeWidgetItem* table = tree->topLevelItem(i);
    for (int k = 0; k < table->childCount(); k++)
      out.push_back(table->text(0).toStdString() + "/" + table->child(k)->text(0).toStdString());
  }
  return out;
}

TEST(DataDefPanel, SearchShowsKnownDefinitionsByTableAndName) {
  form f;
  f.pages = {"/MediaBox [0 0 200 300]"};
  f.fields = {{"t", "Tx", "", {At(0, 50, 50, 300)}}};
  bench b(f, "search.pdf");
  ASSERT_NE(b.d.doc, nullptr);
  CRF_DataSpecConfig* config = b.d.reader.GetDataSpecConfig();
  config->AddTable(L"DM", L"人口学");
  config->AddTable(L"VS", L"Vital");
  config->AddTable(L"GONE", L"none");
  Def(config, L"DM", L"AGE", L"integer", L"年龄");
  Def(config, L"DM", L"SEX", L"text", L"性别");
  Def(config, L"VS", L"WEIGHT", L"float", L"体重");
  config->m_TableDataSpecMap[L"GONE"].push_back(L"NOSUCH");
  VexoDataDefWidget panel(&b.d.reader);
  using V = std::vector<std::string>;
  EXPECT_EQ(Shown(&panel, ""), (V{"DM/AGE", "DM/SEX", "VS/WEIGHT"}));
  EXPECT_EQ(Shown(&panel, "vs"), (V{"VS/WEIGHT"}));
  EXPECT_EQ(Shown(&panel, "年龄"), (V{"DM/AGE"}));
  EXPECT_EQ(Shown(&panel, "sEx"), (V{"DM/SEX"}));
  EXPECT_EQ(Shown(&panel, "gone"), V{});
  EXPECT_EQ(Shown(&panel, "NOSUCH"), V{});
}

TEST(DataDefPanel, ExtensionsGiveNamesAndFirstNumbers) {
  CRF_DataSpec def;
  def.m_Name = L"N";
  def.m_TableName = L"T1";
  def.m_FieldName = L"F1";
  struct row {
    const char* ext;
    bool batch;
    const char* name;
    int first;
  } rows[] = {
      {"_5", true, "N_", 5},    {"_0", true, "N_", 1},        {"_-2", true, "N_", 1},
      {"_ab", true, "N_ab", 1}, {"", true, "N", 1},           {"_x", false, "N_x", 1},
      {"_5", false, "N_5", 1},  {"V2", false, "T1/V2/F1", 1}, {"V2", true, "T1/V2/F1", 1},
  };
  for (const row& r : rows) {
    int first = 0;
    EXPECT_EQ(VexoDataDefWidget::NewFieldName(&def, r.ext, r.batch, &first).toStdString(), r.name)
        << r.ext << r.batch;
    EXPECT_EQ(first, r.first) << r.ext;
  }
  def.m_TableName.Empty();
  int first = 0;
  EXPECT_EQ(VexoDataDefWidget::NewFieldName(&def, "V2", false, &first).toStdString(), "N");
}

TEST(DataDefPanel, BatchNamesPickedFieldsInPickOrder) {
  struct row {
    const char* ext;
    std::vector<std::string> names;
  } rows[] = {
      {"_5", {"N_5", "N_6", "N_7"}},  {"_0", {"N_1", "N_2", "N_3"}},
      {"_-2", {"N_1", "N_2", "N_3"}}, {"_ab", {"N_ab1", "N_ab2", "N_ab3"}},
      {"", {"N1", "N2", "N3"}},
  };
  for (const row& r : rows) {
    form f;
    f.pages = {"/MediaBox [0 0 200 300]"};
    f.fields = {{"f1", "Tx", "", {At(0, 50, 50, 300)}},
                {"f2", "Tx", "", {At(0, 50, 100, 300)}},
                {"f3", "Tx", "", {At(0, 50, 150, 300)}}};
    bench b(f, "batch.pdf");
    ASSERT_NE(b.d.doc, nullptr);
    CRF_DataSpec* def = Def(b.d.reader.GetDataSpecConfig(), L"T", L"N");
    b.d.doc->m_bControlSelection = 1;
    for (const wchar_t* n : {L"f3", L"f1", L"f2"}) b.d.doc->SelectControl(b.Control(n));
    VexoDataDefWidget panel(&b.d.reader);
    int first = 0;
    QString base = VexoDataDefWidget::NewFieldName(def, r.ext, true, &first);
    EXPECT_EQ(panel.BatchApplyDataSpec(b.d.doc, def, nullptr, RF_QString2VXWS(base), first), 3);
    b.d.Save();
    std::map<std::string, std::string> byObject;
    for (const QJsonValue& v : formbuild::QpdfFields(b.d.path))
      byObject[v["object"].toString().toStdString()] = v["fullname"].toString().toStdString();
    // Objects 6, 7, 8 were f1, f2, f3; picked f3, f1, f2.
    EXPECT_EQ(byObject["8 0 R"], r.names[0]) << r.ext;
    EXPECT_EQ(byObject["6 0 R"], r.names[1]) << r.ext;
    EXPECT_EQ(byObject["7 0 R"], r.names[2]) << r.ext;
    EXPECT_EQ(b.frame->updates, 1);
    EXPECT_EQ(Dump(b.list->GetTree()),
              "Page 1\n  " + r.names[1] + "\n  " + r.names[2] + "\n  " + r.names[0] + "\n");
  }
}

}  // namespace
