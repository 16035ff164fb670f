// Menus, dialogs and message boxes on a real display: keys that hide a
// menu, modal registration, the pop-up menu of the system handler, and
// screenshots of a message box and a pop-up menu.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include <gtest/gtest.h>

#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "test_support.h"

namespace {

// Checks that menus, dialogs and message boxes return the right choice and keep the app's modal
// state in step. The shared state is the app's IsAppModal flag: showing one of these windows sets
// it, hiding it clears it, and several tests end by checking that it is clear. The app is created
// per test and the readers are made in the test bodies. Calls that block, such as TrackPopupMenu
// and the message box, need their input queued with Later beforehand, and that input has to close
// the window.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
  }
  // Destroy repeats until no app is left, so modal state cannot reach the next test.
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // Where the screenshots go: $VX_SCREENSHOT_DIR, else the scratch folder.
  static QString ShotPath(const char* name) {
    QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
    if (dir.isEmpty()) dir = QString::fromStdString(vxtest::ScratchDir());
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + QLatin1String(name);
  }
  // Unlike a widget's own grab, this captures the screen with a 20 pixel margin, so the window
  // must already be painted. It returns false if there is no screen or widget, or if saving fails.
  static bool Shoot(QWidget* widget, const char* name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !widget) return false;
    QRect area = widget->frameGeometry().adjusted(-20, -20, 20, 20);
    QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return shot.save(ShotPath(name), "PNG");
  }
  // Runs `step` once the event loop is running (inside a modal exec).
  static void Later(std::function<void()> step) { QTimer::singleShot(150, step); }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

TEST_F(GuiTest, MenuKeysHideIt) {
  // Down is the counter-example: it moves within the menu and must leave it open.
  struct {
    Qt::Key key;
    bool hides;
  } cases[] = {{Qt::Key_Escape, true}, {Qt::Key_Backspace, true}, {Qt::Key_Down, false}};
  for (const auto& c : cases) {
    // A fresh reader and menu per key, so that one case cannot hide the next one's menu.
    CRF_Reader reader;
    CQV_Menu menu(&reader, nullptr);
    EXPECT_EQ(QStringLiteral("FrameMenu"), menu.objectName());
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_TRUE(m_pApp->IsAppModal());
    QTest::keyClick(&menu, c.key);
    QTest::qWait(50);
    EXPECT_EQ(!c.hides, menu.isVisible()) << c.key;
    // Needed for Down, where the menu is still open; for the other keys it is already hidden and
    // this changes nothing.
    menu.hide();
    QTest::qWait(20);
    EXPECT_FALSE(m_pApp->IsAppModal());
  }
}

TEST_F(GuiTest, ShownDialogMakesTheAppModalOnce) {
  CRF_Reader reader;
  CQV_Dialog dialog(&reader, nullptr);
  EXPECT_FALSE(m_pApp->IsAppModal());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(m_pApp->IsAppModal());
  // A second Show event does not register it twice: one hide clears it.
  QShowEvent again;
  // sendEvent delivers the event at once, with no hide in between. If it were counted again, the
  // single hide below would leave the app modal.
  QApplication::sendEvent(&dialog, &again);
  dialog.hide();
  EXPECT_FALSE(m_pApp->IsAppModal());
  EXPECT_EQ(QStringLiteral("QDialog {background-color:#f5f5f5;}"), dialog.styleSheet());
}

TEST_F(GuiTest, TrackPopupMenuReturnsTheChosenIdOrZero) {
  CRF_Reader reader;
  CRF_SystemHandler* handler = reader.GetSystemHandler();
  void* menu = handler->CreatePopupMenu();
  handler->AppendMenuItem(menu, 1, L"Open");
  // Id 0 with empty text makes a separator, which still takes a place among the actions: indices 0
  // to 3 carry ids 1, 0, 2 and 7.
  handler->AppendMenuItem(menu, 0, L"");
  handler->AppendMenuItem(menu, 2, L"Delete");
  handler->AppendMenuItem(menu, 7, L"Properties");
  // The last 0 disables Delete, which the step below checks at index 2.
  handler->EnableMenuItem(menu, 2, 0);
  enum { kChooseOpen, kChooseLast, kEscape, kDisabledThenEscape };
  struct {
    int action;
    int expected;
    const char* shot;
  } cases[] = {{kChooseOpen, 1, "popup_menu.png"},
               {kChooseLast, 7, nullptr},
               {kEscape, 0, nullptr},
               {kDisabledThenEscape, 0, nullptr}};
  for (const auto& c : cases) {
    bool shot = false;
    // Runs while TrackPopupMenu blocks, and writes to shot by reference so that the test can check
    // it after the call.
    Later([&] {
      QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(popup, nullptr);
      QList<QAction*> actions = popup->actions();
      ASSERT_EQ(4, actions.size());
      EXPECT_TRUE(actions[1]->isSeparator());
      EXPECT_FALSE(actions[2]->isEnabled());
      // The picture has to come first, since the choice below closes the pop-up.
      if (c.shot) shot = Shoot(popup, c.shot);
      switch (c.action) {
        case kChooseOpen:
          QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(actions[0]).center());
          break;
        case kChooseLast:
          // The last entry has index 3 but id 7, so this case shows that the id is returned and
          // not the position.
          QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(actions[3]).center());
          break;
        case kDisabledThenEscape:
          QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(actions[2]).center());
          // Gives the pop-up time to close, so that its still being visible means something.
          QTest::qWait(50);
          EXPECT_TRUE(popup->isVisible());  // a disabled item cannot be chosen
          QTest::keyClick(popup, Qt::Key_Escape);
          break;
        default:
          QTest::keyClick(popup, Qt::Key_Escape);
      }
    });
    // Returns once the pop-up has closed. 0 stands for no choice, so a selectable item needs
    // another id.
    EXPECT_EQ(c.expected, handler->TrackPopupMenu(menu, 200, 150, nullptr)) << c.action;
    if (c.shot) {
      EXPECT_TRUE(shot) << c.shot;
    }
  }
  // The same menu serves all four cases, so it is destroyed only after the loop.
  handler->DestroyMenu(menu);
}

TEST_F(GuiTest, MessageBoxReturnsThePressedButton) {
  CRF_Reader reader;
  struct {
    QMessageBox::StandardButton press;
    const char* shot;
  } cases[] = {{QMessageBox::Yes, "message_box.png"}, {QMessageBox::No, nullptr}};
  for (const auto& c : cases) {
    bool shot = false;
    QStringList texts;
    Later([&] {
      // The box is created inside RF_MessageBox_Question, so it is reached as the active modal
      // widget.
      QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_TRUE(m_pApp->IsAppModal());
      // Collected while the box is open, as the test holds no pointer to it afterwards.
      for (QAbstractButton* button : box->buttons()) texts.append(button->text());
      if (c.shot) {
        // Lets the box finish painting before the screen is grabbed.
        QTest::qWait(100);
        shot = Shoot(box, c.shot);
      }
      QTest::mouseClick(box->button(c.press), Qt::LeftButton);
    });
    int pressed = RF_MessageBox_Question(&reader, QStringLiteral("Save the changes to the form?"),
                                         QStringLiteral("Unsaved values are lost otherwise."),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    EXPECT_EQ(static_cast<int>(c.press), pressed);
    // The order of the buttons depends on the platform's style, so the texts are sorted before
    // comparing.
    texts.sort();
    EXPECT_EQ(QStringList({"No", "Yes"}), texts);
    if (c.shot) {
      EXPECT_TRUE(shot);
    }
  }
  EXPECT_FALSE(m_pApp->IsAppModal());
}

TEST_F(GuiTest, CloseModalWidgetsClosesOnePopupAndOneModal) {
  CRF_Reader reader;
  CQV_Dialog lower(&reader, nullptr), upper(&reader, nullptr);
  lower.setWindowModality(Qt::ApplicationModal);
  upper.setWindowModality(Qt::ApplicationModal);
  lower.show();
  // Shown last, so it is the active modal dialog and the one the call below must close.
  upper.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&upper));
  CQV_Menu menu(&reader, nullptr);
  menu.addAction(QStringLiteral("Item"));
  menu.popup(QPoint(50, 50));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  // One call takes the open pop-up and the topmost modal dialog, and no more.
  RF_CloseModalWidgets();
  EXPECT_FALSE(menu.isVisible());
  EXPECT_FALSE(upper.isVisible());
  EXPECT_TRUE(lower.isVisible());  // a second modal dialog stays
  lower.hide();
  // The flag clears only now that the last of the three windows is hidden.
  EXPECT_FALSE(m_pApp->IsAppModal());
}

TEST_F(GuiTest, ClipboardRoundTrip) {
  CRF_Reader reader;
  CRF_SystemHandler* handler = reader.GetSystemHandler();
  // 1 reports success. The character \x00e9 lies outside ASCII, so a narrowing conversion on the
  // way would show up in the comparison.
  EXPECT_EQ(1, handler->SetClipboardText(nullptr, L"Visit 3 \x00e9"));
  EXPECT_EQ(vx_wstring(L"Visit 3 \x00e9"), handler->GetClipboardText(nullptr));
}

}  // namespace
