// Handwriting values: a Base64 JPEG stored as a field's value, the locks it
// sets and clears, refusals that leave nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "form_fixture.h"
#include "notify_stub.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_sigfield.h"
#include "test_support.h"
#include "vx/vx_dib.h"

using formdump::U8;
using namespace formfix;

namespace {

// H (4) takes handwriting and locks A (5) and X (6, read-only).
std::string HwDoc(const std::string& h_value = "") {
  return Doc("4 0 R 5 0 R 6 0 R", {"4 0 R 5 0 R 6 0 R"},
             {"<< /T (H) /FT /Tx /Subtype /Widget /Rect [0 0 99 20] /Tabrix << /HW true >> "
              "/Lock << /Type /SigFieldLock /Action /Include /Fields [(A) (X)] >> " +
                  h_value + " >>",
              "<< /T (A) /FT /Tx /Subtype /Widget /Rect [0 30 99 50] >>",
              "<< /T (X) /FT /Tx /Ff 1 /Subtype /Widget /Rect [0 60 99 80] >>"});
}

std::string Jpeg() {
  std::string b64;
  vxtest::RunCommand("convert -size 16x8 xc:blue jpg:- | base64 -w0", &b64);
  return b64;
}

std::string ReadOnly(pdf_interactive_form& form) {
  std::string out;
  for (int i = 1; i < form.CountFields(); i++)
    out += U8(form.GetField(i)->GetFullName()) + "=" +
           std::to_string(form.GetField(i)->GetFieldFlags() & 1) + " ";
  return out;
}

std::string PrevReadonly(pdf_form_field* f) {
  vx_objectarray_tmpl<vx_wstring> names;
  if (!pdf_signature_field(f->GetFieldDict()).GetSignaturePrevReadOnly(names)) return "(none)";
  std::string out;
  for (int i = 0; i < names.GetSize(); i++) out += (i ? "," : "") + U8(names[i]);
  return out;
}

// The stored data, through base64 -d, is a picture identify reads as JPEG.
TEST(Handwriting, StoredJpegReadByIdentify) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("identify");
  VX_REQUIRE_TOOL("qpdf");
  std::string b64 = Jpeg();
  ASSERT_FALSE(b64.empty());
  context_scope ctx;
  opened f(HwDoc());
  pdf_interactive_form form(f.doc());
  pdf_form_field* h = form.GetField(0);
  ASSERT_TRUE(h->SetFieldHWBase64Value(vx_string(b64.data(), (int)b64.size()), "D:20260102"));
  EXPECT_TRUE(h->IsFieldValueHW());
  EXPECT_EQ(pdftest::Str(h->GetFieldValueHWFormat()), "Base64");
  EXPECT_EQ(U8(h->GetFieldValue()), "");
  EXPECT_EQ(pdftest::Str(h->GetFieldStreamValue()->GetDict()->GetString("M")), "D:20260102");
  // The signing time reads back from the stream, as it was written.
  pdf_datetime written;
  written.FromPDFDatetimeString("D:20260102");
  EXPECT_TRUE(pdf_signature_field(h->GetFieldDict()).GetSignatureSignedTime() == written);
  EXPECT_FALSE(pdf_signature_field(h->GetFieldDict()).GetSignatureSignedSystemTime().IsEmpty());
  pdf_object* ref = h->GetFieldDict()->GetElement("V");
  ASSERT_EQ(ref->GetType(), PDFOBJ_REFERENCE);
  uint32_t num = ((pdf_reference*)ref)->GetRefObjNum();
  std::string path = vxtest::ScratchDir() + "/hw.pdf";
  {
    pdf_creator creator(f.doc());
    ASSERT_TRUE(creator.Create(path.c_str()));
  }
  std::string out;
  vxtest::RunCommand("qpdf --show-object=" + std::to_string(num) + " --filtered-stream-data " +
                         vxtest::ShellQuote(path) + " | base64 -d | identify -",
                     &out);
  EXPECT_NE(out.find("JPEG 16x8"), std::string::npos) << out;
}

TEST(Handwriting, StoreTwiceClearAndRefuse) {
  struct row {
    const char* what;
    std::function<int(pdf_form_field*)> act;
    int result;
    const char* flags;   // A and X read-only bits after the act
    const char* prev;    // PrevReadonly of the value after the act
    bool handwriting;    // V is a handwriting value after the act
    bool objects_added;  // the document got new objects
  };
  std::vector<row> rows = {
      {"store", [](pdf_form_field* h) { return h->SetFieldHWBase64Value("QUJD", "t"); }, 1,
       "A=1 X=1 ", "X", true, true},
      {"store twice keeps X in PrevReadonly",
       [](pdf_form_field* h) {
         h->SetFieldHWBase64Value("QUJD", "t1");
         return h->SetFieldHWBase64Value("REVG", "t2");
       },
       1, "A=1 X=1 ", "X", true, true},
      {"clear unlocks all but X",
       [](pdf_form_field* h) {
         h->SetFieldHWBase64Value("QUJD", "t");
         return h->ClearFieldHWValue();
       },
       1, "A=0 X=1 ", "(none)", false, true},
      {"store refused makes nothing",
       [](pdf_form_field* h) {
         answering_notify no(-1);
         h->GetInterForm()->SetFormNotify(&no);
         int r = h->SetFieldHWBase64Value("QUJD", "t", 1);
         h->GetInterForm()->SetFormNotify(nullptr);
         return r;
       },
       0, "A=0 X=1 ", "(none)", false, false},
      {"clear refused keeps the value",
       [](pdf_form_field* h) {
         h->SetFieldHWBase64Value("QUJD", "t");
         answering_notify no(-1);
         h->GetInterForm()->SetFormNotify(&no);
         int r = h->ClearFieldHWValue(1);
         h->GetInterForm()->SetFormNotify(nullptr);
         return r;
       },
       0, "A=1 X=1 ", "X", true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    context_scope ctx;
    opened f(HwDoc());
    pdf_interactive_form form(f.doc());
    pdf_form_field* h = form.GetField(0);
    uint32_t last = f.doc()->GetLastObjNum();
    EXPECT_EQ(r.act(h), r.result);
    EXPECT_EQ(ReadOnly(form), r.flags);
    EXPECT_EQ(PrevReadonly(h), r.prev);
    EXPECT_EQ((bool)h->IsFieldValueHW(), r.handwriting);
    EXPECT_EQ(f.doc()->GetLastObjNum() != last, r.objects_added);
  }
}

// A bitmap becomes an image value; one the image writer refuses stores
// nothing.
TEST(Handwriting, BitmapValues) {
  struct row {
    int width, height;
    int result;
  };
  for (const row& r : std::vector<row>{{8, 4, 1}, {0, 0, 0}}) {
    SCOPED_TRACE(r.width);
    context_scope ctx;
    opened f(HwDoc());
    pdf_interactive_form form(f.doc());
    pdf_form_field* h = form.GetField(0);
    vx_dib dib;
    if (r.width) {
      ASSERT_TRUE(dib.Create(r.width, r.height, VX_DIB_Rgb));
      dib.Clear(0xFF0000FF);
    }
    uint32_t last = f.doc()->GetLastObjNum();
    EXPECT_EQ(h->SetFieldHWValue(&dib, 96, 72, "D:7"), r.result);
    EXPECT_EQ((bool)h->IsFieldValueHW(), r.result == 1);
    if (r.result) {
      pdf_dictionary* d = h->GetFieldStreamValue()->GetDict();
      EXPECT_EQ(d->GetInteger("Width"), 8);
      EXPECT_EQ(d->GetInteger("Height"), 4);
      EXPECT_EQ(d->GetNumber("HDPI"), 96);
      EXPECT_EQ(d->GetNumber("VDPI"), 72);
      EXPECT_EQ(pdftest::Str(h->GetFieldValueHWFormat()), "");
      EXPECT_EQ(ReadOnly(form), "A=1 X=1 ");
    } else {
      EXPECT_EQ(f.doc()->GetLastObjNum(), last);
      EXPECT_EQ(ReadOnly(form), "A=0 X=1 ");
    }
  }
}

// Clearing acts on handwriting only: a typed value and the locks stay.
TEST(Handwriting, ClearLeavesPlainTextAlone) {
  context_scope ctx;
  opened f(HwDoc("/V (typed)"));
  pdf_interactive_form form(f.doc());
  pdf_form_field* h = form.GetField(0);
  form.GetField(1)->SetReadOnly(TRUE);
  EXPECT_FALSE(h->ClearFieldHWValue());
  EXPECT_EQ(U8(h->GetFieldValue()), "typed");
  EXPECT_EQ(ReadOnly(form), "A=1 X=1 ");
}

}  // namespace
