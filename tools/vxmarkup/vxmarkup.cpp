// vxmarkup: marks the text of every page of a file in one drag with a
// markup tool, through the document's pointer dispatch as a user would,
// and saves the result as an incremental update; for the markup tools'
// benchmark and for looking at what the tools write.
//
//   vxmarkup [-t tool] [-z] in.pdf out.pdf
//
// The tool defaults to "tool_highlight". Prints pages, annotations made
// and quadrilaterals; with -z also the most vertices a zigzag over any of
// them takes (counted after the save, outside the tool's own work).
// Exit codes: 0 done, 1 bad arguments, 2 the file did not open, had no
// text or could not be saved.
#include <stdio.h>
#include <string.h>

#include <QFile>
#include <QGuiApplication>

#include "CommentAnnot/CA_Annot.h"
#include "CommentAnnot/CA_AnnotHandler.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_textpage.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_objects.h"
#include "vx/vx_memory.h"

namespace {

// A view point a quarter into a character's box, from its left or right.
bool CharPoint(CRF_PageView* view, int index, bool leading, vx_point& point) {
  CRF_TextPage* text = view->GetPage() ? view->GetPage()->GetTextPage() : nullptr;
  if (!text) return false;
  vx_array_tmpl<pdf_rect> rects;
  if (text->GetPDFRect(index, 1, rects) < 1) return false;
  const pdf_rect& r = rects[0];
  float x = leading ? r.left + r.Width() / 4 : r.right - r.Width() / 4;
  point = view->ViewPointFromDocPoint(vx_gpoint(x, (r.bottom + r.top) / 2));
  return true;
}

int Run(const char* tool, bool zigzags, const char* in, const char* out) {
  QFile::remove(QString::fromLocal8Bit(out));
  if (!QFile::copy(QString::fromLocal8Bit(in), QString::fromLocal8Bit(out))) {
    fprintf(stderr, "%s: cannot copy to %s\n", in, out);
    return 2;
  }
  CA_InstallModule();
  CRF_Reader reader;
  vx_wstring path = vx_wstring::FromUTF8(out);
  CRF_Document* doc = CRF_Document::ParseFile(&reader, path.c_str(), RF_OPEN_LOCAL);
  if (!doc) {
    fprintf(stderr, "%s: does not open\n", in);
    return 2;
  }
  doc->SetInitialized(1);
  int status = 0;
  {
    CRF_DocView view(&reader, doc);
    doc->AddDocView(&view);
    doc->SetCurrentDocView(&view);
    int pages = doc->GetPageCount();
    for (int i = 0; i < pages; i++) {
      CRF_PageView* pv = view.GetPageView(i);
      pdf_dictionary* dict = doc->GetPage(i) ? doc->GetPage(i)->GetPageDict() : nullptr;
      pdf_rect box = dict ? dict->GetRect("MediaBox") : pdf_rect();
      if (pv) pv->SetPageViewRect(vx_rect(0, 0, (int)box.Width(), (int)box.Height()));
    }
    doc->SetCurrentToolHandler(doc->GetToolHandlerByName(tool));
    CRF_PageView* first = view.GetPageView(0);
    CRF_PageView* last = view.GetPageView(pages - 1);
    CRF_TextPage* lastText = last && last->GetPage() ? last->GetPage()->GetTextPage() : nullptr;
    vx_point from, to;
    if (!doc->GetCurrentToolHandler() || !first || !lastText || !CharPoint(first, 0, true, from) ||
        !CharPoint(last, lastText->GetSize() - 1, false, to)) {
      fprintf(stderr, "%s: no tool %s or no text on the first and last page\n", in, tool);
      status = 2;
    } else {
      _RF_PointerInfo info;
      doc->OnLButtonDown(first, info, from);
      doc->OnMouseMove(last, info, to);
      doc->OnLButtonUp(last, info, to);
      int annots = 0, quads = 0, vertices = 0;
      for (int i = 0; i < pages; i++) {
        CRF_Page* page = doc->GetPage(i);
        for (int k = 0; page && k < page->CountAnnots(); k++) {
          CCA_Annot* annot = dynamic_cast<CCA_Annot*>(page->GetAnnotAt(k));
          if (!annot) continue;
          annots++;
          pdf_array* q = annot->GetAnnotDict()->GetArray("QuadPoints");
          int n = CCA_Annot::CountQuads(q);
          quads += n;
          for (int j = 0; zigzags && j < n; j++) {
            float xs[4], ys[4];
            if (!CCA_Annot::GetQuad(q, j, xs, ys)) continue;
            vx_string zigzag;
            int count = CCA_Annot::CreateSquigglyApStr(xs, ys, zigzag);
            if (count > vertices) vertices = count;
          }
        }
      }
      if (!doc->Save(nullptr, 0)) {
        fprintf(stderr, "%s: not saved\n", out);
        status = 2;
      }
      printf("%d pages, %d annotations, %d quadrilaterals", pages, annots, quads);
      if (zigzags) printf(", %d zigzag vertices at most", vertices);
      printf("\n");
    }
    doc->SetCurrentToolHandler(nullptr);
    doc->DeleteDocView(&view);
  }
  CRF_Document::CloseDocument(&reader, doc);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tool = "tool_highlight";
  int first = 1;
  bool zigzags = false;
  while (first < argc && argv[first][0] == '-') {
    if (!strcmp(argv[first], "-t") && first + 1 < argc) {
      tool = argv[first + 1];
      first += 2;
    } else if (!strcmp(argv[first], "-z")) {
      zigzags = true;
      first++;
    } else {
      break;
    }
  }
  if (argc - first != 2) {
    fprintf(stderr, "usage: vxmarkup [-t tool] [-z] in.pdf out.pdf\n");
    return 1;
  }
  // The tools set cursors, which need a GUI application; no display is.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  vx_context::Create();
  int status = Run(tool, zigzags, argv[first], argv[first + 1]);
  vx_context::Destroy();
  return status;
}
