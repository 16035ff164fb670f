// Dialog helpers that need no display: server addresses, the completer
// files (checked with cmp), event names, and the system handler's menu
// handles, repaints and timers.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPaintEvent>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/reader/rf_system_handler.h"
#include "test_support.h"

namespace {

TEST(RFDialogs, CorrectServerByUrlTable) {
  struct {
    const char* typed;
    const char* expected;
  } cases[] = {
      {"  //host/app ", "https://host/app"},
      {"HTTPS://Host", "https://Host"},
      {"HTTP://Host", "http://host"},
      {"http:/host/x", "http://host/x"},
      {"host:8080/x", "https://host:8080/x"},  // a port is not a scheme
      {"host:8080", "https://host:8080"},
      {"10.0.0.1:443/app", "https://10.0.0.1:443/app"},
      {"http://host:8080/x", "http://host:8080/x"},
      {"a", "https://a"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QString::fromUtf8(c.expected), RF_CorrectServerByUrl(QString::fromUtf8(c.typed)))
        << c.typed;
  // isNull() is stricter than isEmpty(): an empty but non-null string would fail here.
  EXPECT_TRUE(RF_GetServerByUrl(QString()).isNull());
  // The port belongs to the server part; the path and the query are cut off.
  EXPECT_EQ(QStringLiteral("https://host:8443"),
            RF_GetServerByUrl(QStringLiteral("https://host:8443/path?q=1")));
  EXPECT_EQ(QStringLiteral("http://host"), RF_GetServerByUrl(QStringLiteral("http://host/a/b")));
}

// Gives the completer an application whose data folder can hold servers.txt, and starts and ends
// each test without that file.
class RFCompleter : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    // Path() asks for the application's data folder, so the application has to exist before the
    // old file can be removed.
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    QFile::remove(Path());
  }
  void TearDown() override {
    // The file goes first, while Path() still has an application to ask. Destroy() is repeated
    // until Get() returns null, the state that RFCompleterWithoutApp requires.
    QFile::remove(Path());
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  QString Path() const { return RF_GetAppDataDir() + QStringLiteral("/servers.txt"); }
  QString m_Folder;
  CRF_App* m_pApp = nullptr;
};

// Four calls leave two entries: the second "s1" is a duplicate and the null string is not stored.
TEST_F(RFCompleter, ServersFileIsExactlyTheCrLfList) {
  RF_CheckUpdateCompleterServerList(QStringLiteral("s1"));
  RF_CheckUpdateCompleterServerList(QStringLiteral("s1"));
  RF_CheckUpdateCompleterServerList(QString());
  RF_CheckUpdateCompleterServerList(QStringLiteral("s2"));
  QString expected =
      QString::fromStdString(vxtest::ScratchDir()) + QStringLiteral("/servers.expected");
  QProcess shell;
  // The doubled backslashes reach the shell as \r and \n, which printf turns into CR and LF. The
  // expected file is thus six bytes, s1 CR LF s2, with no separator after the last entry.
  shell.start(
      QStringLiteral("sh"),
      {QStringLiteral("-c"),
       QStringLiteral("printf 's1\\r\\ns2' > '%1' && cmp '%1' '%2'").arg(expected, Path())});
  ASSERT_TRUE(shell.waitForFinished());
  // cmp exits with 0 only for identical files; otherwise its output, which names the first
  // difference, goes into the failure message.
  EXPECT_EQ(0, shell.exitCode()) << shell.readAllStandardOutput().toStdString()
                                 << shell.readAllStandardError().toStdString();
  EXPECT_EQ(QStringList({"s1", "s2"}), RF_GetCompleterServerList());

  // An empty file gives an empty list, not a list with one empty entry. The NUL row needs its
  // explicit length of 7 (six characters and the literal's own terminator), because QByteArray
  // would otherwise stop at the first NUL and the "z" after it would not be in the file.
  struct {
    QByteArray bytes;
    QStringList list;
  } reads[] = {
      {"a\nb", {"a\nb"}},              // LF is not a separator
      {"a\r\nb\r\n", {"a", "b", ""}},  // a trailing CR LF gives an empty entry
      {"", {}},
      {QByteArray("x\r\ny\0z", 7), {"x", "y"}},  // stops at a NUL
  };
  for (const auto& r : reads) {
    // The file is replaced in each round while the application stays the same, so the list has to
    // be read from disk again and not kept from the call before.
    ASSERT_TRUE(RF_SetFileData(Path(), r.bytes));
    EXPECT_EQ(r.list, RF_GetCompleterServerList()) << r.bytes.toStdString();
  }
}

TEST(RFCompleterWithoutApp, NothingWrittenOutsideTheDataFolder) {
  // An application left over from another test would supply a data folder and make the checks
  // below meaningless.
  ASSERT_EQ(nullptr, CRF_App::Get());
  RF_CheckUpdateCompleterServerList(QStringLiteral("s1"));
  // An empty folder name joined with "/servers.txt" would name a file in the root of the file
  // system.
  EXPECT_FALSE(QFile::exists(QStringLiteral("/servers.txt")));
  EXPECT_TRUE(RF_GetCompleterServerList().isEmpty());
}

// A type without a name, such as 5000 in Qt's user range, gives an empty text, while QEvent::User
// itself has a name. Rows 121 and 122 fix the spelling returned for those values.
TEST(RFDialogs, EventNames) {
  struct {
    int type;
    const char* name;
  } cases[] = {{QEvent::MouseButtonPress, "QEvent::MouseButtonPress"},
               {121, "QEvent::ApplicationActivated"},
               {122, "QEvent::ApplicationDeactivated"},
               {QEvent::User, "QEvent::User"},
               {5000, ""},
               {QEvent::None, "QEvent::None"}};
  for (const auto& c : cases)
    EXPECT_EQ(QString::fromLatin1(c.name), qt_event_type_string(static_cast<QEvent::Type>(c.type)))
        << c.type;
}

TEST(RFDialogBases, AdaptationAndKeyFlags) {
  // Without an application the scales are 1.
  EXPECT_EQ(3, RFSA_AdaptWidth(3));
  EXPECT_EQ(QRect(1, 2, 3, 4), RFSA_AdaptRect(QRect(1, 2, 3, 4)));
  // Each function is paired with the one bit of the modifier mask it has to react to.
  struct {
    int (*test)(unsigned int);
    unsigned int bit;
  } keys[] = {{RF_IsShiftKeyPressed, 0x01},  {RF_IsControlKeyPressed, 0x02},
              {RF_IsAltKeyPressed, 0x04},    {RF_IsMetaKeyPressed, 0x08},
              {RF_IsKeypadKeyPressed, 0x10}, {RF_IsGroupSwitchKeyPressed, 0x20}};
  for (const auto& k : keys) {
    // The functions return int, so any nonzero value counts as pressed.
    EXPECT_NE(0, k.test(k.bit));
    // 0x3F holds all six bits. For Shift the mask is 0x3F & ~0x01 = 0x3E: the other five keys
    // together must not look like Shift.
    EXPECT_EQ(0, k.test(0x3F & ~k.bit));
  }
  // Insert has no bit in the mask, so even a mask of all ones gives 0.
  EXPECT_EQ(0, RF_IsInsertKeyPressed(0xFFFFFFFF));
}

// Records the areas it repaints.
class paint_probe : public QWidget {
 public:
  // Grows with each paint event; a test clears it to leave out earlier paints.
  QRegion painted;

 protected:
  void paintEvent(QPaintEvent* e) override { painted += e->region(); }
};

TEST(RFSystemHandler, MenuHandlesTimersAndCursors) {
  CRF_Reader reader;
  CRF_SystemHandler* handler = reader.GetSystemHandler();
  ASSERT_NE(handler, nullptr);
  // A second call must hand back the same handler, not a new one.
  EXPECT_EQ(handler, reader.GetSystemHandler());
  EXPECT_EQ(&reader, handler->GetReader());
  void* menu = handler->CreatePopupMenu();
  // The menu calls run while this table is built. Braced initialisers are evaluated from left to
  // right, so "disable 2" finds the item appended above it; moving rows changes the results. Id 0
  // with an empty text is accepted as a separator, and a repeated id is accepted too.
  struct {
    const char* what;
    int result;
    int expected;
  } cases[] = {
      {"append 1", handler->AppendMenuItem(menu, 1, L"One"), 1},
      {"append separator", handler->AppendMenuItem(menu, 0, L""), 1},
      {"append 2", handler->AppendMenuItem(menu, 2, L"Two"), 1},
      {"append 2 again", handler->AppendMenuItem(menu, 2, L"Two bis"), 1},
      {"negative id", handler->AppendMenuItem(menu, -1, L"No"), 0},
      {"null menu", handler->AppendMenuItem(nullptr, 3, L"No"), 0},
      {"enable missing", handler->EnableMenuItem(menu, 9, 1), 0},
      {"disable 2", handler->EnableMenuItem(menu, 2, 0), 1},
      {"enable negative", handler->EnableMenuItem(menu, -1, 1), 0},
      {"enable null", handler->EnableMenuItem(nullptr, 1, 1), 0},
      {"track null", handler->TrackPopupMenu(nullptr, 0, 0, nullptr), 0},
      {"timer without a callback", handler->SetTimer(500, nullptr), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.result) << c.what;
  // -1 is what SetTimer returned above for a missing callback, so KillTimer has to accept it.
  handler->KillTimer(-1);
  handler->DestroyMenu(menu);
  handler->DestroyMenu(nullptr);
  // No current view: the cursor request is ignored.
  handler->SetCursor(RF_CURSOR_OPENHAND);
  // The numbers are cast to RF_CursorType; 99 stands for a value without a cursor of its own and
  // falls back to the arrow.
  struct {
    int type;
    Qt::CursorShape shape;
  } cursors[] = {{1, Qt::BitmapCursor},   {2, Qt::BitmapCursor}, {4, Qt::IBeamCursor},
                 {6, Qt::CrossCursor},    {7, Qt::ArrowCursor},  {8, Qt::PointingHandCursor},
                 {13, Qt::SizeAllCursor}, {99, Qt::ArrowCursor}};
  for (const auto& c : cursors) {
    Qt::CursorShape shape = handler->CursorFor(static_cast<RF_CursorType>(c.type)).shape();
    // Without the hand images the hands fall back to Qt's own hands.
    if (c.shape == Qt::BitmapCursor)
      EXPECT_TRUE(shape == Qt::BitmapCursor || shape == Qt::OpenHandCursor ||
                  shape == Qt::ClosedHandCursor)
          << c.type;
    else
      EXPECT_EQ(c.shape, shape) << c.type;
  }
  pdf_datetime now = handler->GetLocalTime();
  // The clock is real, so only a lower bound for the year can be checked.
  EXPECT_GE(now.year, 2024);
}

TEST(RFSystemHandler, InvalidateRectExcludesRightAndBottom) {
  CRF_Reader reader;
  paint_probe widget;
  widget.resize(200, 200);
  // Showing the widget causes a paint of its own. It is let through and then cleared, so that it
  // does not count as the handler's repaint.
  widget.show();
  QCoreApplication::processEvents();
  widget.painted = QRegion();
  // The four numbers are left, top, right and bottom: 110 - 10 = 100 wide and 70 - 20 = 50 high,
  // the QRect expected below.
  reader.GetSystemHandler()->InvalidateRect(&widget, vx_rect(10, 20, 110, 70));
  // A null widget must repaint nothing; an area of 200 by 200 would show up in the region.
  reader.GetSystemHandler()->InvalidateRect(nullptr, vx_rect(0, 0, 200, 200));
  // The repaint arrives through the event loop, so up to five rounds are given and the loop ends
  // at the first paint.
  for (int i = 0; i < 5 && widget.painted.isEmpty(); ++i) QCoreApplication::processEvents();
  EXPECT_EQ(QRegion(QRect(10, 20, 100, 50)), widget.painted);
  int x = 5, y = 7;
  // Both calls change x and y in place. Going there and back must give 5 and 7 again, wherever the
  // window was put on the screen.
  reader.GetSystemHandler()->ClientToScreen(&widget, x, y);
  reader.GetSystemHandler()->ScreenToClient(&widget, x, y);
  EXPECT_EQ(5, x);
  EXPECT_EQ(7, y);
}

}  // namespace
