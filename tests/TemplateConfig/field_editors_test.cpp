// The property table's in-place editors: one report per finished edit, the
// focus border, Return, pop-ups, and the red mark of texts that name no
// choice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "../../TemplateConfig/field_editors.h"

namespace {

// Each value picks the widget that editor_window builds and the expectations that
// OneReportPerFinishedEdit applies to it. A new value has to go into both switches: KindName would
// name it through its default label, while the constructor would leave editor null.
enum Kind : int { kLine, kText, kCombo, kCheck };

const char* KindName(Kind k) {
  switch (k) {
    case kLine:
      return "FieldLineEdit";
    case kText:
      return "FieldTextEdit";
    case kCombo:
      return "FieldCombox";
    default:
      return "FieldCheckCombox";
  }
}

// A window holding one editor and a plain line edit that takes the focus
// away from it.
struct editor_window {
  // The layout, the editor and other hang on window by Qt parentage, so the raw pointers live as
  // long as window does. The window must be active before a test moves the focus, since Qt gives
  // keyboard focus inside the active window. A failed wait is recorded with EXPECT because ASSERT
  // cannot return from a constructor.
  explicit editor_window(Kind kind) : kind(kind) {
    window.reset(new QWidget);
    QHBoxLayout* layout = new QHBoxLayout(window.get());
    switch (kind) {
      case kLine:
        editor = new FieldLineEdit(window.get());
        editor->setObjectName("fieldedit");
        break;
      case kText:
        editor = new FieldTextEdit(window.get());
        editor->setObjectName("fieldtextedit");
        break;
      case kCombo: {
        FieldCombox* combo = new FieldCombox(true, window.get());
        combo->setEditable(true);
        // NoInsert keeps Return from adding the typed text to the list, which would make that text
        // a known choice.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems({"A", "B", "C"});
        // Filling an empty combo box makes its first entry current, so the line would start with
        // "A". Clearing it gives the same empty start as the other editors, on which the
        // type-and-restore case rests.
        combo->setEditText("");
        editor = combo;
        editor->setObjectName("fieldcombox");
        break;
      }
      case kCheck: {
        FieldCheckCombox* combo = new FieldCheckCombox(true, window.get());
        combo->setEditable(true);
        for (const char* name : {"A", "B", "C"}) {
          QListWidgetItem* item = new QListWidgetItem(combo->GetListWidget());
          QCheckBox* box = new QCheckBox(name, combo->GetListWidget());
          // The list takes ownership of the box here. The connection below carries a box's change
          // to the combo, whose text the tests expect to follow.
          combo->GetListWidget()->setItemWidget(item, box);
          QObject::connect(box, &QCheckBox::stateChanged, combo, &FieldCheckCombox::stateChanged);
        }
        combo->setEditText("");
        editor = combo;
        editor->setObjectName("fieldcombox");
        break;
      }
    }
    other = new QLineEdit(window.get());
    layout->addWidget(editor);
    layout->addWidget(other);
    window->resize(400, 120);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Created last, so signals sent during the set-up are not counted. The signal is given as text
    // because editor is a plain QWidget pointer here; a renamed signal would show at run time, not
    // when compiling.
    spy.reset(new QSignalSpy(editor, SIGNAL(FieldTextChanged(QObject*, QString))));
  }
  void Focus() {
    editor->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  void Leave() {
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
  }
  QString Text() const {
    if (auto* e = qobject_cast<QLineEdit*>(editor)) return e->text();
    if (auto* e = qobject_cast<QTextEdit*>(editor)) return e->toPlainText();
    return qobject_cast<QComboBox*>(editor)->currentText();
  }
  void Type(const QString& text) {
    // Combos take their keys on their line.
    QWidget* target = editor;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) target = combo->lineEdit();
    QTest::keyClicks(target, text);
    QApplication::processEvents();
  }
  void Backspaces(int n) {
    QWidget* target = editor;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) target = combo->lineEdit();
    for (int i = 0; i < n; ++i) QTest::keyClick(target, Qt::Key_Backspace);
  }
  // Finds the border by its literal style text, so a change of its colour or width in the editors
  // has to be made here too.
  bool Bordered() const { return editor->styleSheet().contains("1px solid #7FCAF1"); }
  // Argument 0 of the signal is the editor and argument 1 its text. The index must be below the
  // spy's count, which is why the tests assert the count first.
  QString Reported(int i) const { return spy->at(i).at(1).toString(); }

  Kind kind;
  std::unique_ptr<QWidget> window;
  QWidget* editor = nullptr;
  QLineEdit* other = nullptr;
  std::unique_ptr<QSignalSpy> spy;
};

TEST(FieldEditors, OneReportPerFinishedEdit) {
  for (Kind kind : {kLine, kText, kCombo, kCheck}) {
    SCOPED_TRACE(KindName(kind));
    bool always = kind == kCheck;  // the check combo reports every focus-out
    {
      // Type, leave: one report of the new text; the border shows only
      // while the editor has the focus.
      editor_window w(kind);
      w.Focus();
      EXPECT_TRUE(w.Bordered());
      w.Type("xy");
      EXPECT_EQ(0, w.spy->count());
      w.Leave();
      EXPECT_FALSE(w.Bordered());
      EXPECT_TRUE(w.editor->styleSheet().contains("border:0px"));
      ASSERT_EQ(1, w.spy->count());
      EXPECT_EQ("xy", w.Reported(0));
      EXPECT_EQ(w.editor, w.spy->at(0).at(0).value<QObject*>());
    }
    {
      // Type, restore, leave: nothing changed, nothing reported.
      editor_window w(kind);
      w.Focus();
      w.Type("ab");
      w.Backspaces(2);
      w.Leave();
      EXPECT_EQ(always ? 1 : 0, w.spy->count());
    }
    {
      // Return ends a one-line edit; the multi-line editor keeps it as a
      // line break and reports the whole text when left.
      editor_window w(kind);
      w.Focus();
      w.Type("r");
      QWidget* target = w.editor;
      if (auto* combo = qobject_cast<QComboBox*>(w.editor)) target = combo->lineEdit();
      QTest::keyClick(target, Qt::Key_Return);
      QApplication::processEvents();
      if (kind == kText) {
        EXPECT_TRUE(w.editor->hasFocus());
        EXPECT_EQ(0, w.spy->count());
        w.Type("s");
        w.Leave();
        ASSERT_EQ(1, w.spy->count());
        EXPECT_EQ("r\ns", w.Reported(0));
      } else {
        // Return gives up the focus here, and the count of one shows that key and focus loss
        // together make a single report, not two.
        EXPECT_FALSE(w.editor->hasFocus());
        ASSERT_EQ(1, w.spy->count());
        EXPECT_EQ("r", w.Reported(0));
      }
    }
    if (kind == kCombo || kind == kCheck) {
      // Pop-up, choose, leave: opening the list neither unborders nor
      // reports; leaving afterwards reports once.
      editor_window w(kind);
      w.Focus();
      QComboBox* combo = qobject_cast<QComboBox*>(w.editor);
      combo->showPopup();
      QApplication::processEvents();
      EXPECT_TRUE(w.Bordered());
      EXPECT_EQ(0, w.spy->count());
      if (kind == kCombo) {
        // Both branches choose the second entry, by index here and by its box below, so the same
        // text "B" is expected from either.
        combo->setCurrentIndex(1);
      } else {
        auto* list = static_cast<FieldCheckCombox*>(combo)->GetListWidget();
        qobject_cast<QCheckBox*>(list->itemWidget(list->item(1)))->setChecked(true);
      }
      combo->hidePopup();
      QApplication::processEvents();
      // The focus has to be back on the editor, or Leave would cause no focus-out and the report
      // below could not come from it.
      EXPECT_TRUE(w.editor->hasFocus());
      w.Leave();
      ASSERT_EQ(1, w.spy->count());
      EXPECT_EQ("B", w.Reported(0));
    }
  }
}

// Reduces the palette to two values: pure red means marked, and another colour counts as black, so
// the system's own text colour does not matter.
Qt::GlobalColor TextColour(QWidget* w) {
  return w->palette().color(QPalette::Text) == QColor(Qt::red) ? Qt::red : Qt::black;
}

TEST(FieldEditors, ComboMarksUnknownTextRed) {
  editor_window w(kCombo);
  auto* combo = static_cast<FieldCombox*>(w.editor);
  struct {
    const char* text;
    Qt::GlobalColor colour;
  } cases[] = {{"B", Qt::black}, {"", Qt::black}, {"b", Qt::red}, {"Z", Qt::red}};
  // The empty text counts as no mistake, while "b" is red beside the choice "B" because case
  // matters.
  for (const auto& c : cases) {
    combo->setEditText(c.text);
    combo->TextColorChange();
    EXPECT_EQ(c.colour, TextColour(combo)) << c.text;
  }
}

TEST(FieldEditors, CheckComboJoinsAndChecksChoices) {
  editor_window w(kCheck);
  auto* combo = static_cast<FieldCheckCombox*>(w.editor);
  QListWidget* list = combo->GetListWidget();
  auto box = [list](int row) {
    return qobject_cast<QCheckBox*>(list->itemWidget(list->item(row)));
  };
  // Checking C then A gives list order, no trailing separator, same tip.
  box(2)->setChecked(true);
  box(0)->setChecked(true);
  EXPECT_EQ("A;C", combo->currentText());
  EXPECT_TRUE(combo->GetLineEdit()->toolTip().contains("A;C"));
  box(0)->setChecked(false);
  box(2)->setChecked(false);
  EXPECT_EQ("", combo->currentText());
  // Typed names check their boxes; the text stays as typed.
  struct {
    const char* typed;
    bool a, b, c;
    Qt::GlobalColor colour;
  } cases[] = {{"B;X", false, true, false, Qt::black}, {"X;Y", false, false, false, Qt::red}};
  // "B;X" ticks B and stays black since one part is known; "X;Y" has no known part, so it turns
  // red, and B's box, ticked by the case before, must be cleared again.
  for (const auto& c : cases) {
    combo->GetLineEdit()->setText(c.typed);
    EXPECT_EQ(c.a, box(0)->isChecked()) << c.typed;
    EXPECT_EQ(c.b, box(1)->isChecked()) << c.typed;
    EXPECT_EQ(c.c, box(2)->isChecked()) << c.typed;
    EXPECT_EQ(c.typed, combo->currentText());
    EXPECT_EQ(c.colour, TextColour(combo)) << c.typed;
  }
  // Names are outside text: the tool tip shows markup as characters.
  box(0)->setText("<b>x</b>");
  box(0)->setChecked(true);
  EXPECT_TRUE(combo->GetLineEdit()->toolTip().contains("&lt;b&gt;"));
}

TEST(FieldEditors, FindOptionGivesThePartThatNamesAChoice) {
  FieldCheckCombox combo(true);
  QListWidgetItem* item = new QListWidgetItem(combo.GetListWidget());
  combo.GetListWidget()->setItemWidget(item, new QCheckBox("a", combo.GetListWidget()));
  // The result is the position of a matching part, counted between semicolons: ";a" gives 1
  // because the empty part in front holds position 0. -1 means that no part matched, and "A" does
  // not match "a".
  EXPECT_EQ(0, combo.FindOption("a;zz"));
  EXPECT_EQ(1, combo.FindOption("zz;a"));
  EXPECT_EQ(1, combo.FindOption(";a"));
  EXPECT_EQ(-1, combo.FindOption("zz;A"));
  EXPECT_EQ(-1, combo.FindOption(""));
}

}  // namespace
