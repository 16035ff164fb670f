// Damaged handwritten-reason pictures: whatever image a signed file holds
// for a signature's reason, showing it gives a picture or a null image and
// neither crashes nor hangs.
#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../input_mutation.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "pdf_open_test_util.h"

namespace {

// The /Length written is the exact byte count of the data. The newline before "endstream" is not
// part of it.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

// A seed is the image dictionary's entries, a byte 1, then its data; the
// mask (object 6) is a 2x1 grey image.
std::string Seed(const std::string& dict, const std::string& data) { return dict + '\x01' + data; }

// Each input is built into a complete PDF and goes through parsing, the signature field and
// LoadReasonPic, so the picture decoder sees the damage as it would in an opened file.
TEST(SignatureValueMutation, DamagedReasonPicturesGiveNullImages) {
  const std::vector<std::string> seeds = {
      Seed("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
           "/SMask 6 0 R",
           std::string("\xFF\x00\x00\x00\x00\xFF", 6)),
      Seed("/Subtype /Image /Width 3 /Height 2 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
           "/BitsPerComponent 1 /Decode [1 0] /Mask [0 0]",
           std::string("\xA0\x40", 2)),
      Seed("/Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceCMYK /BitsPerComponent 16 "
           "/Filter /ASCIIHexDecode /SMask 6 0 R",
           "00FF00FF00FF00FF 0000111122223333 FFFF0000FFFF0000 0102030405060708>"),
      Seed("/Subtype /Image /Width 4 /Height 1 /ImageMask true /Decode [1 0]",
           std::string("\xF0", 1)),
  };
  pdfopen::context_scope ctx;  // images decode with the page module
  int runs = mutation::Run("reasonpic", seeds, [](const std::string& input) {
    // The first byte 1 splits the input. If a mutation removed it, find gives npos, the whole
    // input becomes the dictionary and the data is empty.
    size_t cut = input.find('\x01');
    std::string dict = input.substr(0, cut);
    std::string data = cut == std::string::npos ? "" : input.substr(cut + 1);
    // Bodies are numbered from 1 in this order, which makes the damaged image object 5 and the
    // intact mask object 6, the number the seeds name in /SMask.
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
        "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
        "<< /FT /Sig /T (Sig1) /Type /Annot /Subtype /Widget /Rect [0 0 0 0] /P 3 0 R >>",
        Stream(dict, data),
        Stream("/Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
               std::string("\xFF\x80", 2)),
    };
    std::string file = pdfopen::BuildPdf(bodies).data;
    pdf_parser parser;
    // Damage that stops the file from parsing counts as a pass, since no picture is ever asked
    // for.
    if (parser.StartParse((const unsigned char*)file.data(), (unsigned)file.size()) !=
        PDFPARSE_ERROR_SUCCESS)
      return true;
    pdf_document* doc = parser.GetDocument();
    pdf_object* field = doc->GetIndirectObject(4);
    pdf_object* image = doc->GetIndirectObject(5);
    // A damaged dictionary can turn object 5 into something other than a stream. The type check
    // here is what makes the static_cast below valid.
    if (!field || !field->GetDict() || !image || image->GetType() != PDFOBJ_STREAM) return true;
    CSG_SignatureValueField sig(doc, field->GetDict());
    CSG_SignatureV value(&sig);
    value.SetReasonStream(static_cast<pdf_stream*>(image));
    QImage picture = value.LoadReasonPic();
    // A decoded picture must be ARGB32 with both sides above zero. Any other non-null image fails
    // the input.
    return picture.isNull() || (picture.format() == QImage::Format_ARGB32 && picture.width() > 0 &&
                                picture.height() > 0);
  });
  // With four seeds this asks for at least five runs, so a loop that never got past the seeds
  // would not pass.
  EXPECT_GT(runs, (int)seeds.size());
}

}  // namespace
