// The reader's shared small dialogs on a real display, driven by QTest: the
// go-to-page dialog's colours and Return, the seal password pop-up (also as
// the window's ExecPasswordPopup), the custom message box's return codes,
// the password dialog, the picture button's states and the frameless
// dialog's title drag. Screenshots go to $VX_SCREENSHOT_DIR.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "CQV_CustomMessageBox.h"
#include "CQV_ValueInputDialog.h"
#include "CVX_Dialog.h"
#include "PushButton.h"
#include "QVPasswordInputDialog.h"
#include "VexoReader.h"
#include "framework/reader/rf_app.h"
#include "signaturemenu.h"
#include "test_support.h"

namespace {

// Drives the dialogs with synthesized keys, clicks and raw events, then compares return codes,
// kept values, palette colours and rendered pixels. The fixture builds an app and a reader for
// each test, and the dialogs take that reader. A modal exec blocks the test body, so the script is
// queued with Later first and runs inside the nested event loop, where its last input has to end
// that loop. Expectations after exec then read what the closed dialog still holds. Most tests walk
// a table of rows, one input with its expected outcome per row.
class SmallDialogs : public ::testing::Test {
 protected:
  // The app has to exist before the reader is constructed. The folder is kept in a member because
  // the picture button test writes its images there.
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_pReader.reset(new VexoReader(nullptr, 1));
  }
  // Undoes SetUp in reverse: the reader goes while its app still exists, then Destroy repeats
  // until Get returns null, so the next test starts without an app.
  void TearDown() override {
    m_pReader.reset();
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  static QString ShotPath(const char* name) {
    QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
    if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
    // Saving a picture does not create missing folders, so the path is made first.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
  }
  // Returns false without a screen or widget and when saving fails, so callers can wrap it in
  // EXPECT_TRUE.
  static bool Shoot(QWidget* widget, const char* name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !widget) return false;
    QTest::qWait(150);  // the last input painted
    // Window 0 means the whole screen, so the area is in screen coordinates. The frame grows by 20
    // pixels on each side: a 100 by 50 window gives a 140 by 90 picture.
    QRect area = widget->frameGeometry().adjusted(-20, -20, 20, 20);
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(ShotPath(name), "PNG");
  }
  // Runs `step` once the event loop runs (inside a modal exec or popup).
  static void Later(std::function<void()> step, int ms = 200) { QTimer::singleShot(ms, step); }

  QString m_Folder;
  std::unique_ptr<VexoReader> m_pReader;
};

// Reads the palette, not the screen, so it can check colour groups that are not being drawn at the
// moment.
QColor TextColour(QWidget* w, QPalette::ColorGroup group) {
  return w->palette().color(group, QPalette::Text);
}

// Pixels of the widget's picture that are plainly red.
int RedPixels(QWidget* w) {
  // grab renders the widget itself, so windows lying over it do not change the count.
  QImage shot = w->grab().toImage();
  int count = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      QColor c = shot.pixelColor(x, y);
      // The bool adds 0 or 1. Pure red (255,0,0) counts; white fails on green and blue, black on
      // red, and a pale antialiased edge such as (255,128,128) is left out too.
      count += c.red() > 180 && c.green() < 90 && c.blue() < 90;
    }
  return count;
}

TEST_F(SmallDialogs, GoToPageColoursTheNumberAndAcceptsAnyNumber) {
  // The bounds are 1 to 10. Until something is typed the value is 0, which is itself out of
  // bounds.
  CQV_ValueInputDialog dialog(m_pReader.get(), 1, 10, nullptr);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("CQV_ValueInputDialog"));
  EXPECT_EQ(dialog.GetValue(), 0);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QLineEdit* edit = dialog.LineEdit();
  struct row {
    const char* typed;  // the whole text after typing (Backspace erases)
    int value;
    bool red;
  };
  // The rows share one dialog and depend on their order. The first empty row follows 99999999999
  // and so expects 0 and red; the last one follows "3" and expects 3 and black. 12 is red for
  // being above 10, 0 for being below 1.
  const row rows[] = {
      {"12", 12, true}, {"7", 7, false},   {"1", 1, false},
      {"0", 0, true},   {"10", 10, false}, {"99999999999", 0, true},  // too large for an int
      {"", 0, true},  // erased: the value and colour of the last text stay
      {"3", 3, false},  {"", 3, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Selecting all first lets one Backspace empty the field whatever its length; on an empty
    // field it does nothing.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(r.typed));
    EXPECT_EQ(edit->text(), QString::fromLatin1(r.typed));
    EXPECT_EQ(dialog.GetValue(), r.value);
    // A palette holds separate colours per group, so all three are checked; otherwise the colour
    // could be right only while the window is active.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      EXPECT_EQ(TextColour(&dialog, g), r.red ? QColor(Qt::red) : QColor(Qt::black));
    // And the number is drawn in that colour.
    if (*r.typed) {
      // An empty field has no digits to colour, so the pixel check is limited to rows with text.
      EXPECT_EQ(RedPixels(edit) > 0, r.red);
    }
  }
  // Only digits get in.
  edit->clear();
  // Each key is filtered on its own: a, - and b are dropped, 4 and 2 stay, which leaves 42.
  QTest::keyClicks(edit, QStringLiteral("a-4b2"));
  EXPECT_EQ(edit->text(), QStringLiteral("42"));
  EXPECT_EQ(dialog.GetValue(), 42);
  // Return accepts, even out of bounds: the caller decides.
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("12"));
  EXPECT_TRUE(Shoot(&dialog, "value_input_12_red.png"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.GetValue(), 12);
}

TEST_F(SmallDialogs, GoToPageCancelAndOkButtons) {
  struct row {
    QDialogButtonBox::StandardButton button;
    int result;
  };
  for (const row& r : {row{QDialogButtonBox::Ok, QDialog::Accepted},
                       row{QDialogButtonBox::Cancel, QDialog::Rejected}}) {
    CQV_ValueInputDialog dialog(m_pReader.get(), nullptr);
    // This constructor takes no bounds, so they are set separately. The 5 typed below lies outside
    // 1 to 3 and must turn the text red.
    dialog.setMaxMinValue(1, 3);
    // Capturing by reference works because exec does not return until this step has clicked a
    // button, so dialog and r are still alive.
    Later([&] {
      QTest::keyClicks(dialog.LineEdit(), QStringLiteral("5"));
      EXPECT_EQ(TextColour(&dialog, QPalette::Active), QColor(Qt::red));
      QTest::mouseClick(dialog.ButtonBox()->button(r.button), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), r.result);
    // The typed value is readable after Cancel as well; only the result of exec tells the two
    // apart.
    EXPECT_EQ(dialog.GetValue(), 5);
  }
}

TEST_F(SmallDialogs, PasswordPopupAcceptsByReturnOrOkOnly) {
  struct row {
    const char* name;
    // Each action has to close the pop-up, since menu.exec below returns only then.
    std::function<void(signaturemenu*)> act;
    int accepted;
  };
  const row rows[] = {
      {"Escape", [](signaturemenu* m) { QTest::keyClick(m->LineEdit(), Qt::Key_Escape); }, 0},
      {"Return", [](signaturemenu* m) { QTest::keyClick(m->LineEdit(), Qt::Key_Return); }, 1},
      {"OK", [](signaturemenu* m) { QTest::mouseClick(m->OkButton(), Qt::LeftButton); }, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    signaturemenu menu(m_pReader.get(), nullptr);
    EXPECT_EQ(menu.objectName(), QStringLiteral("FrameMenu"));
    menu.setLabelText(QStringLiteral("Please input your password"));
    EXPECT_EQ(menu.LineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(menu.OkButton()->objectName(), QStringLiteral("blue"));
    Later([&] {
      ASSERT_TRUE(menu.isVisible());
      menu.linefocus();
      QTest::keyClicks(menu.LineEdit(), QStringLiteral("1234"));
      // The picture is taken in one row only, after typing and before the action closes the
      // pop-up.
      if (std::string(r.name) == "Return") {
        EXPECT_TRUE(Shoot(&menu, "password_popup.png"));
      }
      r.act(&menu);
    });
    menu.exec(QPoint(200, 200));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(menu.m_nAccepted, r.accepted);
    // The text survives Escape too, so a caller has to look at m_nAccepted before using it.
    EXPECT_EQ(menu.textValue(), QStringLiteral("1234"));
  }
}

TEST_F(SmallDialogs, TheWindowsPasswordPromptIsThePopup) {
  QWidget anchor;
  anchor.setGeometry(100, 100, 120, 30);
  anchor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
  struct row {
    Qt::Key key;
    bool accepted;
  };
  for (const row& r : {row{Qt::Key_Return, true}, row{Qt::Key_Escape, false}}) {
    // The start value shows whether a rejected prompt writes to the output string.
    QString seen, typed = QStringLiteral("unchanged");
    QPoint at;
    Later([&] {
      // The pop-up is created inside ExecPasswordPopup, so the test can reach it only as the
      // active pop-up.
      signaturemenu* menu = qobject_cast<signaturemenu*>(QApplication::activePopupWidget());
      ASSERT_TRUE(menu) << "no password pop-up";
      // Text and position are copied out now and compared later, because the test has no claim on
      // the pop-up once the call has returned.
      seen = menu->findChild<QLabel*>()->text();
      at = menu->pos();
      QTest::keyClicks(menu->LineEdit(), QStringLiteral("4711"));
      QTest::keyClick(menu->LineEdit(), r.key);
    });
    const bool accepted =
        m_pReader->ExecPasswordPopup(QStringLiteral("Seal password"), &anchor, &typed);
    EXPECT_EQ(accepted, r.accepted);
    EXPECT_EQ(seen, QStringLiteral("Seal password"));
    // Below the anchor.
    EXPECT_EQ(at.y(), anchor.mapToGlobal(QPoint(0, anchor.height())).y());
    // The output is written on Return only; after Escape it still holds "unchanged".
    EXPECT_EQ(typed, r.accepted ? QStringLiteral("4711") : QStringLiteral("unchanged"));
  }
}

TEST_F(SmallDialogs, CustomMessageBoxReturnsTheClickedButton) {
  struct row {
    const char* name;
    std::function<void(CQV_CustomMessageBox*)> act;
    int code;
  };
  // exec is expected to return the standard button's value, not Accepted or Rejected. Closing the
  // window and Escape both count as no button, even though No is the default.
  const row rows[] = {
      {"Yes",
       [](CQV_CustomMessageBox* b) {
         QTest::mouseClick(b->ButtonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
       },
       QDialogButtonBox::Yes},
      {"No",
       [](CQV_CustomMessageBox* b) {
         QTest::mouseClick(b->ButtonBox()->button(QDialogButtonBox::No), Qt::LeftButton);
       },
       QDialogButtonBox::No},
      {"window close", [](CQV_CustomMessageBox* b) { b->close(); }, QDialogButtonBox::NoButton},
      {"Escape", [](CQV_CustomMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); },
       QDialogButtonBox::NoButton},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    CQV_CustomMessageBox box(m_pReader.get(), nullptr, QStringLiteral("Prompt"),
                             QStringLiteral("Save the changes to the form?"),
                             QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No);
    QPushButton* yes = box.ButtonBox()->button(QDialogButtonBox::Yes);
    EXPECT_EQ(yes->objectName(), QStringLiteral("blueButton"));
    EXPECT_EQ(yes->text(), QStringLiteral("Yes"));
    EXPECT_TRUE(box.ButtonBox()->button(QDialogButtonBox::No)->isDefault());
    Later([&] {
      if (std::string(r.name) == "Yes") {
        EXPECT_TRUE(Shoot(&box, "custom_message_box.png"));
      }
      r.act(&box);
    });
    EXPECT_EQ(box.exec(), r.code);
    // clickedButton is null after a close or Escape, so it is tested before being passed on. Both
    // ways of asking must give the same answer.
    EXPECT_EQ(
        box.clickedButton() ? box.standardButton(box.clickedButton()) : QDialogButtonBox::NoButton,
        r.code);
  }
}

TEST_F(SmallDialogs, CustomMessageBoxDefaultAndWidget) {
  // No default button is passed here; the calls below choose one.
  CQV_CustomMessageBox box(m_pReader.get(), nullptr, QStringLiteral("Prompt"),
                           QStringLiteral("text"), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QPushButton foreign(QStringLiteral("elsewhere"));
  box.setDefaultButton(&foreign);  // not one of the box's: nothing
  EXPECT_FALSE(foreign.isDefault());
  box.setDefaultButton(QDialogButtonBox::Cancel);
  EXPECT_TRUE(box.ButtonBox()->button(QDialogButtonBox::Cancel)->isDefault());
  EXPECT_EQ(box.ButtonBox()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("Ok"));
  QLabel* extra = new QLabel(QStringLiteral("a widget instead of the text"));
  // The test never shows the label itself, so its being visible later proves that the box took it
  // into its window. The text label is hidden in exchange.
  box.addWidget(extra);
  box.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
  EXPECT_FALSE(box.TextLabel()->isVisible());
  EXPECT_TRUE(extra->isVisible());
  // The text can still be replaced while its label is hidden.
  box.setText(QStringLiteral("new"));
  EXPECT_EQ(box.TextLabel()->text(), QStringLiteral("new"));
  box.setTitle(QStringLiteral("Other"));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("Other"));
}

TEST_F(SmallDialogs, PasswordDialogOkAndCancel) {
  struct row {
    const char* button;
    int result;
  };
  for (const row& r :
       {row{"okButton", QDialog::Accepted}, row{"cancelButton", QDialog::Rejected}}) {
    QVPasswordInputDialog dialog(m_pReader.get(), nullptr);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("QVPasswordInputDialog"));
    EXPECT_EQ(dialog.LineEdit()->echoMode(), QLineEdit::Password);
    bool focused = false;
    Later([&] {
      // Focus is read before typing, because keyClicks sends its events straight to the field and
      // would succeed without focus.
      focused = dialog.LineEdit()->hasFocus();
      QTest::keyClicks(dialog.LineEdit(), QStringLiteral("secret"));
      // The buttons are found by object name, so renaming okButton or cancelButton in the dialog
      // breaks this lookup.
      QTest::mouseClick(dialog.findChild<QPushButton*>(QString::fromLatin1(r.button)),
                        Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), r.result) << r.button;
    EXPECT_TRUE(focused);
    // The password stays readable after Cancel, so callers must go by the result of exec.
    EXPECT_EQ(dialog.GetPassword(), QStringLiteral("secret"));
  }
}

// Writes a plain-colour picture.
QString Picture(const QString& path, QColor colour) {
  // The button is expected to take exactly this size, 24 by 16.
  QImage image(24, 16, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(path, "PNG");
  return path;
}

// With plain-colour pictures one pixel is enough to tell which one is drawn; for a 24 by 16 image
// it is (12, 8).
QColor Centre(QWidget* w) {
  QImage shot = w->grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

TEST_F(SmallDialogs, PictureButtonStatesAndVariants) {
  const QString dir = m_Folder + "/buttons";
  QDir().mkpath(dir);
  // This picture has no companions, so every state must fall back to the red one.
  const QString plain = Picture(dir + "/plain.png", Qt::red);
  const QString rich = Picture(dir + "/rich.v1.png", Qt::red);  // base name stops at the dot
  // Companions are named after the base name: rich.v1.png gives rich, hence rich_hover.png and not
  // rich.v1_hover.png.
  Picture(dir + "/rich_hover.png", Qt::green);
  Picture(dir + "/rich_pressed.png", Qt::blue);
  Picture(dir + "/rich_disable.png", Qt::gray);
  struct row {
    QString path;
    QColor hover, pressed, disabled;
  };
  const row rows[] = {{plain, Qt::red, Qt::red, Qt::red}, {rich, Qt::green, Qt::blue, Qt::gray}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.path.toStdString());
    PushButton button(r.path, nullptr);
    EXPECT_EQ(button.size(), QSize(24, 16));
    EXPECT_EQ(button.State(), PushButton::kNormal);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { clicks++; });
    EXPECT_EQ(Centre(&button), QColor(Qt::red));
    // Enter and Leave are sent by hand, so the states do not depend on where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.State(), PushButton::kHover);
    EXPECT_EQ(Centre(&button), r.hover);
    // (5, 5) lies inside the 24 by 16 button, while x = 60 in the next release lies past its right
    // edge.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.State(), PushButton::kPressed);
    EXPECT_EQ(Centre(&button), r.pressed);
    // Released outside: nothing changes, no click.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 5));
    EXPECT_EQ(button.State(), PushButton::kPressed);
    EXPECT_EQ(clicks, 0);
    // No second press is needed: the button is still in the pressed state, so a release inside
    // completes the click and leaves it hovered.
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(button.State(), PushButton::kHover);
    EXPECT_EQ(clicks, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.State(), PushButton::kNormal);
    // setEnable is the button's own method, not QWidget's setEnabled; it is expected to switch
    // picture and state together.
    button.setEnable(false);
    EXPECT_EQ(Centre(&button), r.disabled);
    EXPECT_EQ(button.State(), PushButton::kDisabled);
    button.setEnable(true);
    EXPECT_EQ(button.State(), PushButton::kNormal);
    EXPECT_EQ(Centre(&button), QColor(Qt::red));
  }
}

TEST_F(SmallDialogs, FramelessDialogMovesByItsTitleOnly) {
  CVX_Dialog dialog(m_pReader.get(), nullptr, QStringLiteral("Seal mask"));
  // The frameless hint is its only hint.
  EXPECT_EQ(dialog.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
  // The width of 300 is what the title widget must span below.
  dialog.setGeometry(200, 200, 300, 200);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.TitleWidget()->height(), CVX_Dialog::kTitleHeight);
  EXPECT_EQ(dialog.TitleWidget()->width(), 300);
  EXPECT_TRUE(Shoot(&dialog, "frameless_dialog.png"));
  struct row {
    const char* name;
    QPoint grab;
    bool moves;
  };
  // y = 12 falls inside the title band and y = 27 just under it, so these two rows pin the edge of
  // the drag area; y = 120 is well inside the body.
  const row rows[] = {{"title band", QPoint(150, 12), true},
                      {"body", QPoint(150, 120), false},
                      {"below the band", QPoint(150, 27), false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Read anew for each row, because the title row leaves the dialog 40 right and 30 down of
    // where it was.
    const QPoint before = dialog.pos();
    // The pointer is announced at the grab point before the press, as it would be with a real
    // mouse.
    QHoverEvent hover(QEvent::HoverMove, r.grab, r.grab);
    QApplication::sendEvent(&dialog, &hover);
    // Taken before the drag, since the mapping changes as soon as the dialog moves.
    const QPoint global = dialog.mapToGlobal(r.grab);
    QMouseEvent press(QEvent::MouseButtonPress, r.grab, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
    const QPoint delta(40, 30);
    // A move is caused by no button, so the first button argument is NoButton while the held set
    // has the left one. The release below is the reverse.
    QMouseEvent move(QEvent::MouseMove, r.grab + delta, global + delta, Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, r.grab + delta, global + delta, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Ends the drag, so that nothing of it carries over into the next row.
    QApplication::sendEvent(&dialog, &release);
    EXPECT_EQ(dialog.pos(), r.moves ? before + delta : before);
  }
  // The close button closes it.
  QTest::mouseClick(dialog.TitleWidget()->CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
