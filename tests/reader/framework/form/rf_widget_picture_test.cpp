// Picture, handwriting and rich-text appearances, checked in the streams
// and, after saving, by poppler (pdfimages, pdftotext) and qpdf.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdint.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "../document/docmodel_fixture.h"
#include "framework/base/qv_utility.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/form/rf_widget_picture.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_stream_acc.h"
#include "vx/vx_dib.h"

namespace {

using docfix::open_doc;
using docfix::W;

// Tells two results apart that matter below: "(none)" means there is no stream at all, while ""
// means the stream exists but has no data or could not be loaded. A check against "" therefore
// also proves that an N is present.
std::string Content(pdf_stream* stream) {
  if (!stream) return "(none)";
  pdf_stream_acc acc;
  if (!acc.LoadAllData(stream) || !acc.GetData()) return "";
  return std::string(reinterpret_cast<const char*>(acc.GetData()), acc.GetSize());
}

// Gives null when the widget has no AP. The picture and handwriting fields of the fixture start
// without one, so null after a reset means that nothing was written.
pdf_stream* Normal(CRF_Widget* widget) {
  pdf_dictionary* ap = widget->GetAnnotDict()->GetDict("AP");
  return ap ? ap->GetStream("N") : nullptr;
}

// The exit status is dropped. A command that fails shows up as missing text or missing rows in the
// caller's check.
std::string Output(const std::string& command) {
  std::string out;
  vxtest::RunCommand(command, &out);
  return out;
}

// The image rows of `pdfimages -list` (after its two header lines).
std::vector<std::string> ImageRows(const std::string& path) {
  std::string out = Output("pdfimages -list " + vxtest::ShellQuote(path) + " 2>/dev/null");
  std::vector<std::string> rows;
  size_t start = 0;
  int line = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a newline still counts: end becomes the size, and start then moves one
    // past it, which ends the loop.
    if (end == std::string::npos) end = out.size();
    // The counter moves on for blank lines too, so the two skipped lines are the first two of the
    // output whatever they hold. With no output at all the result is empty, the same as for a
    // document without pictures.
    if (line++ >= 2 && end > start) rows.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

// The fixture's pages are 100 x 100; the boxes may reach beyond them, only
// the streams matter.
std::string FieldsPdf(const std::string& file) {
  // The bodies become objects 5, 6, 7 and so on in the order given, so inserting one shifts the
  // numbers used in /AP and in the page and field lists below. Ff 1048576 is 0x100000, the
  // file-select flag, and 33554432 is 0x2000000, the rich-text flag. Object 8 serves as the N of
  // both "rich" and "wide".
  std::vector<std::string> bodies = {
      // 5: a picture field 200 x 100; 6: the same in a tall box
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1048576 /T (pic) /Rect [0 0 200 100] /DA "
      "(/Helv 0 Tf 0 g) >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 1048576 /T (tall) /Rect [0 0 100 200] /DA "
      "(/Helv 0 Tf 0 g) >>",
      // 7: rich text with an old appearance
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 33554432 /T (rich) /Rect [0 0 120 30] "
      "/DA (/Helv 12 Tf 0 g) /AP << /N 8 0 R >> >>",
      "<< /Length 5 >>\nstream\nold\n\nendstream",
      // 9: handwriting
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (hw) /Rect [0 0 100 50] /DA (/Helv 0 Tf 0 g) >>",
      // 10: rich text in a box no page can have
      "<< /Type /Annot /Subtype /Widget /FT /Tx /Ff 33554432 /T (wide) /Rect [0 0 20000 30] "
      "/DA (/Helv 12 Tf 0 g) /AP << /N 8 0 R >> >>",
  };
  // Object 8 is missing from both lists because it is an appearance stream and not a widget. The
  // second page lists no widgets.
  return docfix::WriteDoc(file, {"5 0 R 6 0 R 7 0 R 9 0 R 10 0 R", ""}, bodies,
                          "/AcroForm << /Fields [5 0 R 6 0 R 7 0 R 9 0 R 10 0 R] >>");
}

// A document opened with the reader's own handlers, plus its form layer. The lambda uses only the
// reader held by the base, because form is a member of the derived part and is not set up until
// the base is complete. If the document does not open, form stays null, so tests check it before
// calling Widget().
struct form_doc : open_doc {
  explicit form_doc(const std::string& path)
      : open_doc(path,
                 [this](CRF_Document* doc) { reader.CRF_Reader::InstallMessageHandlers(doc); }) {
    form = doc ? RF_GetInterForm(doc, 1) : nullptr;
  }
  // Takes the field's first control, which is enough here as each fixture field has a single
  // widget. An unknown name gives null.
  CRF_Widget* Widget(const char* name) {
    pdf_form_field* field = form->GetField(vx_wstring::FromUTF8(name));
    return field ? form->GetWidget(field->GetControl(0)) : nullptr;
  }
  pdf_document* pdf() { return doc->GetPDFDocument(); }
  // Embeds the file as the picture field's value.
  bool SetPicture(CRF_Widget* widget, const std::string& file) {
    // A file specification without a dictionary is used just to create the object in the document.
    // A second one is then opened on that object's dictionary to take the file. If a step fails,
    // the function returns before the field is given a value.
    CRF_FileSpec entry(nullptr);
    uint32_t num = entry.CreateFileSpecObj(pdf());
    if (!num) return false;
    CRF_FileSpec made(pdf()->GetIndirectObject(num)->GetDict());
    if (!made.AttachFile(W(file))) return false;
    return widget->GetFormField()->SetFieldFileObjectValue(pdf()->GetIndirectObject(num)) != FALSE;
  }
  CRF_InterForm* form = nullptr;
};

// The CRC that PNG chunks carry: bits taken lowest first, starting from all ones and inverted at
// the end.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // The subtraction turns the low bit into a mask. A low bit of 1 gives 0xFFFFFFFF and the
    // polynomial is applied; 0 gives 0 and the step is a plain shift.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A real PNG whose header then claims a picture of w x h.
std::string ClaimSize(std::string png, uint32_t w, uint32_t h) {
  // Signature (8), length (4), "IHDR" (4), width, height, 5 bytes, CRC.
  for (int i = 0; i < 4; i++) {
    // PNG numbers are big-endian, so the highest byte goes first: 100000 is 0x000186A0 and is
    // stored as 00 01 86 A0. The width starts at 8 + 4 + 4 = 16 and the height at 20. The pixel
    // data is left as it was.
    png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
  // right behind them at 12 + 17 = 29. It has to be computed after the new sizes are in place;
  // otherwise a reader could reject the header for its checksum before it looks at the size.
  uint32_t crc = Crc32(png.substr(12, 17));
  for (int i = 0; i < 4; i++) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// Checks each placement twice, first in the content stream in memory and then in the saved file
// through outside tools. After that come files that must give no appearance, raster kinds other
// than PNG, and a field that was not set up for pictures.
TEST(WidgetPicture, PlacedByAspectAndSeenByPoppler) {
  VX_REQUIRE_TOOL("convert");
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("qpdf");
  const std::string dir = vxtest::ScratchDir();
  const std::string dense = dir + "/dense.png", plain = dir + "/plain.png", gif = dir + "/p.gif";
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 600x300 gradient:red-blue -units PixelsPerInch "
                                  "-density 300 " +
                                  vxtest::ShellQuote(dense)));
  // No pHYs chunk: the resolution is unknown and taken as 300 dpi.
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 600x300 xc:green -define "
                                  "png:exclude-chunk=pHYs " +
                                  vxtest::ShellQuote(plain)));
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 600x300 xc:blue " + vxtest::ShellQuote(gif)));
  // The other raster kinds, without a resolution.
  const std::string tif = dir + "/p.tif", bmp = dir + "/p.bmp";
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 600x300 xc:blue -depth 8 +set units -density 0 " +
                                  vxtest::ShellQuote(tif)));
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 600x300 xc:blue -units Undefined " +
                                  vxtest::ShellQuote("BMP3:" + bmp)));

  struct picture_case {
    const char* field;
    RF_PictureAspect aspect;
    const std::string* file;
    const char* content;
  };
  // At 300 dpi, 600 x 300 pixels are 2 x 1 inches, or 144 x 72 points. Centred in the 200 x 100
  // box this leaves (200 - 144) / 2 = 28 and (100 - 72) / 2 = 14. In the 100 x 200 box, fitting
  // the height makes the picture 400 wide and x = (100 - 400) / 2 = -150, so it reaches past both
  // sides. Fitting the width makes it 50 high with y = (200 - 50) / 2 = 75.
  const picture_case cases[] = {
      {"pic", RF_PictureAspect_Actual, &dense, "q 144 0 0 72 28 14 cm /IM0 Do Q"},
      {"pic", RF_PictureAspect_Actual, &plain, "q 144 0 0 72 28 14 cm /IM0 Do Q"},
      {"pic", RF_PictureAspect_Scale, &dense, "q 200 0 0 100 0 0 cm /IM0 Do Q"},
      {"tall", RF_PictureAspect_Height, &dense, "q 400 0 0 200 -150 0 cm /IM0 Do Q"},
      {"tall", RF_PictureAspect_Width, &dense, "q 100 0 0 50 0 75 cm /IM0 Do Q"},
      // Aspect missing in a tall box: fitted to the width, centred.
      {"tall", RF_PictureAspect_Fit, &dense, "q 100 0 0 50 0 75 cm /IM0 Do Q"},
  };
  for (const picture_case& c : cases) {
    // The distance from the start of the array is the case number, which keeps the file names
    // apart. It works because c is a reference into the array; a copy would have an unrelated
    // address.
    std::string name = std::string("pic_") + std::to_string(&c - cases) + ".pdf";
    form_doc d(FieldsPdf(name));
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* widget = d.Widget(c.field);
    ASSERT_NE(widget, nullptr);
    // The file-select flag in the PDF is not enough: without this intent the reset declines the
    // field, as the last check of this test shows.
    widget->SetFileIntent(RF_FileIntent_Picture);
    widget->SetPictureAspect(c.aspect);
    ASSERT_TRUE(d.SetPicture(widget, *c.file));
    ASSERT_TRUE(RF_ResetAppearance_FileSelect(widget)) << name;
    pdf_stream* n = Normal(widget);
    EXPECT_EQ(Content(n), c.content) << name;
    pdf_stream* image = RF_FindImageStream(widget->GetAnnotDict());
    ASSERT_NE(image, nullptr);
    // Compares pointers, so the IM0 that the content draws must be the very object
    // RF_FindImageStream reports, not an equal copy.
    EXPECT_EQ(n->GetDict()->GetDict("Resources")->GetDict("XObject")->GetElementValue("IM0"),
              static_cast<pdf_object*>(image));
    EXPECT_EQ(n->GetDict()->GetString("Subtype"), "Form");

    std::string saved = vxtest::ScratchDir() + "/saved_" + name;
    ASSERT_TRUE(d.doc->SaveAs(W(saved).c_str(), 0));
    // qpdf exits with 0 only if it finds neither errors nor warnings, so a file it merely had to
    // repair fails here as well.
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
    std::vector<std::string> rows = ImageRows(saved);
    // One opaque picture, no soft mask: "page num type width height ...".
    ASSERT_EQ(rows.size(), 1u) << name;
    // The run of spaces is the column padding of pdfimages, so the match depends on its table
    // layout as well as on the size.
    EXPECT_NE(rows[0].find("image     600   300"), std::string::npos) << rows[0];
  }

  // Empty, undecodable and huge pictures fall back to text: nothing is
  // written and the caller lays out the value.
  std::string png;
  ASSERT_TRUE(vxtest::ReadFile(plain, &png));
  const std::string empty = dir + "/empty.png", junk = dir + "/junk.png", huge = dir + "/huge.png";
  ASSERT_TRUE(vxtest::WriteFile(empty, ""));
  // The PNG signature is correct but no chunk follows it, so telling the kind by its first bytes
  // succeeds and decoding must still fail.
  ASSERT_TRUE(vxtest::WriteFile(junk, "\x89PNG\r\n\x1a\n not a picture at all"));
  ASSERT_TRUE(vxtest::WriteFile(huge, ClaimSize(png, 100000, 100000)));
  for (const std::string* file : {&empty, &junk, &huge, &gif, &tif, &bmp}) {
    form_doc d(FieldsPdf("fallback.pdf"));
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* widget = d.Widget("pic");
    widget->SetFileIntent(RF_FileIntent_Picture);
    widget->SetPictureAspect(RF_PictureAspect_Actual);
    // The result is not asserted, unlike in the loop above. Whether or not the file could be
    // attached, what counts is the answer of the reset and the state of N.
    d.SetPicture(widget, *file);
    bool made = RF_ResetAppearance_FileSelect(widget);
    // Compares addresses and not names, which works because the loop runs over pointers to these
    // same strings.
    if (file == &gif || file == &tif || file == &bmp) {
      // Another raster kind, without a resolution: 300 dpi.
      EXPECT_TRUE(made);
      EXPECT_EQ(Content(Normal(widget)), "q 144 0 0 72 28 14 cm /IM0 Do Q");
    } else {
      EXPECT_FALSE(made) << *file;
      EXPECT_EQ(Normal(widget), nullptr) << *file;
    }
  }
  // Not a picture field: nothing.
  form_doc d(FieldsPdf("nopic.pdf"));
  // The field has the file-select flag from the fixture, but here neither an intent nor a value
  // has been set.
  ASSERT_NE(d.form, nullptr);
  EXPECT_FALSE(RF_ResetAppearance_FileSelect(d.Widget("pic")));
}

// A picture field holds only raster pictures: an SVG is never handed to a
// reader that follows its references (a local file would become the
// appearance and so leave with the saved form) or draws its text (which
// needs a GUI application, absent in vxform). Every case falls back to text
// and leaves the canary's pixels out of the document.
TEST(WidgetPicture, VectorPicturesAreRefused) {
  VX_REQUIRE_TOOL("convert");
  const std::string dir = vxtest::ScratchDir();
  const std::string canary = dir + "/canary.png";
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 40x20 xc:magenta " + vxtest::ShellQuote(canary)));
  const std::string head =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
      "width='40' height='20'>";
  struct svg_case {
    const char* name;
    std::string text;
  };
  // The first three cases name the canary by absolute path, by relative path and by file URL. The
  // last two hold just a rectangle, so their refusal cannot come from a reference or from text.
  // They also do not begin with "<svg": one starts with an XML declaration, the other with gzip
  // data.
  const svg_case cases[] = {
      {"absolute.svg", head + "<image xlink:href='" + canary + "' width='40' height='20'/></svg>"},
      {"relative.svg", head + "<image xlink:href='canary.png' width='40' height='20'/></svg>"},
      {"file-url.svg",
       head + "<image xlink:href='file://" + canary + "' width='40' height='20'/></svg>"},
      {"text.svg", head + "<text x='1' y='15'>secret</text></svg>"},
      {"declared.svg", "<?xml version='1.0'?>\n" + head + "<rect width='40' height='20'/></svg>"},
      {"compressed.svgz", ""},
  };
  for (const svg_case& c : cases) {
    const std::string file = dir + "/" + c.name;
    // An empty text marks the compressed case, whose file is made by gzip from a plain SVG and not
    // written directly.
    if (c.text.empty()) {
      ASSERT_TRUE(
          vxtest::WriteFile(dir + "/plain.svg", head + "<rect width='40' height='20'/></svg>"));
      ASSERT_EQ(0, vxtest::RunCommand("gzip -c " + vxtest::ShellQuote(dir + "/plain.svg") + " > " +
                                      vxtest::ShellQuote(file)));
    } else {
      ASSERT_TRUE(vxtest::WriteFile(file, c.text));
    }
    form_doc d(FieldsPdf(std::string("svg_") + c.name + ".pdf"));
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* widget = d.Widget("pic");
    ASSERT_NE(widget, nullptr);
    widget->SetFileIntent(RF_FileIntent_Picture);
    widget->SetPictureAspect(RF_PictureAspect_Actual);
    // Attaching has to succeed here. Otherwise the refusal below could simply mean that the field
    // had no file.
    ASSERT_TRUE(d.SetPicture(widget, file)) << c.name;
    EXPECT_FALSE(RF_ResetAppearance_FileSelect(widget)) << c.name;
    EXPECT_EQ(Normal(widget), nullptr) << c.name;
    EXPECT_EQ(RF_FindImageStream(widget->GetAnnotDict()), nullptr) << c.name;
  }
}

// The picture reaches the field as a base64 data URL in its handwriting value, not as an attached
// file, and is then placed by the same kind of matrix as a picture field's.
TEST(WidgetPicture, HandwritingFittedAndCentred) {
  VX_REQUIRE_TOOL("convert");
  const std::string jpg = vxtest::ScratchDir() + "/hw.jpg";
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 40x10 xc:black " + vxtest::ShellQuote(jpg)));
  std::string bytes;
  ASSERT_TRUE(vxtest::ReadFile(jpg, &bytes));
  std::string base64 =
      QV_Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned)bytes.size());
  form_doc d(FieldsPdf("hw.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* widget = d.Widget("hw");
  ASSERT_NE(widget, nullptr);
  // Without a value the reset reports false, so a caller can tell that there was nothing to draw.
  EXPECT_FALSE(RF_ResetTextFieldHandwriting(widget)) << "no handwriting yet";
  ASSERT_TRUE(widget->GetFormField()->SetFieldHWBase64Value(
      vx_string(("data:image/jpeg;base64," + base64).c_str()), vx_string("D:20260101")));
  // The scale is the smaller of 100 / 40 = 2.5 and 50 / 10 = 5. The larger one would make the
  // picture 200 wide in a box of 100. With 2.5 it is 25 high, which leaves (50 - 25) / 2 = 12.5
  // below it.
  ASSERT_TRUE(RF_ResetTextFieldHandwriting(widget));
  // 40 x 10 in 100 x 50: by width, 100 x 25, centred.
  EXPECT_EQ(Content(Normal(widget)), "q 100 0 0 25 0 12.500000 cm /IM0 Do Q");
  pdf_stream* image = RF_FindImageStream(widget->GetAnnotDict());
  ASSERT_NE(image, nullptr);
  // The image keeps its own 40 pixels; the enlargement is in the matrix alone.
  EXPECT_EQ(image->GetDict()->GetInteger("Width"), 40);
}

// The Qt-written page's content wrapped once, with both content streams in
// order.
TEST(WidgetRichText, CopyFormDataJoinsContentStreams) {
  // The page is a bare dictionary built by hand, so the expected bytes can be given exactly and do
  // not depend on what Qt writes.
  form_doc d(FieldsPdf("copy.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_document* pdf = d.pdf();
  // The parts of a Contents array are references, so each text is first added to the document as
  // an object of its own. The length leaves out the terminating zero, which would otherwise end up
  // in the content.
  auto stream = [&](const char* text) {
    pdf_stream* s = new pdf_stream(nullptr, 0, new pdf_dictionary);
    s->SetData(reinterpret_cast<const unsigned char*>(text), (uint32_t)strlen(text), FALSE, FALSE);
    return pdf->AddIndirectObject(s);
  };
  pdf_dictionary page;
  pdf_array* parts = new pdf_array;
  // The first part ends in a space and the second in a newline, and the expected result shows that
  // the join adds nothing between them. Without that space the operator g and the next number
  // would run together.
  parts->AddReference(pdf, stream("1 g "));
  parts->AddReference(pdf, stream("0 0 5 5 re f\n"));
  page.SetAt("Contents", parts);
  pdf_dictionary* resources = new pdf_dictionary;
  resources->SetAtReference("Font", pdf, stream("x"));
  page.SetAt("Resources", resources);
  pdf_stream* target = new pdf_stream(nullptr, 0, new pdf_dictionary);
  pdf->AddIndirectObject(target);
  pdf_objnum_map map;
  EXPECT_TRUE(PDF_CopyFormDataFromPage(&page, target, pdf, &map));
  EXPECT_EQ(Content(target), "/Tx BMC\n1 g 0 0 5 5 re f\nEMC\n");
  ASSERT_NE(target->GetDict()->GetDict("Resources"), nullptr);
  // Contents that are neither leave the stream as it was.
  page.SetAtInteger("Contents", 3);
  // The call still reports success. The unchanged content shows that the target was neither
  // emptied nor wrapped in a second BMC and EMC pair.
  EXPECT_TRUE(PDF_CopyFormDataFromPage(&page, target, pdf, &map));
  EXPECT_EQ(Content(target), "/Tx BMC\n1 g 0 0 5 5 re f\nEMC\n");
}

// A scratch temporary folder for Qt, restored after.
class tmpdir_scope {
 public:
  // Qt takes its temporary folder from TMPDIR on Unix. The old value is copied before setenv,
  // since the pointer from getenv may no longer hold after the variable changes. m_bHad keeps an
  // unset variable apart from one set to an empty string, so the destructor can restore either.
  explicit tmpdir_scope(const std::string& path) : m_Path(path) {
    const char* old = getenv("TMPDIR");
    m_bHad = old != nullptr;
    if (old) m_Old = old;
    setenv("TMPDIR", path.c_str(), 1);
  }
  ~tmpdir_scope() {
    if (m_bHad)
      setenv("TMPDIR", m_Old.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
  // Hidden and system entries are included, so a leftover dot file or socket counts as well. The
  // folder has to exist, because a missing one would also give an empty list.
  QStringList Left() const {
    return QDir(QString::fromStdString(m_Path))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

 private:
  std::string m_Path;
  std::string m_Old;
  bool m_bHad = false;
};

TEST(WidgetRichText, RenderedIntoTheWidget) {
  VX_REQUIRE_TOOL("pdftotext");
  VX_REQUIRE_TOOL("pdfimages");
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("convert");
  const std::string tmp = vxtest::ScratchDir() + "/tmp";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp)));
  const std::string local = vxtest::ScratchDir() + "/local.png";
  ASSERT_EQ(0, vxtest::RunCommand("convert -size 20x20 xc:red " + vxtest::ShellQuote(local)));

  struct rich_case {
    std::string html;
    const char* text;  // what pdftotext finds
  };
  // "AB" must come out as adjoining letters, so nothing readable may stand where the image was.
  // The third case names the picture from a style and not from a tag.
  const rich_case cases[] = {
      {"<b>Hi</b> &amp; x", "Hi & x"},
      // Images the text names stay out, by URL or by bare path.
      {"<p>A<img src=\"file://" + local + "\">B<img src=\"" + local + "\"></p>", "AB"},
      {"<p style=\"background-image: url(" + local + ")\">C</p>", "C"},
  };
  for (const rich_case& c : cases) {
    // Declared before the document and so destroyed after it: TMPDIR still points to the scratch
    // folder while the document closes.
    tmpdir_scope scope(tmp);
    std::string name = "rich_" + std::to_string(&c - cases) + ".pdf";
    form_doc d(FieldsPdf(name));
    ASSERT_NE(d.form, nullptr);
    CRF_Widget* widget = d.Widget("rich");
    ASSERT_NE(widget, nullptr);
    vx_wstring html = vx_wstring::FromUTF8(c.html.c_str());
    pdf_stream* old = Normal(widget);
    vx_wstring plain;
    ASSERT_TRUE(RF_ResetAppearance_RichTextField(widget, html.c_str(), &plain)) << name;
    pdf_stream* n = Normal(widget);
    ASSERT_NE(n, nullptr);
    // Object 8 is also the N of the "wide" field, so drawing into the old stream would change that
    // widget too.
    EXPECT_NE(n, old) << "a new stream, the old one left alone";
    std::string content = Content(n);
    EXPECT_EQ(content.rfind("/Tx BMC\n", 0), 0u) << content.substr(0, 40);
    // Guards the next line: with fewer than 4 bytes the unsigned subtraction would wrap round and
    // substr would throw.
    ASSERT_GE(content.size(), 4u);
    EXPECT_EQ(content.substr(content.size() - 4), "EMC\n");
    EXPECT_NE(n->GetDict()->GetDict("Resources"), nullptr);
    // The temporary file and its folder are gone.
    EXPECT_TRUE(scope.Left().isEmpty()) << scope.Left().join(",").toStdString();

    std::string saved = vxtest::ScratchDir() + "/saved_" + name;
    ASSERT_TRUE(d.doc->SaveAs(W(saved).c_str(), 0));
    EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(saved) + " >/dev/null"));
    std::string text = Output("pdftotext " + vxtest::ShellQuote(saved) + " -");
    EXPECT_NE(text.find(c.text), std::string::npos) << name << ": " << text;
    std::vector<std::string> rows = ImageRows(saved);
    // No rows means that no picture named by the markup got in, and also that the text was not
    // turned into a picture of itself.
    EXPECT_TRUE(rows.empty()) << name << ": " << (rows.empty() ? "" : rows[0]);
  }
}

// The 20000-point box makes the render fail. The order of the checks matters: N and the object
// count are compared with their old values first, because the later calls replace N.
TEST(WidgetRichText, FailedRenderKeepsThePlainText) {
  form_doc d(FieldsPdf("rich_fail.pdf"));
  ASSERT_NE(d.form, nullptr);
  CRF_Widget* widget = d.Widget("wide");
  ASSERT_NE(widget, nullptr);
  pdf_stream* old = Normal(widget);
  ASSERT_NE(old, nullptr);
  uint32_t objects = d.pdf()->GetLastObjNum();
  vx_wstring plain;
  // The result is false, yet plain is filled in, with the tags removed and the entity resolved.
  // The caller needs it to lay out the text itself.
  EXPECT_FALSE(RF_ResetAppearance_RichTextField(widget, L"<b>Hi</b> &amp; x", &plain));
  EXPECT_EQ(plain, vx_wstring(L"Hi & x"));
  EXPECT_EQ(Normal(widget), old) << "N stays until the caller lays out the plain text";
  EXPECT_EQ(d.pdf()->GetLastObjNum(), objects) << "nothing added";
  // Without the flag the function answers with the (empty) stream.
  pdf_stream* s = RF_GenerateAppreaceStream_RTF(d.pdf(), widget, L"x");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Content(s), "");
  // An empty text gives an empty N.
  ASSERT_TRUE(RF_ResetAppearance_RichTextField(widget, nullptr, nullptr));
  EXPECT_EQ(Content(Normal(widget)), "");
  // The widget's own reset shows the plain text when the render fails: the
  // value never goes invisible.
  ASSERT_EQ(1, widget->ResetAppearance(L"<b>Hi</b> &amp; x", 1, -1));
  // N was emptied just above, so a Tj, the operator that shows text, must come from this reset.
  // The missing "<b>" shows that it drew the plain text and not the markup.
  std::string shown = Content(Normal(widget));
  EXPECT_NE(shown.find("Tj"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("<b>"), std::string::npos) << shown;
}

TEST(WidgetRichText, PrintedFileIsPrivateAndRemoved) {
  const std::string tmp = vxtest::ScratchDir() + "/ptmp";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(tmp)));
  tmpdir_scope scope(tmp);
  // The caller gets the path of a file in a folder made for it, and has to hand the path to
  // RF_RemovePrintedDocument to be rid of both.
  QString path = RF_Print2Document(pdf_rect(0, 100, 0, 20), L"<i>x</i>", 10);
  ASSERT_FALSE(path.isEmpty());
  QFileInfo folder(QFileInfo(path).absolutePath());
  // The mask holds every permission bit of group and others, so an empty result leaves access to
  // the owner alone.
  EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());
  EXPECT_TRUE(QFile::exists(path));
  RF_RemovePrintedDocument(path);
  EXPECT_TRUE(scope.Left().isEmpty());
  // Nothing to draw, a box no page can have, or no folder: no file.
  EXPECT_TRUE(RF_Print2Document(pdf_rect(0, 100, 0, 20), L"", 10).isEmpty());
  EXPECT_TRUE(RF_Print2Document(pdf_rect(0, 1e7f, 0, 20), L"x", 10).isEmpty());
  EXPECT_TRUE(RF_Print2Document(pdf_rect(0, 0, 0, 20), L"x", 10).isEmpty());
  // The refused calls must not leave an empty folder behind either.
  EXPECT_TRUE(scope.Left().isEmpty());
  // Only our own folders are ever removed.
  const std::string other = tmp + "/keep.pdf";
  // This file lies directly in the temporary folder and not in one made by RF_Print2Document, so
  // the removal has to leave it alone.
  ASSERT_TRUE(vxtest::WriteFile(other, "x"));
  RF_RemovePrintedDocument(QString::fromStdString(other));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(other)));
}

TEST(WidgetRichText, BitmapAndJpeg) {
  // The rectangle takes the two horizontal bounds first, then the two vertical ones. At 100 dpi,
  // 72 points give 72 / 72 * 100 = 100 pixels and 36 points give 50. The caller owns the bitmap.
  std::unique_ptr<vx_dib> bitmap(RF_RTF2Image(pdf_rect(0, 72, 0, 36), L"<b>Hi</b>", 12, 100, 100));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetWidth(), 100);
  EXPECT_EQ(bitmap->GetHeight(), 50);
  EXPECT_EQ(bitmap->GetFormat(), VX_DIB_Rgb);
  QByteArray jpeg = RF_RTF2Image2(pdf_rect(0, 72, 0, 36), L"<b>Hi</b>", 12, 100, 100);
  ASSERT_GE(jpeg.size(), 2);
  // FF D8 is the marker that opens every JPEG file. The size check above makes both reads valid.
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  EXPECT_EQ(RF_RTF2Image(pdf_rect(0, 72, 0, 36), L"", 12, 100, 100), nullptr);

  form_doc d(FieldsPdf("rtf2.pdf"));
  ASSERT_NE(d.form, nullptr);
  pdf_stream* form = RF_GenerateAppreaceStream_RTF2(d.pdf(), d.Widget("rich"), L"<b>Hi</b>");
  ASSERT_NE(form, nullptr);
  // The text is drawn as one picture stretched over the whole 120 x 30 box, so there is no offset,
  // and no marked-content pair as in the other rich-text path.
  EXPECT_EQ(Content(form), "q 120 0 0 30 0 0 cm /IM0 Do Q\n");
  // An empty text gives null here, so a caller must check the result before using it.
  EXPECT_EQ(RF_GenerateAppreaceStream_RTF2(d.pdf(), d.Widget("rich"), L""), nullptr);
}

}  // namespace
