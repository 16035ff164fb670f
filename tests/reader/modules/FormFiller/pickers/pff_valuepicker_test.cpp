// The form filler's pickers as the reader's value pickers (offscreen):
// what confirming, clearing and dismissing each kind answers, and that
// the popup opens right of the anchor with its bottom edge level.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>

#include "FormFiller/pickers/ChoiceDialog.h"
#include "FormFiller/pickers/DateDialog.h"
#include "FormFiller/pickers/PFF_ValuePicker.h"
#include "FormFiller/pickers/TimeDialog.h"
#include "framework/reader/rf_value_picker.h"

namespace {

// Finds the popup by scanning the top-level widgets, because the test gets no pointer to it from
// RF_PickValue. Hidden pickers are skipped, and null means none is showing.
PFF_PickerMenu* OpenPicker() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (PFF_PickerMenu* menu = dynamic_cast<PFF_PickerMenu*>(w))
      if (menu->isVisible()) return menu;
  return nullptr;
}

struct pick_case {
  const char* name;
  RF_ValuePickKind kind;
  // Acts on the open popup.
  std::function<void(PFF_PickerMenu*)> act;
  // Expected return of RF_PickValue: 1 for confirming and also for clearing, 0 for dismissing.
  int answered;
  const char* result;  // a regular expression for the text answered
};

TEST(PffValuePicker, ConfirmClearAndDismissEachKind) {
  PFF_InstallValuePicker();
  QWidget holder;
  // Low enough on the screen for the tallest popup to open upward.
  holder.setGeometry(100, 420, 300, 150);
  QPushButton anchor("...", &holder);
  anchor.setGeometry(50, 60, 24, 32);
  holder.show();
  auto click = [](QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); };
  std::vector<pick_case> rows = {
      {"choice confirmed", RF_PICK_CHOICE,
       [&](PFF_PickerMenu* m) {
         ChoiceDialog* c = dynamic_cast<ChoiceDialog*>(m);
         // Index 1 is "2:Female", so the expected "^2$" shows that the code is answered, not the
         // label.
         c->ComboBox()->setCurrentIndex(1);
         click(c->OkButton());
       },
       1, "^2$"},
      {"choice cleared", RF_PICK_CHOICE,
       [&](PFF_PickerMenu* m) { click(dynamic_cast<ChoiceDialog*>(m)->CleanButton()); }, 1, "^$"},
      {"choice dismissed", RF_PICK_CHOICE,
       [](PFF_PickerMenu* m) { QTest::keyClick(m, Qt::Key_Escape); }, 0, "^unchanged$"},
      {"date confirmed", RF_PICK_DATE,
       [&](PFF_PickerMenu* m) { click(dynamic_cast<DateDialog*>(m)->OkButton()); }, 1,
       "^\\d{4}-\\d{2}-\\d{2}$"},
      {"time confirmed", RF_PICK_TIME,
       [&](PFF_PickerMenu* m) { click(dynamic_cast<TimeDialog*>(m)->OkButton()); }, 1,
       "^\\d{2}:\\d{2}$"},
  };
  for (const pick_case& r : rows) {
    SCOPED_TRACE(r.name);
    RF_ValuePickRequest request;
    request.kind = r.kind;
    request.anchor = &anchor;
    request.format = r.kind == RF_PICK_TIME ? "hh:mm" : "yyyy-MM-dd";
    request.labels = QStringList{"1:Male", "2:Female"};
    request.labelToCode = {{"1:Male", "1"}, {"2:Female", "2"}};
    // Differs from the code the first row picks, so an answer of "2" can't be just the initial
    // selection.
    request.selectedCode = "1";
    QRect placed;
    bool acted = false;
    // Must be queued before RF_PickValue: the callback has to run while that call is still waiting
    // on the popup, and it fills the locals checked afterwards.
    QTimer::singleShot(50, [&]() {
      PFF_PickerMenu* menu = OpenPicker();
      if (!menu) return;
      // Read before acting, since the action closes the popup.
      placed = menu->geometry();
      acted = true;
      r.act(menu);
    });
    // A marker that tells a dismissal, which leaves the text alone, from a clear, which answers an
    // empty string.
    QString result = "unchanged";
    EXPECT_EQ(r.answered, RF_PickValue(nullptr, &holder, request, &result));
    ASSERT_TRUE(acted) << "no popup opened";
    EXPECT_TRUE(QRegularExpression(r.result).match(result).hasMatch()) << result.toStdString();
    // The anchor's last pixel inside its bounds: for the 24 by 32 button that is (23, 31) in its
    // own coordinates.
    const QPoint corner = anchor.mapToGlobal(QPoint(anchor.width() - 1, anchor.height() - 1));
    EXPECT_EQ(corner.x(), placed.left());
    // top + height is one past the popup's last row, hence a tolerance here while the left edge
    // must match exactly.
    EXPECT_NEAR(corner.y(), placed.top() + placed.height(), 2);
  }
  // An empty picker replaces the installed one, so the call below must return 0 and leave its text
  // as it was.
  RF_SetValuePicker(RF_ValuePicker());
  QString untouched = "kept";
  RF_ValuePickRequest request;
  EXPECT_EQ(0, RF_PickValue(nullptr, nullptr, request, &untouched)) << "no picker installed";
  EXPECT_EQ(QString("kept"), untouched);
}

}  // namespace
