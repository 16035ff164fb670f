// Outlines and name trees of a hundred thousand entries: every walk ends,
// none runs deeper than its limit, and lookups stay proportionate (a walk
// that restarted from the first entry for each one would not finish here).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "docdata_test_util.h"
#include "pdf/pdf_bookmark.h"
#include "pdf/pdf_limits.h"
#include "pdf/pdf_nametree.h"
#include "pdf_test_util.h"
#include "test_sanitizers.h"

namespace {

// A fifth as many under the sanitizers, which only slow the same walks
// down: the Release run keeps the full size, at which a walk that
// restarted for each entry would not finish.
#if defined(VX_TEST_ASAN) || defined(VX_TEST_TSAN)
const int kEntries = 20000;
#else
const int kEntries = 100000;
#endif

std::string Ref(int n) { return std::to_string(n) + " 0 R"; }

// A two-page document with the catalog entries `extra` and the bodies
// `more` from object 5 on.
pdf_document* Open(std::unique_ptr<pdfopen::opened>& holder, const std::string& extra,
                   const std::vector<std::string>& more) {
  std::vector<std::string> bodies = docdata::CleanDocBodies(2, extra);
  bodies.insert(bodies.end(), more.begin(), more.end());
  holder.reset(new pdfopen::opened(pdfopen::BuildPdf(bodies).data));
  return holder->result() == 0 ? holder->doc() : nullptr;
}

// Names "n000000".. sort as text in the order of their numbers.
std::string Key(int i) {
  char text[16];
  snprintf(text, sizeof text, "n%06d", i);
  return text;
}

}  // namespace

TEST(LargeTrees, WideAndDeepOutlines) {
  pdfopen::context_scope ctx;
  struct shape {
    const char* name;
    bool deep;
    int listed;  // items the walk gives
  } shapes[] = {{"siblings", false, kEntries}, {"one chain", true, pdf_bookmark_tree::kMaxDepth}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(s.name);
    // Root 5, items 6 .. 6 + kEntries - 1.
    const int first = 6, last = 6 + kEntries - 1;
    std::vector<std::string> outline;
    outline.push_back("<< /Type /Outlines /First " + Ref(first) + " /Last " +
                      Ref(s.deep ? first : last) + " /Count " + std::to_string(kEntries) + " >>");
    for (int n = first; n <= last; n++) {
      std::string body = "<< /Title (t" + std::to_string(n) + ")";
      if (s.deep) {
        body += " /Parent " + Ref(n == first ? 5 : n - 1);
        if (n < last) body += " /First " + Ref(n + 1) + " /Last " + Ref(n + 1) + " /Count 1";
      } else {
        body += " /Parent 5 0 R";
        if (n > first) body += " /Prev " + Ref(n - 1);
        if (n < last) body += " /Next " + Ref(n + 1);
      }
      outline.push_back(body + " >>");
    }
    std::unique_ptr<pdfopen::opened> holder;
    pdf_document* doc = Open(holder, "/Outlines 5 0 R", outline);
    ASSERT_TRUE(doc);
    pdf_bookmark_tree_ext tree(doc);
    vx_array_tmpl<pdf_dictionary*> items;
    vx_array_tmpl<int> depths;
    EXPECT_EQ(s.listed, tree.EnumItems(items, &depths));
    ASSERT_EQ(s.listed, items.GetSize());
    EXPECT_EQ(s.deep ? s.listed - 1 : 0, depths[items.GetSize() - 1]);
    EXPECT_LE(tree.CountVisibleDescendants(pdf_bookmark()), kEntries);
    // Stepping through the siblings one by one reaches the last.
    int steps = 0;
    for (pdf_bookmark b = tree.GetFirstChild(pdf_bookmark()); !b.IsNull();
         b = tree.GetNextSibling(b))
      steps++;
    EXPECT_EQ(s.deep ? 1 : kEntries, steps);
    // An edit at the far end of the siblings; counts repaired over all.
    pdf_bookmark end(items[items.GetSize() - 1]);
    if (!s.deep) {
      EXPECT_FALSE(tree.InsertItem(L"added", pdf_bookmark(), end).IsNull());
    }
    tree.RepairCounts();
  }
}

TEST(LargeTrees, NameTreesFlatAndInKids) {
  pdfopen::context_scope ctx;
  struct shape {
    const char* name;
    int leaves;  // 1: one Names array in the root
  } shapes[] = {{"flat", 1}, {"100 kids", 100}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const int per = kEntries / s.leaves;
    std::vector<std::string> bodies;
    std::string root = "<<";
    if (s.leaves > 1) {
      root += " /Kids [";
      for (int k = 0; k < s.leaves; k++) root += Ref(6 + k) + " ";
      root += "]";
    }
    for (int k = 0; k < s.leaves; k++) {
      std::string names = "/Names [";
      for (int i = k * per; i < (k + 1) * per; i++)
        names += "(" + Key(i) + ") " + std::to_string(i) + " ";
      names += "]";
      if (s.leaves == 1) {
        root += " " + names;
      } else {
        bodies.push_back("<< /Limits [(" + Key(k * per) + ") (" + Key((k + 1) * per - 1) + ")] " +
                         names + " >>");
      }
    }
    bodies.insert(bodies.begin(), root + " >>");
    std::unique_ptr<pdfopen::opened> holder;
    pdf_document* doc = Open(holder, "/Names << /Dests 5 0 R >>", bodies);
    ASSERT_TRUE(doc);
    pdf_name_tree tree(doc->GetRoot(), "Dests");
    EXPECT_EQ(kEntries, tree.GetCount());
    // A thousand names across the whole range, by name and by index.
    for (int i = 0; i < kEntries; i += kEntries / 1000) {
      const vx_wstring name = vx_wstring::FromLocal(Key(i).c_str());
      pdf_object* value = tree.LookupValue(name);
      ASSERT_NE(value, nullptr) << i;
      EXPECT_EQ(i, value->GetInteger()) << i;
      EXPECT_EQ(i, tree.GetIndex(name)) << i;
      vx_wstring found;
      ASSERT_NE(tree.LookupValue(i, found), nullptr) << i;
      EXPECT_EQ(name, found) << i;
    }
    EXPECT_EQ(-1, tree.GetIndex(vx_wstring(L"n999999x")));
    vx_wstring none;
    EXPECT_EQ(nullptr, tree.LookupValue(kEntries, none));
  }
}
