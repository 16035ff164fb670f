// A document view as the page viewer's content provider: page sizes from
// the engine pages, and renders through the engine's page renderer with
// the page's annotations drawn over the content.
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_page.h"
#include "vx/vx_dib.h"

namespace {

// Renders one page in slices. The view, page and bitmap are borrowed and must outlive the job.
class page_render_job : public IRF_PDFViewerRenderJob {
 public:
  page_render_job(CRF_DocView* view, CRF_Page* page, vx_dib* bitmap,
                  const pdf_page_render_params& params)
      : m_pView(view), m_pPage(page), m_pBitmap(bitmap), m_Params(params) {}

  int Continue(vxi_pause* pause) override {
    pdf_page* page = m_pPage->GetPDFPage();
    if (!page) return RF_RENDER_FAILED;
    // The first call starts the renderer and later ones resume it. Any status but done goes
    // straight back to the caller, so annotations are drawn only once the content is complete.
    int status = m_bStarted ? m_Renderer.Continue(pause)
                            : m_Renderer.Start(page, m_pBitmap, m_Params, pause);
    m_bStarted = true;
    if (status != PDF_RENDER_DONE) return status;
    CRF_Document* doc = m_pView->GetDocument();
    if (doc && doc->m_bShowAnnots) {
      // The offsets are negated because the bitmap may show only part of the page: with m_Left at
      // 100, the page's left edge lies at -100 and its column 100 falls on the bitmap's first
      // column.
      vx_matrix matrix;
      page->GetDisplayMatrix(matrix, -m_Params.m_Left, -m_Params.m_Top, m_Params.m_Width,
                             m_Params.m_Height, m_Params.m_Rotate);
      vx_device device;
      device.Attach(m_pBitmap);
      m_pPage->DrawAnnots(m_pView->GetPageView(m_pPage->GetPageIndex()), &device, matrix);
    }
    return RF_RENDER_DONE;
  }

 private:
  CRF_DocView* m_pView;
  CRF_Page* m_pPage;
  vx_dib* m_pBitmap;
  pdf_page_render_params m_Params;
  pdf_page_renderer m_Renderer;
  bool m_bStarted = false;
};

}  // namespace

int CRF_DocView::CountPages() { return m_pDocument ? m_pDocument->GetPageCount() : 0; }

// Both sizes are zero when the page cannot be had. The result is 1 only if width and height are
// both positive.
int CRF_DocView::GetPageSize(int index, float* width, float* height) {
  *width = *height = 0;
  CRF_Page* page = m_pDocument ? m_pDocument->GetPage(index) : nullptr;
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  if (!pdfPage) return 0;
  *width = pdfPage->GetPageWidth();
  *height = pdfPage->GetPageHeight();
  return *width > 0 && *height > 0;
}

// Nothing is drawn yet: the work happens in the job's Continue. Null means that the page, its
// engine page or the bitmap is missing.
IRF_PDFViewerRenderJob* CRF_DocView::StartRenderPage(int index, vx_dib* bitmap,
                                                     const pdf_page_render_params& params) {
  CRF_Page* page = m_pDocument ? m_pDocument->GetPage(index) : nullptr;
  if (!page || !page->GetPDFPage() || !bitmap) return nullptr;
  return new page_render_job(this, page, bitmap, params);
}

pdf_document* CRF_DocView::GetDestDocument() {
  return m_pDocument ? m_pDocument->GetPDFDocument() : nullptr;
}
