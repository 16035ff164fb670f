// mka_demo: Square annotations whose appearances come from the path
// builders, one per builder plus one with appearance states, written to a
// one-page file and saved as an incremental update; for tests, benchmarks
// and people checking the appearance writer.
//
//   mka_demo [-n count] out.pdf          a new file with the annotations
//   mka_demo -r in.pdf out.pdf           every demo appearance written again
//
// With -n the builders are used in turn until `count` annotations exist.
// Exit codes: 0 written, 1 bad arguments or an unreadable input, 2 the
// save failed.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "framework/annot/rf_apgenerator.h"
#include "framework/annot/rf_appearance.h"
#include "pdf/pdf_creator.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_parser.h"
#include "vx/vx_memory.h"

namespace {

// Draws each demo annotation from one number, the builder index, which runs through every step.
// Path turns it into path operators, Content adds the colour, line style and closing stroke, and
// WriteAppearance hands the result to CMKA_Appearance. A new file is first written as a bare base,
// parsed back and filled; a rewrite parses the given file and recovers each index from the
// annotation's NM text. Both modes meet at the same incremental save, which runs only while the
// result is still 0. The vx context has to exist before the parser and outlive it.
const int kBuilders = 17;
// Must match the MediaBox in kBase, since Cell counts its rows down from this height.
const float kPage = 400;

// The path of builder `which` inside the box, and its name.
std::string Path(int which, const pdf_rect& r, const char** name) {
  vx_string ap;
  float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // The arguments run left, right, bottom, top. The margin of 6 keeps the 2-point stroke, which
  // reaches 1 point past the path, inside the box.
  pdf_rect inner(r.left + 6, r.right - 6, r.bottom + 6, r.top - 6);
  vx_gpoint centre(cx, cy);
  vx_vector dir(1, 0.5f);
  float rx = 8, ry = 8;
  int count = 10;
  vx_array_tmpl<vx_gpoint> poly;
  static const char* const kNames[kBuilders] = {
      "Ellipse", "Arc",           "Rectangle",       "RoundRectangle", "Square",       "Circle",
      "Diamond", "OpenArrow",     "ClosedArrow",     "ROpenArrow",     "RClosedArrow", "Butt",
      "Slash",   "CloudyEllipse", "CloudyRectangle", "CloudyPolygon",  "States"};
  *name = kNames[which];
  // Index 16, States, has no case of its own: it takes the default, whose rectangle becomes the On
  // appearance. A new builder needs a case here, a name at the same position and a larger
  // kBuilders.
  switch (which) {
    case 0:
      CMKA_APGenerator::CreateAppearanceStream_Ellipse(ap, inner, 0.3f);
      break;
    case 1:
      CMKA_APGenerator::CreateAppearanceStream_Arc(ap, inner, 0.2f, 4.0f, 0, 1);
      break;
    case 2:
      CMKA_APGenerator::CreateAppearanceStream_Rectangle(ap, inner, 0.2f);
      break;
    case 3:
      CMKA_APGenerator::CreateAppearanceStream_RoundRectangle(ap, inner, rx, ry, 0);
      break;
    case 4:
      CMKA_APGenerator::CreateLineEndingAP_Square(ap, centre, dir, 20);
      break;
    case 5:
      CMKA_APGenerator::CreateLineEndingAP_Circle(ap, centre, 12);
      break;
    case 6:
      CMKA_APGenerator::CreateLineEndingAP_Diamond(ap, centre, dir, 20);
      break;
    case 7:
      CMKA_APGenerator::CreateLineEndingAP_OpenArrow(ap, centre, dir, 20);
      break;
    case 8:
      CMKA_APGenerator::CreateLineEndingAP_ClosedArrow(ap, centre, dir, 20);
      break;
    case 9:
      CMKA_APGenerator::CreateLineEndingAP_ROpenArrow(ap, centre, dir, 20);
      break;
    case 10:
      CMKA_APGenerator::CreateLineEndingAP_RClosedArrow(ap, centre, dir, 20);
      break;
    case 11:
      CMKA_APGenerator::CreateLineEndingAP_Butt(ap, centre, dir, 24);
      break;
    case 12:
      CMKA_APGenerator::CreateLineEndingAP_Slash(ap, centre, dir, 24);
      break;
    case 13: {
      pdf_rect small(r.left + 14, r.right - 14, r.bottom + 14, r.top - 14);
      CMKA_APGenerator::CreateCloudyAP_Ellipse(ap, small, count, 0);
      break;
    }
    case 14: {
      pdf_rect small(r.left + 14, r.right - 14, r.bottom + 14, r.top - 14);
      CMKA_APGenerator::CreateCloudyAP_Rectangle(ap, small, count, 0);
      break;
    }
    case 15:
      // A triangle with two corners at the bottom and one at the top centre; for the first cell
      // that is (24, 340), (56, 340) and (40, 372).
      poly.Add(vx_gpoint(r.left + 14, r.bottom + 14));
      poly.Add(vx_gpoint(r.right - 14, r.bottom + 14));
      poly.Add(vx_gpoint(cx, r.top - 14));
      CMKA_APGenerator::CreateCloudyAP_Polygon(ap, poly, count);
      break;
    default:
      CMKA_APGenerator::CreateAppearanceStream_Rectangle(ap, inner, 0);
      break;
  }
  return ap.c_str();
}

// Stroked in a colour of the builder, so a wrong builder shows.
std::string Content(int which, const pdf_rect& r, const char** name) {
  char head[96];
  // Builder 7 gives 7 % 5 = 2 and 7 % 3 = 1, so its line starts "0.400 0 0.333 RG". The pairs
  // repeat after 15: builder 15 shares the black of 0, and 16 the colour of 1.
  snprintf(head, sizeof head, "%.3f 0 %.3f RG 2 w 1 j\n", (which % 5) / 5.0f, (which % 3) / 3.0f);
  return head + Path(which, r, name) + "S\n";
}

// The box of demo annotation i on the page: a grid of 60-point cells.
pdf_rect Cell(int i) {
  // Columns and rows step by 64, leaving 4 points between boxes. Annotation 7 is column 1, row 1,
  // with its lower left corner at (74, 262). The row wraps too, so annotation 36 lies exactly over
  // annotation 0.
  int col = i % 6, row = (i / 6) % 6;
  float l = 10 + col * 64, b = kPage - 74 - row * 64;
  return pdf_rect(l, l + 60, b, b + 60);
}

void WriteAppearance(pdf_document* doc, pdf_dictionary* annot, int which, const pdf_rect& r) {
  const char* name = nullptr;
  std::string content = Content(which, r, &name);
  CMKA_Appearance writer(annot, doc);
  CMKA_Appearance::MKA_APPARAM param;
  // The content is drawn in page coordinates, so the form's box is the annotation's own rectangle
  // and not one starting at 0, 0.
  param.bbox = r;
  param.procSets.Add("PDF");
  param.extGStateName = "TEGS";
  param.opacity = 1;
  const unsigned char* data = (const unsigned char*)content.data();
  if (which == kBuilders - 1) {
    // Two appearance states; the annotation shows On.
    std::string off = "0 0 1 RG 2 w " + std::to_string(r.left + 10) + " " +
                      std::to_string(r.bottom + 10) + " 40 40 re S\n";
    // The state names have to agree with the AS entry that main sets, or the annotation would
    // select a state that does not exist.
    writer.WriteAP(data, (unsigned)content.size(), &param, CMKA_Appearance::MKA_AP_NORMAL, "On");
    writer.WriteAP((const unsigned char*)off.data(), (unsigned)off.size(), &param,
                   CMKA_Appearance::MKA_AP_NORMAL, "Off");
    return;
  }
  writer.WriteAP(data, (unsigned)content.size(), &param, CMKA_Appearance::MKA_AP_NORMAL, "");
}

// Objects only: WriteBase appends the cross-reference table. The objects must stay in ascending
// order, because their offsets are found by a forward search.
const char* kBase =
    "%PDF-1.7\n"
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
    "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 400] /Annots [] >>\nendobj\n";

// A one-page file with an empty Annots array.
bool WriteBase(const std::string& path) {
  std::string body = kBase;
  size_t offsets[3];
  size_t at = 0;
  for (int i = 0; i < 3; i++) {
    // Each search starts just past the previous match. The header line takes 9 bytes, so object 1
    // is at offset 9 and object 2 at 58.
    at = body.find(std::to_string(i + 1) + " 0 obj", at);
    offsets[i] = at;
    at++;
  }
  char xref[256];
  // Each entry must be exactly 20 bytes, hence the space before the newline. body.size() is read
  // before the append, so startxref points at the word xref.
  int n = snprintf(xref, sizeof xref,
                   "xref\n0 4\n0000000000 65535 f \n%010zu 00000 n \n%010zu 00000 n \n%010zu 00000 "
                   "n \ntrailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n",
                   offsets[0], offsets[1], offsets[2], body.size());
  body.append(xref, n);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(body.data(), 1, body.size(), f) == body.size();
  // Closing comes first so that the file is closed even after a short write; its result counts
  // because buffered data may fail only then.
  return fclose(f) == 0 && ok;
}

void Usage() {
  fprintf(stderr, "usage: mka_demo [-n count] out.pdf | mka_demo -r in.pdf out.pdf\n");
}

}  // namespace

int main(int argc, char** argv) {
  int count = kBuilders;
  std::string rewrite, output;
  for (int i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-n") && i + 1 < argc) {
      count = atoi(argv[++i]);
      // atoi gives 0 for text that is not a number, so the lower bound rejects that as well.
      if (count < 1 || count > 100000) {
        Usage();
        return 1;
      }
    } else if (!strcmp(argv[i], "-r") && i + 1 < argc) {
      rewrite = argv[++i];
    } else if (argv[i][0] == '-' || !output.empty()) {
      Usage();
      return 1;
    } else {
      output = argv[i];
    }
  }
  if (output.empty()) {
    Usage();
    return 1;
  }
  std::string input = rewrite;
  if (input.empty()) {
    input = output + ".base";
    if (!WriteBase(input)) {
      fprintf(stderr, "mka_demo: cannot write %s\n", input.c_str());
      return 2;
    }
  }
  vx_context::Create();
  int result = 0;
  {
    // This block ends the parser, and the document obtained from it, before the context is
    // destroyed.
    pdf_parser parser;
    if (parser.StartParse(input.c_str()) != PDFPARSE_ERROR_SUCCESS) {
      fprintf(stderr, "mka_demo: cannot open %s: not a usable PDF file\n", input.c_str());
      result = 1;
    } else {
      pdf_document* doc = parser.GetDocument();
      pdf_dictionary* page = doc->GetPage(0);
      pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
      if (!annots) {
        fprintf(stderr, "mka_demo: %s has no page with annotations\n", input.c_str());
        result = 1;
      } else if (!rewrite.empty()) {
        for (int i = 0; i < annots->GetCount(); i++) {
          pdf_dictionary* annot = annots->GetDict(i);
          // Other people's annotations, and entries that are not dictionaries, stay as they are.
          if (!annot || annot->GetString("NM").Left(4) != "mka-") continue;
          // The number is the annotation's position, not its builder: "mka-20" gives 20 % 17 = 3,
          // RoundRectangle, as when it was made.
          int which = atoi(annot->GetString("NM").c_str() + 4) % kBuilders;
          WriteAppearance(doc, annot, which, annot->GetRect("Rect"));
        }
      } else {
        for (int i = 0; i < count; i++) {
          int which = i % kBuilders;
          pdf_rect r = Cell(i);
          pdf_dictionary* annot = new pdf_dictionary;
          annot->SetAtName("Type", "Annot");
          annot->SetAtName("Subtype", "Square");
          annot->SetAtRect("Rect", r);
          annot->SetAtString("NM", ("mka-" + std::to_string(i)).c_str());
          annot->SetAtInteger("F", 4);
          annot->SetAtReference("P", doc, page->GetObjNum());
          if (which == kBuilders - 1) annot->SetAtName("AS", "On");
          // The annotation needs an object number before the page's array can refer to it.
          uint32_t num = doc->AddIndirectObject(annot);
          annots->AddReference(doc, num);
          WriteAppearance(doc, annot, which, r);
        }
      }
      if (result == 0) {
        pdf_creator creator(doc);
        if (!creator.Create(output.c_str(), PDFCREATE_INCREMENTAL)) {
          fprintf(stderr, "mka_demo: cannot save %s\n", output.c_str());
          result = 2;
        }
      }
    }
  }
  vx_context::Destroy();
  // Only the base file made above is removed; with -r the input belongs to the user.
  if (rewrite.empty()) remove(input.c_str());
  return result;
}
