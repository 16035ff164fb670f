// The vxsave tool: options, passwords, saving over the input, and bad
// input that must fail clearly without touching an existing output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

namespace {

// Runs the vxsave tool as a command and judges it by its exit code, by the bytes left at the
// output path and by what qpdf, pdftotext and the parser read from the result. The first test goes
// through options and failures against an output that already exists, the second uses one path for
// input and output, and the third builds small forms to see when the NeedAppearances flag is
// cleared. The external tools and corpus files are required at the start of the test that uses
// them.
TEST(VxSaveTool, SavesAndRefuses) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string four_pages =
      vxtest::CorpusDir() + "/sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  const std::string locked = vxtest::CorpusDir() +
                             "/sample-files/005-libreoffice-writer-password/"
                             "libreoffice-writer-password.pdf";
  const std::string form =
      vxtest::CorpusDir() + "/sample-files/012-libreoffice-form/libreoffice-form.pdf";
  VX_REQUIRE_FILE(four_pages);
  VX_REQUIRE_FILE(locked);
  VX_REQUIRE_FILE(form);
  const std::string dir = vxtest::ScratchDir();
  const std::string kept = "an earlier output, to be kept when a save fails";
  struct save_case {
    const char* what;
    // These strings go to a command line as they are, so paths in them are already quoted and the
    // options stand before the input path.
    std::string args;  // before the output path
    int exit_code;
    const char* qpdf_password;  // for the check of a written file
  } cases[] = {
      {"full", vxtest::ShellQuote(four_pages), 0, nullptr},
      {"object streams", "-s " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"incremental, retitled", "-i -t Retitled " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"right password", "-p openpassword " + vxtest::ShellQuote(locked), 0, "openpassword"},
      {"form appearances regenerated", "-a " + vxtest::ShellQuote(form), 0, nullptr},
      {"appearances of a file without a form", "-a " + vxtest::ShellQuote(four_pages), 0, nullptr},
      {"wrong password", "-p wrong " + vxtest::ShellQuote(locked), 1, nullptr},
      {"missing input", vxtest::ShellQuote(dir + "/missing.pdf"), 1, nullptr},
      {"not a PDF file", vxtest::ShellQuote(dir + "/out.pdf"), 1, nullptr},
      {"unknown option", "-x " + vxtest::ShellQuote(four_pages), 1, nullptr},
  };
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir + "/out.pdf";
    // The output is reset for every row, so what a previous row saved cannot hide a failure. The
    // row "not a PDF file" also names this path as its input, so the tool reads this very sentence
    // as its document.
    ASSERT_TRUE(vxtest::WriteFile(out, kept));
    const int code = vxtest::RunCommand(std::string(VX_VXSAVE) + " " + c.args + " " +
                                        vxtest::ShellQuote(out) + " 2>/dev/null");
    EXPECT_EQ(c.exit_code, code);
    std::string written;
    ASSERT_TRUE(vxtest::ReadFile(out, &written));
    // A refused save must leave the earlier output byte for byte; there is no PDF to check then,
    // so the row ends here.
    if (c.exit_code != 0) {
      EXPECT_EQ(kept, written);
      continue;
    }
    // A file opened with a password is saved still encrypted, so qpdf needs the password too. The
    // leading space separates the option from "--check".
    std::string password = c.qpdf_password ? std::string(" --password=") + c.qpdf_password : "";
    std::string report;
    EXPECT_EQ(
        0, vxtest::RunCommand("qpdf --check" + password + " " + vxtest::ShellQuote(out), &report))
        << report;
  }
  // Missing output path; an output folder that does not exist.
  EXPECT_EQ(1, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + vxtest::ShellQuote(four_pages) +
                                  " 2>/dev/null"));
  // Exit code 2 marks an output that cannot be written, while bad arguments and unreadable input
  // give 1.
  EXPECT_EQ(
      2, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + vxtest::ShellQuote(four_pages) + " " +
                            vxtest::ShellQuote(dir + "/no/such/folder/out.pdf") + " 2>/dev/null"));
}

// Saving over the open input (incrementally too) keeps every page.
TEST(VxSaveTool, SavesOverItsInput) {
  VX_REQUIRE_TOOL("qpdf");
  const std::string source =
      vxtest::CorpusDir() + "/sample-files/004-pdflatex-4-pages/pdflatex-4-pages.pdf";
  VX_REQUIRE_FILE(source);
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(source, &bytes));
  // The first round is a full save, the second an incremental one. The space at the end of the
  // second string keeps the last option apart from the quoted path.
  for (const char* options : {"", "-i -t Again "}) {
    SCOPED_TRACE(options);
    const std::string file = vxtest::ScratchDir() + "/same.pdf";
    // A fresh copy for each round, because the save replaces its own input.
    ASSERT_TRUE(vxtest::WriteFile(file, bytes));
    EXPECT_EQ(0, vxtest::RunCommand(std::string(VX_VXSAVE) + " " + options +
                                    vxtest::ShellQuote(file) + " " + vxtest::ShellQuote(file)));
    std::string pages;
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --show-npages " + vxtest::ShellQuote(file), &pages));
    // qpdf ends the number with a newline.
    EXPECT_EQ("4\n", pages);
  }
}

// -a clears NeedAppearances only when every widget has an appearance
// afterwards; otherwise the flag stays, and a viewer that honours it (as
// pdftotext does) still shows every value.
TEST(VxSaveTool, AppearancesClearTheFlagOnlyWhenComplete) {
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("qpdf");
  // The field has a value but no /AP, and its /DA names the font /Helv. That name leads to object
  // 6 only when the form has the DR entry below.
  const std::string text_field =
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /DA (/Helv 12 Tf 0 g) "
      "/Rect [50 700 250 720] /P 3 0 R >>";
  const std::string dr = "/DR << /Font << /Helv 6 0 R >> >>";
  // Both states, /Yes and /Off, have an appearance here, so this widget is complete before the
  // tool runs.
  const std::string check_box_with_ap =
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (ok) /V /Yes /AS /Yes /Rect [50 650 70 "
      "670] /P 3 0 R /AP << /N << /Yes 7 0 R /Off 7 0 R >> >> >>";
  const std::string check_box_bare =
      "<< /Type /Annot /Subtype /Widget /FT /Btn /T (ok) /V /Yes /AS /Yes /Rect [50 650 70 "
      "670] /P 3 0 R >>";
  const std::string signature_bare =
      "<< /Type /Annot /Subtype /Widget /FT /Sig /T (sig) /Rect [50 650 150 "
      "690] /P 3 0 R >>";
  struct flag_case {
    const char* what;
    std::string acroform_extra;  // DR
    std::string second;          // object 5: the second widget
    bool cleared;
  } cases[] = {
      {"no DR: the text field gets no appearance", "", check_box_with_ap, false},
      {"every widget has one", dr, check_box_with_ap, true},
      // Check boxes get their faces made from MK when the form asks.
      {"a check box without one gets its faces", dr, check_box_bare, true},
      {"a signature widget without one", dr, signature_bare, false},
  };
  for (const flag_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = vxtest::ScratchDir() + "/flag_in.pdf";
    const std::string out = vxtest::ScratchDir() + "/flag_out.pdf";
    // The bodies are numbered from 1 in the order given: catalog, page tree, page, text field,
    // second widget, font, form XObject. The references in the strings above (3 0 R, 6 0 R, 7 0 R)
    // depend on that order, so a body added in the middle breaks them.
    ASSERT_TRUE(vxtest::WriteFile(
        in, pdfopen::BuildPdf(
                {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] "
                 "/NeedAppearances true /DA (/Helv 12 Tf 0 g) " +
                     c.acroform_extra + " >> >>",
                 "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R] >>",
                 text_field, c.second,
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding "
                 "/WinAnsiEncoding >>",
                 "<< /Length 18 /Subtype /Form /BBox [0 0 20 20] >>\nstream\n0 g 0 0 20 20 re "
                 "f\nendstream"})
                .data));
    std::string log;
    // The error stream is joined to the output here so that messages land in the log. An
    // incomplete form still exits with 0.
    ASSERT_EQ(0, vxtest::RunCommand(std::string(VX_VXSAVE) + " -a " + vxtest::ShellQuote(in) + " " +
                                        vxtest::ShellQuote(out) + " 2>&1",
                                    &log));
    // The tool prints something exactly when the flag had to stay; the log is the only sign of it
    // besides the file.
    EXPECT_EQ(log.empty(), c.cleared) << log;
    EXPECT_EQ(pdfopen::QpdfProblems(out), "");
    {
      pdfopen::context_scope ctx;
      pdfopen::open_file file(out);
      ASSERT_TRUE(file.ok());
      pdf_dictionary* acroform = file.doc()->GetRoot()->GetDict("AcroForm");
      ASSERT_NE(acroform, nullptr);
      EXPECT_EQ(acroform->GetBoolean("NeedAppearances") != 0, !c.cleared);
    }
    std::string text;
    ASSERT_EQ(0, vxtest::RunCommand("pdftotext -q " + vxtest::ShellQuote(out) + " -", &text));
    // Holds for every row: the value is shown either from the new appearance or by pdftotext
    // making one because the flag is still set.
    EXPECT_NE(text.find("Ada"), std::string::npos) << text;
  }
}

}  // namespace
