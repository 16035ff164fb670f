// The interactive form's field hierarchy: loading, names, indexing, widgets,
// inherited additional actions, hostile hierarchies and the completion rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/pdf_interform.h"
#include "pdf/pdf_limits.h"
#include "pdf_open_test_util.h"
#include "pdf_test_util.h"
#include "vx/vx_crypt.h"
#include "vx/vx_util.h"

using namespace pdfopen;

namespace {

std::string Name(const pdf_form_field* f) {
  return f ? pdftest::Str(f->GetFullName().UTF8Encode()) : "(null)";
}

// A document whose catalog (object 1) has the extra entries and whose
// objects 3.. are the bodies.
std::string FormDoc(const std::string& catalog_extra, const std::vector<std::string>& objects,
                    const std::string& trailer_extra = "/Root 1 0 R") {
  std::vector<std::string> bodies;
  bodies.push_back("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  bodies.push_back("<< /Type /Pages /Count 0 /Kids [] >>");
  for (auto& o : objects) bodies.push_back(o);
  return BuildPdf(bodies, trailer_extra).data;
}

std::vector<std::string> AllNames(const pdf_interactive_form& form, const std::string& under = "") {
  std::vector<std::string> names;
  vx_wstring w = vx_wstring::FromUTF8(under.c_str());
  int n = form.CountFields(w);
  for (int i = 0; i < n; i++) names.push_back(Name(form.GetField(i, w)));
  return names;
}

TEST(InterForm, NoAcroForm) {
  context_scope ctx;
  opened f(FormDoc("", {}));
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  EXPECT_FALSE(form.HasForm());
  EXPECT_EQ(form.CountFields(), 0);
  EXPECT_EQ(form.GetField(0), nullptr);
  // No fields and filling allowed: nothing is left open.
  EXPECT_TRUE(form.IsFormCompleted());
}

TEST(InterForm, FieldOrderAndNamedNodes) {
  context_scope ctx;
  opened f(FormDoc("/AcroForm << /Fields [3 0 R 6 0 R] >>",
                   {"<< /T (a) /Kids [4 0 R 5 0 R] >>",    // 3
                    "<< /T (b) /Parent 3 0 R /FT /Tx >>",  // 4
                    "<< /T (c) /Parent 3 0 R /FT /Tx >>",  // 5
                    "<< /T (d) /FT /Tx >>"}));             // 6
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  EXPECT_TRUE(form.HasForm());
  EXPECT_EQ(AllNames(form), (std::vector<std::string>{"a.b", "a.c", "d"}));
  EXPECT_EQ(AllNames(form, "a"), (std::vector<std::string>{"a.b", "a.c"}));
  EXPECT_EQ(Name(form.GetField(1, L"a")), "a.c");
  EXPECT_EQ(form.CountFields(L"x"), 0);
  EXPECT_EQ(form.GetField(0, L"x"), nullptr);
  EXPECT_EQ(form.GetField(3), nullptr);
  EXPECT_EQ(form.GetField(0xFFFFFFFFu), nullptr);
  // "a..b" ends at "a"; ".a" at the root.
  EXPECT_EQ(form.CountFields(L"a..b"), 2);
  EXPECT_EQ(form.CountFields(L".a"), 3);
  EXPECT_EQ(form.GetFieldByDict(f.doc()->GetIndirectObject(5)->GetDict()), form.GetField(1));
}

TEST(InterForm, WidgetsAndMergedFields) {
  context_scope ctx;
  opened f(
      FormDoc("/AcroForm << /Fields [3 0 R 6 0 R 7 0 R 8 0 R] >>",
              {"<< /T (f) /FT /Btn /Kids [4 0 R 5 0 R] >>",             // 3
               "<< /Subtype /Widget /Parent 3 0 R /Rect [0 0 1 1] >>",  // 4
               "<< /Subtype /Widget /Parent 3 0 R /Rect [0 0 2 2] >>",  // 5
               "<< /T (g) /FT /Tx /Subtype /Widget >>",                 // 6: field and widget
               "<< /Subtype /Widget /FT /Ch /Ff 4 /Parent 9 0 R >>",  // 7: widget listed in Fields
               "<< /T (g) /FT /Tx /Subtype /Widget >>",               // 8: same name as 6
               "<< /T (p) >>"}));                                     // 9
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  ASSERT_EQ(AllNames(form), (std::vector<std::string>{"f", "g", "p"}));
  pdf_form_field* ff = form.GetField(0);
  ASSERT_EQ(ff->CountControls(), 2);
  EXPECT_EQ(ff->GetControl(0)->GetWidget()->GetObjNum(), 4u);
  EXPECT_EQ(ff->GetControl(1)->GetWidget()->GetObjNum(), 5u);
  EXPECT_EQ(ff->GetControl(1)->GetField(), ff);
  pdf_form_field* g = form.GetField(1);
  EXPECT_EQ(g->GetFieldDict()->GetObjNum(), 6u);  // the first dictionary of the name
  ASSERT_EQ(g->CountControls(), 2);
  EXPECT_EQ(g->GetControl(0)->GetWidget(), g->GetFieldDict());
  // The field is made on the parent, which receives the widget's FT and Ff.
  pdf_form_field* p = form.GetField(2);
  EXPECT_EQ(p->GetFieldDict()->GetObjNum(), 9u);
  EXPECT_EQ(p->GetFieldTypeName(), "Ch");
  EXPECT_EQ(p->GetFieldFlags(), 4u);
  EXPECT_EQ(form.CountControls(), 5);
  EXPECT_EQ(form.CountControls(L"f"), 2);
  EXPECT_EQ(form.GetControl(0, L""), nullptr);
  EXPECT_EQ(form.GetControl(1, L"f"), ff->GetControl(1));
  EXPECT_EQ(form.GetControl(2, L"f"), nullptr);
  EXPECT_EQ(form.GetControlByDict(f.doc()->GetIndirectObject(5)->GetDict()), ff->GetControl(1));
}

TEST(InterForm, SkippedStructure) {
  context_scope ctx;
  opened f(FormDoc("/AcroForm << /Fields [3 0 R 4 0 R 5 0 R (junk) 6 0 R] >>",
                   {"<< /T (empty) /Kids [] >>",         // 3: not loaded at all
                    "<< /T (bad) /Kids [(x) 6 0 R] >>",  // 4: first kid not a dictionary
                    "<< /FT /Tx >>",                     // 5: no name, no field
                    "<< /T (ok) /FT /Tx >>"}));          // 6
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  EXPECT_EQ(AllNames(form), (std::vector<std::string>{"ok"}));
}

// Kids that loop back to an ancestor, a Parent chain that loops, a field
// whose name begins with ".", and a name full of dots: loading ends, nothing
// leaks (the sanitizers would tell), and indexing agrees with counting.
TEST(InterForm, HostileHierarchiesEnd) {
  context_scope ctx;
  std::string dots(20000, '.');
  for (size_t i = 0; i < dots.size(); i += 2) dots[i] = 'x';
  opened f(FormDoc("/AcroForm << /Fields [3 0 R 5 0 R 6 0 R 7 0 R 8 0 R] >>",
                   {"<< /T (loop) /Kids [4 0 R] >>",             // 3
                    "<< /T (k) /Parent 3 0 R /Kids [3 0 R] >>",  // 4: kid loops to 3
                    "<< /T (q) /Parent 5 0 R >>",                // 5: parent of itself
                    "<< /T (.hidden) /FT /Tx >>",                // 6
                    "<< /T (" + dots + ") /FT /Tx >>",           // 7
                    "<< /T (ok) /FT /Tx >>"}));                  // 8
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  int n = form.CountFields();
  for (int i = 0; i < n; i++) EXPECT_NE(form.GetField(i), nullptr) << i;
  EXPECT_EQ(form.GetField(n), nullptr);
  // The looping kids add nothing; the self-parented field gets a bounded
  // name of 33 "q"s (itself and 32 parents) and the dotted one 10000
  // levels: both lie deeper than
  // the counted levels; ".hidden" cannot be stored.
  EXPECT_EQ(AllNames(form), (std::vector<std::string>{"ok"}));
  vx_wstring q = PDF_GetFullName(f.doc()->GetIndirectObject(5)->GetDict());
  EXPECT_EQ(q.GetLength(), (PDF_FORM_MAX_PARENTS + 1) * 2 - 1);
}

// A chain of fields 34 levels deep loses its deepest level.
TEST(InterForm, DepthBound) {
  context_scope ctx;
  std::vector<std::string> objs;
  const int levels = 34;
  for (int i = 0; i < levels; i++) {
    int num = 3 + i;
    std::string body = "<< /T (n" + std::to_string(i) + ")";
    if (i > 0) body += " /Parent " + std::to_string(num - 1) + " 0 R";
    if (i + 1 < levels)
      body += " /Kids [" + std::to_string(num + 1) + " 0 R]";
    else
      body += " /FT /Tx";
    objs.push_back(body + " >>");
  }
  // A second chain of 32 levels whose last level is a field is kept.
  for (int i = 0; i < 32; i++) {
    int num = 3 + levels + i;
    std::string body = "<< /T (m" + std::to_string(i) + ")";
    if (i > 0) body += " /Parent " + std::to_string(num - 1) + " 0 R";
    if (i + 1 < 32)
      body += " /Kids [" + std::to_string(num + 1) + " 0 R]";
    else
      body += " /FT /Tx";
    objs.push_back(body + " >>");
  }
  opened f(FormDoc("/AcroForm << /Fields [3 0 R " + std::to_string(3 + levels) + " 0 R] >>", objs));
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  ASSERT_EQ(form.CountFields(), 1);
  EXPECT_EQ(Name(form.GetField(0)).substr(0, 6), "m0.m1.");
}

TEST(InterForm, AdditionalActionsInherited) {
  context_scope ctx;
  opened f(FormDoc("/AcroForm << /Fields [3 0 R 6 0 R] >>",
                   {"<< /T (a) /AA 8 0 R /Kids [4 0 R 5 0 R] >>",               // 3
                    "<< /T (b) /Parent 3 0 R /FT /Tx /Subtype /Widget >>",      // 4 inherits a's AA
                    "<< /T (c) /Parent 3 0 R /FT /Tx /Kids [7 0 R] >>",         // 5
                    "<< /T (d) /FT /Tx >>",                                     // 6: no AA
                    "<< /Subtype /Widget /Parent 5 0 R /AA << /E 9 0 R >> >>",  // 7: own AA
                    "<< /K 9 0 R >>",                                           // 8
                    "<< /Type /Action /S /JavaScript /JS (x) >>"}));            // 9
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  pdf_form_field* b = form.GetField(0);
  pdf_form_field* c = form.GetField(1);
  pdf_form_field* d = form.GetField(2);
  ASSERT_TRUE(b && c && d);
  EXPECT_EQ(b->GetAdditionalAction().GetDict()->GetObjNum(), 8u);
  EXPECT_EQ(c->GetAdditionalAction().GetDict()->GetObjNum(), 8u);
  EXPECT_TRUE(d->GetAdditionalAction().IsNull());
  // A widget without AA of its own takes its field's.
  EXPECT_EQ(b->GetControl(0)->GetAdditionalAction().GetDict()->GetObjNum(), 8u);
  pdf_aaction own = c->GetControl(0)->GetAdditionalAction();
  ASSERT_FALSE(own.IsNull());
  EXPECT_TRUE(own.GetDict()->KeyExist("E"));
}

// The completion rule: fields open for input, permissions, certification.
TEST(InterForm, Completion) {
  context_scope ctx;
  struct row {
    const char* label;
    std::string catalog;
    std::string field;
    std::string info;  // Info dictionary body (object 5)
    bool completed;
  };
  std::string key = pdftest::Str(VX_MD5Digest(vx_string("t")));
  std::string states = "/FieldStates << /" + key + " << ";
  std::vector<row> rows = {
      {"open text field", "", "<< /T (t) /FT /Tx /V (filled) >>", "<< >>", false},
      {"read-only", "", "<< /T (t) /FT /Tx /Ff 1 >>", "<< >>", true},
      {"not applicable", "", "<< /T (t) /FT /Tx >>", "<< " + states + "/NA true >> >> >>", true},
      {"void", "", "<< /T (t) /FT /Tx >>", "<< " + states + "/Void true >> >> >>", true},
      {"handwriting", "", "<< /T (t) /FT /Tx /Tabrix << /HW true >> >>",
       "<< " + states + "/HW true >> >> >>", true},
      {"handwriting field, typed value", "", "<< /T (t) /FT /Tx /Tabrix << /HW true >> >>",
       "<< " + states + "/HW false >> >> >>", false},
      {"unsigned signature", "", "<< /T (t) /FT /Sig >>", "<< >>", false},
      {"signed", "", "<< /T (t) /FT /Sig /V << /ByteRange [0 1 2 3] /Contents <00> >> >>", "<< >>",
       true},
      {"fake signature field", "", "<< /T (t) /FT /Sig /Tabrix << /FakeField true >> >>", "<< >>",
       true},
      {"certified, no changes",
       "/Perms << /DocMDP << /Reference [<< /TransformMethod /DocMDP /TransformParams << /P 1 >> "
       ">>] >> >>",
       "<< /T (t) /FT /Tx >>", "<< >>", true},
      {"certified, form filling",
       "/Perms << /DocMDP << /Reference [<< /TransformMethod /DocMDP /TransformParams << /P 2 >> "
       ">>] >> >>",
       "<< /T (t) /FT /Tx >>", "<< >>", false},
  };
  for (const row& r : rows) {
    opened f(FormDoc("/AcroForm << /Fields [3 0 R] >> " + r.catalog, {r.field, "<< >>", r.info},
                     "/Root 1 0 R /Info 5 0 R"));
    ASSERT_EQ(f.result(), 0) << r.label;
    pdf_interactive_form form(f.doc());
    ASSERT_EQ(form.CountFields(), 1) << r.label;
    EXPECT_EQ(!!form.IsFormCompleted(), r.completed) << r.label;
  }
}

// An encrypted file whose permissions deny annotations and form filling.
TEST(InterForm, CompletedWhenFillingIsDenied) {
  VX_REQUIRE_TOOL("qpdf");
  context_scope ctx;
  std::string plain = vxtest::ScratchDir() + "/interform-plain.pdf";
  std::string locked = vxtest::ScratchDir() + "/interform-locked.pdf";
  ASSERT_TRUE(vxtest::WriteFile(
      plain, FormDoc("/AcroForm << /Fields [3 0 R] >>", {"<< /T (t) /FT /Tx >>"})));
  ASSERT_EQ(
      vxtest::RunCommand("qpdf --encrypt '' owner 256 --modify-other=n --annotate=n --form=n -- " +
                         vxtest::ShellQuote(plain) + " " + vxtest::ShellQuote(locked) + " 2>&1"),
      0);
  opened f(ReadAll(locked));
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  ASSERT_EQ(form.CountFields(), 1);
  EXPECT_TRUE(form.IsFormCompleted());
  opened g(ReadAll(plain));
  pdf_interactive_form open_form(g.doc());
  EXPECT_FALSE(open_form.IsFormCompleted());
}

TEST(InterForm, CorpusFormLoads) {
  context_scope ctx;
  opened f(ReadAll(Corpus("010-pdflatex-forms/pdflatex-forms.pdf")));
  ASSERT_EQ(f.result(), 0);
  pdf_interactive_form form(f.doc());
  EXPECT_TRUE(form.HasForm());
  EXPECT_GT(form.CountFields(), 0);
  for (int i = 0; i < form.CountFields(); i++) {
    pdf_form_field* field = form.GetField(i);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->GetFullName().IsEmpty());
  }
}

}  // namespace
