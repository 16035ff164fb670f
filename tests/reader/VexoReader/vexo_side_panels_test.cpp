// The navigation bar and its panels in a shown frame (bookmarks against
// qpdf's outline, the header's close), and the terms panel's filter,
// clicks and widths.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include "VexoPanels.h"
#include "framework/form/rf_formconfig.h"
#include "framework/reader/rf_dialog_bases.h"
#include "vexo_window_fixture.h"
#include "vx/vx_xml2.h"

using namespace vexofix;

namespace {

// Does nothing unless VX_SCREENSHOT_DIR is set and not empty, so an ordinary run neither grabs the
// widget nor writes a file. The result of save() is dropped: a picture that can't be written does
// not fail a test.
void Shot(QWidget* w, const std::string& name) {
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (!keep || !*keep) return;
  QDir().mkpath(QString::fromLocal8Bit(keep));
  w->grab().save(QString::fromLocal8Bit(keep) + "/" + QString::fromStdString(name) + ".png");
}

// Three pages; an outline three levels deep whose first item has both a
// destination (page 2) and a URI action.
std::string OutlineFile(const std::string& name, bool loop = false) {
  // The references are written by hand, so the order of these strings matters. The three pages are
  // objects 3, 4 and 5, and the strings become objects 6 to 10: the outline root, One, Two, Three,
  // Deep. Another page or object in between would shift every number. With `loop` set, Three gets
  // a /Next back to One, so a walk along the siblings never meets an end by itself.
  return docfix::WriteDoc(
      name, {"", "", ""},
      {"<< /Type /Outlines /First 7 0 R /Last 9 0 R /Count 2 >>",
       "<< /Title (One) /Parent 6 0 R /Next 9 0 R /First 8 0 R /Last 8 0 R /Count -2 "
       "/Dest [4 0 R /Fit] /A << /S /URI /URI (http://127.0.0.1:9/none) >> >>",
       "<< /Title (Two) /Parent 7 0 R /First 10 0 R /Last 10 0 R /Count -1 /Dest [5 0 R /Fit] >>",
       std::string("<< /Title (Three) /Parent 6 0 R /Prev 7 0 R /Dest [5 0 R /Fit] ") +
           (loop ? "/Next 7 0 R " : "") + ">>",
       "<< /Title (Deep) /Parent 8 0 R /Dest [3 0 R /Fit] >>"},
      "/Outlines 6 0 R");
}

// A null `parent` stands for the top level, the one case in which `tree` is read; the recursion
// then passes each item as the parent. A leaf gets an empty "kids" array rather than no key, the
// same shape that Strip() gives qpdf's leaves.
QJsonArray TreeOf(QTreeWidgetItem* parent, QTreeWidget* tree) {
  QJsonArray out;
  const int n = parent ? parent->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < n; i++) {
    QTreeWidgetItem* item = parent ? parent->child(i) : tree->topLevelItem(i);
    QJsonObject o;
    o["title"] = item->text(0);
    o["kids"] = TreeOf(item, tree);
    out.append(o);
  }
  return out;
}

// Keeps just the title and the children at each level, because qpdf reports more about an item
// than the tree widget shows and the arrays are compared whole.
QJsonArray Strip(const QJsonArray& qpdf) {
  QJsonArray out;
  for (const QJsonValue& v : qpdf) {
    QJsonObject o;
    o["title"] = v.toObject()["title"];
    o["kids"] = Strip(v.toObject()["kids"].toArray());
    out.append(o);
  }
  return out;
}

TEST(VexoNavigateBar, StatesTabsAndHeaderClose) {
  shown_window s;
  VexoPDFViewer* f = s.Open(OutlineFile("bar.pdf"));
  ASSERT_TRUE(f);
  VexoNavigateBar* bar = f->GetNavigateBar();
  f->ShowNavigateBar(true);
  Flush();
  EXPECT_TRUE(bar->m_pHide->isChecked());
  // A pair of -1 means that no tab is drawn as open.
  EXPECT_EQ(bar->TabRows(), qMakePair(-1, -1));
  Shot(f, "bar-none");
  // The offsets go through the same scaling function as each other, so the expected rows follow
  // the screen's scale. If it left the values as they are (T 0, R 32, B 20), the upper tabs would
  // span 0 to 32, 33 to 65, 67 to 99 and 101 to 133.
  const int T = RFSA_AdaptHeight(0), R = RFSA_AdaptHeight(32), B = RFSA_AdaptHeight(20);
  struct row {
    int mode;
    QPushButton* button;
    int top, bottom;  // -1 bottom: measured from the bar's bottom
    const char* shot;
  };
  // Read after Flush(), when the shown bar has its real height; the attachment row is counted back
  // from it.
  const int H = bar->height();
  const row rows[] = {
      {1, bar->m_pBookmark, T, T + R, "bar-bookmarks"},
      {2, bar->m_pThumbnail, T + R + 1, T + 2 * R + 1, "bar-thumbnails"},
      {4, bar->m_pAnnotAttachment, T + 2 * R + 3, T + 3 * R + 3, "bar-annot-attachments"},
      {5, bar->m_pSignature, T + 3 * R + 5, T + 4 * R + 5, "bar-signatures"},
      {3, bar->m_pAttachment, H - B - R - 2, H - B - 2, "bar-attachments"},
  };
  // Each pass opens a panel and closes it again, so the next one starts from mode 0 with the stack
  // hidden.
  for (const row& r : rows) {
    SCOPED_TRACE(r.shot);
    QTest::mouseClick(r.button, Qt::LeftButton);
    Flush();
    EXPECT_EQ(f->GetNavigateMode(), r.mode);
    EXPECT_FALSE(f->GetNavigateStack()->isHidden());
    EXPECT_EQ(bar->TabRows(), qMakePair(r.top, r.bottom));
    // The tab is painted in the panels' grey, the bar around it darker.
    const QImage image = bar->grab().toImage();
    // Sampled near the right edge at half the tab's height, for example y = 16 for a tab from 0 to
    // 32.
    EXPECT_EQ(image.pixelColor(bar->width() - 5, (r.top + r.bottom) / 2), QColor(230, 230, 230));
    Shot(f, r.shot);
    // The attachment button stays at the bottom of the bar.
    if (r.mode == 3) {
      EXPECT_GT(r.button->y(), bar->height() / 2);
    }
    // The open panel's own button closes it.
    QTest::mouseClick(r.button, Qt::LeftButton);
    Flush();
    EXPECT_EQ(f->GetNavigateMode(), 0);
    EXPECT_TRUE(f->GetNavigateStack()->isHidden());
    EXPECT_TRUE(bar->m_pHide->isChecked());
    EXPECT_EQ(bar->grab().toImage().pixelColor(bar->width() / 2, bar->height() / 2),
              QColor(103, 103, 103));
  }
  // The header's close hides the whole navigation panel.
  QTest::mouseClick(bar->m_pBookmark, Qt::LeftButton);
  Flush();
  // The cast gives null when another kind of panel is current, and the assertion then stops the
  // test before the header is used.
  VexoBookmarkWidget* panel =
      qobject_cast<VexoBookmarkWidget*>(f->GetNavigateStack()->currentWidget());
  ASSERT_TRUE(panel);
  QTest::mouseClick(panel->GetHeader()->GetCloseButton(), Qt::LeftButton);
  Flush();
  EXPECT_TRUE(f->GetNavigateStack()->isHidden());
  EXPECT_EQ(f->GetNavigateMode(), 0);
}

TEST(VexoBookmarkWidget, OutlineEqualsQpdfAndDestBeforeAction) {
  VX_REQUIRE_TOOL("qpdf");
  std::string path = OutlineFile("outline.pdf");
  std::string json;
  ASSERT_EQ(
      0, vxtest::RunCommand("qpdf --json --json-key=outlines " + vxtest::ShellQuote(path), &json));
  const QJsonArray theirs = Strip(
      QJsonDocument::fromJson(QByteArray::fromStdString(json)).object()["outlines"].toArray());
  // Without this check, output that fails to parse would give an empty array, and an empty tree
  // would then count as equal to it.
  ASSERT_EQ(theirs.size(), 2);
  shown_window s;
  VexoPDFViewer* f = s.Open(path);
  ASSERT_TRUE(f);
  f->SetNavigateMode(RF_NAVIGATE_BOOKMARKS);
  Flush();
  VexoBookmarkWidget* panel =
      qobject_cast<VexoBookmarkWidget*>(f->GetNavigateStack()->currentWidget());
  ASSERT_TRUE(panel);
  QTreeWidget* tree = panel->GetTree();
  // Compares titles, order and nesting in one step.
  EXPECT_EQ(TreeOf(nullptr, tree), theirs);
  // Collapsed, three levels deep.
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  ASSERT_EQ(tree->topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("Deep"));
  Shot(f, "bookmarks");
  // "One" has Dest (page 2) and a URI action: the view goes to page 2 and
  // the action is not run.
  CRF_DocView* view = s.Doc()->GetCurrentDocView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->GetCurrentPageIndex(), 0);
  // The signal is emitted directly, so what is tested is the panel's answer to it and not Qt's
  // timing of a double click. Page indexes count from zero: the destination 4 0 R is the second
  // page, index 1.
  emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
  Flush();
  EXPECT_EQ(view->GetCurrentPageIndex(), 1);
  // The address occurs in the file as the target of the URI action, so finding it among the events
  // would mean that the action ran besides the jump.
  for (const std::string& e : s.window->events)
    EXPECT_EQ(std::string::npos, e.find("127.0.0.1")) << e;
  EXPECT_TRUE(s.window->log.empty() || s.window->log.back().find("alert") == std::string::npos);
  // Three points to object 5, the third page.
  emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
  Flush();
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
  // A single click follows nothing.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(tree->topLevelItem(0)).center());
  Flush();
  EXPECT_EQ(view->GetCurrentPageIndex(), 2);
}

TEST(VexoBookmarkWidget, LoopingOutlineEnds) {
  shown_window s;
  VexoPDFViewer* f = s.Open(OutlineFile("loop.pdf", true));
  ASSERT_TRUE(f);
  // The constructor has to return although Three leads back to One, and One must not be listed a
  // second time: the count stays at two.
  VexoBookmarkWidget panel(s.Doc(), nullptr);
  EXPECT_EQ(panel.GetTree()->topLevelItemCount(), 2);
}

TEST(VexoTermsWidget, FilterByInitialsClicksAndWidths) {
  vexoTermsWidget terms(nullptr);
  CRF_DCDict dict(vx_wstring(L"d"));
  for (const wchar_t* w : {L"Abc-1", L"中国", L"张三", L"x&y"}) dict.m_Words.Add(vx_wstring(w));
  terms.LoadTerms(QStringLiteral("Cat;Other"), QList<CRF_DCDict*>{&dict});
  terms.resize(300, 400);
  terms.show();
  Flush();
  EXPECT_EQ(terms.Category(), QStringLiteral("Cat;Other"));
  struct row {
    const char* filter;
    QStringList visible;  // in order
  };
  // One initial counts for each Chinese character: the two words read as "zg" and "zs", so "z"
  // finds both, "zg" one, and "zh" none even though both syllables begin with zh. Case is ignored,
  // and "#" answers to the hyphen and to the digit of "Abc-1".
  const row rows[] = {
      {"z", {"中国", "张三"}}, {"ZG", {"中国"}},
      {"zg", {"中国"}},        {"zh", {}},
      {"abc##", {"Abc-1"}},    {"", {"Abc-1", "中国", "张三", "x&y"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.filter);
    terms.GetSearchEdit()->setText(QString::fromUtf8(r.filter));
    EXPECT_EQ(terms.VisibleTerms(), r.visible);
  }
  // Showing the panel again empties the search and shows every button.
  terms.GetSearchEdit()->setText(QStringLiteral("zh"));
  terms.hide();
  terms.show();
  EXPECT_TRUE(terms.GetSearchEdit()->text().isEmpty());
  EXPECT_EQ(terms.VisibleTerms().size(), 4);
  // A click tells the term; "&" is shown, not taken as a shortcut.
  QSignalSpy told(&terms, &vexoTermsWidget::textChange);
  for (int i = 0; i < terms.GetFlowLayout()->count(); i++) {
    DictTextButton* b = qobject_cast<DictTextButton*>(terms.GetFlowLayout()->itemAt(i)->widget());
    // Looked up by the full text, because text() holds the doubled ampersand that Qt needs to draw
    // a single one.
    if (b->FullText() == QStringLiteral("x&y")) {
      EXPECT_EQ(b->text(), QStringLiteral("x&&y"));
      QTest::mouseClick(b, Qt::LeftButton);
    }
  }
  ASSERT_EQ(told.size(), 1);
  EXPECT_EQ(told[0][0].toString(), QStringLiteral("x&y"));
  // A description is the value and the tooltip.
  DictTextButton described(QStringLiteral("name"), QStringLiteral("the description"), nullptr);
  EXPECT_EQ(described.toolTip(), QStringLiteral("the description"));
  QSignalSpy value(&described, &DictTextButton::ButtonClicked);
  described.click();
  EXPECT_EQ(value[0][0].toString(), QStringLiteral("the description"));
  // The initials still come from the name, though the description is what a click reports.
  EXPECT_EQ(described.Initials(), QStringLiteral("name"));
  // 300 pixels wide: buttons of at most 280, a long text elided.
  CRF_DCDict longer(vx_wstring(L"l"));
  longer.m_Words.Add(vx_wstring(std::wstring(200, L'w').c_str()));
  terms.LoadTerms(QStringLiteral("L"), QList<CRF_DCDict*>{&longer});
  // The panel is already 300 by 400, and Qt sends no resize event for an unchanged size. Going
  // through 301 forces one after the new button exists, so its width limit is worked out: 300 less
  // 20 is 280.
  terms.resize(301, 400);
  terms.resize(300, 400);
  Flush();
  for (int i = 0; i < terms.GetFlowLayout()->count(); i++) {
    QWidget* b = terms.GetFlowLayout()->itemAt(i)->widget();
    EXPECT_EQ(b->maximumWidth(), 280);
    EXPECT_LE(b->width(), 280);
  }
  DictTextButton* last = qobject_cast<DictTextButton*>(
      terms.GetFlowLayout()->itemAt(terms.GetFlowLayout()->count() - 1)->widget());
  // repaint() paints at once, so the text is read after a paint at the final width. U+2026 is the
  // ellipsis that shows the 200 letters were cut.
  last->repaint();
  EXPECT_TRUE(last->text().contains(QChar(0x2026))) << last->text().toStdString();
  Shot(&terms, "terms");
  terms.clear();
  EXPECT_EQ(terms.GetFlowLayout()->count(), 0);
  // The search box's clear button fades in and out: let it finish before
  // the panel goes.
  QTest::qWait(400);
}

TEST(VexoTermsWidget, XmlWordsOnly) {
  vexoTermsWidget terms(nullptr);
  std::unique_ptr<vxi_xml2_node> dict(vxi_xml2_node::Create("dict"));
  // The children are raw pointers handed to the root with AddNode() and not deleted here; the root
  // alone is held by a unique_ptr.
  vxi_xml2_node* word = vxi_xml2_node::Create("word");
  word->SetAttrString("name", "alpha");
  word->SetAttrString("desc", "");
  dict->AddNode(word);
  // This node has a name attribute too, so it is the element's own name, "word" or not, that
  // decides whether it becomes a term.
  vxi_xml2_node* other = vxi_xml2_node::Create("note");
  other->SetAttrString("name", "skipped");
  dict->AddNode(other);
  vx_array_tmpl<void*> list;
  list.Add(dict.get());
  // A null entry in the list has to be passed over without harm to the terms before it.
  list.Add(nullptr);
  terms.LoadTerms(QStringLiteral("T"), list);
  EXPECT_EQ(terms.Terms(), QStringList{QStringLiteral("alpha")});
  EXPECT_EQ(terms.Category(), QStringLiteral("T"));
}

}  // namespace
