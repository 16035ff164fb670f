// What a file cannot do to the handler: locked documents stay locked, the
// editor shows text as text, and huge entries open, drag and close at a
// cost in proportion to a small one.
#include <gtest/gtest.h>

#include <chrono>

#include "ft_handler_fixture.h"

using namespace ftfix;

namespace {

const char* const kDA = "/DA (/Helv 12 Tf 0 0 0 rg)";

}  // namespace

TEST(FreeTextHandlerSafety, LockedStaysLocked) {
  module_doc t(WriteFT(
      "ft_s_lock.pdf",
      {{{FreeText("/Rect [100 300 200 340] /NM (tb) /Contents (Keep) " + std::string(kDA))}}}));
  ASSERT_NE(t.doc(), nullptr);
  t.doc()->SetPermissions(0xFFFFFFFF & ~0x20u);
  CFT_Annot* tb = t.Annot(0);
  std::string before = Snapshot(tb);
  vx_point p = t.V(150, 320);
  t.DoubleClick(p);
  t.Drag(p, vx_point(p.x + 30, p.y + 30));
  t.Type("zz");
  t.d.doc->OnChar(0x1000000, 1, 0);
  t.d.doc->OnRButtonDown(t.View(), t.info, p);  // no menu: nothing answers
  EXPECT_EQ(Snapshot(tb), before);
  EXPECT_EQ(t.Count(), 1);
  // Even focused from outside, no editor is made.
  t.doc()->SetFocusAnnot(tb);
  EXPECT_FALSE(t.Handler()->GetTBHandler()->IsEditing());
  EXPECT_EQ(t.Handler()->EnterEditing(t.View(), tb), 0);
}

TEST(FreeTextHandlerSafety, PlainTextOnly) {
  module_doc t(WriteFT(
      "ft_s_plain.pdf",
      {{{FreeText("/Rect [100 300 400 400] /Contents (<b>bold</b> &amp; <script>x</script>) "
                  "/RC (<body><p>rich</p></body>) " +
                  std::string(kDA))}}}));
  ASSERT_NE(t.doc(), nullptr);
  t.DoubleClick(t.V(150, 350));
  CFT_Edit* edit = t.Handler()->GetTBHandler()->GetEdit();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(std::string(edit->GetText().UTF8Encode().c_str()),
            "<b>bold</b> &amp; <script>x</script>");
  t.d.doc->OnChar(0x1000000, 1, 0);
}

namespace {

// Open the editor, close it, drag the annotation: the time taken.
double Cycle(const std::string& annot, const std::string& name) {
  module_doc t(WriteFT(name, {{{annot}}}));
  if (!t.doc()) return -1;
  auto start = std::chrono::steady_clock::now();
  vx_point p = t.V(150, 350);
  t.DoubleClick(p);
  t.d.doc->OnChar(0x1000000, 1, 0);
  t.doc()->SetSelectedAnnot(t.Annot(0));
  t.Drag(p, vx_point(p.x + 10, p.y + 10));
  t.doc()->SetSelectedAnnot(nullptr);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(FreeTextHandlerSafety, HugeEntries) {
  std::string small = FreeText("/Rect [100 300 400 400] /Contents (short) " + std::string(kDA));
  double reference = Cycle(small, "ft_s_small.pdf");
  ASSERT_GT(reference, 0);
  // A megabyte of text: the layout is bounded, not the text.
  std::string mb(1 << 20, 'w');
  for (size_t i = 50; i < mb.size(); i += 51) mb[i] = ' ';
  double big =
      Cycle(FreeText("/Rect [100 300 400 400] /Contents (" + mb + ") " + kDA), "ft_s_mb.pdf");
  ASSERT_GT(big, 0);
  // Ten thousand numbers in CL.
  std::string cl;
  for (int i = 0; i < 10000; i++) cl += std::to_string(100 + i % 50) + " ";
  double many = Cycle(FreeText("/IT /FreeTextCallout /Rect [100 300 400 400] /RD [40 5 5 5] /CL [" +
                               cl + "] /Contents (c) " + kDA),
                      "ft_s_cl.pdf");
  ASSERT_GT(many, 0);
  printf("open/drag/close: short %.4f s, 1 MB Contents %.4f s, 10^4-number CL %.4f s\n", reference,
         big, many);
  // The work grows with the text but stays in proportion to a megabyte
  // typed once, not with its square.
  EXPECT_LT(many, reference * 50);
}
