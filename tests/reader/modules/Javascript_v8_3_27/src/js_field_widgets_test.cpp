// Field properties of visibility, rectangle, border and colours, and the
// delayed changes that hold them back: what reaches the widget
// dictionaries, what is only reported, and how replays cope with scripts
// that change the pending list under them.
#include <gtest/gtest.h>

#include <string>

#include "js_form_scripts.h"
#include "js_widget_form.h"

namespace {

using jsform::FormScripts;

class WidgetProps : public FormScripts {
 protected:
  CRF_Document* OpenWidgets(const std::string& name, const std::string& textExtra = "") {
    return OpenPath(jsform::WriteWidgetForm(name, textExtra));
  }
};

TEST_F(WidgetProps, DisplayHiddenAndPrintRewriteTheFlags) {
  CRF_Document* doc = OpenWidgets("display.pdf");
  struct row {
    const char* script;  // run on f = getField('t')
    const char* flags;   // F of t afterwards
    const char* reads;   // display, hidden, print
  } rows[] = {
      {"f.display = display.hidden", "6", "1,true,true"},
      {"f.display = display.noPrint", "0", "2,false,false"},
      {"f.display = display.noView", "36", "3,false,true"},
      {"f.display = display.visible", "4", "0,false,true"},
      {"f.display = 7", "4", "0,false,true"},
      {"f.hidden = true", "6", "1,true,true"},
      {"f.hidden = false", "4", "0,false,true"},
      {"f.print = false", "0", "2,false,false"},
      {"f.print = true", "4", "0,false,true"},
      // Invisible stays with noView, so the field reads hidden.
      {"f.display = 1; f.display = 0; f.hidden = false", "4", "0,false,true"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.script);
    EXPECT_EQ(r.reads, Eval(doc, std::string("var f = getField('t'); ") + r.script,
                            "[f.display, f.hidden, f.print].join()"));
    EXPECT_EQ(r.flags, Entry(doc, 5, "F"));
  }
  doc->GetPDFDocument()->GetIndirectObject(5)->GetDict()->SetAtInteger("F", 5);
  EXPECT_EQ("1", Eval(doc, "var f = getField('t'); f.display = display.noView", "f.display"));
  EXPECT_EQ("37", Entry(doc, 5, "F"));
  // The whole radio field, then one widget of it.
  bool attached = false;
  AttachedField(doc, "r1", "r.1", &attached);
  ASSERT_TRUE(attached);
  AttachedField(doc, "r5", "r.5", &attached);
  EXPECT_EQ("1,0", Eval(doc, "getField('r').display = 1; r1.display = 0",
                        "[getField('r').display, r1.display].join()"));
  EXPECT_EQ("6 4 6", Entry(doc, 9, "F") + " " + Entry(doc, 10, "F") + " " + Entry(doc, 11, "F"));
  // A bound widget past the field's widgets: nothing to read, nothing
  // written.
  EXPECT_EQ("undefined", Eval(doc, "r5.print = false; r5.display = 0", "r5.print"));
  EXPECT_EQ("6 4 6", Entry(doc, 9, "F") + " " + Entry(doc, 10, "F") + " " + Entry(doc, 11, "F"));
}

TEST_F(WidgetProps, RectIsClippedToTheVisiblePage) {
  CRF_Document* doc = OpenWidgets("rect.pdf");
  struct row {
    const char* name;
    uint32_t objnum;
    const char* rect;   // written
    const char* entry;  // Rect afterwards
    const char* read;
  } rows[] = {
      {"t", 5, "[10, 200, 110, 180]", "[10 180 110 200]", "10,200,110,180"},
      {"t", 5, "[110, 180, 10, 200]", "[10 180 110 200]", "10,200,110,180"},
      // Page 1 shows 150 points of its 200 (the crop box).
      {"t", 5, "[100, 190, 300, 170]", "[100 170 150 190]", "100,190,150,170"},
      {"t", 5, "[160, 190, 300, 170]", "[100 170 150 190]", "100,190,150,170"},
      {"t", 5, "[10, 10, 10, 0]", "[100 170 150 190]", "100,190,150,170"},
      {"far", 17, "[120, 50, 180, 30]", "[120 30 180 50]", "120,50,180,30"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.rect);
    std::string f = std::string("getField('") + r.name + "')";
    EXPECT_EQ(r.read, Eval(doc, f + ".rect = " + r.rect, f + ".rect.join()"));
    EXPECT_EQ(r.entry, Entry(doc, r.objnum, "Rect"));
  }
  doc->GetPDFDocument()->GetIndirectObject(5)->GetDict()->SetAt("Rect", new pdf_array());
  pdf_array* rect = doc->GetPDFDocument()->GetIndirectObject(5)->GetDict()->GetArray("Rect");
  for (float v : {10.7f, 20.2f, 60.9f, 30.5f}) rect->AddNumber(v);
  EXPECT_EQ("10,30,60,20", Eval(doc, "getField('t').rect.join()"));
  EXPECT_EQ("undefined", Eval(doc, "getField('t').rect = 5", "typeof getField('t').rect.x"));
}

TEST_F(WidgetProps, BorderStyleAndLineWidth) {
  CRF_Document* doc = OpenWidgets("border.pdf");
  struct row {
    const char* script;
    uint32_t objnum;
    const char* key;
    const char* entry;
    const char* read;  // borderStyle, lineWidth of the same field
  } rows[] = {
      {"getField('t').borderStyle = 'Beveled'", 5, "BS", "none", "solid,1"},
      {"getField('t').borderStyle = 'beveled'", 5, "BS", "<< /S /B >>", "beveled,1"},
      {"getField('t').lineWidth = 2", 5, "Border", "[0 0 2]", "beveled,2"},
      {"getField('pb').lineWidth = 3", 6, "BS", "<< /W 3 >>", "solid,3"},
      {"getField('pb').borderStyle = border.u", 6, "BS", "<< /S /U /W 3 >>", "underline,3"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.script);
    std::string name = r.objnum == 5 ? "t" : "pb";
    EXPECT_EQ(r.read, Eval(doc, r.script,
                           "[getField('" + name + "').borderStyle, getField('" + name +
                               "').lineWidth].join()"));
    EXPECT_EQ(r.entry, Entry(doc, r.objnum, r.key));
  }
  // A dash array in Border reads dashed.
  pdf_array* border = new pdf_array();
  doc->GetPDFDocument()->GetIndirectObject(17)->GetDict()->SetAt("Border", border);
  for (int v : {0, 0, 1}) border->AddInteger(v);
  pdf_array* dash = new pdf_array();
  dash->AddInteger(3);
  border->Add(dash);
  EXPECT_EQ("dashed", Eval(doc, "getField('far').borderStyle"));
}

TEST_F(WidgetProps, ColoursAndHighlightAreReportedOnly) {
  CRF_Document* doc = OpenWidgets("colours.pdf");
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"getField('t').fillColor.join()", "RGB,1,0,0"},
      {"getField('pb').fillColor.join()", "T"},
      {"getField('t').strokeColor.join()", "T"},
      {"getField('t').textColor.map(function(x){return typeof x == 'number' ? "
       "Math.round(x*255) : x}).join()",
       "RGB,128,128,128"},
      {"getField('cb').textColor.join()", "RGB,0,0,0"},
      {"getField('pb').highlight", "invert"},
      {"typeof getField('t').highlight", "undefined"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  EXPECT_EQ("RGB,1,0,0|invert",
            Eval(doc,
                 "var f = getField('t'); f.fillColor = ['RGB', 0, 0, 1]; f.textColor = ['G', 1]; "
                 "f.strokeColor = ['CMYK', 1, 0, 0, 0]; getField('pb').highlight = 'push';",
                 "f.fillColor.join() + '|' + getField('pb').highlight"));
  EXPECT_EQ("(/Helv 10.7 Tf 0.5 g)", "(" + Entry(doc, 5, "DA") + ")");
  EXPECT_EQ(0, Records(doc));
}

TEST_F(WidgetProps, DelayHoldsChangesUntilSwitchedOff) {
  CRF_Document* doc = OpenWidgets("delay.pdf");
  Document* document = GlobalDocument(doc);
  ASSERT_NE(nullptr, document);
  // borderStyle waits for delay = false.
  EXPECT_EQ(
      "1", Eval(doc, "var f = getField('t'); f.delay = true; f.borderStyle = 'inset';", "f.delay"));
  EXPECT_EQ("none", Entry(doc, 5, "BS"));
  EXPECT_EQ(1, document->CountDelayData());
  doc->SetModified(0, 0);
  EXPECT_EQ("0", Eval(doc, "f.delay = false", "f.delay"));
  EXPECT_EQ("<< /S /I >>", Entry(doc, 5, "BS"));
  EXPECT_EQ(1, doc->IsModified());
  EXPECT_EQ(0, document->CountDelayData());
  // A colour is recorded and dropped without a trace.
  Eval(doc, "f.delay = true; f.textColor = ['RGB', 1, 0, 0]", "0");
  EXPECT_EQ(1, document->CountDelayData());
  Eval(doc, "f.delay = false", "0");
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ("(/Helv 10.7 Tf 0.5 g)", "(" + Entry(doc, 5, "DA") + ")");
  // Two values: the second wins.
  EXPECT_EQ("7", Eval(doc, "f.delay = true; f.value = 'one'; f.value = 'two'", "f.value"));
  EXPECT_EQ(2, document->CountDelayData());
  EXPECT_EQ("two", Eval(doc, "f.delay = false", "f.value"));
  // Records through widget 1 stay when the whole field replays.
  bool attached = false;
  AttachedField(doc, "r1", "r.1", &attached);
  ASSERT_TRUE(attached);
  Eval(doc,
       "var r = getField('r'); r1.delay = true; r.delay = true; r1.display = 1; r.lineWidth = 4; "
       "r.delay = false",
       "0");
  EXPECT_EQ(1, document->CountDelayData());
  EXPECT_EQ("4 4", Entry(doc, 10, "F") + " " + Entry(doc, 9, "F"));
  EXPECT_EQ("<< /W 4 >>", Entry(doc, 9, "BS"));
  Eval(doc, "r1.delay = false", "0");
  EXPECT_EQ("6", Entry(doc, 10, "F"));
  // The document's switch: on drops every record, off replays in order.
  Eval(doc,
       "var a = getField('pb'); a.delay = true; a.display = 1; this.delay = true; "
       "a.display = 2; a.display = 0; a.rect = [70, 190, 130, 170]",
       "0");
  EXPECT_EQ(3, document->CountDelayData());
  EXPECT_EQ("1", Eval(doc, "this.delay"));
  EXPECT_EQ("4", Entry(doc, 6, "F"));
  EXPECT_EQ("0,1", Eval(doc, "this.delay = false", "[this.delay, a.delay].join()"));
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ("4", Entry(doc, 6, "F"));
  EXPECT_EQ("[70 170 130 190]", Entry(doc, 6, "Rect"));
  // The object keeps recording after the document's replay.
  Eval(doc, "a.display = 1", "0");
  EXPECT_EQ(1, document->CountDelayData());
  Eval(doc, "this.delay = true; this.delay = false", "0");
  EXPECT_EQ("4", Entry(doc, 6, "F"));
}

TEST_F(WidgetProps, LockedAndRefusedDelays) {
  CRF_Document* doc = Open("locked_delay.pdf");
  Document* document = GlobalDocument(doc);
  // A locked field's object cannot switch delay on; its writes act (or
  // fail) at once.
  EXPECT_EQ("0", Eval(doc, "var l = getField('locked'); l.delay = true;", "l.delay"));
  Eval(doc, "l.display = 1", "0");
  EXPECT_EQ(0, document->CountDelayData());
  // Records made while writes were allowed are not applied once they are
  // not (the reader stopped letting the user fill): the replay asks again.
  Eval(doc, "var t = getField('t'); t.delay = true; t.display = 1; t.value = 'late'", "0");
  EXPECT_EQ(2, document->CountDelayData());
  m_pReader->m_bFillPermission = 0;
  EXPECT_EQ("0", Eval(doc, "this.delay = false", "this.delay"));
  m_pReader->m_bFillPermission = 1;
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ("none", Entry(doc, 7, "F"));
  EXPECT_EQ("", Eval(doc, "getField('t').value"));
  // Without the modify bit the document's switch refuses.
  unsigned kept = doc->GetPermissions();
  doc->SetPermissions(kept & ~0x08u);
  EXPECT_EQ("0", Eval(doc, "this.delay = true", "this.delay"));
  doc->SetPermissions(kept);
}

// A format script that writes delays while a replay runs: every record is
// applied once and freed once (the memory checker of the Test build
// watches this).
TEST_F(WidgetProps, ScriptsThatChangeThePendingListDuringAReplay) {
  CRF_Document* doc = OpenWidgets(
      "reentry.pdf",
      "/AA << /F << /S /JavaScript /JS (var q = this.getField\\('far'\\); q.delay = true; "
      "q.lineWidth = (q.lineWidth + 1); this.delay = false; this.delay = true; q.delay = false;) "
      ">> >> ");
  Document* document = GlobalDocument(doc);
  Eval(doc,
       "var f = getField('t'); f.delay = true; f.borderStyle = 'inset'; f.lineWidth = 3; "
       "f.rect = [10, 190, 70, 170]; f.value = 'v'",
       "0");
  EXPECT_EQ(4, document->CountDelayData());
  EXPECT_EQ("v", Eval(doc, "this.delay = false", "getField('t').value"));
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ("<< /S /I >>", Entry(doc, 5, "BS"));
  EXPECT_EQ("[0 0 3]", Entry(doc, 5, "Border"));
  EXPECT_EQ("[10 170 70 190]", Entry(doc, 5, "Rect"));
  // Each appearance refresh of t ran the format script once more.
  int width = std::stoi(Eval(doc, "getField('far').lineWidth"));
  EXPECT_GE(width, 2);
  // Through the field's own switch as well.
  Eval(doc, "f.delay = true; f.borderStyle = 'solid'; f.delay = false", "0");
  EXPECT_EQ("<< /S /S >>", Entry(doc, 5, "BS"));
  EXPECT_EQ(0, document->CountDelayData());
}

}  // namespace
