// The revision-attack detector on files written by a python3 script:
// attacks, near misses and files whose revisions cannot be told apart; the
// revisions and signatures it sees against pdfsig and the %%EOF markers.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_sigattack.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

using pdfopen::context_scope;
using pdfopen::opened;

namespace {

// Runs the generator with args followed by the output path, and returns that path even if the
// script failed. The check is EXPECT_EQ because gtest's ASSERT macros need a function returning
// void. args reaches the shell unquoted, so "chain 3" arrives as two arguments.
std::string Make(const std::string& args, const std::string& name) {
  std::string path = vxtest::ScratchDir() + "/" + name + ".pdf";
  std::string script = vxtest::DataDir() + "/pdf/signatures/make_revisions.py";
  EXPECT_EQ(vxtest::RunCommand("python3 " + vxtest::ShellQuote(script) + " " + args + " " +
                               vxtest::ShellQuote(path)),
            0);
  return path;
}

// Counts occurrences of the pattern rather than lines: two on one line count twice. A command that
// prints nothing gives 0, since its exit status is not looked at and its stderr is dropped.
int CountLines(const std::string& cmd, const std::string& pattern) {
  std::string out;
  vxtest::RunCommand(cmd + " 2>/dev/null", &out);
  int n = 0;
  // The search resumes one character after each hit, so overlapping matches would count too.
  for (size_t at = out.find(pattern); at != std::string::npos; at = out.find(pattern, at + 1)) n++;
  return n;
}

TEST(RevisionAttack, Cases) {
  VX_REQUIRE_TOOL("python3");
  struct row {
    const char* name;
    int expected;
  };
  // Each name serves as both the script's argument and the output file's name, so the rows do not
  // overwrite one another.
  for (const row& r : std::vector<row>{{"attack", PDF_SIGATTACK_FOUND},
                                       {"unequal", PDF_SIGATTACK_NONE},
                                       {"repeat-outside", PDF_SIGATTACK_NONE},
                                       {"no-repeat", PDF_SIGATTACK_NONE},
                                       {"three", PDF_SIGATTACK_NONE},
                                       {"clean", PDF_SIGATTACK_NONE},
                                       {"unsigned", PDF_SIGATTACK_NONE},
                                       // SigFlags is optional: signed fields are scanned
                                       // whether it is missing or lacks bit 1.
                                       {"no-sigflags", PDF_SIGATTACK_FOUND},
                                       {"sigflags-2", PDF_SIGATTACK_FOUND},
                                       {"no-sigflags-clean", PDF_SIGATTACK_NONE},
                                       // Revisions that cannot be told apart are not examined.
                                       {"rebuilt", PDF_SIGATTACK_NOT_EXAMINED},
                                       {"broken-prev", PDF_SIGATTACK_NOT_EXAMINED}}) {
    SCOPED_TRACE(r.name);
    context_scope ctx;
    opened f(pdfopen::ReadAll(Make(r.name, r.name)));
    ASSERT_NE(f.doc(), nullptr);
    pdf_signatureleck_detect detector(f.doc());
    EXPECT_EQ(detector.Detect(), r.expected);
  }
}

// What the detector walks matches what pdfsig lists and the end-of-file
// markers count.
TEST(RevisionAttack, RevisionsAndSignaturesAsToolsCountThem) {
  VX_REQUIRE_TOOL("python3");
  VX_REQUIRE_TOOL("pdfsig");
  int n = 0;
  // The running number names the files, which keeps the space in "chain 3" out of the path.
  for (const char* args : {"clean", "chain 3", "chain 12"}) {
    SCOPED_TRACE(args);
    std::string path = Make(args, "count-" + std::to_string(n++));
    context_scope ctx;
    opened f(pdfopen::ReadAll(path));
    pdf_signatureleck_detect detector(f.doc());
    EXPECT_EQ(detector.Detect(), PDF_SIGATTACK_NONE);
    // grep needs -a to search a binary PDF as text, and -o to print each match separately, so
    // markers sharing a line are all counted.
    EXPECT_EQ(detector.CountRevisions(),
              CountLines("grep -abo %%EOF " + vxtest::ShellQuote(path), "%%EOF"));
    EXPECT_EQ(detector.CountSignatures(),
              CountLines("pdfsig " + vxtest::ShellQuote(path), "Signature #"));
  }
}

TEST(RevisionAttack, Helpers) {
  vx_array_tmpl<uint32_t> numbers;
  for (uint32_t n : {5u, 6u, 7u, 6u, 9u}) numbers.Add(n);
  struct row {
    int first, end, expected;
  };
  // The range includes first and excludes end: 0..3 sees 5, 6, 7 and finds no repeat, while 1..4
  // sees 6, 7, 6 and does. Reversed bounds and a start past the five entries give 0. A negative
  // start also gives 0 and is not clamped, since 0..5 holds a repeat.
  for (const row& r : std::vector<row>{
           {0, 5, 1}, {0, 3, 0}, {2, 5, 0}, {1, 4, 1}, {4, 2, 0}, {7, 9, 0}, {-1, 5, 0}}) {
    EXPECT_EQ(pdf_signatureleck_detect::HaveSameObjectInRange(numbers, r.first, r.end), r.expected)
        << r.first << ".." << r.end;
  }
  // Lengths 100 + 50 and 120 + 30 are equal; the offsets do not count.
  struct ranges {
    const char* a;
    const char* b;
    int expected;
  };
  context_scope ctx;
  // Only the lengths, every second number, are summed: 150 against 151 differs. In "[0 100 300]"
  // the last offset has no length and adds nothing, so 100 equals the 100 of "[7 100]". A
  // ByteRange that is not an array never matches here.
  for (const ranges& r : std::vector<ranges>{{"[0 100 300 50]", "[0 120 400 30]", 1},
                                             {"[0 100 300 50]", "[0 120 400 31]", 0},
                                             {"[0 100 300]", "[7 100]", 1},
                                             {"(x)", "[0 1]", 0}}) {
    // Bodies are numbered from 1, so the two ByteRange dictionaries become objects 3 and 4,
    // fetched below.
    opened f(pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                "<< /Type /Pages /Count 0 /Kids [] >>",
                                std::string("<< /ByteRange ") + r.a + " >>",
                                std::string("<< /ByteRange ") + r.b + " >>"})
                 .data);
    EXPECT_EQ(
        pdf_signatureleck_detect::DetectAdjacentSignature(f.doc()->GetIndirectObject(3)->GetDict(),
                                                          f.doc()->GetIndirectObject(4)->GetDict()),
        r.expected)
        << r.a << " " << r.b;
  }
  // No document: nothing examined, no attack reported.
  pdf_signatureleck_detect none(nullptr);
  // The result is NONE and not NOT_EXAMINED, so the return value alone does not tell a null
  // document from one without an attack.
  EXPECT_EQ(none.Detect(), PDF_SIGATTACK_NONE);
}

}  // namespace
