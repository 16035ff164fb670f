// The page's highlight, colour and tool-tip properties, one table over
// every row: the default, the log line of a write, the opaque value read
// back and signalled, whether the page view is drawn again, and whether the
// page's Reset keeps the value. Then the tool-tip rule inside a style sheet
// of several rules, and colours the channel could not convert.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaProperty>
#include <QSignalSpy>

#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "framework/reader/rf_app.h"
#include "vexo_activex_fixture.h"

namespace {

using namespace vexoax;

struct row {
  const char* name;
  QVariant initial;  // after construction and after Reset
  QVariant written;
  QVariant read;  // the value read back and signalled
  const char* log;
  // A changed value draws the page again (a new application style sheet
  // re-polishes every widget, the page view too).
  bool repaints;
  bool kept;  // Reset keeps the written value
};

QColor C(int r, int g, int b, int a = 255) { return QColor(r, g, b, a); }

// The page view of the open document has nothing left to draw.
bool Idle(VexoPDFView* view) {
  for (int i = 0; i < 50 && !view->IsRenderComplete(); i++) Flush();
  return view->IsRenderComplete();
}

// The style sheet the shell installs, shortened: rules for buttons, labels,
// dialogs and an older tool-tip rule.
const char* kShellSheet =
    "QPushButton#blueButton{background:#2d8cf0;color:#ffffff;}\n"
    "QLabel#whiteLabel { color: #333333; }\n"
    "QToolTip { border: 1px solid #999999; background: #ffffff; }\n"
    "QDialog{background-color:#f5f5f5;}\n";

TEST(VexoReaderActiveXColors, EveryRowAsThePageSeesIt) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  ASSERT_TRUE(s.Open(FormFile("colours.pdf")));
  x->resize(400, 400);
  x->show();
  VexoPDFView* view = s.Reader()->GetActivePDFViewer()->GetFirstPDFView();
  ASSERT_NE(view, nullptr);
  const std::vector<row> rows = {
      {"enableHighlight", true, false, false, "put_EnableHighlight(false)", true, false},
      {"highlightColor", C(204, 215, 255), C(1, 2, 3, 10), C(1, 2, 3),
       "put_HighlightColor(#010203)", true, false},
      {"enableSignatureHighlight", true, false, false, "put_EnableSignatureHighlight(false)", true,
       false},
      {"signatureHighlightColor", C(251, 246, 231), C(16, 32, 48), C(16, 32, 48),
       "put_SignatureHighlightColor(#102030)", true, false},
      {"enableDataCheckHighlight", true, false, false, "put_EnableDataCheckHighlight(false)", true,
       false},
      {"dataCheckHighlightColor", C(240, 173, 78), C(255, 0, 1), C(255, 0, 1),
       "put_DataCheckHighlightColor(#ff0001)", true, false},
      {"enableMarkHighlight", true, false, false, "put_EnableQueryHighlight(false)", true, false},
      {"markHighlightColor", C(240, 173, 78), C(0, 255, 0, 0), C(0, 255, 0),
       "put_MarkHighlightColor(#00ff00)", true, false},
      {"enableMouseOverHighlight", false, true, true, "put_EnableMouseOverHighlight(true)", false,
       false},
      {"mouseOverHighlightColor", C(0, 0, 255), C(9, 9, 9), C(9, 9, 9),
       "put_MouseOverHighlightColor(#090909)", false, false},
      {"enableRequiredHighlight", false, true, true, "put_EnableRequiredHighlight(true)", true,
       false},
      {"naHighlightColor", C(240, 240, 240), C(1, 1, 1), C(1, 1, 1),
       "put_NAHighlightColor(#010101)", false, false},
      {"frozenHighlightColor", C(229, 229, 229), C(2, 2, 2), C(2, 2, 2),
       "put_FrozenHighlightColor(#020202)", false, false},
      {"fieldSelectedColor", C(0, 138, 255), C(3, 3, 3), C(3, 3, 3),
       "put_FieldSelectedColor(#030303)", false, false},
      {"maskColor", C(0, 0, 0), C(170, 187, 204, 1), C(170, 187, 204), "put_MaskColor(#aabbcc)",
       false, true},
      {"commentColor", QColor(), C(10, 20, 30), QColor(), "put_CommentColor(#0a141e)", false,
       false},
      {"tipColor", C(0x33, 0x33, 0x33), C(0, 0, 128), C(0, 0, 128), "put_TipColor(#000080)", true,
       true},
      {"tipBackgroundColor", C(0xff, 0xf2, 0x9d), C(255, 255, 224), C(255, 255, 224),
       "put_TipBackgroundColor(#ffffe0)", true, true},
      {"tipFontSize", 12.0f, 10.5f, 10.5f, "put_TipFontSize(10.500000)", true, true},
  };
  const QMetaObject* meta = x->metaObject();
  for (const row& r : rows) {
    int index = meta->indexOfProperty(r.name);
    ASSERT_GE(index, 0) << r.name;
    QMetaProperty property = meta->property(index);
    ASSERT_TRUE(property.isWritable()) << r.name;
    EXPECT_EQ(x->property(r.name), r.initial) << r.name;
    ASSERT_TRUE(Idle(view)) << r.name;
    QSignalSpy spy(x, property.notifySignal());
    log_mark mark;
    ASSERT_TRUE(x->setProperty(r.name, r.written)) << r.name;
    EXPECT_EQ(!view->IsRenderComplete(), r.repaints) << r.name;
    EXPECT_EQ(Count(mark.Since(), r.log), 1u) << r.name << " log: " << mark.Since();
    ASSERT_EQ(spy.count(), 1) << r.name;
    // The comment colour signals what the page wrote and stores nothing.
    EXPECT_EQ(spy.at(0).at(0), std::string(r.name) == "commentColor" ? r.written : r.read)
        << r.name;
    EXPECT_EQ(x->property(r.name), r.read) << r.name;
    // The same value again: signalled again, nothing drawn again.
    ASSERT_TRUE(Idle(view)) << r.name;
    ASSERT_TRUE(x->setProperty(r.name, r.written)) << r.name;
    EXPECT_TRUE(view->IsRenderComplete()) << r.name << " drawn again for an equal value";
    EXPECT_EQ(spy.count(), 2) << r.name;
  }
  // The form layer reads the packed value: red in the low byte.
  EXPECT_EQ(s.Reader()->GetFieldHighlightColor(), 0x030201u);

  x->Reset();
  for (const row& r : rows) {
    EXPECT_EQ(x->property(r.name), r.kept ? r.read : r.initial) << r.name << " after Reset";
  }
  x->put_TipColor(C(0x33, 0x33, 0x33));
  x->put_TipBackgroundColor(C(0xff, 0xf2, 0x9d));
  x->put_TipFontSize(12);
  qApp->setStyleSheet(QString());
}

TEST(VexoReaderActiveXColors, TipRuleReplacesOnlyTheToolTipRule) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  const QString rule14 =
      QStringLiteral("QToolTip{border:0px solid;background:#fff29d;color:#333333;font-size:14pt}");
  struct sheet_case {
    const char* before;
    float size;
    const char* rule;
  };
  const std::vector<sheet_case> cases = {
      {kShellSheet, 14.0f, "font-size:14pt}"},
      {"", 14.0f, "font-size:14pt}"},
      {"QToolTip{color:red}QToolTip{color:blue}", 10.5f, "font-size:10.5pt}"},
      // A selector that only ends in QToolTip is another rule.
      {"MyQToolTip{color:red}", 14.0f, "font-size:14pt}"},
  };
  for (const sheet_case& c : cases) {
    const QString before = QString::fromLatin1(c.before);
    qApp->setStyleSheet(before);
    QSignalSpy spy(x, &VexoReaderActiveX::tipFontSizeChanged);
    x->put_TipFontSize(c.size);
    ASSERT_EQ(spy.count(), 1);
    const QString sheet = qApp->styleSheet();
    // One tool-tip rule, the new one, last.
    EXPECT_EQ(sheet.count(QRegularExpression(QStringLiteral("(^|[^\\w])QToolTip\\s*\\{"))), 1)
        << sheet.toStdString();
    EXPECT_TRUE(sheet.endsWith(QString::fromLatin1(c.rule))) << sheet.toStdString();
    // Every other rule as it was.
    for (const QString& line : before.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line.startsWith(QLatin1String("QToolTip"))) continue;
      EXPECT_TRUE(sheet.contains(line))
          << line.toStdString() << " lost from " << sheet.toStdString();
    }
  }
  qApp->setStyleSheet(QString::fromLatin1(kShellSheet));
  x->put_TipFontSize(14);
  EXPECT_TRUE(qApp->styleSheet().endsWith(rule14)) << qApp->styleSheet().toStdString();
  EXPECT_TRUE(qApp->styleSheet().startsWith(
      QStringLiteral("QPushButton#blueButton{background:#2d8cf0;color:#ffffff;}")));
  x->put_TipFontSize(12);
  qApp->setStyleSheet(QString());
}

TEST(VexoReaderActiveXColors, BadValuesChangeNothing) {
  facade_scope s;
  VexoReaderActiveX* x = s.facade.get();
  qApp->setStyleSheet(QString::fromLatin1(kShellSheet));
  x->put_TipFontSize(12);
  const QString sheet = qApp->styleSheet();
  struct bad {
    const char* name;
    QVariant value;
  };
  // What the channel hands over for "#zz" or a missing number.
  const std::vector<bad> cases = {
      {"highlightColor", QColor(QStringLiteral("#zz"))},
      {"naHighlightColor", QColor()},
      {"maskColor", QColor()},
      {"tipColor", QColor()},
      {"tipBackgroundColor", QColor(QStringLiteral("nope"))},
      {"tipFontSize", 0.0f},
      {"tipFontSize", -3.0f},
      {"tipFontSize", std::numeric_limits<float>::quiet_NaN()},
  };
  for (const bad& b : cases) {
    const QVariant before = x->property(b.name);
    QMetaProperty property = x->metaObject()->property(x->metaObject()->indexOfProperty(b.name));
    QSignalSpy spy(x, property.notifySignal());
    log_mark mark;
    x->setProperty(b.name, b.value);
    EXPECT_EQ(x->property(b.name), before) << b.name;
    EXPECT_EQ(spy.count(), 0) << b.name;
    EXPECT_EQ(Count(mark.Since(), ": refused, not a"), 1u) << b.name << " " << mark.Since();
    EXPECT_EQ(qApp->styleSheet(), sheet) << b.name;
  }
  qApp->setStyleSheet(QString());
}

}  // namespace
