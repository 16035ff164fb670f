// Field option properties (reported, never written) and the Field
// methods: check boxes, items, captions and icons, the field array, the
// not-applicable mark, tips and the data definition name.
#include <gtest/gtest.h>

#include <QStringList>

#include <string>

#include "Javascript_v8_3_27/src/Icon.h"
#include "js_form_scripts.h"
#include "js_widget_form.h"

namespace {

using jsform::FormScripts;

// The tests that need widget details open the form from WriteWidgetForm, the last one a plain
// FormScripts form. The object numbers passed to Entry and GetIndirectObject are fixed by the
// layout of that written form: 5 is the field t, 7 the check box cb, 8 the radio field r and 9 to
// 11 its three widgets. A change to the layout must be followed here.
class FieldMethods : public FormScripts {
 protected:
  CRF_Document* OpenWidgets(const std::string& name) {
    return OpenPath(jsform::WriteWidgetForm(name));
  }
};

// The rows set fields with differing entries side by side: t answers right, 8 and 1 for alignment,
// charLimit and calcOrderIndex, where far answers left, 0 and -1. A property that does not fit the
// field's type, such as charLimit on cmb, reads as undefined.
TEST_F(FieldMethods, OptionReadsFollowTheDictionaries) {
  CRF_Document* doc = OpenWidgets("options.pdf");
  struct row {
    // Compared as text, so "false" and "0" are different answers; the typeof row for
    // buttonFitBounds pins that it is a number.
    const char* expr;
    const char* answer;
  } rows[] = {
      {"getField('t').alignment", "right"},
      {"getField('far').alignment", "left"},
      {"getField('t').charLimit", "8"},
      {"getField('far').charLimit", "0"},
      {"getField('t').textSize", "10"},
      {"getField('far').textSize", "0"},
      {"getField('t').textFont", "Helvetica"},
      {"getField('t').calcOrderIndex", "1"},
      {"getField('fs').calcOrderIndex", "0"},
      {"getField('far').calcOrderIndex", "-1"},
      {"typeof getField('cmb').charLimit", "undefined"},
      {"typeof getField('cb').alignment", "undefined"},
      {"getField('cb').style", "cross"},
      {"getField('r').style", "check"},
      {"[getField('pb').buttonAlignX, getField('pb').buttonAlignY, getField('pb').buttonFitBounds, "
       "getField('pb').buttonPosition, getField('pb').buttonScaleHow, "
       "getField('pb').buttonScaleWhen].join()",
       "1,1,1,1,1,3"},
      {"typeof getField('pb').buttonFitBounds", "number"},
      {"getField('pb').rotation", "90"},
      {"getField('t').rotation", "0"},
      {"getField('fs').fileSelect", "true"},
      {"getField('t').fileSelect", "false"},
      {"getField('cmb').editable", "false"},
      {"getField('r').radiosInUnison", "false"},
      {"[getField('t').multiline, getField('t').password, getField('t').comb, "
       "getField('t').doNotScroll, getField('t').richText].join()",
       "false,false,false,false,false"},
      {"getField('t').userName", ""},
      {"[typeof getField('t').defaultStyle, typeof getField('t').richValue, "
       "typeof getField('t').submitName].join()",
       "undefined,undefined,undefined"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
}

// Writes are accepted (or refused) and change nothing in the file.
TEST_F(FieldMethods, OptionWritesChangeNothing) {
  CRF_Document* doc = OpenWidgets("option_writes.pdf");
  // The raw entries of t, joined into one string, so that a single comparison after the writes
  // covers them all.
  std::string before = Entry(doc, 5, "DA") + Entry(doc, 5, "Q") + Entry(doc, 5, "MaxLen") +
                       Entry(doc, 5, "Ff") + Entry(doc, 5, "TU");
  Document* document = GlobalDocument(doc);
  // The values written (left, 2, true) all differ from those read back (right, 8, false), so a
  // write that took effect would show.
  EXPECT_EQ(
      "right,8,false",
      Eval(doc,
           "var f = getField('t'); f.alignment = 'left'; f.charLimit = 2; f.multiline = true; "
           "f.textFont = 'Courier'; f.textFont = ''; f.textSize = 30; f.userName = 'u'; "
           "f.defaultStyle = {}; f.richValue = 1; getField('cmb').editable = true;",
           "[f.alignment, f.charLimit, f.multiline].join()"));
  // Delay is still off here, so the writes above must not have been queued either.
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ(before, Entry(doc, 5, "DA") + Entry(doc, 5, "Q") + Entry(doc, 5, "MaxLen") +
                        Entry(doc, 5, "Ff") + Entry(doc, 5, "TU"));
  // While delaying: recorded (editable, fileSelect and an empty font not),
  // then dropped at the replay.
  Eval(doc,
       "f.delay = true; f.multiline = true; f.textFont = ''; f.textSize = 3; "
       "getField('cmb').editable = true; f.fileSelect = true;",
       "0");
  EXPECT_EQ(2, document->CountDelayData());
  // Records keep the order of the assignments: multiline was written before textSize. The two
  // indexes are valid only because the count was checked just before.
  EXPECT_EQ(FP_MULTILINE, document->GetDelayData(0)->propId);
  EXPECT_EQ(FP_TEXTSIZE, document->GetDelayData(1)->propId);
  // Turning delay off is what triggers the replay and empties the queue.
  Eval(doc, "f.delay = false", "0");
  EXPECT_EQ(0, document->CountDelayData());
  EXPECT_EQ(before, Entry(doc, 5, "DA") + Entry(doc, 5, "Q") + Entry(doc, 5, "MaxLen") +
                        Entry(doc, 5, "Ff") + Entry(doc, 5, "TU"));
  EXPECT_EQ(0, Records(doc));
}

// The steps share one document and depend on their order: the first call checks the second widget
// of r, and later rows read that state. Queries answer with 1 or 0, and with undefined when the
// index is missing or out of range.
TEST_F(FieldMethods, CheckBoxesAndQueries) {
  CRF_Document* doc = OpenWidgets("check.pdf");
  EXPECT_EQ("undefined", Eval(doc, "getField('r').checkThisBox(1)"));
  // Index 1 is the second widget, object 10. Checking it sets its appearance state to its own
  // name, b, and leaves its siblings Off.
  EXPECT_EQ("/Off /b /Off",
            Entry(doc, 9, "AS") + " " + Entry(doc, 10, "AS") + " " + Entry(doc, 11, "AS"));
  // The radio field itself takes the name of the checked widget as its value.
  EXPECT_EQ("/b", Entry(doc, 8, "V"));
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"getField('r').isBoxChecked(1)", "1"},
      {"getField('r').isBoxChecked(0)", "0"},
      {"getField('r').isBoxChecked()", "undefined"},
      {"getField('r').isBoxChecked(5)", "undefined"},
      {"getField('t').isBoxChecked(0)", "0"},
      {"getField('cb').isDefaultChecked(0)", "1"},
      {"getField('cb').isBoxChecked(0)", "0"},
      {"getField('cb').defaultIsChecked(0, false)", "1"},
      {"getField('t').defaultIsChecked(0)", "0"},
      {"getField('cb').checkThisBox()", "undefined"},
      {"getField('r').checkThisBox(3)", "undefined"},
  };
  // The rows for cb show that the default and the current state are separate: isDefaultChecked
  // gives 1 while isBoxChecked gives 0. The last two rows call checkThisBox without an index and
  // with 3, one past the last widget of r.
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  Eval(doc, "getField('cb').checkThisBox(0)", "0");
  EXPECT_EQ("/Yes", Entry(doc, 7, "AS"));
  // Unchecking a widget that is not checked changes nothing but refreshes.
  doc->SetModified(0, 0);
  // The second argument 0 asks for unchecking. Widget 0 is already Off, so the b of its sibling
  // must survive.
  Eval(doc, "getField('r').checkThisBox(0, 0)", "0");
  EXPECT_EQ("/Off /b /Off",
            Entry(doc, 9, "AS") + " " + Entry(doc, 10, "AS") + " " + Entry(doc, 11, "AS"));
  // The flag was cleared just before the call, so it is the call that marks the document as
  // modified, although no state changed.
  EXPECT_EQ(1, doc->IsModified());
}

// Without an index getItemAt reads the last item. By default it gives the export value, ex1 for
// item 0, and with a second argument of 0 the shown text, One. Captions and icons are asked for by
// an index from 0, and one that is too high gives undefined.
TEST_F(FieldMethods, ItemsCaptionsIconsAndTheFieldArray) {
  CRF_Document* doc = OpenWidgets("items.pdf");
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"getField('cmb').getItemAt()", "Three"},
      {"getField('cmb').getItemAt(0)", "ex1"},
      {"getField('cmb').getItemAt(0, 0)", "One"},
      {"getField('cmb').getItemAt(1)", "Two"},
      // Every index at or past the items reads the last one.
      {"getField('cmb').getItemAt(3)", "Three"},
      {"getField('cmb').getItemAt(7)", "Three"},
      {"getField('cmb').getItemAt(-2)", ""},
      {"typeof getField('t').getItemAt(0)", "undefined"},
      {"getField('pb').buttonGetCaption()", "Go"},
      {"getField('pb').buttonGetCaption(1)", "Down"},
      {"getField('pb').buttonGetCaption(2)", ""},
      {"typeof getField('pb').buttonGetCaption(3)", "undefined"},
      {"typeof getField('t').buttonGetCaption()", "undefined"},
      {"(function(){var i = getField('pb').buttonGetIcon(); i.name = 'x'; return typeof i + "
       "':' + i.name + ':' + (i === getField('pb').buttonGetIcon());})()",
       "object::false"},
      {"typeof getField('pb').buttonGetIcon(4)", "undefined"},
      {"getField('p').getArray().map(function(f){return f.name}).join()", "p.C,p.a,p.b"},
      {"getField('t').getArray().map(function(f){return f.name}).join()", "t"},
      {"[typeof getField('t').setItems([]), typeof getField('t').signatureSign()].join()",
       "undefined,undefined"},
      {"getField('t').getDSName()", ""},
  };
  // In the icon row a name written to the object reads back empty, and two calls give two
  // different objects, hence "object::false".
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  Icon* icon = Native<Icon>(doc, "getField('pb').buttonGetIcon()", L"Icon");
  ASSERT_NE(nullptr, icon);
  // Compares pointers: the script's icon refers to the document's own stream object, not to a copy
  // of it.
  EXPECT_EQ(doc->GetPDFDocument()->GetIndirectObject(18), icon->GetStream());
  // The names in the byte order of sort(1) with LC_ALL=C.
  std::string sorted = jsform::Out("printf 'p.b\\np.a\\np.C\\n' | LC_ALL=C sort | paste -sd,");
  // Upper case sorts before lower case in byte order (C is 0x43, a is 0x61), so p.C comes first;
  // an order that ignores case would put it last.
  EXPECT_EQ(sorted, Eval(doc, "getField('p').getArray().map(function(f){return f.name}).join()"));
}

TEST_F(FieldMethods, NotApplicableAndTips) {
  CRF_Document* doc = Open("na.pdf");
  // With a single argument setNA does nothing, and no record is made. Passing undefined
  // explicitly, as below, is enough for it to act, so the number of arguments counts and not the
  // reason's value.
  EXPECT_EQ("undefined", Eval(doc, "getField('t').setNA(true)"));
  EXPECT_EQ(0, Records(doc));
  EXPECT_EQ("true", Eval(doc, "getField('t').setNA(true, undefined)", "getField('t').NA"));
  EXPECT_EQ(1, Records(doc));
  Eval(doc, "getField('t').setNA(true, 'again')", "0");
  // The field is already marked, so a second call with another reason adds no record.
  EXPECT_EQ(1, Records(doc));
  // A locked field keeps its mark, as with the NA property.
  EXPECT_EQ("false", Eval(doc, "getField('locked').setNA(true, 'r')", "getField('locked').NA"));
  EXPECT_EQ(1, Records(doc));
  // Kept so that the document's own permissions are back before the tips below.
  unsigned kept = doc->GetPermissions();
  doc->SetPermissions(0);
  // With no permissions the mark is refused without an error, and the property still reads false.
  EXPECT_EQ("false", Eval(doc, "getField('cmb').setNA(true, 'r')", "getField('cmb').NA"));
  doc->SetPermissions(kept);
  // Tips are stored under the name, whether or not a field has it.
  m_pReader->m_bQuery = 1;
  Eval(doc, "getField('t').setTips('look'); getField('t').setTips(); getField('w').setTips(1)",
       "0");
  // The whole list is compared: the call without an argument added no empty tip after "look".
  EXPECT_EQ(QStringList{QStringLiteral("look")}, doc->GetTipMessageList(QStringLiteral("t")));
  // The number 1 is stored as text.
  EXPECT_EQ(QStringList{QStringLiteral("1")}, doc->GetTipMessageList(QStringLiteral("w")));
}

}  // namespace
