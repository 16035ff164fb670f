// The date, time, choice and dictionary pickers driven as a person drives
// them (offscreen): the picked texts at a fixed date and time against
// Python's strftime, the keys and clicks that accept or cancel, the date
// limits, the pop-up placement, the dictionary's levels and filters (its
// initials against ICU's uconv), and the choice picker's codes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../fill/pff_pick_fixture.h"
#include "FormFiller/pickers/ChoiceDialog.h"
#include "FormFiller/pickers/DateDialog.h"
#include "FormFiller/pickers/MultiLevelSelect.h"
#include "FormFiller/pickers/PFF_PickText.h"
#include "FormFiller/pickers/PFF_PickerSizes.h"
#include "FormFiller/pickers/QV_PickerWidgets.h"
#include "FormFiller/pickers/TimeDialog.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_pinyin.h"
#include "framework/form/rf_formconfig.h"
#include "test_support.h"
#include "vx/vx_stream.h"
#include "vx/vx_xml2.h"

namespace {

// Every part after the year is a different single digit, 03, 05, 07, 08 and 09, so a swapped part
// or a lost leading zero shows in the text.
const QDateTime kWhen(QDate(2024, 3, 5), QTime(7, 8, 9));

// Each template's text for the fixed date-time, by Python's strftime.
std::vector<std::string> Strftime(const std::vector<std::string>& templates) {
  // One print per template keeps output line i tied to template i. The date here repeats kWhen,
  // and the two must change together.
  std::string script = "import datetime\nd = datetime.datetime(2024, 3, 5, 7, 8, 9)\n";
  for (const std::string& t : templates)
    script += "print(d.strftime(" + vxtest::ShellQuote(t) + "))\n";
  const std::string file = vxtest::ScratchDir() + "/strftime.py";
  vxtest::WriteFile(file, script);
  std::string out;
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one. After a failed run the list comes back short, which the callers
  // catch by comparing sizes.
  EXPECT_EQ(0, vxtest::RunCommand("python3 " + vxtest::ShellQuote(file), &out));
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Checked boxes: Y M D h m s.
struct pick_row {
  // Picks the date or the date-time mode of DateDialog. The time picker's test does not read it.
  bool withTime;
  const char* format;
  // Each letter stands for one unknown box to click, and its position in the test's own order
  // string is the box's index.
  const char* boxes;
  // strftime copies plain text as it is, so "UK-%m-%d" comes back as "UK-03-05" and one string can
  // mix literal and computed parts.
  const char* expected;  // strftime template, "UK" literal for checked parts
};

// Clicks the middle of the button, as QTest does when no point is given. A click toggles a check
// box, so calling this twice on one box takes the mark away again.
void Check(QAbstractButton* box) { QTest::mouseClick(box, Qt::LeftButton); }

// Each row goes the whole way: set the format and the moment, open, mark parts as unknown, press
// OK, then read the text. The format decides which parts are stored, not their order or
// separators: "dd/MM/yyyy" still gives 2024-03-05.
TEST(DatePicker, ResultsAtAFixedDateTime) {
  const pick_row rows[] = {
      {false, "yyyy-MM-dd", "", "%Y-%m-%d"},
      {false, "yyyy-MM-dd", "Y", "UK-%m-%d"},
      {false, "yyyy-MM-dd", "M", "%Y-UK-%d"},
      {false, "yyyy-MM-dd", "D", "%Y-%m-UK"},
      {false, "yyyy-MM-dd", "MD", "%Y-UK-UK"},
      {false, "yyyy-MM-dd", "YMD", "UK-UK-UK"},
      {false, "dd/MM/yyyy", "", "%Y-%m-%d"},
      {false, "yyyy-MM", "D", "%Y-%m"},
      {false, "yyyy-MM-dd HH:mm", "h", "%Y-%m-%d"},
      {false, "", "", "%Y-%m-%d"},
      // A two-digit year still stores the year; a format without any
      // part stores the mode's default rather than nothing.
      {false, "MM/dd/yy", "", "%Y-%m-%d"},
      {false, "[no parts]", "", "%Y-%m-%d"},
      {true, "yyyy-MM-dd HH:mm:ss", "", "%Y-%m-%d %H:%M:%S"},
      {true, "yyyy-MM-dd HH:mm:ss", "h", "%Y-%m-%d UK:%M:%S"},
      {true, "yyyy-MM-dd HH:mm:ss", "m", "%Y-%m-%d %H:UK:%S"},
      {true, "yyyy-MM-dd HH:mm:ss", "s", "%Y-%m-%d %H:%M:UK"},
      {true, "yyyy-MM-dd HH:mm:ss", "YMDhms", "UK-UK-UK UK:UK:UK"},
      {true, "yyyy-MM-dd HH:mm", "s", "%Y-%m-%d %H:%M"},
      {true, "yyyy-MM-dd HH:mm", "Dm", "%Y-%m-UK %H:UK"},
      {true, "HH:mm", "", "%H:%M"},
      {true, "yyyy-MM-dd hh:mm", "", "%Y-%m-%d %H:%M"},
      {true, "[no parts]", "", "%Y-%m-%d %H:%M:%S"},
  };
  std::vector<std::string> templates;
  for (const pick_row& r : rows) templates.push_back(r.expected);
  // Python runs once for the whole table rather than once per row.
  const std::vector<std::string> expected = Strftime(templates);
  // Must stop the test on a mismatch, because expected[i] is indexed by row number below.
  ASSERT_EQ(expected.size(), templates.size());
  // Index into the picker's unknown boxes: Y is 0, M 1, D 2, h 3, m 4, s 5. Upper-case M is the
  // month and lower-case m the minute.
  const std::string order = "YMDhms";
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); i++) {
    const pick_row& r = rows[i];
    // A new picker for each row, so that marks and formats cannot carry over. It works here with
    // neither a reader nor a widget behind it.
    DateDialog picker(nullptr, nullptr, nullptr, r.withTime);
    picker.SetFormat(QString::fromUtf8(r.format));
    picker.SetSelectedDatetime(kWhen);
    picker.popup(QPoint(0, 0));
    Check(picker.UKButton());
    // For "Dm" this clicks boxes 2 and 4, and with "yyyy-MM-dd HH:mm" the result is "2024-03-UK
    // 07:UK". A mark on a part the format lacks changes nothing: "D" with "yyyy-MM" still gives
    // 2024-03.
    for (const char* b = r.boxes; *b; b++) Check(picker.UnknownBox((int)order.find(*b)));
    // Unknown marks count even with their row hidden again.
    Check(picker.UKButton());
    QTest::mouseClick(picker.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(picker.m_bAccepted) << r.format;
    EXPECT_FALSE(picker.isVisible());
    // The text is read after the picker has closed, so hiding it must not reset the chosen moment
    // or the marks.
    EXPECT_EQ(picker.GetSelectedDatetime().toStdString(), expected[i])
        << (r.withTime ? "date-time " : "date ") << r.format << " boxes " << r.boxes;
  }
}

// The same round as for the date picker, with three parts. A format without any known part, or an
// empty one, falls back to hours, minutes and seconds.
TEST(TimePicker, ResultsAtAFixedTime) {
  const pick_row rows[] = {
      {true, "HH:mm:ss", "", "%H:%M:%S"},
      {true, "HH:mm:ss", "h", "UK:%M:%S"},
      {true, "HH:mm:ss", "m", "%H:UK:%S"},
      {true, "HH:mm:ss", "s", "%H:%M:UK"},
      {true, "HH:mm:ss", "hm", "UK:UK:%S"},
      {true, "HH:mm:ss", "hms", "UK:UK:UK"},
      {true, "HH:mm", "", "%H:%M"},
      {true, "HH:mm", "s", "%H:%M"},
      {true, "HH:mm", "m", "%H:UK"},
      // Twelve-hour formats still store the 24-hour hour.
      {true, "h:mm tt", "", "%H:%M"},
      {true, "hh", "", "%H"},
      {true, "[none]", "", "%H:%M:%S"},
      {true, "", "", "%H:%M:%S"},
  };
  std::vector<std::string> templates;
  for (const pick_row& r : rows) templates.push_back(r.expected);
  const std::vector<std::string> expected = Strftime(templates);
  ASSERT_EQ(expected.size(), templates.size());
  // The indexes differ from the date picker's: here h is box 0, m is 1 and s is 2.
  const std::string order = "hms";
  for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); i++) {
    const pick_row& r = rows[i];
    TimeDialog picker(nullptr, nullptr, nullptr);
    picker.SetFormat(QString::fromUtf8(r.format));
    picker.SetSelectedQTime(kWhen.time());
    picker.popup(QPoint(0, 0));
    Check(picker.UKButton());
    // Measured while the row of unknown boxes is open, since the button is clicked a second time
    // further down.
    EXPECT_EQ(picker.height(), PFF_DateH(60));
    for (const char* b = r.boxes; *b; b++) Check(picker.UnknownBox((int)order.find(*b)));
    Check(picker.UKButton());
    QTest::mouseClick(picker.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(picker.m_bAccepted);
    EXPECT_EQ(picker.GetSelectedTime().toStdString(), expected[i]) << r.format << " " << r.boxes;
  }
}

// Clean, Escape, Tab, an outside click and Enter, on both pickers.
TEST(DateTimePickers, WhatAcceptsAndWhereTheFocusGoes) {
  // Three text fields one below another. The picker belongs to the first, so there is a next field
  // for Tab to reach.
  pickfix::pick_doc d("pickers.pdf", {pickfix::Widget("Tx", "d", "10 70 90 80", ""),
                                      pickfix::Widget("Tx", "e", "10 50 90 60", ""),
                                      pickfix::Widget("Tx", "f", "10 30 90 40", "")});
  ASSERT_TRUE(d.doc);
  CRF_Widget* w = d.W("d");
  // The tab field is f and not the neighbour e, so that the two ways of leaving can be told apart:
  // Enter goes to f, while Tab goes to widget e.
  w->SetTabField(L"f");
  struct action_case {
    const char* name;
    std::function<void(PFF_PickerMenu*)> act;
    bool accepted;
    // Two values are special: "open" means the picker must stay visible, and "widget:" alone means
    // that any widget will do, compared by prefix only.
    const char* jump;  // where the focus is sent, "" for nowhere
  } cases[] = {
      {"Escape", [](PFF_PickerMenu* p) { QTest::keyClick(p, Qt::Key_Escape); }, false, ""},
      {"Tab", [](PFF_PickerMenu* p) { QTest::keyClick(p, Qt::Key_Tab); }, false, "widget:e"},
      {"Shift+Tab",
       [](PFF_PickerMenu* p) { QTest::keyClick(p, Qt::Key_Backtab, Qt::ShiftModifier); }, false,
       "widget:"},
      {"outside click",
       [](PFF_PickerMenu* p) {
         // The point is relative to the picker, so negative coordinates lie outside it. The event
         // still goes to the picker itself, as it does for a popup that holds the mouse.
         QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
       },
       false, ""},
      {"inside click",
       [](PFF_PickerMenu* p) {
         QTest::mouseClick(p, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
       },
       false, "open"},
      {"Enter", [](PFF_PickerMenu* p) { QTest::keyClick(p, Qt::Key_Return); }, true, "f"},
  };
  // Mode 0 is the date picker, 1 the date-time picker and 2 the time picker. All three must answer
  // the same actions alike.
  for (int mode = 0; mode < 3; mode++) {
    for (const action_case& c : cases) {
      // The view is shared by all the rounds and records every jump, so an old entry would
      // otherwise be taken for this round's.
      d.view->jumps.clear();
      std::unique_ptr<PFF_PickerMenu> picker;
      // Both classes are held through their common base, so that one action function can drive
      // either.
      if (mode < 2)
        picker.reset(new DateDialog(&d.reader, w, nullptr, mode == 1));
      else
        picker.reset(new TimeDialog(&d.reader, w, nullptr));
      picker->popup(QPoint(100, 100));
      ASSERT_TRUE(picker->isVisible());
      c.act(picker.get());
      EXPECT_EQ(c.accepted, picker->m_bAccepted != 0) << c.name << " mode " << mode;
      const std::string jump = c.jump;
      if (jump == "open") {
        EXPECT_TRUE(picker->isVisible()) << c.name << " mode " << mode;
      } else {
        EXPECT_FALSE(picker->isVisible()) << c.name << " mode " << mode;
        // Only the first jump is compared; no jump at all becomes the empty string, which is what
        // Escape and the outside click expect.
        const std::string got = d.view->jumps.empty() ? "" : d.view->jumps[0];
        if (jump == "widget:")
          EXPECT_EQ(got.rfind("widget:", 0), 0u) << c.name << " mode " << mode;
        else
          EXPECT_EQ(got, jump) << c.name << " mode " << mode;
      }
    }
  }
  // Clean: accepted with the empty text whatever is checked.
  DateDialog date(&d.reader, w, nullptr, true);
  date.popup(QPoint(0, 0));
  Check(date.UnknownBox(0));
  QTest::mouseClick(date.CleanButton(), Qt::LeftButton);
  EXPECT_TRUE(date.m_bAccepted);
  // A null and an empty QString compare equal, so this holds for either.
  EXPECT_EQ(date.GetSelectedDatetime(), QString());
  TimeDialog time(&d.reader, w, nullptr);
  time.popup(QPoint(0, 0));
  QTest::mouseClick(time.CleanButton(), Qt::LeftButton);
  EXPECT_TRUE(time.m_bAccepted);
  EXPECT_EQ(time.GetSelectedTime(), QString());
}

TEST(DatePicker, DayClickAndDateLimits) {
  pickfix::pick_doc d("limits.pdf", {pickfix::Widget("Tx", "d", "10 70 90 80", "")});
  ASSERT_TRUE(d.doc);
  const QDate today = RF_GetCurrentQDate();
  // A day click closes a date picker with that day; a date-time picker
  // only selects it.
  DateDialog dateOnly(&d.reader, nullptr, nullptr, false);
  dateOnly.popup(QPoint(0, 0));
  // The calendar's signal is emitted directly, which saves finding the pixel of today's cell and
  // drives the same connected slots.
  emit dateOnly.Calendar()->clicked(today);
  EXPECT_TRUE(dateOnly.m_bAccepted);
  EXPECT_FALSE(dateOnly.isVisible());
  DateDialog withTime(&d.reader, nullptr, nullptr, true);
  withTime.popup(QPoint(0, 0));
  emit withTime.Calendar()->clicked(today);
  EXPECT_FALSE(withTime.m_bAccepted);
  EXPECT_TRUE(withTime.isVisible());

  // The flags tell whether days before and after today may be chosen. An invalid QDate in min or
  // max means that no limit is expected on that side.
  struct limit_case {
    int past, future;
    QDate min, max;
  } cases[] = {{1, 1, QDate(), QDate()},
               {0, 1, today, QDate()},
               {1, 0, QDate(), today},
               {0, 0, today, today}};
  for (const limit_case& c : cases) {
    // Both flags are set before the picker is built, and the calendar is examined without opening
    // it, so the limits must already be in place after construction.
    d.reader.m_bPastDate = c.past;
    d.reader.m_bFutureDate = c.future;
    DateDialog picker(&d.reader, nullptr, nullptr, false);
    QCalendarWidget* cal = picker.Calendar();
    // A QCalendarWidget always has some minimum and maximum of its own. Without a limit the test
    // therefore only asks that they lie more than fifty years away.
    if (c.min.isValid())
      EXPECT_EQ(cal->minimumDate(), c.min);
    else
      EXPECT_LT(cal->minimumDate(), today.addYears(-50));
    if (c.max.isValid())
      EXPECT_EQ(cal->maximumDate(), c.max);
    else
      EXPECT_GT(cal->maximumDate(), today.addYears(50));
    // A day beyond a limit cannot be selected.
    cal->setSelectedDate(today.addDays(-3));
    // The calendar moves a date outside its range to the nearest allowed one. Three days ago can
    // only fall below a minimum, so the outcome depends on the past flag alone: with past 0 the
    // selection ends on today instead.
    EXPECT_EQ(cal->selectedDate() == today.addDays(-3), c.past == 1);
  }
}

TEST(TimePicker, FollowsTheClockUntilTouched) {
  TimeDialog picker(nullptr, nullptr, nullptr);
  picker.TimeEdit()->setTime(QTime(0, 0, 0));
  // Cleared after setTime, so that whatever setting the time does to the flag, the clock is free
  // to run again.
  picker.m_bTimeTouched = false;
  // The timer's slot is called by hand, so the test does not wait for a tick.
  picker.onTimerOut();
  // Two seconds of slack, in either direction, for the time that passes between the slot's reading
  // of the clock and this one.
  EXPECT_LE(std::abs(picker.TimeEdit()->time().secsTo(RF_GetCurrentQTime())), 2);
  EXPECT_FALSE(picker.m_bTimeTouched);
  // A click into the edit stops the clock and keeps the user's time.
  picker.popup(QPoint(0, 0));
  picker.TimeEdit()->setTime(QTime(1, 2, 3));
  // The click goes to the line edit inside the time edit, because that child is what a person's
  // click would reach.
  QTest::mouseClick(picker.TimeEdit()->LineEdit(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
  EXPECT_TRUE(picker.m_bTimeTouched);
  // With the flag set, a tick must leave 01:02:03 alone. Otherwise the clock would overwrite what
  // the user is typing.
  picker.onTimerOut();
  EXPECT_EQ(picker.TimeEdit()->time(), QTime(1, 2, 3));
  // Two digits typed into the selected hour move on to the minutes.
  picker.TimeEdit()->setTime(QTime(9, 5, 0));
  // Puts the cursor at the start, in the hour section, so that the typed digits replace the hour
  // 9.
  picker.TimeEdit()->refreshCursorPosition(0);
  QTest::keyClicks(picker.TimeEdit(), "13");
  EXPECT_EQ(picker.TimeEdit()->time().hour(), 13);
  EXPECT_EQ(picker.TimeEdit()->currentSection(), QDateTimeEdit::MinuteSection);
  // Seconds show only with a format that has them.
  picker.SetFormat(QStringLiteral("HH:mm"));
  // Qt's "hh" counts 00 to 23 as long as the format has no AM/PM marker, so the edit still shows
  // 24-hour time.
  EXPECT_EQ(picker.TimeEdit()->displayFormat(), QStringLiteral("hh:mm"));
  picker.SetFormat(QStringLiteral("HH:mm:ss"));
  EXPECT_EQ(picker.TimeEdit()->displayFormat(), QStringLiteral("hh:mm:ss"));
}

TEST(PickerPlacement, CentredOverTheFieldInsideTheParent) {
  // p0 and p1 are the parent's top-left and bottom-right corners, and the field is left, top,
  // right, bottom relative to p0. For "centred": 50 + 100 + (200 - 300) / 2 = 100. For "right
  // edge" the same sum gives 650, and the picker is pulled back to 850 - 300 = 550. If it is
  // larger than the parent, the left or top edge wins: 250 - 300 = -50 becomes 50.
  struct place_case {
    const char* what;
    QPoint p0, p1;
    vx_rect field;
    QSize size;
    QPoint expected;
  } cases[] = {
      {"centred", {50, 0}, {850, 600}, {100, 10, 300, 30}, {300, 100}, {100, 10}},
      // (201 - 300) / 2 is -49, not the floor's -50.
      {"odd difference truncates toward zero",
       {0, 0},
       {850, 600},
       {100, 10, 301, 30},
       {300, 100},
       {51, 10}},
      {"narrow field, wider picker", {0, 0}, {850, 600}, {100, 10, 201, 30}, {300, 100}, {1, 10}},
      {"right edge", {50, 0}, {850, 600}, {700, 10, 800, 30}, {300, 100}, {550, 10}},
      {"wider than the parent", {50, 0}, {250, 600}, {10, 10, 100, 30}, {300, 100}, {50, 10}},
      {"bottom edge", {50, 20}, {850, 600}, {100, 560, 300, 580}, {300, 100}, {100, 500}},
      {"taller than the parent", {50, 20}, {850, 100}, {100, 40, 300, 60}, {300, 100}, {100, 20}},
  };
  for (const place_case& c : cases)
    EXPECT_EQ(PFF_PlacePopup(c.p0, c.p1, c.field, c.size), c.expected) << c.what;
}

// ------------------------------------------------------------ dictionary

std::unique_ptr<vxi_xml2_doc> Xml(const std::string& text) {
  // The reader works on the string's own bytes and is gone when this returns, so it is needed for
  // parsing only. The caller owns the document.
  std::unique_ptr<vxi_stream_reader> in(
      vxi_stream_reader::CreateMemoryStreamReader((unsigned char*)text.data(), text.size(), 0));
  return std::unique_ptr<vxi_xml2_doc>(vxi_xml2_doc::Parse(in.get()));
}

// Finds a word by its tooltip in the page now shown. Returns null if there is no list, as in a
// picker without a dictionary, or no such word.
QListWidgetItem* ItemNamed(MultiLevelSelect& picker, const QString& text) {
  QListWidget* list = picker.TopList();
  for (int i = 0; list && i < list->count(); i++)
    if (list->item(i)->toolTip() == text) return list->item(i);
  return nullptr;
}

// The row widget that carries the word's arrow. It belongs to the list, so it must not be deleted
// or kept after its page goes.
MultiListWidget* RowNamed(MultiLevelSelect& picker, const QString& text) {
  QListWidgetItem* item = ItemNamed(picker, text);
  return item ? dynamic_cast<MultiListWidget*>(picker.TopList()->itemWidget(item)) : nullptr;
}

// The words left after filtering, in list order, so a comparison checks the order as well as the
// choice.
QStringList Visible(MultiLevelSelect& picker) {
  QStringList out;
  QListWidget* list = picker.TopList();
  for (int i = 0; list && i < list->count(); i++)
    if (!list->item(i)->isHidden()) out << list->item(i)->toolTip();
  return out;
}

// Three levels deep along the first word only. Two words share the initial b, two begin with no
// ideograph, and the "other" element must not be listed.
const char kDict[] =
    "<dict name=\"Drugs\"><word name=\"阿司匹林\"><word name=\"白色\"><word name=\"小片\"/></word>"
    "<word name=\"蓝色\"/></word><word name=\"白芷\"/><word name=\"板蓝根\"/><other name=\"skip\"/>"
    "<word name=\"Zinc\"/><word name=\"9号\"/></dict>";

TEST(DictionaryPicker, LevelsBackAndPicking) {
  // Declared before the picker and so destroyed after it, since the picker is given an element
  // inside this document.
  std::unique_ptr<vxi_xml2_doc> xml = Xml(kDict);
  ASSERT_TRUE(xml && xml->GetRootElement());
  MultiLevelSelect picker(nullptr, nullptr, xml->GetRootElement(), nullptr);
  // Without a slide, the page change is over when the click returns, and the checks can follow at
  // once.
  picker.m_nSlideDuration = 0;
  picker.popup(QPoint(0, 0));
  EXPECT_EQ(picker.TitleLabel()->text(), QStringLiteral("Drugs"));
  EXPECT_EQ(Visible(picker), QStringList({"阿司匹林", "白芷", "板蓝根", "Zinc", "9号"}));
  EXPECT_FALSE(picker.BackButton()->isVisible());
  ASSERT_TRUE(RowNamed(picker, "阿司匹林") && RowNamed(picker, "Zinc"));
  // isHidden asks about the arrow's own state. Only a word with sub-words shows one.
  EXPECT_FALSE(RowNamed(picker, "阿司匹林")->m_pArrow->isHidden());
  EXPECT_TRUE(RowNamed(picker, "Zinc")->m_pArrow->isHidden());
  // Down two levels by the arrows, then back twice.
  QTest::mouseClick(RowNamed(picker, "阿司匹林")->m_pArrow, Qt::LeftButton);
  // One page for each level on the way down: the root is 1, its sub-words 2, theirs 3. Each Back
  // takes one off.
  EXPECT_EQ(picker.CountPages(), 2);
  EXPECT_TRUE(picker.BackButton()->isVisible());
  EXPECT_EQ(picker.TitleLabel()->text(), QStringLiteral("阿司匹林"));
  QTest::mouseClick(RowNamed(picker, "白色")->m_pArrow, Qt::LeftButton);
  EXPECT_EQ(picker.CountPages(), 3);
  EXPECT_EQ(Visible(picker), QStringList({"小片"}));
  QTest::mouseClick(picker.BackButton(), Qt::LeftButton);
  QTest::mouseClick(picker.BackButton(), Qt::LeftButton);
  EXPECT_EQ(picker.CountPages(), 1);
  EXPECT_EQ(picker.Current(), picker.Root());
  EXPECT_FALSE(picker.BackButton()->isVisible());
  EXPECT_EQ(picker.TitleLabel()->text(), QStringLiteral("Drugs"));
  EXPECT_FALSE(picker.m_bAccepted);
  EXPECT_TRUE(picker.isVisible());
  // Filters by initials, upper or lower case; "#" for what is no ideograph.
  struct filter_case {
    // A word is matched by the initials of its characters: 白芷 is "bz" and 板蓝根 is "blg", so "b"
    // keeps both and "bz" only the first. Every character that is no ideograph counts as "#": Zinc
    // is "####" and 9号 is "#h", so "##" keeps Zinc alone.
    const char* typed;
    QStringList shown;
  } filters[] = {{"bz", {"白芷"}},
                 {"BZ", {"白芷"}},
                 {"b", {"白芷", "板蓝根"}},
                 {"#", {"Zinc", "9号"}},
                 {"##", {"Zinc"}},
                 {"a", {"阿司匹林"}},
                 {"q", {}},
                 {"", {"阿司匹林", "白芷", "板蓝根", "Zinc", "9号"}}};
  for (const filter_case& f : filters) {
    // The filters run one after another on the same picker, so each must also bring back what the
    // one before had hidden. The empty one at the end restores the full list.
    picker.SearchEdit()->setText(QString::fromUtf8(f.typed));
    EXPECT_EQ(Visible(picker), f.shown) << f.typed;
  }
  // A word with sub-words picked by its text: its own text, not the path,
  // and not the filter.
  picker.SearchEdit()->setText(QStringLiteral("a"));
  QListWidgetItem* item = ItemNamed(picker, "阿司匹林");
  ASSERT_TRUE(item);
  // The arrow leads into a word's sub-words, while this slot takes the word itself and closes the
  // picker.
  picker.selectedDictItem(item);
  EXPECT_TRUE(picker.m_bAccepted);
  EXPECT_EQ(picker.m_selectedText, QStringLiteral("阿司匹林"));
  EXPECT_FALSE(picker.isVisible());
  // The search box's clear button fades with an animation of Qt's own;
  // it ends before the picker goes.
  QTest::qWait(400);
}

TEST(DictionaryPicker, EmptyAndFlatDictionaries) {
  // An empty dictionary offers nothing: nothing is accepted, its name is
  // no value.
  std::unique_ptr<vxi_xml2_doc> xml = Xml("<dict name=\"Empty\"/>");
  MultiLevelSelect empty(nullptr, nullptr, xml->GetRootElement(), nullptr);
  EXPECT_FALSE(empty.m_bAccepted);
  EXPECT_EQ(empty.m_selectedText, QString());
  CRF_DCDict none(L"None");
  // The words come either from an XML root, the third argument, or from a flat dictionary, the
  // fourth.
  MultiLevelSelect emptyFlat(nullptr, nullptr, nullptr, &none);
  EXPECT_FALSE(emptyFlat.m_bAccepted);
  MultiLevelSelect nothing(nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(nothing.m_bAccepted);
  // With neither source there is no page and hence no list, which is why the helpers above test
  // the list for null.
  EXPECT_EQ(nothing.TopList(), nullptr);
  // A flat dictionary lists its words in their stored order at one level.
  CRF_DCDict flat(L"Units");
  flat.m_Words.Add(L"mg");
  flat.m_Words.Add(L"毫升");
  flat.m_Words.Add(L"g");
  MultiLevelSelect picker(nullptr, nullptr, nullptr, &flat);
  // Neither sorted nor grouped by script: "g" was added last and stays last.
  EXPECT_EQ(Visible(picker), QStringList({"mg", "毫升", "g"}));
  EXPECT_EQ(picker.TitleLabel()->text(), QStringLiteral("Units"));
}

// Our initials and the first letters of `uconv -x Han-Latin`, character
// by character, agree both ways.
TEST(DictionaryPicker, InitialsMatchIcuUconv) {
  // Without the tool there is nothing to compare with, and the test ends here.
  if (!vxtest::RequireTool("uconv")) return;
  const QString text = QStringLiteral(
      "阿白板北本鼻边表别病不才草层茶长车成吃出穿床次从存大担到德等地点电"
      "东都对多儿二发法反方房飞分风服福感高个给更工公关广贵国过还孩海汉"
      "好和黑很红后胡花话坏黄回会婚火机家间见江将叫教街节今金进京经九酒"
      "旧就开看考可克快况来蓝老乐冷里力立两林六龙路绿妈马吗买慢忙毛么没"
      "美门们米面民明名母拿哪男南呢能你年鸟您牛女欧怕旁跑朋片漂平七期起"
      "气千前钱强桥亲青清情请秋去全然让热人日容肉如三色山上少谁身深什生"
      "声十时识是手书树水说思四送算他她太天条听同头外完玩晚万王为文问我"
      "五午西希习喜下先现想小笑些写谢新心信星行学雪眼羊样药要也一医以亿"
      "意因音应用有又右鱼雨语元远月云在早怎站张找这真正知只中种重州猪住"
      "子字自走最作坐做");
  const std::string file = vxtest::ScratchDir() + "/han.txt";
  QString lines;
  // One character per line makes uconv convert each by itself, not as part of a word, and keeps
  // output line i matched to character i.
  for (QChar c : text) lines += QString(c) + QLatin1Char('\n');
  vxtest::WriteFile(file, lines.toStdString());
  std::string out;
  ASSERT_EQ(0, vxtest::RunCommand("uconv -x Han-Latin " + vxtest::ShellQuote(file), &out));
  const QStringList latin = QString::fromUtf8(out.c_str()).split(QLatin1Char('\n'));
  // At least as many, not exactly: the newline at the end leaves one more, empty entry after the
  // split.
  ASSERT_GE(latin.size(), text.size());
  int compared = 0;
  for (int i = 0; i < text.size(); i++) {
    // Decomposing splits a letter from its tone mark: "ā" for 阿 becomes "a" and a combining
    // macron, and the first character is then the plain "a" that matchHanzi returns.
    const QString decomposed = latin[i].trimmed().normalized(QString::NormalizationForm_D);
    // An empty line would mean that the output has shifted against the input, and every later
    // comparison would be off.
    ASSERT_FALSE(decomposed.isEmpty()) << i;
    const QString theirs = decomposed.left(1).toLower();
    EXPECT_EQ(QString(QLatin1Char(matchHanzi(text[i].unicode()))), theirs)
        << QString(text[i]).toStdString();
    compared++;
  }
  EXPECT_EQ(compared, text.size());
  // What is no ideograph of the range is "#".
  for (unsigned short c : {(unsigned short)'a', (unsigned short)'9', (unsigned short)0x3042,
                           (unsigned short)0x9FA6, (unsigned short)0x4DFF})
    EXPECT_EQ(matchHanzi(c), '#') << c;
}

// ------------------------------------------------------------ choice

TEST(ChoicePicker, CodesAcceptanceAndClean) {
  // "Female" is there twice, at 1 and 3, and "Unknown" has no entry in the codes; the cases below
  // use both.
  const QVector<QString> texts = {"Male", "Female", "Other", "Female", "Unknown"};
  const QMap<QString, QString> codes = {{"Male", "1"}, {"Female", "2"}, {"Other", "3"}};
  struct choice_case {
    const char* what;
    std::function<void(ChoiceDialog&)> act;
    bool accepted;
    // The code is checked even when nothing was accepted, because the picker reports that of its
    // current entry. Only m_bAccepted tells whether the user chose it.
    const char* code;
  } cases[] = {
      {"Escape untouched", [](ChoiceDialog& c) { QTest::keyClick(&c, Qt::Key_Escape); }, false,
       "1"},
      {"pick then Escape",
       [](ChoiceDialog& c) {
         // Changing the entry accepts at once, so the Escape that follows closes the picker
         // without taking the choice back.
         c.ComboBox()->setCurrentIndex(2);
         QTest::keyClick(&c, Qt::Key_Escape);
       },
       true, "3"},
      {"SetSelectedCode alone", [](ChoiceDialog& c) { c.SetSelectedCode("2"); }, false, "2"},
      {"the current entry again", [](ChoiceDialog& c) { c.ComboBox()->setCurrentIndex(0); }, false,
       "1"},
      {"OK", [](ChoiceDialog& c) { QTest::mouseClick(c.OkButton(), Qt::LeftButton); }, true, "1"},
      {"Enter", [](ChoiceDialog& c) { QTest::keyClick(&c, Qt::Key_Return); }, true, "1"},
      {"Clean after a pick",
       [](ChoiceDialog& c) {
         // The pick would give "2"; Clean comes after it and must win with the empty code, while
         // the picker stays accepted.
         c.ComboBox()->setCurrentIndex(1);
         QTest::mouseClick(c.CleanButton(), Qt::LeftButton);
       },
       true, ""},
      {"a text without code", [](ChoiceDialog& c) { c.ComboBox()->setCurrentIndex(4); }, true, ""},
      {"an unknown code keeps the entry", [](ChoiceDialog& c) { c.SetSelectedCode("9"); }, false,
       "1"},
      {"same text, first entry",
       [](ChoiceDialog& c) {
         // Code 2 belongs to the text "Female", which stands at 1 and 3; the lookup must settle on
         // the first.
         c.SetSelectedCode("2");
         EXPECT_EQ(c.ComboBox()->currentIndex(), 1);
       },
       false, "2"},
  };
  for (const choice_case& c : cases) {
    // A combo box makes its first entry current when it is filled, so every case starts at "Male"
    // with code "1". Setting index 0 again is no change, and so accepts nothing.
    ChoiceDialog picker(nullptr, nullptr, nullptr, texts, codes);
    picker.popup(QPoint(0, 0));
    c.act(picker);
    EXPECT_EQ(picker.m_bAccepted != 0, c.accepted) << c.what;
    EXPECT_EQ(picker.GetSelectedCode().toStdString(), c.code) << c.what;
  }
  // Without entries there is no current text to look up, and the code must come back empty.
  ChoiceDialog none(nullptr, nullptr, nullptr, {}, {});
  EXPECT_EQ(none.GetSelectedCode(), QString());
}

}  // namespace
