// The widget object of every signature field. An ordinary signature is a
// plain form widget; a review signature is a callout (box, line, arrow at
// the reviewed field) whose geometry lives in the widget dictionary and is
// read and changed through Geometry().
#ifndef SG_SIGNATUREWIDGET_H
#define SG_SIGNATUREWIDGET_H

#include "Signature/SG_ReviewGeometry.h"
#include "framework/form/rf_widget.h"

class CRF_PageView;
class CSG_Module;
class pdf_annot;
class pdf_form_field;
struct SG_FormatInfo;

class CSG_SignatureWidget : public CRF_Widget {
 public:
  CSG_SignatureWidget(pdf_annot* annot, CRF_Page* page);
  ~CSG_SignatureWidget() override;

  // The callout's geometry over this widget's dictionary and rotation.
  CSG_ReviewGeometry Geometry();
  pdf_rect GetTextRect() { return Geometry().GetTextRect(); }
  vx_string GetReviewDecoratorAppearanceStream() {
    return Geometry().GetReviewDecoratorAppearanceStream();
  }

  // A new review callout on the view's page: `start` is the point the
  // arrow points at, `box` the text box, both in view pixels. Null when
  // the field cannot be placed.
  static CSG_SignatureWidget* Create(CSG_Module* module, CRF_PageView* view, const vx_point& start,
                                     const SG_FormatInfo& format, const vx_rect& box,
                                     const pdf_form_field* reviewed);
};

#endif  // SG_SIGNATUREWIDGET_H
