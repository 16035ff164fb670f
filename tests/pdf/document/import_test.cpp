// Copying objects between documents with renumbering, and the module
// manager's security-handler registry and hooks.
#include <gtest/gtest.h>

#include "pdf_open_test_util.h"

using namespace pdfopen;

namespace {

pdf_reference* RefTo(pdf_document* doc, uint32_t objnum) { return new pdf_reference(doc, objnum); }

}  // namespace

TEST(Import, CopiesWithRenumbering) {
  context_scope ctx;
  // Source: 1 catalog, 2 pages, 3 page, 4 annotation (P -> page 3, Popup ->
  // 5), 5 popup (Parent -> 4), 6 dictionary pointing at the page tree.
  built_file src = BuildPdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /Annots [4 0 R] >>",
       "<< /Type /Annot /P 3 0 R /Popup 5 0 R /T (a) >>",
       "<< /Type /Annot /Subtype /Popup /Parent 4 0 R >>", "<< /Tree 2 0 R /Self 6 0 R >>"});
  opened s(src.data);
  ASSERT_EQ(s.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document dest;
  dest.CreateNewDoc();  // objects 1..3
  pdf_objnum_map map;

  pdf_reference* annot_ref = RefTo(s.doc(), 4);
  uint32_t annot = PDF_GetNewRefObjNum(&dest, annot_ref, &map);
  ASSERT_GT(annot, 3u);
  pdf_dictionary* copy = dest.GetIndirectObject(annot)->GetDict();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsModified());
  EXPECT_EQ(copy->GetString("T"), "a");
  // The page reference does not survive: it points at object 0.
  pdf_reference* p = static_cast<pdf_reference*>(copy->GetElement("P"));
  ASSERT_EQ(p->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(p->GetRefObjNum(), 0u);
  EXPECT_EQ(p->GetObjList(), &dest);
  // The popup and the annotation refer to each other, copied once each.
  pdf_dictionary* popup = copy->GetDict("Popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->GetString("Subtype"), "Popup");
  EXPECT_EQ(popup->GetDict("Parent"), copy);
  // The same source object again gives the same number and no new copy.
  uint32_t last = dest.GetLastObjNum();
  EXPECT_EQ(PDF_GetNewRefObjNum(&dest, annot_ref, &map), annot);
  EXPECT_EQ(dest.GetLastObjNum(), last);
  // A reference to a page-tree node keeps its number, uncopied; a
  // self-reference ends.
  pdf_reference* other_ref = RefTo(s.doc(), 6);
  uint32_t other = PDF_GetNewRefObjNum(&dest, other_ref, &map);
  pdf_dictionary* other_copy = dest.GetIndirectObject(other)->GetDict();
  EXPECT_EQ(static_cast<pdf_reference*>(other_copy->GetElement("Tree"))->GetRefObjNum(), 2u);
  EXPECT_EQ(other_copy->GetDict("Self"), other_copy);
  // A reference that resolves to nothing gives 0.
  pdf_reference* missing = RefTo(s.doc(), 77);
  EXPECT_EQ(PDF_GetNewRefObjNum(&dest, missing, &map), 0u);
  EXPECT_EQ(PDF_GetNewRefObjNum(&dest, nullptr, &map), 0u);
  for (pdf_reference* r : {annot_ref, other_ref, missing}) r->Destroy();
}

TEST(Import, UpdateObjRefsWalksArraysDictionariesAndStreams) {
  context_scope ctx;
  built_file src = BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Count 0 /Kids [] >>", "(three)", "[3 0 R 3 0 R]"});
  opened s(src.data);
  ASSERT_EQ(s.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document dest;
  dest.CreateNewDoc();
  pdf_objnum_map map;
  pdf_dictionary* tree = new pdf_dictionary;
  pdf_array* array = new pdf_array;
  array->AddReference(s.doc(), 4);
  array->Add(new pdf_null);
  tree->SetAt("A", array);
  pdf_dictionary* sdict = new pdf_dictionary;
  sdict->SetAtReference("R", s.doc(), 3);
  tree->SetAt("S", new pdf_stream(nullptr, 0, sdict));
  dest.AddIndirectObject(tree);
  EXPECT_TRUE(PDF_UpdateObjRefs(tree, &dest, &map));
  pdf_array* copied = tree->GetArray("A")->GetArray(0);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->GetString(0), "three");
  EXPECT_EQ(copied->GetDict(0), nullptr);
  // Object 3 was copied once, for the array and for the stream.
  uint32_t three = static_cast<pdf_reference*>(copied->GetElement(0))->GetRefObjNum();
  EXPECT_EQ(static_cast<pdf_reference*>(copied->GetElement(1))->GetRefObjNum(), three);
  EXPECT_EQ(static_cast<pdf_reference*>(sdict->GetElement("R"))->GetRefObjNum(), three);
}

// A long chain of objects (each refers to the next) is copied without deep
// recursion.
TEST(Import, LongChainsCopyWithoutRecursion) {
  context_scope ctx;
  const int n = 20000;
  std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Count 0 /Kids [] >>"};
  for (int i = 3; i <= n; i++) bodies.push_back("<< /Next " + std::to_string(i + 1) + " 0 R >>");
  opened s(BuildPdf(bodies).data);
  ASSERT_EQ(s.result(), PDFPARSE_ERROR_SUCCESS);
  pdf_document dest;
  pdf_objnum_map map;
  pdf_reference* first = RefTo(s.doc(), 3);
  uint32_t copied = PDF_GetNewRefObjNum(&dest, first, &map);
  EXPECT_NE(copied, 0u);
  EXPECT_EQ(dest.GetLastObjNum(), (uint32_t)(n - 2));
  first->Destroy();
}

namespace {
int g_factory_calls = 0;
void* g_factory_arg = nullptr;
pdf_securityhandler* Factory(void* arg) {
  g_factory_calls++;
  g_factory_arg = arg;
  return nullptr;
}
int g_reported = 0;
void Report(int code, const char*) { g_reported = code; }
}  // namespace

TEST(ModuleMgr, MadeByTheLibraryContext) {
  context_scope ctx;
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->GetLexerWindowSize(), 512u);
  EXPECT_NE(mgr->GetPageModule(), nullptr);
  EXPECT_NE(mgr->GetRenderModule(), nullptr);
  pdf_page_module* old = mgr->GetPageModule();
  mgr->InitPageModule();
  EXPECT_NE(mgr->GetPageModule(), nullptr);
  (void)old;
  mgr->ReportError(5, "nothing set");
  mgr->SetErrorReportFunc(Report);
  mgr->ReportError(7, "set");
  EXPECT_EQ(g_reported, 7);
  mgr->SetErrorReportFunc(nullptr);
}

TEST(ModuleMgr, SecurityHandlerRegistry) {
  context_scope ctx;
  pdf_module_mgr* mgr = pdf_module_mgr::Get();
  ASSERT_NE(mgr, nullptr);
  g_factory_calls = 0;
  EXPECT_EQ(mgr->CreateSecurityHandler("Mine"), nullptr);
  EXPECT_EQ(g_factory_calls, 0);
  mgr->RegisterSecurityHandler("Mine", Factory, nullptr);
  g_factory_arg = &g_factory_calls;
  mgr->CreateSecurityHandler("Mine");
  EXPECT_EQ(g_factory_calls, 1);
  EXPECT_EQ(g_factory_arg, nullptr);
  int arg = 0;
  // A null factory removes the name; the argument is stored all the same.
  mgr->RegisterSecurityHandler("Mine", nullptr, &arg);
  EXPECT_EQ(mgr->CreateSecurityHandler("Mine"), nullptr);
  EXPECT_EQ(g_factory_calls, 1);
  mgr->RegisterSecurityHandler("Mine", Factory, nullptr);
  mgr->CreateSecurityHandler("Mine");
  EXPECT_EQ(g_factory_arg, &arg);
  mgr->RegisterSecurityHandler("Mine", nullptr, nullptr);
}
