// Filling text fields through the filler module: the pickers run
// modally over a focused field and their text goes in (today's date and
// the time of day against `date`), a cancelled or unchanged pick leaves
// the document unmodified, a locked field is refused before any picker
// opens; and the handwriting dialog's picture becomes a JPEG data URL
// that ImageMagick reads at the picture's size, with its records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <string>

#include "FormFiller/pickers/MultiLevelSelect.h"
#include "PFF_Handwriting.h"
#include "framework/document/rf_modrecords.h"
#include "pdf/pdf_sigfield.h"
#include "pff_pick_fixture.h"
#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

using pickfix::U8;
using pickfix::Widget;

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Acts on the picker once it is open; records whether one opened. Its tries
// still pending when it goes go with it.
struct picker_driver {
  explicit picker_driver(std::function<void(QWidget*)> act) : m_Act(act) {
    QTimer::singleShot(0, &m_Scope, [this]() { Poll(0); });
  }
  void Poll(int tries) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      opened = true;
      m_Act(popup);
      return;
    }
    if (tries < 50) QTimer::singleShot(10, &m_Scope, [this, tries]() { Poll(tries + 1); });
  }
  bool opened = false;
  std::function<void(QWidget*)> m_Act;
  QObject m_Scope;
};

void Key(QWidget* popup, Qt::Key key) { QTest::keyClick(popup, key); }

std::vector<std::string> g_Notices;
void Notice(CRF_Reader*, const QString& text) { g_Notices.push_back(text.toStdString()); }

const char kDate[] = "/AA << /F << /S /JavaScript /JS (AFDate_FormatEx\\(\"yyyy-mm-dd\"\\);) >> >>";
const char kTime[] = "/AA << /F << /S /JavaScript /JS (AFTime_Format\\(0\\);) >> >>";

TEST(PickerFill, DateAndTimeFieldsTakeTheirPicks) {
  if (!vxtest::RequireTool("date")) return;
  g_Notices.clear();
  CPFF_Module::SetNoticeFunc(Notice);
  pickfix::pick_doc d(
      "pickfill.pdf",
      {Widget("Tx", "d", "10 70 90 80", kDate), Widget("Tx", "t", "10 50 90 60", kTime),
       Widget("Tx", "hw", "10 10 90 30", "/Lock << /Action /Include /Fields [(d)] >>")});
  ASSERT_TRUE(d.doc && d.module);
  std::string today, now;
  vxtest::RunCommand("date +%F", &today);
  struct fill_case {
    const char* what;
    const char* field;
    bool focus;
    Qt::Key key;  // 0: Clean
    int result;
    bool opened;
    const char* value;  // "today", "now", or the text
    bool modified;
  } cases[] = {
      {"not focused", "d", false, Qt::Key_Return, 0, false, "", false},
      {"Return picks today", "d", true, Qt::Key_Return, 1, true, "today", true},
      {"the same date again", "d", true, Qt::Key_Return, 1, true, "today", false},
      {"Escape keeps it", "d", true, Qt::Key_Escape, 1, true, "today", false},
      {"Clean empties it", "d", true, Qt::Key(0), 1, true, "", true},
      {"Clean on an empty field", "d", true, Qt::Key(0), 1, true, "", false},
      {"the time of day", "t", true, Qt::Key_Return, 1, true, "now", true},
  };
  for (const fill_case& c : cases) {
    d.doc->SetModified(0, 0);
    if (c.focus) d.Focus(c.field);
    picker_driver driver([&c](QWidget* popup) {
      if (c.key)
        Key(popup, c.key);
      else
        for (QPushButton* b : popup->findChildren<QPushButton*>())
          if (b->text() == QStringLiteral("Clean")) QTest::mouseClick(b, Qt::LeftButton);
    });
    vxtest::RunCommand("date +%H:%M", &now);
    const int result =
        std::string(c.field) == "t"
            ? d.module->FillTextFieldByTimeControl(d.pv, d.W(c.field), nullptr)
            : d.module->FillTextFieldByDatetimeControl(d.pv, d.W(c.field), nullptr, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(driver.opened, c.opened) << c.what;
    const std::string value = d.Value(c.field);
    const std::string expected = std::string(c.value) == "today" ? Trimmed(today) : c.value;
    if (std::string(c.value) == "now") {
      // Within a minute of `date`.
      const QTime got = QTime::fromString(QString::fromStdString(value), "HH:mm");
      const QTime ref = QTime::fromString(QString::fromStdString(Trimmed(now)), "HH:mm");
      ASSERT_TRUE(got.isValid()) << value;
      EXPECT_LE(std::abs(got.secsTo(ref)), 60) << value << " vs " << now;
    } else {
      EXPECT_EQ(value, expected) << c.what;
    }
    EXPECT_EQ(d.doc->IsModified() != 0, c.modified) << c.what;
    EXPECT_EQ(d.doc->GetFocusAnnot(), nullptr) << c.what;
  }

  // A field locked by a handwriting signature is refused before a picker
  // opens, with a message, and the document stays unmodified.
  CRF_InterForm* form = d.W("d")->GetInterForm();
  pdf_form_field* hw = d.W("hw")->GetFormField();
  ASSERT_TRUE(hw->SetFieldHWBase64Value("data:image/jpeg;base64,AAAA", "D:20240305070809", 0));
  ASSERT_TRUE(form->IsFieldLocked(d.W("d")));
  d.doc->SetModified(0, 0);
  d.Focus("d");
  picker_driver driver([](QWidget* popup) { Key(popup, Qt::Key_Return); });
  EXPECT_EQ(d.module->FillTextFieldByDatetimeControl(d.pv, d.W("d"), nullptr, 0), 1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(driver.opened);
  EXPECT_EQ(g_Notices.size(), 1u);
  EXPECT_EQ(d.Value("d"), "");
  EXPECT_FALSE(d.doc->IsModified());
  CPFF_Module::SetNoticeFunc(nullptr);
}

// The calendar's year box (shown by a click on the year) and its grid.
QSpinBox* YearBox(QWidget* popup) {
  QToolButton* year = popup->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
  if (year) QTest::mouseClick(year, Qt::LeftButton);
  return popup->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
}

void TypeYear(QSpinBox* box, const char* year) {
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(box, year);
}

// A click on the grid's cell showing `day` of the month shown.
void ClickDay(QWidget* popup, int day) {
  QTableView* grid = popup->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
  if (!grid) return;
  QAbstractItemModel* model = grid->model();
  // Days of the neighbouring months stand in the first and last rows.
  for (int row = 1; row < model->rowCount() - 1; row++)
    for (int column = 0; column < model->columnCount(); column++) {
      const QModelIndex index = model->index(row, column);
      if (model->data(index).toInt() != day) continue;
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                        grid->visualRect(index).center());
      return;
    }
}

// The picker opens at the field's date: Return keeps it, and a new year,
// typed and confirmed or typed and followed by a click on a day, keeps
// the field's month (and day) instead of today's.
// A picker is modal and its field's widget is used after it: a script
// timer that fires while it is open and removes the field is refused, and
// the pick lands in the field.
TEST(PickerFill, AFieldIsNotRemovedWhileItsPickerIsOpen) {
  pickfix::pick_doc d("held_pick.pdf", {Widget("Tx", "d", "10 70 90 80", kDate),
                                        Widget("Tx", "t", "10 50 90 60", kTime)});
  ASSERT_TRUE(d.doc && d.module);
  for (const char* field : {"d", "t"}) {
    SCOPED_TRACE(field);
    d.Focus(field);
    std::string heard;
    picker_driver driver([&](QWidget* popup) {
      heard = d.RemoveAsATimer(field);
      Key(popup, Qt::Key_Return);
    });
    const int result = std::string(field) == "t"
                           ? d.module->FillTextFieldByTimeControl(d.pv, d.W(field), nullptr)
                           : d.module->FillTextFieldByDatetimeControl(d.pv, d.W(field), nullptr, 0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(driver.opened);
    EXPECT_NE(heard.find("removeField: nothing is removed while the form waits on a dialog"),
              std::string::npos)
        << heard;
    ASSERT_NE(d.W(field), nullptr);
    EXPECT_FALSE(d.Value(field).empty());
  }
}

TEST(PickerFill, DatePickerStartsAtTheFieldsDate) {
  pickfix::pick_doc d("pickdate.pdf",
                      {Widget("Tx", "d", "10 70 90 80", std::string("/V (1978-04-12) ") + kDate)});
  ASSERT_TRUE(d.doc && d.module);
  struct year_case {
    const char* what;
    std::function<void(QWidget*)> act;
    const char* value;
    bool modified;
  } cases[] = {
      {"Return keeps the date", [](QWidget* p) { Key(p, Qt::Key_Return); }, "1978-04-12", false},
      {"a typed year and Return",
       [](QWidget* p) {
         QSpinBox* year = YearBox(p);
         ASSERT_TRUE(year);
         TypeYear(year, "1980");
         QTest::keyClick(year, Qt::Key_Return);
         if (p->isVisible()) Key(p, Qt::Key_Return);
       },
       "1980-04-12", true},
      {"a typed year and a day",
       [](QWidget* p) {
         QSpinBox* year = YearBox(p);
         ASSERT_TRUE(year);
         TypeYear(year, "1981");
         ClickDay(p, 20);
       },
       "1981-04-20", true},
  };
  for (const year_case& c : cases) {
    d.doc->SetModified(0, 0);
    d.Focus("d");
    picker_driver driver(c.act);
    EXPECT_EQ(d.module->FillTextFieldByDatetimeControl(d.pv, d.W("d"), nullptr, 0), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(driver.opened) << c.what;
    EXPECT_EQ(d.Value("d"), c.value) << c.what;
    EXPECT_EQ(d.doc->IsModified() != 0, c.modified) << c.what;
    // The next case starts from this one's date.
    if (d.Value("d") != "1978-04-12") {
      d.W("d")->SetWidgetValue(L"1978-04-12");
      d.doc->SetModified(0, 0);
    }
  }
}

TEST(PickerFill, DictionaryWordGoesIn) {
  pickfix::pick_doc d("dictfill.pdf", {Widget("Tx", "w", "10 70 90 80", "")});
  ASSERT_TRUE(d.doc && d.module);
  const std::string text =
      "<dict name=\"Colours\"><word name=\"红色\"/><word name=\"蓝色\"/></dict>";
  std::unique_ptr<vxi_stream_reader> in(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)text.data(), text.size(), 0));
  std::unique_ptr<vxi_xml2_doc> xml(vxi_xml2_doc::Parse(in.get()));
  ASSERT_TRUE(xml);
  d.Focus("w");
  picker_driver driver([](QWidget* popup) {
    MultiLevelSelect* picker = dynamic_cast<MultiLevelSelect*>(popup);
    if (picker && picker->TopList() && picker->TopList()->count() > 1)
      picker->selectedDictItem(picker->TopList()->item(1));
  });
  EXPECT_EQ(d.module->FillTextFieldByDictionaryControl(d.pv, d.W("w"), nullptr,
                                                       xml->GetRootElement(), nullptr),
            1);
  EXPECT_TRUE(driver.opened);
  EXPECT_EQ(d.Value("w"), "蓝色");
  EXPECT_TRUE(d.doc->IsModified());
}

// ------------------------------------------------------------ handwriting

struct hw_dialog {
  int width = 80, height = 30;
  bool give = true;  // a picture, else nothing
  int cleared = 0;
  int calls = 0;
};
hw_dialog g_Dialog;

vx_dib* FakeDialog(CRF_Reader*, QWidget*, const pdf_rect&, float, int, int flatten, vx_dib*,
                   int& cleared, float& xdpi, float& ydpi) {
  g_Dialog.calls++;
  EXPECT_EQ(flatten, 1);
  cleared = g_Dialog.cleared;
  // The picture covers the field at 72 dots per inch: the date is 10.5
  // pixels high at its bottom.
  xdpi = ydpi = 72;
  if (!g_Dialog.give) return nullptr;
  vx_dib* dib = new vx_dib;
  dib->Create(g_Dialog.width, g_Dialog.height, VX_DIB_Argb);
  dib->Clear(0xFFFFFFFF);
  // A stroke across the upper half.
  for (int x = 5; x < g_Dialog.width - 5; x++) dib->SetPixel(x, 6, 0xFF000000);
  return dib;
}

QImage Decode(const std::string& value) {
  const std::string prefix = "data:image/jpeg;base64,";
  if (value.compare(0, prefix.size(), prefix) != 0) return QImage();
  return QImage::fromData(
      QByteArray::fromBase64(QByteArray::fromStdString(value.substr(prefix.size()))), "JPEG");
}

int DarkPixelsBelow(const QImage& image, int top) {
  int n = 0;
  for (int y = top; y < image.height(); y++)
    for (int x = 0; x < image.width(); x++) n += qGray(image.pixel(x, y)) < 128;
  return n;
}

TEST(HandwritingFill, PictureDateStampRemovalAndRecords) {
  if (!vxtest::RequireTool("identify")) return;
  RF_SetHandwritingDialog(FakeDialog);
  pickfix::pick_doc d("hwfill.pdf", {Widget("Tx", "sign", "10 40 90 70", "")});
  ASSERT_TRUE(d.doc && d.module);
  CRF_Widget* w = d.W("sign");
  w->SetFieldHandwriting(1);
  CRF_InterForm* form = w->GetInterForm();
  pdf_form_field* field = w->GetFormField();
  auto value = [&]() {
    int hw = 0;
    return U8(form->GetFieldValue(field, hw));
  };
  CRF_ModifyRecords& records = d.doc->GetModifyRecords();

  // A picture: a JPEG data URL of the picture's size, recorded as signed.
  g_Dialog = hw_dialog();
  d.reader.m_bHWSignWithDate = 0;
  EXPECT_EQ(d.module->FillTextFieldByHandwriting(d.pv, w), 1);
  const std::string plain = value();
  ASSERT_EQ(plain.rfind("data:image/jpeg;base64,", 0), 0u) << plain.substr(0, 40);
  const std::string file = vxtest::ScratchDir() + "/hw.jpg";
  vxtest::WriteFile(
      file, QByteArray::fromBase64(QByteArray::fromStdString(plain.substr(23))).toStdString());
  std::string size;
  EXPECT_EQ(0,
            vxtest::RunCommand("identify -format '%w %h %m' " + vxtest::ShellQuote(file), &size));
  EXPECT_EQ(size, "80 30 JPEG");
  ASSERT_GE(records.GetCount(), 1);
  EXPECT_EQ(records.GetLastModifyRecord()->m_nSigned, 1);
  EXPECT_EQ(U8(records.GetLastModifyRecord()->m_wsSignField), "sign");
  EXPECT_TRUE(d.doc->IsModified());

  // The same picture again changes and records nothing.
  const int count = records.GetCount();
  d.doc->SetModified(0, 0);
  d.module->FillTextFieldByHandwriting(d.pv, w);
  EXPECT_EQ(records.GetCount(), count);
  EXPECT_FALSE(d.doc->IsModified());

  // With the date setting on, a handwriting field's picture carries the
  // date: dark pixels appear where the unstamped picture has none.
  d.reader.m_bHWSignWithDate = 1;
  d.module->FillTextFieldByHandwriting(d.pv, w);
  const QImage stamped = Decode(value());
  ASSERT_FALSE(stamped.isNull());
  EXPECT_EQ(DarkPixelsBelow(Decode(plain), 12), 0);
  EXPECT_GT(DarkPixelsBelow(stamped, 12), 10);
  // On a field that only takes handwriting in its value, no stamp.
  w->SetFieldHandwriting(0);
  d.module->FillTextFieldByHandwriting(d.pv, w);
  EXPECT_EQ(DarkPixelsBelow(Decode(value()), 12), 0);
  w->SetFieldHandwriting(1);

  // Cancelled: nothing.
  g_Dialog.give = false;
  const int before = records.GetCount();
  const std::string kept = value();
  d.module->FillTextFieldByHandwriting(d.pv, w);
  EXPECT_EQ(records.GetCount(), before);
  EXPECT_EQ(value(), kept);

  // Removed and accepted: no value, recorded with "signed" 0.
  g_Dialog.cleared = 1;
  d.doc->SetModified(0, 0);
  d.module->FillTextFieldByHandwriting(d.pv, w);
  EXPECT_EQ(value(), "");
  EXPECT_EQ(records.GetLastModifyRecord()->m_nSigned, 0);
  EXPECT_TRUE(d.doc->IsModified());
  RF_SetHandwritingDialog(nullptr);
}

}  // namespace
