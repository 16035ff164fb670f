// Walks over field and appearance trees of files end however the trees
// repeat themselves: a field node whose Kids list it twice (the tree seen
// through it doubles on every level) costs what a sound tree of the same
// objects costs, for every walk that reads such a tree: the revision-attack
// check, the field-name encoding, the FDF import and the shared-appearance
// count.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pdf/pdf_fdf.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_sigattack.h"
#include "pdf_open_test_util.h"
#include "test_support.h"

using pdfopen::context_scope;
using pdfopen::opened;

namespace {

// A form whose field "tree" (object 5) lists `kids` (object 6 is a
// signature widget on the page), and whose widget's appearance dictionary
// (object 7) names `states` under its keys.
std::string Form(const std::string& kids, const std::string& states) {
  return pdfopen::BuildPdf(
             {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] /SigFlags 3 >> >>",
              "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [6 0 R] >>",
              "<< /Length 0 >>\nstream\n\nendstream", "<< /T (tree) /Kids [" + kids + "] >>",
              "<< /Type /Annot /Subtype /Widget /FT /Btn /T (placed) /Rect [10 10 60 30] /P 3 0 "
              "R /AP << /N 7 0 R >> >>",
              "<< " + states + " >>"})
      .data;
}

const char kSoundKids[] = "6 0 R";
const char kLoopKids[] = "5 0 R 5 0 R 6 0 R";
const char kSoundStates[] = "/On 4 0 R /Off 4 0 R";
std::string LoopStates() {
  std::string states;
  for (int i = 0; i < 12; i++) states += "/S" + std::to_string(i) + " 7 0 R ";
  return states;
}

// An FDF whose field entry (object 1) lists itself twice in Kids.
std::string Fdf(bool loop) {
  return std::string("%FDF-1.2\n1 0 obj\n") +
         (loop ? "<< /T (tree) /Kids [1 0 R 1 0 R 2 0 R] >>" : "<< /T (tree) /Kids [2 0 R] >>") +
         "\nendobj\n2 0 obj\n<< /T (placed) /V (x) >>\nendobj\n3 0 obj\n<< /FDF << /Fields [1 0 "
         "R] >> >>\nendobj\ntrailer\n<< /Root 3 0 R >>\n%%EOF\n";
}

struct walk {
  const char* name;
  // 0 when the walk ran; the file or form is made from `loop`.
  std::function<int(bool loop)> run;
};

int WithForm(bool loop, const std::function<int(pdf_document*, pdf_interactive_form*)>& body) {
  context_scope ctx;
  opened f(Form(loop ? kLoopKids : kSoundKids, loop ? LoopStates() : kSoundStates));
  if (!f.doc()) return 1;
  pdf_interactive_form form(f.doc());
  return body(f.doc(), &form);
}

}  // namespace

TEST(FormTreeWalks, RepeatedNodesCostNothing) {
  const walk walks[] = {
      {"revision-attack check",
       [](bool loop) {
         return WithForm(loop, [](pdf_document* doc, pdf_interactive_form*) {
           pdf_signatureleck_detect detector(doc);
           return detector.Detect() == PDF_SIGATTACK_NONE ? 0 : 2;
         });
       }},
      {"field-name encoding test",
       [](bool loop) {
         return WithForm(loop, [](pdf_document* doc, pdf_interactive_form*) {
           pdf_dictionary* tree = doc->GetIndirectObject(5)->GetDict();
           return NeedPDFEncodeForFieldTree(tree, 0) ? 2 : 0;
         });
       }},
      {"field-name encoding",
       [](bool loop) {
         return WithForm(loop, [](pdf_document* doc, pdf_interactive_form*) {
           pdf_dictionary* tree = doc->GetIndirectObject(5)->GetDict();
           UpdateEncodeFieldName(tree, 0);
           return tree->GetString("T").GetLength() > 4 ? 0 : 2;
         });
       }},
      {"shared-appearance count",
       [](bool loop) {
         return WithForm(loop, [](pdf_document*, pdf_interactive_form* form) {
           form->IsAppearanceShared(4);
           return 0;
         });
       }},
      {"FDF import",
       [](bool loop) {
         return WithForm(loop, [loop](pdf_document*, pdf_interactive_form* form) {
           std::string fdf = Fdf(loop);
           std::unique_ptr<pdf_fdf_document> doc(
               pdf_fdf_document::ParseMemory((const unsigned char*)fdf.data(), fdf.size()));
           if (!doc) return 3;
           return form->ImportFromFDF(doc.get()) ? 0 : 2;
         });
       }},
  };
  for (const walk& w : walks) {
    SCOPED_TRACE(w.name);
    vxtest::cost_ratio run = vxtest::RunAgainstReference([&] { return w.run(false); },
                                                         [&] { return w.run(true); }, 2, 400);
    ASSERT_GE(run.code, 0) << "the walk did not end (stopped past its guard)";
    EXPECT_TRUE(run.reference_ok);
    EXPECT_EQ(0, run.code);
    printf("[ figures  ] %s: %.4f s, %.2f times the sound tree's %.4f s\n", w.name, run.work,
           run.Ratio(), run.reference);
    // Opening the file dominates both: a repeated node costs next to
    // nothing, where it doubled the walk on every level.
    EXPECT_LE(run.Ratio(), 20);
  }
}
