// The document: loading the catalog, counting and walking the page tree
// (also broken and cyclic ones), page lookup, insertion and deletion,
// content streams for rewriting, and the file status.
#include <gtest/gtest.h>

#include "pdf_open_test_util.h"

using namespace pdfopen;

namespace {

// A document read from object bodies (objects 1..n; 1 is the catalog).
struct doc_from {
  explicit doc_from(const std::vector<std::string>& bodies,
                    const std::string& trailer = "/Root 1 0 R")
      : file(BuildPdf(bodies, trailer)), o(file.data) {}
  built_file file;
  opened o;
};

// Catalog (1) -> root (2) with Count `count` and three leaf pages 3, 4, 5.
std::vector<std::string> ThreeLeaves(const std::string& count) {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages " + count + " /Kids [3 0 R 4 0 R 5 0 R] >>",
          "<< /Type /Page /Parent 2 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 2 0 R >>"};
}

// Catalog (1), root (2) with kids [inner 3, page 6]; inner 3 has pages 4, 5.
std::vector<std::string> TwoLevels() {
  return {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Count 3 /Kids [3 0 R 6 0 R] >>",
          "<< /Type /Pages /Parent 2 0 R /Count 2 /Kids [4 0 R 5 0 R] >>",
          "<< /Type /Page /Parent 3 0 R >>",
          "<< /Type /Page /Parent 3 0 R >>",
          "<< /Type /Page /Parent 2 0 R >>"};
}

}  // namespace

TEST(DocumentPages, CountsFromTheTree) {
  context_scope ctx;
  struct {
    const char* name;
    std::string count;
    int pages;
    int written;  // the root's Count afterwards
  } cases[] = {
      {"Count 0 is recomputed", "/Count 0", 3, 3},
      {"Count 65535 is recomputed", "/Count 65535", 3, 3},
      {"no Count", "", 3, 3},
      {"Count 65534 is taken as it is", "/Count 65534", 65534, 65534},
      {"Count 2 is taken as it is", "/Count 2", 2, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc_from d(ThreeLeaves(c.count));
    ASSERT_EQ(d.o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(d.o.pages(), c.pages);
    pdf_dictionary* root = d.o.doc()->GetRoot()->GetDict("Pages");
    EXPECT_EQ(root->GetInteger("Count"), c.written);
  }
}

TEST(DocumentPages, PagesWithoutKidsIsTheOnlyPage) {
  context_scope ctx;
  doc_from d({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Page /MediaBox [0 0 10 10] >>"});
  ASSERT_EQ(d.o.result(), PDFPARSE_ERROR_SUCCESS);
  EXPECT_EQ(d.o.pages(), 1);
  EXPECT_EQ(d.o.doc()->GetPage(0), d.o.doc()->GetIndirectObject(2));
}

TEST(DocumentPages, LookupAndIndex) {
  context_scope ctx;
  doc_from d(TwoLevels());
  ASSERT_EQ(d.o.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = d.o.doc();
  ASSERT_EQ(doc->GetPageCount(), 3);
  const uint32_t expected[] = {4, 5, 6};
  for (int i = 0; i < 3; i++) {
    pdf_dictionary* page = doc->GetPage(i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetObjNum(), expected[i]);
  }
  EXPECT_EQ(doc->GetPage(-1), nullptr);
  EXPECT_EQ(doc->GetPage(3), nullptr);
  // Index search, from a fresh document so that the page list is empty.
  doc_from fresh(TwoLevels());
  struct {
    uint32_t objnum;
    int index;
  } lookups[] = {{6, 2}, {4, 0}, {5, 1}, {3, -1}, {2, -1}, {1, -1}, {0, -1}, {99, -1}};
  for (auto& l : lookups) {
    SCOPED_TRACE(l.objnum);
    EXPECT_EQ(fresh.o.doc()->GetPageIndex(l.objnum), l.index);
  }
}

TEST(DocumentPages, NoCatalogMeansNoPages) {
  context_scope ctx;
  pdf_document doc;
  EXPECT_EQ(doc.GetPageCount(), 0);
  EXPECT_EQ(doc.GetPage(0), nullptr);
  // Index 0 is a real page: "not found" must not look like it.
  EXPECT_EQ(doc.GetPageIndex(4), -1);
  EXPECT_EQ(doc.CreateNewPage(0), nullptr);
  doc.DeletePage(0);
}

// Broken trees: cycles through Kids and deep nesting end, and count what
// they can.
TEST(DocumentPages, CyclesAndDepthEnd) {
  context_scope ctx;
  struct {
    const char* name;
    std::vector<std::string> bodies;
    int pages;
  } cases[] = {
      {"kid is its own parent node",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 3 0 R] >>",
        "<< /Type /Page >>"},
       1},
      {"grandchild points back to the root",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] >>",
        "<< /Type /Pages /Kids [2 0 R 4 0 R] >>", "<< /Type /Page >>"},
       2},
      {"two nodes that list each other twice",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 3 0 R 5 0 R] >>",
        "<< /Type /Pages /Kids [4 0 R 4 0 R 5 0 R] >>",
        "<< /Type /Pages /Kids [3 0 R 3 0 R 5 0 R] >>", "<< /Type /Page >>"},
       3},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc_from d(c.bodies);
    ASSERT_EQ(d.o.result(), PDFPARSE_ERROR_SUCCESS);
    EXPECT_EQ(d.o.pages(), c.pages);
    for (int i = 0; i <= c.pages; i++) d.o.doc()->GetPage(i);
    EXPECT_EQ(d.o.doc()->GetPageIndex(9999), -1);
    struct counter : pdfi_enumpage_handler {
      int n = 0;
      VX_BOOL OnEnumPage(pdf_dictionary*) override {
        n++;
        return TRUE;
      }
    } enumerated;
    d.o.doc()->EnumPages(&enumerated);
    EXPECT_GE(enumerated.n, 1);
  }
}

TEST(DocumentPages, NestingDeeperThanTheCountLimitCountsNothingBelowIt) {
  context_scope ctx;
  struct {
    int levels;
    int pages;
  } cases[] = {{100, 1}, {200, 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.levels);
    pdf_document doc;
    doc.CreateNewDoc();
    pdf_dictionary* node = doc.GetRoot()->GetDict("Pages");
    node->RemoveAt("Count");
    for (int i = 0; i < c.levels; i++) {
      pdf_dictionary* kid = new pdf_dictionary;
      kid->SetAtName("Type", "Pages");
      kid->SetAt("Kids", new pdf_array);
      doc.AddIndirectObject(kid);
      node->GetArray("Kids")->AddReference(&doc, kid->GetObjNum());
      node = kid;
    }
    pdf_dictionary* page = new pdf_dictionary;
    page->SetAtName("Type", "Page");
    doc.AddIndirectObject(page);
    node->GetArray("Kids")->AddReference(&doc, page->GetObjNum());
    EXPECT_EQ(doc._GetPageCount(), c.pages);
  }
}

TEST(DocumentPages, EnumerationStops) {
  context_scope ctx;
  doc_from d(TwoLevels());
  struct first_two : pdfi_enumpage_handler {
    std::vector<uint32_t> seen;
    VX_BOOL OnEnumPage(pdf_dictionary* page) override {
      seen.push_back(page->GetObjNum());
      return seen.size() < 2;
    }
  } h;
  d.o.doc()->EnumPages(&h);
  EXPECT_EQ(h.seen, (std::vector<uint32_t>{4, 5}));
}

TEST(DocumentPages, InsertAndDelete) {
  context_scope ctx;
  {
    SCOPED_TRACE("append with the page count goes to the root's Kids");
    doc_from d(TwoLevels());
    pdf_document* doc = d.o.doc();
    pdf_dictionary* page = doc->CreateNewPage(3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(doc->GetPageCount(), 4);
    pdf_dictionary* root = doc->GetRoot()->GetDict("Pages");
    EXPECT_EQ(root->GetInteger("Count"), 4);
    EXPECT_EQ(root->GetArray("Kids")->GetCount(), 3);
    EXPECT_EQ(page->GetDict("Parent"), root);
    EXPECT_EQ(page->GetString("Type"), "Page");
    EXPECT_EQ(doc->GetPage(3), page);
    EXPECT_EQ(doc->CreateNewPage(6), nullptr);
    EXPECT_EQ(doc->CreateNewPage(-1), nullptr);
  }
  {
    SCOPED_TRACE("insert at 0 raises the counts on the path");
    doc_from d(TwoLevels());
    pdf_document* doc = d.o.doc();
    pdf_dictionary* page = doc->CreateNewPage(0);
    ASSERT_NE(page, nullptr);
    pdf_dictionary* inner = static_cast<pdf_dictionary*>(doc->GetIndirectObject(3));
    EXPECT_EQ(doc->GetRoot()->GetDict("Pages")->GetInteger("Count"), 4);
    EXPECT_EQ(inner->GetInteger("Count"), 3);
    EXPECT_EQ(page->GetDict("Parent"), inner);
    EXPECT_EQ(doc->GetPage(0), page);
    EXPECT_EQ(doc->GetPage(1)->GetObjNum(), 4u);
    EXPECT_EQ(doc->GetPageIndex(page->GetObjNum()), 0);
  }
  {
    SCOPED_TRACE("delete the middle page");
    doc_from d(TwoLevels());
    pdf_document* doc = d.o.doc();
    doc->DeletePage(1);
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetRoot()->GetDict("Pages")->GetInteger("Count"), 2);
    EXPECT_EQ(static_cast<pdf_dictionary*>(doc->GetIndirectObject(3))->GetInteger("Count"), 1);
    EXPECT_EQ(doc->GetPage(1)->GetObjNum(), 6u);
    EXPECT_NE(doc->GetIndirectObject(5), nullptr);  // the page object stays
    doc->DeletePage(2);
    EXPECT_EQ(doc->GetPageCount(), 2);
  }
}

TEST(DocumentNew, CreateNewDocAndPages) {
  context_scope ctx;
  pdf_document doc;
  doc.CreateNewDoc();
  ASSERT_NE(doc.GetRoot(), nullptr);
  ASSERT_NE(doc.GetInfo(), nullptr);
  EXPECT_EQ(doc.GetRoot()->GetString("Type"), "Catalog");
  for (int i = 0; i < 3; i++) ASSERT_NE(doc.CreateNewPage(i), nullptr);
  EXPECT_EQ(doc.GetPageCount(), 3);
  EXPECT_EQ(doc._GetPageCount(), 3);
  EXPECT_EQ(doc.GetUserPermissions(), 0xFFFFFFFFu);
  EXPECT_TRUE(doc.IsOwner());
  doc.ClearPageData();
  doc.ClearRenderData();
  EXPECT_NE(doc.GetRenderData(), nullptr);
}

TEST(DocumentContent, SharedStreamGetsANewOne) {
  context_scope ctx;
  doc_from d({"<< /Type /Catalog /Pages 2 0 R >>",
              "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] >>",
              "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>",
              "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 6 0 R] >>",
              "<< /Length 3 >>\nstream\nq Q\nendstream", "<< /Length 2 >>\nstream\nBT\nendstream",
              "<< /Length 2 >>\nstream\nET\nendstream"});
  ASSERT_EQ(d.o.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document* doc = d.o.doc();
  EXPECT_TRUE(doc->IsContentUsedElsewhere(5, doc->GetPage(0)));
  EXPECT_FALSE(doc->IsContentUsedElsewhere(6, doc->GetPage(1)));
  pdf_stream* s = doc->GetPageContentModify(doc->GetPage(0));
  ASSERT_NE(s, nullptr);
  EXPECT_GT(s->GetObjNum(), 7u);
  EXPECT_EQ(s->GetRawSize(), 0u);
  pdf_object* contents = doc->GetPage(0)->GetElement("Contents");
  ASSERT_EQ(contents->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(static_cast<pdf_reference*>(contents)->GetRefObjNum(), s->GetObjNum());
  // Page 2's own second stream is emptied; its first is now used by nobody
  // else, so it is the one to rewrite.
  pdf_stream* s2 = doc->GetPageContentModify(doc->GetPage(1));
  ASSERT_NE(s2, nullptr);
  EXPECT_EQ(s2->GetObjNum(), 5u);
  EXPECT_EQ(static_cast<pdf_stream*>(doc->GetIndirectObject(6))->GetRawSize(), 0u);
}

TEST(DocumentStatus, FileStatusInInfo) {
  context_scope ctx;
  {
    SCOPED_TRACE("without Info the status makes one, referred to from the trailer");
    doc_from d(ThreeLeaves("/Count 3"));
    EXPECT_EQ(d.o.doc()->GetFileStatus(), 0);
    d.o.doc()->SetFileStatus(PDF_FILESTATUS_NA, L"why");
    ASSERT_NE(d.o.doc()->GetInfo(), nullptr);
    EXPECT_TRUE(d.o.doc()->IsFileNA());
    EXPECT_EQ(d.o.doc()->GetFileStatusReason(), vx_wstring(L"why"));
    pdf_object* ref = d.o.parser()->GetTrailer()->GetElement("Info");
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(ref->GetType(), PDFOBJ_REFERENCE);
    EXPECT_EQ(ref->GetDict(), d.o.doc()->GetInfo());
  }
  std::vector<std::string> bodies = ThreeLeaves("/Count 3");
  bodies.push_back("<< /Producer (x) >>");
  doc_from d(bodies, "/Root 1 0 R /Info 6 0 R");
  pdf_document* doc = d.o.doc();
  ASSERT_NE(doc->GetInfo(), nullptr);
  struct {
    int status;
    const wchar_t* reason;
    bool na, is_void;
  } cases[] = {{1, L"not applicable: \x4E2D\x6587", true, false},
               {2, L"voided", false, true},
               {0, L"", false, false}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.status);
    doc->SetFileStatus(c.status, vx_wstring(c.reason));
    EXPECT_EQ(doc->GetInfo()->GetString("FileStatus"), vx_string::FromInteger(c.status));
    EXPECT_EQ(doc->GetFileStatus(), c.status);
    EXPECT_EQ(doc->IsFileNA(), c.na);
    EXPECT_EQ(doc->IsFileVoid(), c.is_void);
    EXPECT_EQ(
        std::wstring(doc->GetFileStatusReason().c_str(), doc->GetFileStatusReason().GetLength()),
        std::wstring(c.reason));
  }
  EXPECT_TRUE(doc->GetInfo()->IsModified());
}

// Visiting every page fills the page list in one walk; later edits keep the
// list, lookups by index and by object number in step with the tree.
TEST(DocumentPages, PageListStaysRightAcrossEdits) {
  context_scope ctx;
  struct edit {
    bool insert;
    int index;
  };
  struct edit_case {
    const char* name;
    std::vector<edit> edits;
  };
  const edit_case cases[] = {
      {"insert first, delete last", {{true, 0}, {false, 3}}},
      {"insert in the inner node, then append", {{true, 1}, {true, 4}}},
      {"delete every page, then add two",
       {{false, 0}, {false, 0}, {false, 0}, {true, 0}, {true, 1}}},
      {"delete in the middle twice", {{false, 1}, {false, 1}}},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_from d(TwoLevels());
    pdf_document* doc = d.o.doc();
    std::vector<uint32_t> expected;
    for (int i = 0; i < doc->GetPageCount(); i++) expected.push_back(doc->GetPage(i)->GetObjNum());
    ASSERT_EQ(expected, (std::vector<uint32_t>{4, 5, 6}));
    for (const edit& e : c.edits) {
      if (e.insert) {
        pdf_dictionary* page = doc->CreateNewPage(e.index);
        ASSERT_NE(page, nullptr);
        expected.insert(expected.begin() + e.index, page->GetObjNum());
      } else {
        doc->DeletePage(e.index);
        expected.erase(expected.begin() + e.index);
      }
      ASSERT_EQ(doc->GetPageCount(), (int)expected.size());
      for (int i = 0; i < (int)expected.size(); i++) {
        ASSERT_NE(doc->GetPage(i), nullptr) << i;
        EXPECT_EQ(doc->GetPage(i)->GetObjNum(), expected[i]) << i;
        EXPECT_EQ(doc->GetPageIndex(expected[i]), i);
      }
    }
    // The edited tree, walked afresh, agrees.
    std::vector<uint32_t> walked;
    doc->LoadPages();
    for (int i = 0; i < doc->GetPageCount(); i++) walked.push_back(doc->GetPage(i)->GetObjNum());
    EXPECT_EQ(walked, expected);
  }
}

// The one walk that fills the page list finds what a lookup of each index
// finds, also in trees whose counts are wrong or whose pages are direct.
TEST(DocumentPages, FilledListMatchesLookupsInBrokenTrees) {
  context_scope ctx;
  struct tree_case {
    const char* name;
    std::vector<std::string> bodies;
    std::vector<uint32_t> pages;  // object numbers by index; 0: none
  };
  const tree_case cases[] = {
      {"inner Count below its kids",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 4 /Kids [3 0 R 6 0 R 7 0 R 8 0 R] >>",
        "<< /Type /Pages /Count 1 /Kids [4 0 R 5 0 R] >>", "<< /Type /Page >>", "<< /Type /Page >>",
        "<< /Type /Page >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {4, 6, 7, 8}},
      {"inner Count above its kids",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 4 /Kids [3 0 R 5 0 R] >>",
        "<< /Type /Pages /Count 3 /Kids [4 0 R] >>", "<< /Type /Page >>", "<< /Type /Page >>"},
       {4, 0, 0, 5}},
      {"a subtree listed twice",
       {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 4 /Kids [3 0 R 3 0 R] >>",
        "<< /Type /Pages /Count 2 /Kids [4 0 R 5 0 R] >>", "<< /Type /Page >>",
        "<< /Type /Page >>"},
       {4, 5, 0, 0}},
      {"a page listed twice",
       {"<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Count 3 /Kids [3 0 R 4 0 R 3 0 R] >>", "<< /Type /Page >>",
        "<< /Type /Page >>"},
       {3, 4, 3}},
  };
  for (const tree_case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_from d(c.bodies);
    pdf_document* doc = d.o.doc();
    ASSERT_EQ(doc->GetPageCount(), (int)c.pages.size());
    for (int i = (int)c.pages.size() - 1; i >= 0; i--) {
      pdf_dictionary* page = doc->GetPage(i);
      EXPECT_EQ(page ? page->GetObjNum() : 0u, c.pages[i]) << i;
    }
  }
  {
    SCOPED_TRACE("direct page dictionaries are still found");
    doc_from d({"<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Count 3 /Kids [3 0 R << /Type /Page /Rotate 90 >> 4 0 R] >>",
                "<< /Type /Page >>", "<< /Type /Page >>"});
    pdf_document* doc = d.o.doc();
    ASSERT_NE(doc->GetPage(1), nullptr);
    EXPECT_EQ(doc->GetPage(1)->GetInteger("Rotate"), 90);
    EXPECT_EQ(doc->GetPage(2)->GetObjNum(), 4u);
    EXPECT_EQ(doc->GetPageIndex(4), 2);
  }
}
