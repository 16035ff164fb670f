// The object model: getters, setters, change tracking, comparison and copies.
#include <gtest/gtest.h>

#include <memory>

#include "pdf/pdf_objects.h"
#include "pdf_test_util.h"
#include "vx/vx_coordinates.h"

using pdftest::Parse;
using pdftest::Str;
using pdftest::Write;

using obj_ptr = std::unique_ptr<pdf_object, pdftest::destroyer>;

// The getters never fail: a kind that has no such value gives 0 or an empty string. The boolean is
// added first so that -5 becomes object 2, which "2 0 R" then reads through the reference. Object
// 9 does not exist and reads like null.
TEST(PdfObjects, ScalarGetters) {
  pdf_indirect_objects table;
  pdf_boolean* f = new pdf_boolean(FALSE);
  table.AddIndirectObject(f);
  pdf_number* n = new pdf_number(-5);
  table.AddIndirectObject(n);
  struct Case {
    const char* text;
    int integer;
    float number;
    const char* string;
  } cases[] = {
      {"true", 1, 0, "true"},  {"false", 0, 0, "false"},    {"-5", -5, -5, "-5"},
      {"2.9", 2, 2.9f, "2.9"}, {"-2.9", -2, -2.9f, "-2.9"}, {"(abc)", 0, 0, "abc"},
      {"/Name", 0, 0, "Name"}, {"<<>>", 0, 0, ""},          {"[1]", 0, 0, ""},
      {"null", 0, 0, ""},      {"2 0 R", -5, -5, "-5"},     {"9 0 R", 0, 0, ""},
  };
  // The integer getter cuts the fraction off towards zero: 2.9 gives 2 and -2.9 gives -2, where
  // rounding down would give -3.
  for (const auto& c : cases) {
    obj_ptr obj(Parse(c.text, &table));
    ASSERT_TRUE(obj) << c.text;
    EXPECT_EQ(obj->GetInteger(), c.integer) << c.text;
    EXPECT_FLOAT_EQ(obj->GetNumber(), c.number) << c.text;
    EXPECT_EQ(Str(obj->GetString()), c.string) << c.text;
  }
}

// The default passed to a getter stands in for a missing key. A key that is present with the wrong
// kind of value gives the plain zero instead, as "N" shows with 0 rather than 7.
TEST(PdfObjects, DictionaryGetters) {
  pdf_indirect_objects table;
  table.AddIndirectObject(new pdf_boolean(FALSE));  // 1
  table.AddIndirectObject(new pdf_number(42));      // 2
  obj_ptr parsed(
      Parse("<</B true /R 1 0 R /N /Name /I 2 0 R /F 1.5 /A [0 0 612 792] /A3 [1 2 3]"
            " /M [2 0 0 2 10 20] /M5 [1 2 3 4 5] /S (text) /D <</X 1>> /T <FEFF00410042>>>",
            &table));
  ASSERT_TRUE(parsed);
  pdf_dictionary* d = parsed->GetDict();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetBoolean("B", FALSE), TRUE);
  // Object 1 holds false, so following the reference would give FALSE. The TRUE seen here is the
  // default. GetInteger differs and reads 42 through "I".
  EXPECT_EQ(d->GetBoolean("R", TRUE), TRUE);  // references are not followed here
  EXPECT_EQ(d->GetBoolean("Missing", TRUE), TRUE);
  EXPECT_EQ(d->GetInteger("N", 7), 0);  // present but not a number
  EXPECT_EQ(d->GetInteger("Missing", 7), 7);
  EXPECT_EQ(d->GetInteger("I"), 42);
  EXPECT_FLOAT_EQ(d->GetNumber("F"), 1.5f);
  EXPECT_EQ(Str(d->GetString("Missing", "def")), "def");
  EXPECT_EQ(Str(d->GetString("N")), "Name");
  // The string starts with the byte order mark FEFF, so the rest is read as UTF-16: 0041 is A and
  // 0042 is B.
  EXPECT_EQ(pdftest::WStr(d->GetUnicodeText("T")), L"AB");
  EXPECT_TRUE(d->GetDict("D"));
  EXPECT_FALSE(d->GetDict("A"));
  EXPECT_TRUE(d->GetArray("A"));
  EXPECT_TRUE(d->KeyExist("S"));
  EXPECT_FALSE(d->KeyExist("s"));

  // The four numbers are taken as left, bottom, right, top.
  pdf_rect r = d->GetRect("A");
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 0);
  EXPECT_EQ(r.right, 612);
  EXPECT_EQ(r.top, 792);
  // Three numbers do not make a rectangle, and the result is all zero instead of being filled in
  // part.
  pdf_rect zero = d->GetRect("A3");
  EXPECT_EQ(zero.left + zero.right + zero.bottom + zero.top, 0);
  vx_matrix m = d->GetMatrix("M");
  EXPECT_EQ(m.a, 2);
  EXPECT_EQ(m.d, 2);
  EXPECT_EQ(m.e, 10);
  EXPECT_EQ(m.f, 20);
  // A matrix that lacks its sixth number becomes the identity, not zeros, so applying it changes
  // nothing.
  vx_matrix identity = d->GetMatrix("M5");
  EXPECT_EQ(identity.a, 1);
  EXPECT_EQ(identity.b, 0);
  EXPECT_EQ(identity.d, 1);
  EXPECT_EQ(identity.e, 0);
}

// The array has three elements, so valid indexes run from 0 to 2, and -1 and 3 probe just outside
// both ends. The typed getters turn the missing element into 0 or an empty string, so their
// callers need no range check.
TEST(PdfObjects, ArrayAccessOutOfRange) {
  obj_ptr a(Parse("[1 (x) /N]"));
  pdf_array* array = a->GetArray();
  ASSERT_TRUE(array);
  EXPECT_EQ(array->GetElement(-1), nullptr);
  EXPECT_EQ(array->GetElement(3), nullptr);
  EXPECT_EQ(array->GetInteger(5), 0);
  EXPECT_EQ(Str(array->GetString(1)), "x");
  EXPECT_EQ(Str(array->GetString(7)), "");
}

// Setting any value inside an indirect object marks that object, however
// deep the value sits, and no container in between.
TEST(PdfObjects, NestedEditsMarkOutermostObject) {
  // Each edit receives the dictionary of object 5 and changes one value at some depth below it.
  // The keys it uses have to exist in the text parsed in the loop.
  struct Edit {
    const char* name;
    void (*apply)(pdf_dictionary* root);
  } edits[] = {
      {"SetAtInteger top", [](pdf_dictionary* r) { r->SetAtInteger("X", 1); }},
      {"SetAt nested dict", [](pdf_dictionary* r) { r->GetDict("D")->SetAtName("K", "V"); }},
      {"RemoveAt nested dict", [](pdf_dictionary* r) { r->GetDict("D")->RemoveAt("E"); }},
      {"array AddInteger", [](pdf_dictionary* r) { r->GetArray("A")->AddInteger(4); }},
      {"array SetAt", [](pdf_dictionary* r) { r->GetArray("A")->SetAt(0, new pdf_number(9)); }},
      {"array RemoveAt", [](pdf_dictionary* r) { r->GetArray("A")->RemoveAt(1); }},
      {"array InsertAt", [](pdf_dictionary* r) { r->GetArray("A")->InsertAt(0, new pdf_null); }},
      {"dict in array in dict",
       [](pdf_dictionary* r) { r->GetDict("D")->GetArray("L")->GetDict(0)->SetAtBoolean("Z", 1); }},
      {"number SetInteger",
       [](pdf_dictionary* r) {
         static_cast<pdf_number*>(r->GetArray("A")->GetElement(2))->SetInteger(5);
       }},
      {"string SetString",
       [](pdf_dictionary* r) { r->GetDict("D")->GetElement("S")->SetString("new"); }},
      {"string SetUnicodeText",
       [](pdf_dictionary* r) { r->GetDict("D")->GetElement("S")->SetUnicodeText(L"\x221A"); }},
      {"reference SetRef",
       [](pdf_dictionary* r) {
         static_cast<pdf_reference*>(r->GetElement("P"))->SetRef(nullptr, 8);
       }},
      {"boolean",
       [](pdf_dictionary* r) { r->GetDict("D")->GetElement("B")->SetBooleanValue(FALSE); }},
      {"RemoveAll nested", [](pdf_dictionary* r) { r->GetDict("D")->RemoveAll(); }},
      {"ReplaceKey nested", [](pdf_dictionary* r) { r->GetDict("D")->ReplaceKey("E", "F"); }},
      {"SetAtRect nested",
       [](pdf_dictionary* r) { r->GetDict("D")->SetAtRect("R", pdf_rect(0, 1, 0, 1)); }},
  };
  // Every edit gets a fresh table, as many of them remove or replace values that later ones rely
  // on.
  for (const auto& e : edits) {
    pdf_indirect_objects table;
    // The size covers the 79 characters and the closing zero byte. It has to be changed together
    // with the text.
    pdf_object* root = table.ImportIndirectObject(
        (const unsigned char*)"5 0 obj <</A [1 2 3] /P 3 0 R /D <</E 1 /S (s) /B true /L [<</Q 1>>]>>>> endobj",
        80);
    ASSERT_TRUE(root) << e.name;
    // Importing sets the flags, so both the table and the nested dictionary start from a known
    // FALSE. Without this the checks after the edit would prove nothing.
    table.ClearModified();
    pdf_dictionary* nested = root->GetDict()->GetDict("D");
    nested->SetModified(FALSE);
    e.apply(root->GetDict());
    EXPECT_TRUE(root->IsModified()) << e.name;
    EXPECT_FALSE(nested->IsModified()) << e.name;
    EXPECT_TRUE(table.IsModified()) << e.name;
  }
}

// If SetAt destroyed the old value before storing the new one, n would be gone here, because both
// are the same object. Reading 3 at the end shows that it is still alive.
TEST(PdfObjects, SettingTheStoredObjectChangesNothing) {
  pdf_indirect_objects table;
  pdf_dictionary* d = new pdf_dictionary;
  table.AddIndirectObject(d);
  pdf_number* n = new pdf_number(3);
  d->SetAt("K", n);
  table.ClearModified();
  d->SetAt("K", n);  // neither destroyed nor marked
  EXPECT_FALSE(d->IsModified());
  EXPECT_EQ(d->GetInteger("K"), 3);
}

// The value of K goes from 1 to 2 through AddValue, which replaces instead of adding a second
// entry. Renaming L to K then drops the 2 and leaves the 3 of L as the one entry.
TEST(PdfObjects, DictionaryKeysAreUnique) {
  pdf_dictionary* d = new pdf_dictionary;
  obj_ptr owner(d);
  d->SetAtInteger("K", 1);
  d->AddValue("K", new pdf_number(2));
  d->SetAtInteger("L", 3);
  d->ReplaceKey("L", "K");
  EXPECT_EQ(d->GetCount(), 1);
  EXPECT_EQ(d->GetInteger("K"), 3);
  EXPECT_EQ(Write(d), "<</K 3>>");
  // Storing a null pointer removes the key.
  d->SetAt("K", nullptr);
  EXPECT_EQ(d->GetCount(), 0);
}

// An object with a number belongs to its table. A container that holds its pointer must leave it
// alone when the container is destroyed, and Release has no effect on it either.
TEST(PdfObjects, ContainersLeaveIndirectObjectsAlone) {
  pdf_indirect_objects table;
  pdf_dictionary* target = new pdf_dictionary;
  uint32_t num = table.AddIndirectObject(target);
  {
    // The owners in this block destroy the three containers when it ends, which is the moment the
    // target has to survive.
    obj_ptr array(new pdf_array);
    array->GetArray()->Add(target);  // held in place, not owned
    obj_ptr dict(new pdf_dictionary);
    // Passing the table makes the difference: SetAt and Add then store a reference, while the Add
    // above without a table keeps the bare pointer.
    dict->GetDict()->SetAt("T", target, &table);  // stored as a reference
    EXPECT_EQ(dict->GetDict()->GetElement("T")->GetType(), PDFOBJ_REFERENCE);
    EXPECT_EQ(dict->GetDict()->GetDict("T"), target);
    pdf_array* refs = new pdf_array;
    obj_ptr refs_owner(refs);
    refs->Add(target, &table);
    EXPECT_EQ(refs->GetElement(0)->GetType(), PDFOBJ_REFERENCE);
    // The array holds the object itself, yet the writer puts out a reference because the object
    // has a number.
    EXPECT_EQ(Write(array.get()), "[ " + std::to_string(num) + " 0 R]");
  }
  EXPECT_EQ(table.GetIndirectObject(num), target);  // still alive
  target->Release();                                // indirect: nothing happens
  EXPECT_EQ(table.GetIndirectObject(num), target);
}

TEST(PdfObjects, IsIdentical) {
  pdf_indirect_objects t1, t2;
  t1.AddIndirectObject(new pdf_number(7));
  // Numbers compare by kind as well as value, so the integer 1 differs from 1.0, while 1.0 and 1.
  // are the same real number. Arrays need the same length and order, and dictionaries need the
  // same keys in any order.
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"1", "1.0", false},
      {"1.0", "1.", true},
      {"(ab)", "<6162>", true},  // the hex flag is ignored
      {"/A", "(A)", false},
      {"[1 [2 /X]]", "[1 [2 /X]]", true},
      {"[1 2]", "[1 2 3]", false},
      {"<</A 1 /B [2]>>", "<</B [2] /A 1>>", true},
      {"<</A 1>>", "<</A 1 /B 2>>", false},
      {"<</A 1>>", "<</A 2>>", false},
      {"null", "null", true},
      {"true", "false", false},
  };
  for (const auto& c : cases) {
    obj_ptr a(Parse(c.a)), b(Parse(c.b));
    EXPECT_EQ(a->IsIdentical(b.get()), c.same) << c.a << " vs " << c.b;
  }
  // Object 5 exists in neither table, so these two are equal by their number alone, with nothing
  // resolved.
  obj_ptr r1(Parse("5 0 R", &t1)), r2(Parse("5 0 R", &t2));
  EXPECT_TRUE(r1->IsIdentical(r2.get()));  // tables are not compared
  // Object 1 of t1 is the number 7. The comparison has to resolve the reference whichever side it
  // stands on.
  obj_ptr ref(Parse("1 0 R", &t1)), seven(Parse("7"));
  EXPECT_TRUE(ref->IsIdentical(seven.get()));  // references resolve when kinds differ
  EXPECT_TRUE(seven->IsIdentical(ref.get()));
}

// Two references that point at each other never reach a value. Each getter has to give up and
// return its empty result instead of following the chain for ever.
TEST(PdfObjects, ReferenceCyclesEnd) {
  pdf_indirect_objects table;
  // 1 -> 2 -> 1
  pdf_reference* to2 = new pdf_reference(&table, 2);
  pdf_reference* to1 = new pdf_reference(&table, 1);
  // The numbers are chosen by hand because each reference must name the other's number before both
  // are stored.
  table.InsertIndirectObject(1, to2);
  table.InsertIndirectObject(2, to1);
  obj_ptr ref(new pdf_reference(&table, 1));
  EXPECT_EQ(ref->GetInteger(), 0);
  EXPECT_EQ(ref->GetNumber(), 0);
  EXPECT_EQ(Str(ref->GetString()), "");
  EXPECT_EQ(ref->GetDict(), nullptr);
  EXPECT_EQ(ref->GetArray(), nullptr);
  // The kinds differ here, which makes IsIdentical resolve the reference and run into the cycle.
  obj_ptr number(new pdf_number(1));
  EXPECT_FALSE(ref->IsIdentical(number.get()));
  obj_ptr copy(ref->Clone(TRUE));
  EXPECT_EQ(copy.get(), nullptr);
}

// Clone(FALSE) copies references as references, so the copy writes out the same text. Clone(TRUE)
// puts a copy of the target in place of each reference. In both cases the caller owns the result.
TEST(PdfObjects, CloneIsDirectAndDeep) {
  pdf_indirect_objects table;
  table.AddIndirectObject(new pdf_number(11));  // 1
  pdf_dictionary* self = new pdf_dictionary;    // 2 refers to itself
  table.AddIndirectObject(self);
  self->SetAtReference("Me", &table, 2);
  obj_ptr src(Parse("<</A [1 1 0 R 9 0 R (s) <41>] /R 1 0 R /S 2 0 R /M 9 0 R>>", &table));
  obj_ptr plain(src->Clone(FALSE));
  EXPECT_TRUE(plain->IsIdentical(src.get()));
  EXPECT_EQ(Write(plain.get()), Write(src.get()));
  // The copy stands alone: it has no container and starts unmodified.
  EXPECT_EQ(plain->GetContainer(), nullptr);
  EXPECT_FALSE(plain->IsModified());
  EXPECT_EQ(plain->GetDict()->GetArray("A")->GetElement(0)->GetContainer(), nullptr);

  obj_ptr deep(src->Clone(TRUE));
  // References became copies; the missing object 9 leaves an empty slot in
  // the array and no key in the dictionary; the self-reference ends.
  pdf_array* a = deep->GetDict()->GetArray("A");
  // The empty slot keeps the positions of the later elements, so the hex string is still found at
  // index 4.
  ASSERT_EQ(a->GetCount(), 5);
  EXPECT_EQ(a->GetElement(1)->GetType(), PDFOBJ_NUMBER);
  EXPECT_EQ(a->GetElement(2), nullptr);
  EXPECT_EQ(deep->GetDict()->GetInteger("R"), 11);
  EXPECT_FALSE(deep->GetDict()->KeyExist("M"));
  EXPECT_EQ(Write(deep->GetDict()->GetDict("S")), "<<>>");  // the cycle back to 2 ends
  // Here the object that refers to itself is the starting point, so the cycle must be noticed on
  // the first step down, and the key is left out.
  obj_ptr from_self(self->Clone(TRUE));
  EXPECT_EQ(Write(from_self.get()), "<<>>");
  // IsIdentical ignores the hex flag, so the flag needs a check of its own.
  EXPECT_EQ(static_cast<pdf_string*>(a->GetElement(4))->IsHex(), TRUE);
}

// Objects shared many times over (each level referring twice to the next)
// are copied within a bound instead of doubling per level.
TEST(PdfObjects, CloneOfSharedObjectsIsBounded) {
  pdf_indirect_objects table;
  // Full copying would double the arrays at each level: 1 at level 1, 2 at level 2, and 2 to the
  // power 39 at level 40, far too many for time or memory.
  const int levels = 40;
  for (int i = 1; i <= levels; i++) {
    pdf_array* a = new pdf_array;
    // A reference stores just the table and a number, so it may name object i + 1 before that
    // exists. The last array stays empty and ends the chain.
    if (i < levels) {
      a->AddReference(&table, i + 1);
      a->AddReference(&table, i + 1);
    }
    table.InsertIndirectObject(i, a);
  }
  obj_ptr copy(table.GetIndirectObject(1)->Clone(TRUE));
  ASSERT_TRUE(copy);
  // The bound does not shorten the top array, which keeps both of its elements.
  EXPECT_EQ(copy->GetArray()->GetCount(), 2);
}

// A numbered object yields a reference to itself, and a direct one, which has no number to refer
// to, yields an ordinary copy.
TEST(PdfObjects, CloneRef) {
  pdf_indirect_objects table;
  pdf_number* n = new pdf_number(3);
  uint32_t num = table.AddIndirectObject(n);
  obj_ptr ref(n->CloneRef(&table));
  ASSERT_EQ(ref->GetType(), PDFOBJ_REFERENCE);
  EXPECT_EQ(static_cast<pdf_reference*>(ref.get())->GetRefObjNum(), num);
  obj_ptr direct(Parse("[1]"));
  obj_ptr copy(direct->CloneRef(&table));
  EXPECT_TRUE(copy->IsIdentical(direct.get()));
}

TEST(PdfObjects, SetStringByKind) {
  // The object keeps its kind and reads the text accordingly. A boolean becomes false for "yes", a
  // number switches between integer and real with the text, and an array ignores the call. The
  // writer escapes the bracket in the string and the space in the name. It puts a space before
  // numbers and booleans to part them from the preceding token.
  struct Case {
    const char* object;
    const char* text;
    const char* written;
  } cases[] = {
      {"false", "true", " true"}, {"true", "yes", " false"}, {"1", "2.5", " 2.5"},
      {"1.5", "7", " 7"},         {"(a)", "b(", "(b\\()"},   {"/A", "B C", "/B#20C"},
      {"[1]", "x", "[ 1]"},
  };
  for (const auto& c : cases) {
    obj_ptr obj(Parse(c.object));
    obj->SetString(c.text);
    EXPECT_EQ(Write(obj.get()), c.written) << c.object;
  }
}

// Keys are written in the order they were set, so the expected text depends on the order of these
// calls. The fractions 0.5, 0.25 and -2.5 are exact in binary, so no rounding shows in the output.
TEST(PdfObjects, TypedSetters) {
  obj_ptr d(new pdf_dictionary);
  pdf_dictionary* dict = d->GetDict();
  dict->SetAtBoolean("B", TRUE);
  dict->SetAtInteger("I", -3);
  dict->SetAtNumber("N", 0.5f);
  dict->SetAtString("S", "x");
  dict->SetAtName("M", "A B");
  dict->SetAtReference("R", nullptr, 12);
  // The constructor takes left, right, bottom, top, but the array is written as left, bottom,
  // right, top: 0 0 612 792.
  dict->SetAtRect("Box", pdf_rect(0, 612, 0, 792));
  dict->SetAtMatrix("Mx", vx_matrix(1, 0, 0, 1, 0.25f, -2.5f));
  EXPECT_EQ(
      Write(d.get()),
      "<</B true/I -3/N 0.5/S(x)/M/A#20B/R 12 0 R /Box[ 0 0 612 792]/Mx[ 1 0 0 1 0.25 -2.5]>>");
  EXPECT_TRUE(d->IsModified());
}
