// Value types read from format scripts, the date and time patterns in both
// notations (Qt's beside Python's strftime), review values, and the
// reading order of form widgets.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "../../../pdf/pdf_open_test_util.h"
#include "../../../pdf/pdf_test_util.h"
#include "framework/base/rf_convert.h"
#include "framework/form/rf_fieldvalue.h"
#include "framework/form/rf_widgetlist.h"
#include "pdf/pdf_interform.h"
#include "test_support.h"

namespace {

QString Q(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }

TEST(FieldValueType, FormatScriptsAsATable) {
  struct {
    const wchar_t* script;
    const char* type;
    const wchar_t* format;  // null: not set
    int precision;          // -2: not set
  } cases[] = {
      {L"AFNumber_Format(0, 0, 0, 0, \"\", true);", "integer", nullptr, 0},
      {L"AFNumber_Format(2, 0, 0, 0, \"\", true);", "float", nullptr, 2},
      {L"AFNumber_Format();", "integer", nullptr, -1},
      {L"AFPercent_Format(1, 0);", "percent", nullptr, 1},
      {L"AFDate_Format(12);", "datetime", L"m/d/yy h:MM tt", -2},
      {L"AFDate_Format(13);", "datetime", L"m/d/yy HH:MM", -2},
      {L"AFDate_Format(20);", "date", L"m/d", -2},
      {L"AFDate_Format(-3);", "date", L"m/d", -2},
      {L"AFDate_Format(\"2\");", "date", L"mm/dd/yy", -2},
      {L"AFDate_FormatEx(\"yyyy-mm-dd HH:MM\");", "datetime", L"yyyy-mm-dd HH:MM", -2},
      {L"AFDate_FormatEx(\"yyyy-mm-dd h tt\");", "datetime", L"yyyy-mm-dd h tt", -2},
      {L"AFDate_FormatEx(\"yyyy-mm\");", "date", L"yyyy-mm", -2},
      {L"AFTime_Format(1);", "time", L"h:MM tt", -2},
      {L"AFTime_Format(3);", "time", L"h:MM:ss tt", -2},
      // Out of range is pattern 0, like the date table.
      {L"AFTime_Format(9);", "time", L"HH:MM", -2},
      {L"AFTime_Format(-1);", "time", L"HH:MM", -2},
      {L"AFTime_FormatEx(\"HH:MM:ss\");", "time", L"HH:MM:ss", -2},
      // Only a call at position 0 counts.
      {L"var a = 1; AFNumber_Format(2);", "", nullptr, -2},
      {L" AFDate_Format(1);", "", nullptr, -2},
      {L"event.value = 1;", "", nullptr, -2},
      {L"", "", nullptr, -2},
  };
  for (const auto& c : cases) {
    RF_FormatInfo info = RF_ParseFormatScript(c.script);
    SCOPED_TRACE(Q(c.script).toStdString());
    EXPECT_STREQ(c.type, info.type.c_str());
    EXPECT_EQ(c.format != nullptr, info.hasFormat);
    if (c.format) {
      EXPECT_EQ(QString::fromWCharArray(c.format), Q(info.format));
    }
    EXPECT_EQ(c.precision != -2, info.hasPrecision);
    if (c.precision != -2) {
      EXPECT_EQ(c.precision, info.precision);
    }
    EXPECT_EQ(c.format ? QString::fromWCharArray(c.format) : QString(),
              Q(RF_GetPDFDTFormat(c.script)));
  }
}

TEST(FieldValueType, QtPatternsOfPdfPatterns) {
  struct {
    const char* pdf;
    const char* qt;
  } cases[] = {
      {"yyyy-mm-dd", "yyyy-MM-dd"},
      {"mm/dd/yy", "MM/dd/yy"},
      {"m/d", "M/d"},
      {"d-mmm-yy", "d-MMM-yy"},
      {"mmmm d, yyyy", "MMMM d, yyyy"},
      {"h:MM tt", "h:mm AP"},
      {"HH:MM:ss", "HH:mm:ss"},
      {"h:M", "h:m"},
      {"yyyy\"11\"22", "yyyy\"11\"22"},
  };
  for (const auto& c : cases) EXPECT_EQ(QString(c.qt), RF_DTFormatPDF2QT(c.pdf)) << c.pdf;
}

// Every pattern of the two tables, in Qt's notation, formats a fixed
// date-time as Python's strftime does with the matching directives.
TEST(FieldValueType, TablePatternsFormatLikeStrftime) {
  VX_REQUIRE_TOOL("python3");
  QDateTime when(QDate(2026, 3, 7), QTime(14, 5, 9));
  QJsonArray patterns;
  QJsonObject ours;
  for (int i = 0; i < 18; i++) {
    QString pdf = QString::fromWCharArray(i < 14 ? RF_GetDateFormat(i) : RF_GetTimeFormat(i - 14));
    patterns.append(pdf);
    ours[pdf] = QLocale::c().toString(when, RF_DTFormatPDF2QT(pdf));
  }
  const char* script = R"PY(
import datetime, json, re, sys
tokens = {"mmmm": "%B", "mmm": "%b", "mm": "%m", "m": "%-m", "dd": "%d", "d": "%-d",
          "yyyy": "%Y", "yy": "%y", "HH": "%H", "h": "%-I", "MM": "%M", "ss": "%S", "tt": "%p"}
when = datetime.datetime(2026, 3, 7, 14, 5, 9)
out = {}
for p in json.loads(sys.argv[1]):
    directives = re.sub(r"(m+|d+|y+|H+|h+|M+|s+|t+)", lambda m: tokens[m.group(0)], p)
    out[p] = when.strftime(directives)
print(json.dumps(out))
)PY";
  std::string out;
  std::string arg = QJsonDocument(patterns).toJson(QJsonDocument::Compact).toStdString();
  ASSERT_EQ(0, vxtest::RunCommand("LC_ALL=C python3 -c " + vxtest::ShellQuote(script) + " " +
                                      vxtest::ShellQuote(arg),
                                  &out));
  QJsonObject python = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  ASSERT_EQ(ours.size(), python.size());
  for (const QString& key : ours.keys())
    EXPECT_EQ(python[key].toString().toStdString(), ours[key].toString().toStdString())
        << key.toStdString();
}

TEST(FieldValueType, ReviewValueOfASignatureValue) {
  struct {
    const char* value;
    bool found;
    const char* text;
  } cases[] = {
      {"<< /Tabrix << /ReviewVal (confirmed) >> /Reason (why) >>", true, "confirmed"},
      {"<< /Tabrix << /ReviewVal <FEFF00E9> >> >>", true, "\xC3\xA9"},
      {"<< /Tabrix << /OldVal (x) >> /Reason (why) >>", false, "untouched"},
      {"<< /Reason (why) >>", false, "untouched"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<pdf_object, pdftest::destroyer> obj(pdftest::Parse(c.value));
    vx_wstring text(L"untouched");
    EXPECT_EQ(c.found, RF_GetReviewVal(obj->GetDict(), text)) << c.value;
    EXPECT_EQ(QString::fromUtf8(c.text), Q(text)) << c.value;
  }
  vx_wstring text;
  EXPECT_FALSE(RF_GetReviewVal(nullptr, text));
}

// Widgets on 100 x 100 pages; the display space has y downward.
std::string WidgetDoc(const std::vector<std::vector<std::string>>& pageRects, int rotate = 0) {
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] >> >>",
                                     ""};
  std::string kids;
  std::vector<std::string> widgets;
  int pageCount = static_cast<int>(pageRects.size());
  int next = 3 + pageCount;
  for (int p = 0; p < pageCount; p++) {
    kids += std::to_string(3 + p) + " 0 R ";
    std::string annots;
    for (const std::string& rect : pageRects[p]) {
      annots += std::to_string(next++) + " 0 R ";
      widgets.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (w" +
                        std::to_string(widgets.size()) + ") /Rect [" + rect + "] >>");
    }
    bodies.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Rotate " +
                     std::to_string(rotate) + " /Annots [" + annots + "] >>");
  }
  bodies[1] = "<< /Type /Pages /Count " + std::to_string(pageCount) + " /Kids [" + kids + "] >>";
  for (const std::string& w : widgets) bodies.push_back(w);
  return pdfopen::BuildPdf(bodies).data;
}

// The order of the widgets (by their names w0, w1, ...) and their boxes.
std::string Order(const std::string& pdf, std::string* boxes = nullptr) {
  pdfopen::opened file(pdf);
  vx_array_tmpl<RF_PDFFormWidget> widgets;
  RF_GetPDFFormWidgetArray(file.doc(), nullptr, widgets);
  std::string out;
  for (int i = 0; i < widgets.GetSize(); i++) {
    const RF_PDFFormWidget& w = widgets[i];
    EXPECT_EQ(i, w.index);
    EXPECT_EQ(nullptr, w.control);
    // The rectangles are unique per case: find the widget back by them.
    if (boxes)
      *boxes += std::to_string(w.page) + ":" + std::to_string(w.left) + "," +
                std::to_string(w.top) + "," + std::to_string(w.right) + "," +
                std::to_string(w.bottom) + " ";
    out += std::to_string(w.page) + "@" + std::to_string((w.left + w.right) / 2) + "/" +
           std::to_string((w.top + w.bottom) / 2) + " ";
  }
  return out;
}

TEST(FormWidgetList, ReadingOrder) {
  struct {
    const char* name;
    std::vector<std::vector<std::string>> pages;
    const char* order;  // page@x/y of each widget's centre, in listed order
  } cases[] = {
      // Centres 8 apart: one row, left to right.
      {"one row", {{"60 40 80 50", "10 48 30 58"}}, "0@20/47 0@70/55 "},
      // 12 apart: the upper one (smaller y down the page) first.
      {"two rows", {{"10 40 30 50", "60 52 80 62"}}, "0@70/43 0@20/55 "},
      // Exactly 10 apart is one row.
      {"ten apart", {{"60 40 80 50", "10 50 30 60"}}, "0@20/45 0@70/55 "},
      {"pages", {{"10 80 30 90"}, {"10 10 30 20", "60 90 80 99"}}, "0@20/15 1@70/5 1@20/85 "},
      {"no widgets", {{}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.order, Order(WidgetDoc(c.pages))) << c.name;

  // The page's own rotation applies; rounding is to the nearest point.
  std::string boxes;
  Order(WidgetDoc({{"10.5 20.4 30.6 40.5"}}, 90), &boxes);
  EXPECT_EQ("0:20,11,41,31 ", boxes);
}

// A long row of widgets whose centres step by 6 points: each is "equal" to
// its neighbours but not to those further away, which is no strict order.
// The listing must still hold every widget once.
TEST(FormWidgetList, ToleranceChainsKeepEveryWidget) {
  std::vector<std::string> rects;
  for (int i = 0; i < 300; i++) {
    int x = (i * 37) % 90;
    int y = (i * 6) % 95;
    rects.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x + 4) +
                    " " + std::to_string(y + 4));
  }
  pdfopen::opened file(WidgetDoc({rects}));
  vx_array_tmpl<RF_PDFFormWidget> widgets;
  RF_GetPDFFormWidgetArray(file.doc(), nullptr, widgets);
  ASSERT_EQ(300, widgets.GetSize());
  std::set<std::string> seen;
  for (int i = 0; i < widgets.GetSize(); i++)
    seen.insert(std::to_string(widgets[i].left) + "," + std::to_string(widgets[i].top));
  EXPECT_EQ(300u, seen.size());
}

}  // namespace
