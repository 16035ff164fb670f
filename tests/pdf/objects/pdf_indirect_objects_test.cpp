// The indirect object table.
#include <gtest/gtest.h>

#include "pdf/pdf_objects.h"
#include "pdf_test_util.h"

using pdftest::Str;
using pdftest::Write;

// Hands the bytes over with an explicit length, so an empty text arrives as size 0. The table
// keeps an object that was imported, and the tests below never destroy one themselves.
static pdf_object* Import(pdf_indirect_objects& table, const std::string& text) {
  return table.ImportIndirectObject((const unsigned char*)text.data(), (uint32_t)text.size());
}

// New numbers follow the highest number in use, not the first gap: after object 1, the insert at
// 10 moves the last number to 10, so the next added object becomes 11 rather than 2.
TEST(PdfIndirectObjects, AddInsertDeleteRelease) {
  pdf_indirect_objects table;
  pdf_number* a = new pdf_number(1);
  EXPECT_EQ(table.AddIndirectObject(a), 1u);
  EXPECT_TRUE(a->IsModified());
  EXPECT_EQ(table.AddIndirectObject(a), 1u);  // already numbered
  EXPECT_EQ(table.GetLastObjNum(), 1u);

  pdf_null* ignored = new pdf_null;
  table.InsertIndirectObject(0, ignored);  // ignored: the caller still owns it
  ignored->Destroy();
  pdf_number* b = new pdf_number(2);
  table.InsertIndirectObject(10, b);
  EXPECT_EQ(b->GetObjNum(), 10u);
  EXPECT_FALSE(b->IsModified());
  EXPECT_EQ(table.GetLastObjNum(), 10u);
  pdf_number* c = new pdf_number(3);
  table.InsertIndirectObject(10, c);  // replaces and destroys b
  EXPECT_EQ(table.GetIndirectObject(10), c);
  EXPECT_EQ(table.AddIndirectObject(new pdf_null), 11u);

  // Deleting drops the object but keeps its type on record, while number 99, which was never used,
  // has type 0.
  table.DeleteIndirectObject(10);
  EXPECT_EQ(table.GetIndirectObject(10), nullptr);
  EXPECT_EQ(table.GetIndirectType(10), PDFOBJ_NUMBER);  // still known
  table.ReleaseIndirectObject(1);
  EXPECT_EQ(table.GetIndirectObject(1), nullptr);  // no parser to load it again
  EXPECT_EQ(table.GetIndirectObject(0), nullptr);
  EXPECT_EQ(table.GetIndirectType(99), 0);
}

TEST(PdfIndirectObjects, InsertOfNumberZeroDoesNothing) {
  pdf_indirect_objects table;
  // The table does not take the object, so its number stays 0 and the test has to destroy it.
  pdf_null* n = new pdf_null;
  table.InsertIndirectObject(0, n);
  EXPECT_EQ(n->GetObjNum(), 0u);
  EXPECT_EQ(table.GetLastObjNum(), 0u);
  n->Destroy();
}

TEST(PdfIndirectObjects, ImportIndirectObject) {
  pdf_indirect_objects table;
  pdf_object* first = Import(table, "7 0 obj <</K 1>> endobj");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetObjNum(), 7u);
  EXPECT_EQ(table.GetIndirectObject(7), first);
  EXPECT_EQ(Import(table, "7 0 obj [1 2 3] endobj"), first);  // the stored one
  EXPECT_EQ(table.GetLastObjNum(), 7u);
  // One fault for each text: a number that is no number, the number zero, a misspelt keyword, no
  // body, a stray bracket, and no text at all.
  struct Bad {
    const char* text;
  } bad[] = {{"x 0 obj 1"}, {"0 0 obj 1"}, {"8 0 bj 1"}, {"8 0 obj"}, {"8 0 obj ]"}, {""}};
  for (const auto& b : bad) EXPECT_EQ(Import(table, b.text), nullptr) << b.text;
  // Three of the bad texts carry number 8, so an entry left behind by a failed import would show
  // up here.
  EXPECT_EQ(table.GetIndirectObject(8), nullptr);
  pdf_object* stream = Import(table, "9 0 obj <</Length 3>>stream\nabc\nendstream endobj");
  ASSERT_TRUE(stream && stream->GetType() == PDFOBJ_STREAM);
  EXPECT_TRUE(static_cast<pdf_stream*>(stream)->IsMemoryBased());
}

// The import itself leaves the table modified. The flag is therefore cleared first, so that the
// later TRUE can only come from the edit inside the dictionary.
TEST(PdfIndirectObjects, ModifiedFlags) {
  pdf_indirect_objects table;
  pdf_object* d = Import(table, "4 0 obj <</A 1>> endobj");
  ASSERT_TRUE(d);
  EXPECT_TRUE(table.IsModified());
  table.ClearModified();
  EXPECT_FALSE(table.IsModified());
  d->GetDict()->SetAtInteger("B", 2);
  EXPECT_TRUE(table.IsModified());
}

// A deleted object is still visited: its entry stays in the table and holds an object whose number
// is the deleted marker. Code that walks the table has to test for that marker before using an
// entry.
TEST(PdfIndirectObjects, Iteration) {
  pdf_indirect_objects table;
  table.AddIndirectObject(new pdf_number(1));
  table.AddIndirectObject(new pdf_number(2));
  table.DeleteIndirectObject(2);
  int live = 0, deleted = 0;
  VX_POSITION pos = table.GetStartPosition();
  while (pos) {
    uint32_t num;
    pdf_object* obj;
    // Moves pos on to the next entry, and the loop ends when pos becomes null.
    table.GetNextAssoc(pos, num, obj);
    if (obj->GetObjNum() == PDF_DELETED_OBJNUM)
      deleted++;
    else
      live++;
  }
  EXPECT_EQ(live, 1);
  EXPECT_EQ(deleted, 1);
}

TEST(PdfIndirectObjects, ImportExternalObjectRenumbersAndBreaksCycles) {
  pdf_indirect_objects other;
  // 1: page whose Parent (2) lists it back in Kids; 3: a shared resource.
  Import(other, "1 0 obj <</Type/Page/Parent 2 0 R/Res 3 0 R/Missing 9 0 R>> endobj");
  Import(other, "2 0 obj <</Type/Pages/Kids[1 0 R]/Res 3 0 R>> endobj");
  Import(other, "3 0 obj <</Font/F1>> endobj");
  pdf_indirect_objects mine;
  // Shifts the numbering, so that old and new numbers cannot match merely because both tables
  // start at 1.
  mine.AddIndirectObject(new pdf_null);  // takes number 1 here
  vx_map_tmpl<unsigned int, unsigned int> numbers;
  // The map is filled with old number to new number for what gets copied. The import follows
  // references, so asking for the page also brings in objects 2 and 3.
  pdf_object* page = mine.ImportExternalObject(other.GetIndirectObject(1), &numbers);
  ASSERT_TRUE(page);
  unsigned int n1 = 0, n2 = 0, n3 = 0;
  ASSERT_TRUE(numbers.Lookup(1, n1));
  ASSERT_TRUE(numbers.Lookup(2, n2));
  ASSERT_TRUE(numbers.Lookup(3, n3));
  EXPECT_EQ(page->GetObjNum(), n1);
  // The null has number 1 and the three copies take 2 to 4, so the reference to the absent object
  // 9 used up no number.
  EXPECT_EQ(mine.GetLastObjNum(), 4u);  // three imports after the null
  pdf_dictionary* parent = page->GetDict()->GetDict("Parent");
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->GetObjNum(), n2);
  EXPECT_EQ(parent->GetArray("Kids")->GetDict(0), page);  // the cycle closes on the copy
  EXPECT_EQ(parent->GetDict("Res"), page->GetDict()->GetDict("Res"));  // imported once
  EXPECT_EQ(Str(page->GetDict()->GetDict("Res")->GetString("Font")), "F1");
  EXPECT_TRUE(page->IsModified());
}
