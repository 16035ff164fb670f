// Imports and resets rebuild the appearances of the fields they change when
// the form generates appearances, and leave them alone otherwise; saved,
// pdftotext reads the new value inside the widget.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_fdf.h"
#include "pdf/pdf_stream_acc.h"
#include "test_support.h"

using namespace formfix;

namespace {

// Restores the process-wide switch however a test ends.
struct update_switch {
  explicit update_switch(int on) { pdf_interactive_form::EnableUpdateAP(on); }
  ~update_switch() { pdf_interactive_form::EnableUpdateAP(1); }
};

const char kOldLook[] = "BT /Helv 12 Tf 4 7 Td (Before) Tj ET";

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// Widget 4 (field and widget in one) at [40 700 240 724] on page 3, the
// entries given; Helvetica 5; object 6 its normal appearance showing
// "Before", or the on state of a check box.
std::string FormDoc(const std::string& entries, bool button = false) {
  std::string ap = button ? "/AP << /N << /Yes 6 0 R >> >>" : "/AP << /N 6 0 R >>";
  return Doc("4 0 R", {"4 0 R"},
             {"<< /Type /Annot /Subtype /Widget /F 4 /T (f) /Rect [40 700 240 724] /P 3 0 R " +
                  entries + " " + ap + " >>",
              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
              Stream("/Type /XObject /Subtype /Form /BBox [0 0 200 24] "
                     "/Resources << /Font << /Helv 5 0 R >> >>",
                     kOldLook)},
             "/DA (/Helv 12 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >>");
}

// An FDF document whose Fields hold the one entry.
pdf_fdf_document* Fdf(const std::string& entry) {
  std::string text = "%FDF-1.2\n1 0 obj\n<< /FDF << /Fields [" + entry +
                     "] >> >>\nendobj\ntrailer\n<< /Root 1 0 R >>\n%%EOF\n";
  return pdf_fdf_document::ParseMemory((const unsigned char*)text.data(), (unsigned)text.size());
}

std::string Data(const pdf_stream* stream) {
  if (!stream) return "(none)";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream)) return "(unreadable)";
  return std::string((const char*)acc.GetData(), acc.GetSize());
}

// The widget's normal appearance, or a check box's on state.
std::string NormalAP(pdf_document* doc, bool button) {
  pdf_dictionary* ap = doc->GetIndirectObject(4)->GetDict()->GetDict("AP");
  if (!ap) return "(none)";
  return Data(button ? ap->GetDict("N")->GetStream("Yes") : ap->GetStream("N"));
}

bool Shows(const std::string& ap, const char* word) {
  return ap.find("(" + std::string(word) + ") Tj") != std::string::npos;
}

enum operation : int { kImport, kReset };

// Runs the import of `fdf_entry` or a form reset on `form`.
void Apply(pdf_interactive_form& form, operation op, const std::string& fdf_entry) {
  if (op == kReset) {
    EXPECT_TRUE(form.ResetForm(0));
    return;
  }
  pdf_fdf_document* fdf = Fdf(fdf_entry);
  ASSERT_NE(fdf, nullptr);
  EXPECT_TRUE(form.ImportFromFDF(fdf));
  delete fdf;
}

TEST(FormDataRefresh, ImportAndResetFollowTheRule) {
  struct refresh_case {
    const char* name;
    operation op;
    std::string entries;  // the field's own
    std::string fdf;      // the imported entry
    int generate;         // the form's appearance-generation flag
    int switch_on;        // the process-wide switch
    bool button;
    const char* shown;  // in the new appearance; null: left as it was
    const char* gone;   // no longer in it
  } cases[] = {
      {"import text", kImport, "/FT /Tx /V (Before)", "<< /T (f) /V (After) >>", 1, 1, false,
       "After", "Before"},
      {"import combo", kImport, "/FT /Ch /Ff 131072 /Opt [(Before) (After)] /V (Before) /I [0]",
       "<< /T (f) /V (After) >>", 1, 1, false, "After", "Before"},
      // The new options are drawn, not those the value was set among.
      {"import list with options", kImport, "/FT /Ch /Opt [(Before) (After)] /V (Before) /I [0]",
       "<< /T (f) /V (After) /Opt [(Xray) (After)] >>", 1, 1, false, "Xray", "Before"},
      {"import options matching no value", kImport, "/FT /Ch /Opt [(Before) (After)]",
       "<< /T (f) /V (Zulu) /Opt [(Xray) (Yankee)] >>", 1, 1, false, "Yankee", "Before"},
      {"reset text", kReset, "/FT /Tx /V (Before) /DV (After)", "", 1, 1, false, "After", "Before"},
      {"reset text without default", kReset, "/FT /Tx /V (Before)", "", 1, 1, false, nullptr,
       "Before"},
      {"reset combo", kReset,
       "/FT /Ch /Ff 131072 /Opt [(Before) (After)] /V (Before) /I [0] /DV (After)", "", 1, 1, false,
       "After", "Before"},
      {"reset list", kReset, "/FT /Ch /Opt [(Before) (After)] /V (Before) /I [0] /DV (After)", "",
       1, 1, false, "After", nullptr},
      // Nothing changed: nothing rebuilt.
      {"reset text at its default", kReset, "/FT /Tx /V (Before) /DV (Before)", "", 1, 1, false,
       nullptr, nullptr},
      {"import of another name", kImport, "/FT /Tx /V (Before)", "<< /T (g) /V (After) >>", 1, 1,
       false, nullptr, nullptr},
      {"import of a value no option has", kImport, "/FT /Ch /Opt [(Before)] /V (Before) /I [0]",
       "<< /T (f) /V (After) >>", 1, 1, false, nullptr, nullptr},
      // Switched off, generation off, buttons: left as they were.
      {"import, switch off", kImport, "/FT /Tx /V (Before)", "<< /T (f) /V (After) >>", 1, 0, false,
       nullptr, nullptr},
      {"reset, switch off", kReset, "/FT /Tx /V (Before) /DV (After)", "", 1, 0, false, nullptr,
       nullptr},
      {"import, generation off", kImport, "/FT /Tx /V (Before)", "<< /T (f) /V (After) >>", 0, 1,
       false, nullptr, nullptr},
      {"reset, generation off", kReset, "/FT /Ch /Ff 131072 /Opt [(Before) (After)] /DV (After)",
       "", 0, 1, false, nullptr, nullptr},
      {"import check box", kImport, "/FT /Btn /AS /Off", "<< /T (f) /V /Yes >>", 1, 1, true,
       nullptr, nullptr},
      {"reset check box", kReset, "/FT /Btn /AS /Yes", "", 1, 1, true, nullptr, nullptr},
  };
  for (const refresh_case& c : cases) {
    SCOPED_TRACE(c.name);
    update_switch sw(c.switch_on);
    context_scope ctx;
    opened file(FormDoc(c.entries, c.button));
    pdf_interactive_form form(file.doc(), c.generate);
    ASSERT_EQ(form.CountFields(), 1);
    Apply(form, c.op, c.fdf);
    std::string ap = NormalAP(file.doc(), c.button);
    if (c.shown) {
      EXPECT_TRUE(Shows(ap, c.shown)) << ap;
    }
    if (c.gone) {
      EXPECT_FALSE(Shows(ap, c.gone)) << ap;
    }
    if (!c.shown && !c.gone) {
      EXPECT_EQ(ap, kOldLook);
    }
  }
}

// A value set without its appearance leaves the stream for the caller.
TEST(FormDataRefresh, ValueWithoutAppearance) {
  context_scope ctx;
  opened file(FormDoc("/FT /Tx /V (Before)"));
  pdf_interactive_form form(file.doc(), 1);
  ASSERT_TRUE(form.GetField(0)->SetFieldValue(vx_wstring(L"After"), 0, 1));
  EXPECT_EQ(formdump::U8(form.GetField(0)->GetFieldValue()), "After");
  EXPECT_EQ(NormalAP(file.doc(), false), kOldLook);
  ASSERT_TRUE(form.GetField(0)->SetFieldValue(vx_wstring(L"Again")));
  EXPECT_TRUE(Shows(NormalAP(file.doc(), false), "Again"));
}

// pdftotext's words inside the widget, and all its words, of a saved file.
void Words(const std::string& pdf, std::string& inside, std::string& all) {
  std::string html;
  vxtest::RunCommand("pdftotext -bbox " + vxtest::ShellQuote(pdf) + " - 2>/dev/null", &html);
  std::regex word(
      "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">"
      "([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator();
       ++it) {
    // The widget spans x 40..240 and, top down, y 68..92; one point slack.
    float x0 = std::stof((*it)[1].str()), y0 = std::stof((*it)[2].str());
    float x1 = std::stof((*it)[3].str()), y1 = std::stof((*it)[4].str());
    std::string text = (*it)[5].str();
    all += text + " ";
    if (x0 >= 39 && x1 <= 241 && y0 >= 67 && y1 <= 93) inside += text + " ";
  }
}

// Both ways: the saved copy shows exactly the expected value, in place.
TEST(FormDataRefresh, SavedCopyShowsTheNewValue) {
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("qpdf");
  struct saved_case {
    const char* name;
    operation op;
    std::string entries;
    int generate;
    const char* words;
  } cases[] = {
      {"import", kImport, "/FT /Tx /V (Before)", 1, "After "},
      {"import, generation off", kImport, "/FT /Tx /V (Before)", 0, "Before "},
      {"reset", kReset, "/FT /Tx /V (Before) /DV (After)", 1, "After "},
      {"reset, generation off", kReset, "/FT /Tx /V (Before) /DV (After)", 0, "Before "},
      {"reset combo", kReset,
       "/FT /Ch /Ff 131072 /Opt [(Before) (After)] /V (Before) /I [0] /DV (After)", 1, "After "},
  };
  for (const saved_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out =
        vxtest::ScratchDir() + "/refresh-" + std::to_string(&c - cases) + ".pdf";
    {
      context_scope ctx;
      opened file(FormDoc(c.entries));
      pdf_interactive_form form(file.doc(), c.generate);
      Apply(form, c.op, "<< /T (f) /V (After) >>");
      pdf_creator creator(file.doc());
      ASSERT_TRUE(creator.Create(out.c_str(), 0));
    }
    std::string report;
    EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(out) + " 2>&1", &report), 0)
        << report;
    std::string inside, all;
    Words(out, inside, all);
    EXPECT_EQ(inside, c.words);
    EXPECT_EQ(all, c.words);
  }
}

}  // namespace
