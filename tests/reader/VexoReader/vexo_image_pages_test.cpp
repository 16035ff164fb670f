// Pictures as pages: the page box, the drawing matrix and each kind of
// bitmap's coding, checked on saved files with qpdf, pdfimages and
// ImageMagick; the window's add and insert with the mask picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QTableWidget>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VexoAttachmentWidget.h"
#include "VexoImagePages.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_page.h"
#include "vexo_window_fixture.h"
#include "vx/vx_dib.h"

namespace {

using vxtest::ShellQuote;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

std::string Sh(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("bash -c " + ShellQuote(cmd), &out)) << cmd;
  return out;
}

// One pixel rule gives both the bitmap under test and the oracle's PNG.
typedef std::function<uint32_t(int x, int y)> pixel_rule;

vx_dib* MakeDib(int w, int h, VX_DibFormat format, const pixel_rule& rule) {
  vx_dib* dib = new vx_dib;
  EXPECT_EQ(1, dib->Create(w, h, format));
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) dib->SetPixel(x, y, rule(x, y));
  return dib;
}

void WritePng(const std::string& path, int w, int h, const pixel_rule& rule, bool alphaOnly) {
  QImage image(w, h, alphaOnly ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const uint32_t argb = rule(x, y);
      const int a = (int)(argb >> 24);
      image.setPixel(x, y, alphaOnly ? qRgb(a, a, a) : (argb | 0xFF000000u));
    }
  ASSERT_TRUE(image.save(QString::fromStdString(path)));
}

uint32_t Gradient(int x, int y) {
  return 0xFF000000u | (uint32_t)(x * 255 / 199) << 16 | (uint32_t)(y * 255 / 99) << 8 | 0x80;
}
uint32_t Rings(int x, int y) {
  const int dx = x - 100, dy = y - 50;
  return ((dx * dx + dy * dy) / 150) % 2 ? 0xFF000000u : 0xFFFFFFFFu;
}
uint32_t Translucent(int x, int y) { return (uint32_t)((x * 4 + y) & 0xFF) << 24 | 0x00CC3300u; }

// The saved file's facts for the image page: the page's box and content,
// and the picture's dictionary keys and filter.
struct page_facts {
  std::string box, content, keys, filter;
};

page_facts Facts(const std::string& pdf, int page) {
  std::string script = vxtest::ScratchDir() + "/facts.py";
  vxtest::WriteFile(script,
                    "import json,subprocess,sys\n"
                    "j=json.loads(subprocess.run(['qpdf','--json','--json-stream-data=inline',"
                    "'--decode-level=generalized',sys.argv[1]],capture_output=True).stdout)\n"
                    "objs=j['qpdf'][1]\n"
                    "def get(r): return objs.get('obj:'+r, {})\n"
                    "page=j['pages'][int(sys.argv[2])]\n"
                    "pd=get(page['object'])['value']\n"
                    "print('box:'+' '.join(str(v) for v in pd['/MediaBox']))\n"
                    "import base64\n"
                    "cs=pd.get('/Contents',[])\n"
                    "cs=cs if isinstance(cs,list) else [cs]\n"
                    "data=b''.join(base64.b64decode(get(c)['stream'].get('data','')) for c in cs)\n"
                    "print('content:'+' '.join(data.decode('latin1').split()))\n"
                    "res=pd.get('/Resources',{})\n"
                    "res=get(res)['value'] if isinstance(res,str) else res\n"
                    "for name,ref in res.get('/XObject',{}).items():\n"
                    "  d=get(ref)['stream']['dict']\n"
                    "  print('keys:'+','.join(sorted(d)))\n"
                    "  print('filter:'+str(d.get('/Filter','')))\n");
  page_facts f;
  for (const std::string& line : Lines(Sh("python3 " + ShellQuote(script) + " " + ShellQuote(pdf) +
                                          " " + std::to_string(page)))) {
    if (line.rfind("box:", 0) == 0) f.box = line.substr(4);
    if (line.rfind("content:", 0) == 0) f.content = line.substr(8);
    if (line.rfind("keys:", 0) == 0) f.keys = line.substr(5);
    if (line.rfind("filter:", 0) == 0) f.filter = line.substr(7);
  }
  return f;
}

// The metric ImageMagick's compare prints (on standard error) for a pair.
double Compare(const std::string& metric, const std::string& a, const std::string& b) {
  std::string out;
  vxtest::RunCommand(
      "compare -metric " + metric + " " + ShellQuote(a) + " " + ShellQuote(b) + " null: 2>&1",
      &out);
  return atof(out.c_str());
}

// The files pdfimages -png wrote for the page's images, in its order.
std::vector<std::string> Extract(const std::string& pdf, int page, const std::string& prefix) {
  const std::string n = std::to_string(page + 1);
  Sh("pdfimages -png -f " + n + " -l " + n + " " + ShellQuote(pdf) + " " + ShellQuote(prefix));
  return Lines(Sh("ls " + ShellQuote(prefix) + "-*.png"));
}

struct image_case {
  const char* name;
  VX_DibFormat format;
  int w, h;
  uint32_t (*rule)(int, int);
  const char* filter;    // the picture's filter in the file
  const char* has;       // a key the picture's dictionary has
  const char* lacks;     // a key it must not have
  const char* encoding;  // pdfimages -list's encoding of the first image
};

// Each kind of bitmap as a new last page of a one-page form, saved and read
// back by the oracles: box, matrix, coding and pixels.
TEST(ImagePages, EachBitmapKindAgainstTheOracles) {
  for (const char* tool : {"qpdf", "pdfimages", "identify", "compare"})
    ASSERT_TRUE(vxtest::RequireTool(tool));
  const image_case cases[] = {
      {"rgb", VX_DIB_Rgb, 200, 100, Gradient, "/DCTDecode", "/ColorSpace", "/SMask", "jpeg"},
      {"gray1", VX_DIB_1bppIndexed, 200, 100, Rings, "/JBIG2Decode", "/ColorSpace", "/ImageMask",
       "jbig2"},
      {"mask1", VX_DIB_1bppMask, 200, 100, Rings, "/JBIG2Decode", "/ImageMask", "/ColorSpace",
       "jbig2"},
      {"argb", VX_DIB_Argb, 64, 32, Translucent, "", "/SMask", "/ImageMask", "image"},
  };
  vexofix::app_scope app;
  vexofix::shown_window s;
  for (const image_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = vxtest::ScratchDir() + "/" + c.name;
    Sh("mkdir -p " + ShellQuote(dir));
    ASSERT_TRUE(s.Open(vexofix::FormFile(std::string("img_") + c.name + ".pdf")));
    pdf_document* pdf = s.Doc()->GetPDFDocument();
    std::unique_ptr<vx_dib> dib(MakeDib(c.w, c.h, c.format, c.rule));
    ASSERT_TRUE(RF_AddImageToDocument(pdf, 1, dib.get()));
    ASSERT_EQ(2, pdf->GetPageCount());
    const std::string saved = dir + "/saved.pdf";
    ASSERT_TRUE(s.Doc()->SaveAs(docfix::W(saved).c_str(), 0));
    Sh("qpdf --check " + ShellQuote(saved));
    page_facts f = Facts(saved, 1);
    EXPECT_EQ("0 0 " + std::to_string(c.w) + " " + std::to_string(c.h), f.box);
    EXPECT_NE(std::string::npos,
              f.content.find(std::to_string(c.w) + " 0 0 " + std::to_string(c.h) + " 0 0 cm"))
        << f.content;
    EXPECT_EQ(c.filter, f.filter);
    EXPECT_NE(std::string::npos, f.keys.find(std::string(c.has) + ",")) << f.keys;
    EXPECT_EQ(std::string::npos, f.keys.find(std::string(c.lacks) + ",")) << f.keys;
    std::string list = Sh("pdfimages -list -f 2 -l 2 " + ShellQuote(saved));
    EXPECT_NE(std::string::npos, list.find(std::string(" ") + c.encoding + " ")) << list;
    const std::string source = dir + "/source.png";
    WritePng(source, c.w, c.h, c.rule, false);
    if (c.format == VX_DIB_Rgb) {
      Sh("pdfimages -j -f 2 -l 2 " + ShellQuote(saved) + " " + ShellQuote(dir + "/jpeg"));
      EXPECT_EQ("75", Sh("identify -format %Q " + ShellQuote(dir + "/jpeg-000.jpg")));
      EXPECT_GE(Compare("PSNR", source, dir + "/jpeg-000.jpg"), 30.0);
    } else if (c.format == VX_DIB_1bppIndexed) {
      std::vector<std::string> files = Extract(saved, 1, dir + "/out");
      ASSERT_EQ(1u, files.size());
      EXPECT_EQ(0.0, Compare("AE", source, files[0]));
    } else if (c.format == VX_DIB_Argb) {
      // The picture, then its soft mask: the mask is the bitmap's alpha.
      std::vector<std::string> files = Extract(saved, 1, dir + "/out");
      ASSERT_EQ(2u, files.size());
      const std::string alpha = dir + "/alpha.png";
      WritePng(alpha, c.w, c.h, c.rule, true);
      EXPECT_EQ(0.0, Compare("AE", alpha, files[1]));
    }
    s.window->GetActivePDFViewer()->GetDocument()->SetModified(0, 0);
    s.window->Close(s.Doc());
    vexofix::Flush();
  }
}

// What cannot become a page leaves the document as it was: no page, no
// object (the picture is made before the page).
TEST(ImagePages, RefusedBitmapsChangeNothing) {
  vexofix::app_scope app;
  vexofix::shown_window s;
  ASSERT_TRUE(s.Open(vexofix::FormFile("img_refused.pdf")));
  pdf_document* pdf = s.Doc()->GetPDFDocument();
  std::unique_ptr<vx_dib> rgb(MakeDib(20, 10, VX_DIB_Rgb, Gradient));
  std::unique_ptr<vx_dib> cmyk(MakeDib(20, 10, VX_DIB_Cmyk, Gradient));
  vx_dib empty;
  struct refused_case {
    const char* name;
    const vx_dib* bitmap;
    int index;
  } cases[] = {
      {"no bitmap", nullptr, 0},      {"no pixels", &empty, 0}, {"index below", rgb.get(), -1},
      {"index beyond", rgb.get(), 2}, {"cmyk", cmyk.get(), 1},
  };
  const uint32_t objects = pdf->GetLastObjNum();
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(RF_AddImageToDocument(pdf, c.index, c.bitmap));
    EXPECT_EQ(1, pdf->GetPageCount());
    EXPECT_EQ(objects, pdf->GetLastObjNum());
  }
  EXPECT_FALSE(RF_AddImageToDocument(nullptr, 0, rgb.get()));
}

// The window's add and insert: the mask picture as the last and the first
// page, shown at once, the document modified; nothing without a picture.
TEST(ImagePages, WindowAddsAndInsertsTheMaskPicture) {
  ASSERT_TRUE(vxtest::RequireTool("qpdf"));
  vexofix::app_scope app;
  vexofix::shown_window s;
  VexoPDFViewer* frame = s.Open(vexofix::FormFile("img_window.pdf"));
  ASSERT_TRUE(frame);
  CRF_Document* doc = s.Doc();
  doc->SetModified(0, 0);
  // The window starts with the reader's own mask picture: none for the
  // refusal.
  s.window->SetMaskImage(static_cast<vx_dib*>(nullptr));
  EXPECT_FALSE(VexoAddImagePage(s.window.get(), false));
  EXPECT_EQ(1, doc->GetPageCount());
  EXPECT_FALSE(doc->IsModified());
  s.window->SetMaskImage(MakeDib(200, 100, VX_DIB_Rgb, Gradient));
  ASSERT_TRUE(VexoAddImagePage(s.window.get(), false));
  ASSERT_TRUE(VexoAddImagePage(s.window.get(), true));
  vexofix::Flush();
  EXPECT_EQ(3, doc->GetPageCount());
  EXPECT_EQ(3, doc->GetPDFDocument()->GetPageCount());
  EXPECT_TRUE(doc->IsModified());
  VexoPDFView* view = frame->GetFirstPDFView();
  ASSERT_TRUE(view->GetViewer());
  EXPECT_EQ(3, view->GetViewer()->GetPageCount());
  EXPECT_EQ(doc, view->GetDocument());
  // The first and last pages are the picture's size, the form's page between.
  const float sizes[][2] = {{200, 100}, {100, 100}, {200, 100}};
  for (int i = 0; i < 3; i++) {
    CRF_Page* page = doc->GetPage(i);
    ASSERT_TRUE(page && page->GetPDFPage()) << i;
    EXPECT_EQ(sizes[i][0], page->GetPDFPage()->GetPageWidth()) << i;
    EXPECT_EQ(sizes[i][1], page->GetPDFPage()->GetPageHeight()) << i;
  }
  const std::string saved = vxtest::ScratchDir() + "/img_window_saved.pdf";
  ASSERT_TRUE(doc->SaveAs(docfix::W(saved).c_str(), 0));
  Sh("qpdf --check " + ShellQuote(saved));
  EXPECT_EQ("0 0 200 100", Facts(saved, 0).box);
  EXPECT_EQ("0 0 100 100", Facts(saved, 1).box);
  if (const char* keep = getenv("VX_SCREENSHOT_DIR"))
    if (*keep) s.window->grab().save(QString::fromLocal8Bit(keep) + "/image_pages.png");
  // An attachment opened from the form gets no page.
  CRF_FileSpec attached(nullptr);
  ASSERT_TRUE(attached.CreateFileSpecObj(doc->GetPDFDocument()));
  ASSERT_TRUE(attached.AttachFile(docfix::W(vexofix::FormFile("img_inner.pdf")).c_str()));
  ASSERT_TRUE(CRF_FileAttachment(doc->GetPDFDocument()).AddFileAttachment(attached.GetDict()));
  VexoAttachmentWidget panel(0, nullptr, doc);
  panel.GetTable()->setCurrentCell(0, 0);
  ASSERT_TRUE(panel.OpenCurrent());
  vexofix::Flush();
  CRF_Document* inner = s.Doc();
  ASSERT_EQ(doc, inner->GetParentDocument());
  EXPECT_FALSE(VexoAddImagePage(s.window.get(), false));
  EXPECT_FALSE(VexoAddImagePage(s.window.get(), true));
  EXPECT_EQ(1, inner->GetPDFDocument()->GetPageCount());
}

}  // namespace
