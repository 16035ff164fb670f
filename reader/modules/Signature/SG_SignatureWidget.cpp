/*
 * Places a new signature field on a page as a callout: a text box joined to a start point by a
 * bent line. Create adds the field through the document's CSG_Signatures, then sets rotation,
 * font, colours and geometry on the new widget's annotation, converting view coordinates to page
 * coordinates on the way.
 */
#include "Signature/SG_SignatureWidget.h"

#include "Signature/SG_Module.h"
#include "Signature/SG_ReviewFonts.h"
#include "Signature/SG_Signature.h"
#include "framework/base/rf_utility.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "pdf/pdf_annot.h"
#include "pdf/pdf_page.h"

CSG_SignatureWidget::CSG_SignatureWidget(pdf_annot* annot, CRF_Page* page)
    : CRF_Widget(annot, page, page ? RF_GetInterForm(page->GetDocument(), 1) : nullptr) {}

CSG_SignatureWidget::~CSG_SignatureWidget() {}

// Captures the rotation at the moment of the call, so Create sets the rotation before asking for
// the geometry.
CSG_ReviewGeometry CSG_SignatureWidget::Geometry() {
  VX_ASSERT(GetAnnotDict() != nullptr);
  return CSG_ReviewGeometry(GetAnnotDict(), GetRotate());
}

CSG_SignatureWidget* CSG_SignatureWidget::Create(CSG_Module* module, CRF_PageView* view,
                                                 const vx_point& start, const SG_FormatInfo& format,
                                                 const vx_rect& box,
                                                 const pdf_form_field* reviewed) {
  // Where asserts are compiled out, a null view, page or document carries through to the test
  // below and gives nullptr.
  VX_ASSERT(view != nullptr);
  CRF_Page* page = view ? view->GetPage() : nullptr;
  VX_ASSERT(page != nullptr);
  CRF_Document* doc = page ? page->GetDocument() : nullptr;
  VX_ASSERT(doc != nullptr);
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  VX_ASSERT(pdfPage != nullptr);
  CSG_Signatures* signatures = CSG_Signatures::GetSignatures(doc, module);
  if (!signatures || !pdfPage) return nullptr;

  CSG_SignatureField* field = new CSG_SignatureField(static_cast<CSG_Signatures*>(nullptr));
  CSG_SignatureWidget* widget =
      dynamic_cast<CSG_SignatureWidget*>(signatures->AddSignatureField(field, page, 0));
  if (!widget) {
    delete field;
    return nullptr;
  }
  widget->SetDirectiveReview(reviewed);
  widget->SetDefaultAuthor();
  CRF_DocView* docView = view->GetDocView();
  int turns = docView ? docView->GetViewRotation() : 0;
  // Keeps the sum within 0 to 270 even for negative turns: page 0 with -1 turn gives -90, then
  // 270; page 270 with 1 turn gives 360, then 0.
  widget->SetRotate(((CRF_Utility::GetPageRotate(page) + 90 * turns) % 360 + 360) % 360);
  // Annotation flag value 4 is Print in the PDF standard: the annotation appears on paper too.
  widget->GetAnnotDict()->SetAtInteger("F", 4);

  // The callout's font: a base-14 face when the name is one, else the name
  // as the system knows it.
  vx_string name = format.sFontName, standard;
  if (CSG_ReviewFonts::GetStandardFont(name, standard))
    name = standard;
  else
    name = CSG_ReviewFonts::GetScriptName(module ? module->GetReader() : nullptr, name);
  name = CSG_ReviewFonts::GetFontFullName(name, format.bBold, format.bItalic);
  vx_string alias;
  CSG_ReviewFonts::AddAnnotFont(doc, name, alias);

  CSG_ReviewGeometry g = widget->Geometry();
  g.SetBorderWidth(1);
  if (!format.bNoFill) g.SetFillColor(format.nFillColor);
  g.SetBorderColor(format.nBorderColor);

  pdf_rect pageBox = pdfPage->GetPageBBox();
  // Insets the page by one unit per side, so 0 to 612 becomes 1 to 611. The pdf_rect order is
  // left, right, bottom, top.
  pageBox = pdf_rect(pageBox.left + 1, pageBox.right - 1, pageBox.bottom + 1, pageBox.top - 1);
  pdf_rect text = view->DocRectFromViewRect(box);
  text.Normalize();
  text = CSG_ReviewGeometry::ClipPageRect(pageBox, text, 0);
  vx_gpoint s = CSG_ReviewGeometry::ClipPagePoint(pageBox, view->DocPointFromViewPoint(start));
  float k = g.GetDefaultKneeLength();
  vx_gpoint knee, end;
  CSG_ReviewGeometry::CalculateKneePoint(s, text, knee, end, k);
  g.SetCalloutPoints(s, knee, end);
  g.SetSmartRect(g.GetBBoxByTextRect(text, 0));
  pdf_rect r = g.GetRect();
  // Margins between the outer rectangle and the text box, so the outer one must be set first. With
  // text from 100 to 200 inside 80 to 205, left is 20 and right is 5.
  g.SetRDRect(
      pdf_rect(text.left - r.left, r.right - text.right, text.bottom - r.bottom, r.top - text.top));
  g.SetTextColor(format.nTextColor);
  widget->GetAnnotDict()->SetAtString("Contents", vx_string());
  doc->SetModified(1, 1);
  return widget;
}
