// CRF_Utility's page helper lives with the page model it reads.
#include "framework/base/rf_utility.h"
#include "framework/document/rf_docmodel.h"
#include "pdf/pdf_page.h"
#include "vx/vx_system.h"

int CRF_Utility::GetPageRotate(CRF_Page* page) {
  VX_ASSERT(page != nullptr);
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  if (!pdfPage) return 0;
  pdf_object* rotate = pdfPage->GetPageAttr("Rotate");
  return rotate ? rotate->GetInteger() : 0;
}
