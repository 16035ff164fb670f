// Widget entries through pdf_form_control: MK colours, captions, icons,
// icon fit, caption position, highlighting, DA, alignment and actions; what
// is written is read back by qpdf after a save; and drawing a control
// paints what drawing its annotation paints.
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "../annot/qpdf_json.h"
#include "../ap/ap_fixture.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf_test_util.h"
#include "test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

using apfix::widget_doc;
using apfix::WidgetDoc;
using pdftest::Str;

// Builds the source of a push button widget (Ff 65536 sets the push button flag) with the given
// entries placed before the closing brackets. With an empty argument the widget has neither MK,
// DA, Q nor H, which is the starting point for the default cases below.
std::string MK(const std::string& entries) {
  return "<< /Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect [0 0 40 20] " + entries + " >>";
}

// Looks the control up by the widget's dictionary in the form held by the fixture, so the pointer
// is good only while d lives.
pdf_form_control* Control(widget_doc& d) { return d.form.GetControlByDict(d.widget()); }

TEST(FormControlMK, Colors) {
  // The number of entries in the array picks the colour type: one is gray (1), three is RGB (2),
  // four is CMYK (3), and two or none is no colour (0). CMYK is reduced by adding K to each ink,
  // so [0.5 0 0 0.5] gives red 1 - (0.5 + 0.5) = 0 and green 1 - 0.5 = 0.5, which is cut to 0x7F.
  struct color_case {
    const char* mk;
    int type;
    unsigned argb;
  } cases[] = {
      {"/MK << /BG [0 0 0 1] >>", 3, 0xFF000000u},
      {"/MK << /BG [0.5] >>", 1, 0xFF7F7F7Fu},
      {"/MK << /BG [1 0 0] >>", 2, 0xFFFF0000u},
      {"/MK << /BG [0 1 1 0] >>", 3, 0xFFFF0000u},
      {"/MK << /BG [0.5 0 0 0.5] >>", 3, 0xFF007F7Fu},
      {"/MK << /BG [1 2] >>", 0, 0},
      {"/MK << /BG [] >>", 0, 0},
      {"", 0, 0},
  };
  for (const color_case& c : cases) {
    SCOPED_TRACE(c.mk);
    widget_doc d(WidgetDoc(MK(c.mk)));
    // Starts at a value no case expects, so GetColor has to set the type even when the widget has
    // no MK at all.
    int type = -1;
    EXPECT_EQ(Control(d)->GetColor(type, "BG"), c.argb);
    EXPECT_EQ(type, c.type);
  }
  widget_doc d(WidgetDoc(MK("/MK << /BC [0.1 0.2 0.3 0.4] >>")));
  // The nines are outside the 0 to 1 range of a component, so a slot that was not filled can't
  // pass for a colour.
  float comps[4] = {9, 9, 9, 9};
  int type = 0;
  Control(d)->GetOriginalColor(type, comps, "BC");
  EXPECT_EQ(type, 3);
  EXPECT_FLOAT_EQ(comps[2], 0.3f);
  // The index form returns one raw component: index 3 is K, the last of the four. A missing array
  // reads as 0, as the BG line below shows.
  EXPECT_FLOAT_EQ(Control(d)->GetOriginalColor(3, "BC"), 0.4f);
  EXPECT_FLOAT_EQ(Control(d)->GetOriginalColor(1, "BG"), 0);
}

TEST(FormControlMK, SetColorWritesReducedValues) {
  // Each case sets BG from an ARGB value and a target type, then compares the array that was
  // stored. For CMYK gray 0x80 the ink is K = 1 - 128/255 = 0.498039 with the other three at 0.
  // Type 0 stores an empty array, which replaces the old colour instead of removing the key.
  struct set_case {
    const char* name;
    const char* mk;
    int type;
    unsigned argb;
    const char* written;
  } cases[] = {
      {"CMYK white", "", 3, 0xFFFFFFFFu, "[0 0 0 0]"},
      {"CMYK red", "", 3, 0xFFFF0000u, "[0 1 1 0]"},
      // Black is taken out of the other three, so it reads back the same.
      {"CMYK black", "", 3, 0xFF000000u, "[0 0 0 1]"},
      {"CMYK gray", "", 3, 0xFF808080u, "[0 0 0 0.498039]"},
      {"RGB", "", 2, 0xFF0000FFu, "[0 0 1]"},
      {"gray", "", 1, 0xFFFFFFFFu, "[1]"},
      {"transparent", "/MK << /BG [1 0 0] >>", 0, 0xFF00FF00u, "[]"},
      {"same colour keeps CMYK", "/MK << /BG [0 1 1 0] >>", 2, 0xFFFF0000u, "[0 1 1 0]"},
  };
  for (const set_case& c : cases) {
    SCOPED_TRACE(c.name);
    widget_doc d(WidgetDoc(MK(c.mk)));
    Control(d)->SetColor(c.type, c.argb, "BG");
    // Most cases start without an MK dictionary, so SetColor has to create it before BG can be
    // found here.
    pdf_array* bg = d.widget()->GetDict("MK")->GetArray("BG");
    ASSERT_NE(bg, nullptr);
    std::string text = "[";
    for (int i = 0; i < bg->GetCount(); i++) {
      char number[32];
      // %g prints whole numbers without a decimal point and keeps six significant digits, which is
      // the form the expected strings are written in.
      snprintf(number, sizeof number, "%g", bg->GetNumber(i));
      text += (i ? " " : "") + std::string(number);
    }
    EXPECT_EQ(text + "]", c.written);
    // Type 0 has no colour to read back. In the same-colour case the stored CMYK array already
    // shows as the requested red, so it is left alone and would read back as type 3, not the type
    // 2 that was passed.
    if (c.type >= 1 && c.type <= 3 && std::string(c.name) != "same colour keeps CMYK") {
      int type = 0;
      unsigned back = Control(d)->GetColor(type, "BG");
      EXPECT_EQ(type, c.type);
      // Gray keeps only the luminance.
      if (c.type != 1) {
        EXPECT_EQ(back, c.argb);
      }
    }
  }
}

TEST(FormControlMK, EntriesAndDefaults) {
  // Each check is a lambda without captures, so it converts to a plain function pointer and sees
  // nothing but the control of its own fresh document.
  struct entry_case {
    const char* name;
    const char* entries;
    void (*check)(pdf_form_control*);
  } cases[] = {
      {"highlighting default", "",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetHighlightingMode(), pdf_form_control::Invert); }},
      {"highlighting X", "/H /X",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetHighlightingMode(), pdf_form_control::Invert); }},
      {"highlighting P", "/H /P",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetHighlightingMode(), pdf_form_control::Push); }},
      {"rotation normalised", "/MK << /R -90 >>",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetRotation(), 270); }},
      {"rotation huge", "/MK << /R 99999999999999999999999999999999999999999 >>",
       [](pdf_form_control* c) {
         // The number does not fit an int, so only the range is checked: whatever it is read as,
         // the rotation must land in 0 to 359.
         EXPECT_GE(c->GetRotation(), 0);
         EXPECT_LT(c->GetRotation(), 360);
       }},
      {"rotation absent", "", [](pdf_form_control* c) { EXPECT_EQ(c->GetRotation(), 0); }},
      {"text position", "/MK << /TP 3 >>",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetTextPosition(), 3); }},
      {"icon fit defaults", "",
       [](pdf_form_control* c) {
         // Without an IF entry the returned object has a null dictionary and still answers every
         // query with a default: proportional, always scaled, centred at 0.5, 0.5.
         pdf_icon_fit fit = c->GetIconFit();
         EXPECT_EQ(fit.GetDict(), nullptr);
         EXPECT_TRUE(fit.IsProportionalScale());
         EXPECT_EQ(fit.GetScaleMethod(), pdf_icon_fit::Always);
         EXPECT_FALSE(fit.GetFittingBounds());
         float x = 0, y = 0;
         fit.GetIconPosition(x, y);
         EXPECT_EQ(x, 0.5f);
         EXPECT_EQ(y, 0.5f);
       }},
      {"icon fit entries", "/MK << /IF << /SW /S /S /A /A [0.25] /FB true >> >>",
       [](pdf_form_control* c) {
         pdf_icon_fit fit = c->GetIconFit();
         EXPECT_FALSE(fit.IsProportionalScale());
         EXPECT_EQ(fit.GetScaleMethod(), pdf_icon_fit::Smaller);
         EXPECT_TRUE(fit.GetFittingBounds());
         float x = 0, y = 0;
         fit.GetIconPosition(x, y);
         EXPECT_EQ(x, 0.25f);
         // A lists a single number, so x is taken from it and y keeps its default of 0.5.
         EXPECT_EQ(y, 0.5f);
       }},
      {"caption", "/MK << /CA (Press) >>",
       [](pdf_form_control* c) { EXPECT_EQ(pdftest::WStr(c->GetCaption("CA")), L"Press"); }},
      {"widget DA first", "/DA (/Helv 9 Tf 1 g)",
       [](pdf_form_control* c) {
         // The widget's own DA wins over the form's, which the next case shows to be /Helv 12 Tf 0
         // g.
         EXPECT_EQ(Str(c->GetDefaultAppearance().m_csDA), "/Helv 9 Tf 1 g");
       }},
      {"form DA last", "",
       [](pdf_form_control* c) {
         EXPECT_EQ(Str(c->GetDefaultAppearance().m_csDA), "/Helv 12 Tf 0 g");
         ASSERT_NE(c->GetDefaultControlFont(), nullptr);
         EXPECT_EQ(Str(c->GetDefaultControlFont()->GetBaseFont()), "Helvetica");
       }},
      {"DA font unknown", "/DA (/Nope 9 Tf)",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetDefaultControlFont(), nullptr); }},
      {"alignment from the widget", "/Q 2",
       [](pdf_form_control* c) { EXPECT_EQ(c->GetControlAlignment(), 2); }},
      {"mistyped MK", "/MK 7 /H 3",
       [](pdf_form_control* c) {
         EXPECT_EQ(c->GetRotation(), 0);
         // MK is a number here and H is not a name. Both are treated as absent, and the type must
         // be reset to 0 from this starting value.
         int type = 9;
         EXPECT_EQ(c->GetColor(type, "BC"), 0u);
         EXPECT_EQ(type, 0);
         EXPECT_EQ(c->GetIcon("I"), nullptr);
         EXPECT_EQ(c->GetHighlightingMode(), pdf_form_control::Invert);
       }},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.name);
    widget_doc d(WidgetDoc(MK(c.entries)));
    c.check(Control(d));
  }
}

TEST(FormControlMK, SettersLeaveNoStrayEntries) {
  widget_doc d(WidgetDoc(MK("")));
  pdf_form_control* c = Control(d);
  // Zero is the default for both entries, so writing it must not even create the MK dictionary.
  c->SetTextPosition(0);
  c->SetRotation(0);
  EXPECT_EQ(d.widget()->GetDict("MK"), nullptr);
  c->SetHighlightingMode(pdf_form_control::Invert);
  EXPECT_FALSE(d.widget()->KeyExist("H"));
  c->SetRotation(-90);
  // The angle is normalised before it is stored: -90 becomes 270.
  EXPECT_EQ(d.widget()->GetDict("MK")->GetInteger("R"), 270);
  c->SetTextPosition(2);
  // Going back to the default deletes the key that the call before it wrote. MK itself stays,
  // since it still holds R.
  c->SetTextPosition(0);
  EXPECT_FALSE(d.widget()->GetDict("MK")->KeyExist("TP"));
  // An empty caption is still stored, unlike a default position or rotation; the key goes only
  // through RemoveMKEntry.
  c->SetCaption(vx_wstring(L""), "CA");
  EXPECT_TRUE(c->HasMKEntry("CA"));
  c->RemoveMKEntry("CA");
  EXPECT_FALSE(c->HasMKEntry("CA"));
  // An icon that is no object of the document is not referred to.
  pdf_stream loose(nullptr, 0, nullptr);
  c->SetIcon(&loose, "I");
  EXPECT_FALSE(c->HasMKEntry("I"));
  // This equals the form's DA, which the widget inherits, so no copy is written to the widget.
  c->SetDefaultAppearance(pdf_default_appearance(vx_string("/Helv 12 Tf 0 g")));
  EXPECT_FALSE(d.widget()->KeyExist("DA"));
  c->SetControlAlignment(0);
  EXPECT_FALSE(d.widget()->KeyExist("Q"));
}

// Everything written survives a save and reads back in qpdf.
TEST(FormControlMK, WrittenAndReadBackByQpdf) {
  VX_REQUIRE_TOOL("qpdf");
  // The extra objects passed to the fixture are numbered from 6: this icon is 6 and the JavaScript
  // action is 7. Both show up under those numbers in the expected references.
  std::string icon =
      "<< /Length 0 /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>\nstream\n\nendstream";
  widget_doc d(WidgetDoc(MK(""), {icon, "<< /S /JavaScript /JS (app.alert\\(1\\)) >>"}));
  pdf_form_control* c = Control(d);
  c->SetColor(3, 0xFFFF0000u, "BC");
  c->SetColor(2, 0xFF0000FFu, "BG");
  // The second call must replace the RGB array whole, leaving the one-entry gray [1].
  c->SetColor(1, 0xFFFFFFFFu, "BG");
  c->SetCaption(vx_wstring(L"Go"), "CA");
  // U+263A has no code in PDFDocEncoding, so this caption has to be stored as a Unicode string;
  // qpdf shows it as the UTF-8 bytes E2 98 BA.
  c->SetCaption(vx_wstring(L"Down \x263A"), "AC");
  c->SetIcon((pdf_stream*)d.doc()->GetIndirectObject(6), "I");
  pdf_icon_fit fit;
  fit.SetScaleMethod(pdf_icon_fit::Bigger);
  // Zero selects non-proportional scaling, which is written as /S /A.
  fit.ProportionalScale(0);
  fit.SetIconPosition(0.25f, 1);
  fit.SetFittingBounds(1);
  c->SetIconFit(fit);
  c->SetTextPosition(4);
  c->SetHighlightingMode(pdf_form_control::Outline);
  // Differs from the form's DA, so this time the entry is written to the widget.
  c->SetDefaultAppearance(pdf_default_appearance(vx_string("/Helv 9 Tf 0 0 1 rg")));
  c->SetControlAlignment(1);
  c->SetRotation(180);
  c->SetAction(pdf_action(d.doc()->GetIndirectObject(7)->GetDict()));
  std::string out = vxtest::ScratchDir() + "/control_mk.pdf";
  {
    // The inner scope destroys the creator before qpdf opens the file it wrote.
    pdf_creator creator(d.doc());
    ASSERT_TRUE(creator.Create(out.c_str(), 0));
  }
  std::string report;
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
      << report;
  // The widget is object 4 in the fixture, and the lookup relies on the save keeping object
  // numbers.
  Json::Value w = annotfix::QpdfObject(out, 4);
  ASSERT_TRUE(w.isObject()) << out;
  Json::Value mk = w["/MK"];
  struct json_case {
    Json::Value actual;
    std::string expected;
  } cases[] = {
      {mk["/BC"], "[0,1,1,0]"},
      {mk["/BG"], "[1]"},
      {mk["/CA"], "\"u:Go\""},
      {mk["/AC"], "\"u:Down \xE2\x98\xBA\""},
      {mk["/I"], "\"6 0 R\""},
      {mk["/IF"]["/SW"], "\"/B\""},
      {mk["/IF"]["/S"], "\"/A\""},
      {mk["/IF"]["/A"], "[0.25,1]"},
      {mk["/IF"]["/FB"], "true"},
      {mk["/TP"], "4"},
      {mk["/R"], "180"},
      {w["/H"], "\"/O\""},
      {w["/DA"], "\"u:/Helv 9 Tf 0 0 1 rg\""},
      {w["/Q"], "1"},
      {w["/A"], "\"7 0 R\""},
  };
  Json::StreamWriterBuilder compact;
  compact["indentation"] = "";
  compact["emitUTF8"] = true;
  for (const json_case& jc : cases) {
    SCOPED_TRACE(jc.expected);
    EXPECT_EQ(Json::writeString(compact, jc.actual), jc.expected);
  }
}

TEST(FormControlMK, ActionsAndAdditionalActions) {
  widget_doc d(WidgetDoc(
      "<< /FT /Btn /Ff 65536 /T (b) /A 6 0 R /Kids [7 0 R] >>",
      {"<< /S /Named /N /NextPage >>", "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] >>"}));
  // The field (object 4) and its widget (object 7) are separate here, so an entry on the field can
  // be told from one on the widget.
  pdf_form_control* c = d.form.GetControlByDict(d.widget(7));
  ASSERT_NE(c, nullptr);
  // The field's inherited action until the widget has its own.
  EXPECT_EQ(c->GetAction().GetDict(), d.doc()->GetIndirectObject(6));
  // Setting the action that is already inherited writes nothing to the widget.
  c->SetAction(pdf_action(d.doc()->GetIndirectObject(6)->GetDict()));
  EXPECT_FALSE(d.widget(7)->KeyExist("A"));
  // A new dictionary has object number 0. SetAction has to add it to the document, which gives it
  // a number, and the document owns it from then on; the test must not delete it.
  pdf_dictionary* own = new pdf_dictionary;
  own->SetAtName("S", "Named");
  own->SetAtName("N", "PrevPage");
  c->SetAction(pdf_action(own));
  EXPECT_NE(own->GetObjNum(), 0u);
  EXPECT_EQ(c->GetAction().GetDict(), own);
  // An empty action removes the widget's own entry.
  c->SetAction(pdf_action());
  EXPECT_FALSE(d.widget(7)->KeyExist("A"));
  pdf_dictionary* aa = new pdf_dictionary;
  c->SetAdditionalAction(pdf_aaction(aa));
  EXPECT_EQ(c->GetAdditionalAction().GetDict(), aa);
  c->SetAdditionalAction(pdf_aaction());
  EXPECT_FALSE(d.widget(7)->KeyExist("AA"));
}

TEST(FormControlMK, CheckedStates) {
  std::string on = "<< /Length 3 >>\nstream\n0 g\nendstream";
  widget_doc d(WidgetDoc("<< /FT /Btn /Ff 32768 /T (r) /Opt [(x) (y)] /Kids [7 0 R 8 0 R] >>",
                         {on,
                          "<< /Subtype /Widget /Parent 4 0 R /Rect [0 0 9 9] /AP << /N << /A 6 0 R "
                          "/Off 6 0 R >> >> >>",
                          "<< /Subtype /Widget /Parent 4 0 R /Rect [0 9 9 18] /AP << /N << /B 6 0 "
                          "R /Off 6 0 R >> >> >>"}));
  // The field has an Opt array, so the state is the index of the control among its siblings: the
  // second kid gives "1", although its appearance names the state B.
  EXPECT_EQ(Str(d.form.GetControlByDict(d.widget(8))->GetCheckedAPState()), "1");
  widget_doc box(WidgetDoc("<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 9 9] >>"));
  // With neither Opt nor an appearance to take a name from, the state falls back to Yes.
  EXPECT_EQ(Str(Control(box)->GetCheckedAPState()), "Yes");
  // Renaming the on state renames it in every appearance dictionary.
  widget_doc states(WidgetDoc(
      "<< /Subtype /Widget /FT /Btn /T (c) /Rect [0 0 9 9] /AS /On /AP << /N << /On 6 0 R /Off 6 "
      "0 R >> /R << /On 6 0 R >> /D << /Off 6 0 R /On 6 0 R >> >> >>",
      {on}));
  Control(states)->SetOnStateName("Go");
  EXPECT_EQ(Str(states.widget()->GetString("AS")), "Go");
  // D lists Off before On, so the on state has to be found by name and not by position.
  for (const char* mode : {"N", "R", "D"}) {
    SCOPED_TRACE(mode);
    pdf_dictionary* dict = states.widget()->GetDict("AP")->GetDict(mode);
    EXPECT_TRUE(dict->KeyExist("Go"));
    EXPECT_FALSE(dict->KeyExist("On"));
  }
}

// Drawing a control paints the pixels its annotation's drawing paints.
TEST(FormControlMK, DrawControlMatchesDrawAppearance) {
  widget_doc d(
      WidgetDoc("<< /Subtype /Widget /FT /Tx /T (t) /Rect [10 10 90 40] /V (Draw me) "
                "/MK << /BC [1 0 0] /BG [0.9] /R 90 >> /BS << /S /B >> >>"));
  // The widget has no AP, so the appearance that both drawings paint has to be generated first.
  ASSERT_EQ(d.Generate(), 1);
  pdf_page page;
  page.Load(d.doc(), d.doc()->GetPage(0), FALSE);
  pdf_annot_list list(&page);
  ASSERT_EQ(list.Count(), 1);
  struct hidden_case {
    int flags;
    bool drawn;
  } cases[] = {{0, true}, {2, false}};
  for (const hidden_case& hc : cases) {
    SCOPED_TRACE(hc.flags);
    // Flag value 2 is Hidden. It is changed on the widget's dictionary after the annotation list
    // was built.
    d.widget()->SetAtInteger("F", hc.flags);
    vx_dib a, b;
    ASSERT_TRUE(a.Create(100, 50, VX_DIB_Rgb32));
    ASSERT_TRUE(b.Create(100, 50, VX_DIB_Rgb32));
    vx_device da, db;
    da.Attach(&a);
    db.Attach(&b);
    vx_rect all(0, 0, 100, 50);
    da.FillRect(&all, 0xFFFFFFFF);
    db.FillRect(&all, 0xFFFFFFFF);
    // Flips the y axis, since PDF counts up from the bottom and the bitmap down from the top: the
    // rectangle's top edge at y = 40 falls on row 50 - 40 = 10.
    vx_matrix m(1, 0, 0, -1, 0, 50);
    Control(d)->DrawControl(&da, &m, &page, pdf_annot::Normal);
    // For the hidden case the second bitmap stays white, so the comparison requires DrawControl to
    // paint nothing.
    if (hc.drawn) list.GetAt(0)->DrawAppearance(&page, &db, &m, pdf_annot::Normal, nullptr);
    int differing = 0, inked = 0;
    for (int y = 0; y < 50; y++) {
      for (int x = 0; x < 100; x++) {
        if (a.GetPixel(x, y) != b.GetPixel(x, y)) differing++;
        // The mask drops the top byte, which holds no colour in this format.
        if ((a.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) inked++;
      }
    }
    EXPECT_EQ(differing, 0);
    // Two blank bitmaps also have no differing pixels, so the visible case must have left some
    // ink.
    EXPECT_EQ(inked > 0, hc.drawn);
  }
}

}  // namespace

namespace {

// Widgets from downloaded files: drawing a hostile rectangle ends quickly
// and draws nothing outside the device.
TEST(FormControlMK, DrawControlWithHostileRects) {
  // Covers extreme coordinates on either side, a rectangle without area, an array that is too
  // short and a string in place of an array.
  const char* rects[] = {"[0 0 99999999999999999999999999999999999999 20]",
                         "[-99999999999999999999999999999999999999 0 10 10]", "[5 5 5 5]",
                         "[10 10]", "(none)"};
  std::string ap = "<< /Length 18 /BBox [0 0 10 10] >>\nstream\n0 g 0 0 10 10 re f\nendstream";
  for (const char* rect : rects) {
    SCOPED_TRACE(rect);
    widget_doc d(WidgetDoc(std::string("<< /Subtype /Widget /FT /Btn /Ff 65536 /T (b) /Rect ") +
                               rect + " /AP << /N 6 0 R >> >>",
                           {ap}));
    vx_dib bitmap;
    ASSERT_TRUE(bitmap.Create(20, 20, VX_DIB_Rgb32));
    vx_device device;
    device.Attach(&bitmap);
    vx_rect all(0, 0, 20, 20);
    device.FillRect(&all, 0xFFFFFFFF);
    vx_matrix m(1, 0, 0, -1, 0, 20);
    // There is no page to pass, and a case passes once the call has returned.
    Control(d)->DrawControl(&device, &m, nullptr, pdf_annot::Normal);
  }
}

}  // namespace
