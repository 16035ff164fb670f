/*
 * Carries a signing command from the click to a signed copy, or puts the document back as it was.
 * The command methods check the document and the seals, and for an existing field also the
 * permission and the locked fields, then let a dialog fill an SG_VALUEPARAM and pass it to
 * CreateSignature. CreateSignature runs its own checks before it changes the document, takes a
 * snapshot, fills the signature value and has CSG_SignatureSigner write the target file. Dialogs
 * and most boxes go through one shared SG_CommandUI, whose set members replace the real ones. The
 * questions about locked fields rest on CoveredFields, which reads the Lock dictionary.
 */
#include "Signature/SG_Commands.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

#include "Signature/SG_Dialogs.h"
#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Module.h"
#include "Signature/SG_ReviewGeometry.h"
#include "Signature/SG_Sign.h"
#include "Signature/SG_Signature.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_file.h"
#include "framework/base/rf_log.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"
#include "framework/reader/rf_reader.h"
#include "framework/security/rf_cert_pcks11.h"
#include "framework/security/rf_seal.h"
#include "framework/security/rf_signature_value.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_metadata.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_parser.h"

namespace {

// The static is made on first use and shared by every caller, so a replacement set through
// SG_SetCommandUI takes effect from the next box or dialog on.
SG_CommandUI& CommandUI() {
  static SG_CommandUI ui;
  return ui;
}

int ShowBox(CRF_Reader* reader, QMessageBox::Icon icon, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
  QString title = QObject::tr("Prompt");
  if (CommandUI().messageBox) return CommandUI().messageBox(icon, title, text, buttons);
  if (icon == QMessageBox::Question)
    return RF_MessageBox_Question(reader, text, QString(), buttons, defaultButton);
  return RF_MessageBox_Warning(reader, text, QString(), buttons, defaultButton);
}

// The signing dialogs run their own event loop holding the request's
// document and fields: the document's handler is busy meanwhile.
int RunDialog(SG_DialogKind kind, SG_VALUEPARAM* request, CSG_Module* module) {
  CRF_BusyHandler busy(request ? request->pDocument : nullptr);
  if (CommandUI().runDialog) return CommandUI().runDialog(kind, request, module);
  // A kind other than SG_DIALOG_CERTIFY runs the sign dialog.
  return kind == SG_DIALOG_CERTIFY ? SG_RunCertifyDialog(request, module)
                                   : SG_RunSignDialog(request, module);
}

// Set while a by-field signing runs: a second click waits for nothing.
int g_bByFieldGuard = 0;

// Yields null when a link of the chain from view to document is missing, so callers test the
// document alone.
CRF_Document* DocumentOf(CRF_PageView* view) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  return docView ? docView->GetDocument() : nullptr;
}

// Refreshes the store before counting, so the answer does not rest on an older list. The count
// takes in user seals that LoadCerts may leave out, so a dialog can still open with an empty seal
// box.
int HasSeal(CSG_Module* module) {
  CRF_Reader* reader = module->GetReader();
  CRF_SealStore* store = reader ? reader->GetSealStore() : nullptr;
  if (!store) return 0;
  store->RefreshSeals();
  return store->GetSealCount() > 0;
}

// Without a page the default matrix is returned, and the request is still usable.
vx_matrix PageMatrixOf(CRF_PageView* view) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  pdf_page* pdfPage = page ? page->GetPDFPage() : nullptr;
  return pdfPage ? pdfPage->GetPageMatrix() : vx_matrix();
}

// The fields a signature field's lock covers, with the names the lists
// report.
struct covered_field {
  // Borrowed from the form. An entry is good only while the form keeps its fields, so the lists
  // are made anew for each question.
  pdf_form_field* field;
  // For "Include" the name as the lock spells it, otherwise the field's full name. The two are
  // equal, since fields are matched by their full name.
  vx_wstring name;
};

// Reads the Action and Fields of the lock and matches them against the form's fields, leaving out
// the signature field itself. Take a form with A, B, C and the signature S, and Fields holding A
// and B: "Include" gives A and B, "Exclude" gives C, "All" gives A, B and C. Without a lock, a
// form or a form field the result is empty.
std::vector<covered_field> CoveredFields(CSG_SignatureField* sig) {
  std::vector<covered_field> out;
  pdf_dictionary* fieldDict = sig ? sig->GetValueFieldDict() : nullptr;
  pdf_dictionary* lock = fieldDict ? fieldDict->GetDict("Lock") : nullptr;
  CRF_Document* doc = sig && sig->GetSignatures() ? sig->GetSignatures()->GetDocument() : nullptr;
  CRF_InterForm* interForm = lock && doc ? RF_GetInterForm(doc) : nullptr;
  pdf_interactive_form* form = interForm ? interForm->GetPDFInterForm() : nullptr;
  pdf_form_field* self = sig ? sig->GetFormField() : nullptr;
  if (!form || !self) return out;
  vx_string action = lock->GetString("Action");
  pdf_array* fields = lock->GetArray("Fields");
  std::vector<vx_wstring> names;
  for (int i = 0; fields && i < fields->GetCount(); ++i) {
    pdf_object* item = fields->GetElementValue(i);
    if (item) names.push_back(item->GetUnicodeText());
  }
  int count = form->CountFields();
  // The result follows the order of the lock's list, not the form's. A name without a field is
  // skipped, a name listed twice gives two entries, and the break takes just the first field of
  // that name.
  if (action == "Include") {
    for (const vx_wstring& name : names) {
      for (int i = 0; i < count; ++i) {
        pdf_form_field* f = form->GetField(i);
        if (f && f != self && f->GetFullName() == name) {
          out.push_back({f, name});
          break;
        }
      }
    }
  } else if (action == "All" || (action == "Exclude" && fields)) {
    // "All" ignores Fields, while "Exclude" needs the array: without it the branch is not entered
    // and nothing is covered. An empty array excludes nothing. The result follows the form's
    // order.
    for (int i = 0; i < count; ++i) {
      pdf_form_field* f = form->GetField(i);
      if (!f || f == self) continue;
      vx_wstring full = f->GetFullName();
      bool excluded = false;
      if (action == "Exclude")
        for (const vx_wstring& name : names) excluded = excluded || name == full;
      if (!excluded) out.push_back({f, full});
    }
  }
  return out;
}

// The object number of a widget's normal face, 0 when it has none of its own.
uint32_t NormalFaceNumber(pdf_dictionary* widget) {
  pdf_dictionary* ap = widget ? widget->GetDict("AP") : nullptr;
  pdf_object* n = ap ? ap->GetElement("N") : nullptr;
  // A face held directly in the dictionary has no object number to release later, and a reference
  // may lead nowhere. Both count as 0, which DropReplacedFace takes as nothing to do.
  if (!n || n->GetType() != PDFOBJ_REFERENCE || !n->GetDirect()) return 0;
  return n->GetDirect()->GetObjNum();
}

// Drops a face made in memory that the widget no longer shows: saved, it
// would be an object nothing refers to, which a modification check of an
// earlier signature cannot account for. Faces the file had stay.
void DropReplacedFace(CRF_Document* doc, pdf_dictionary* widget, uint32_t face) {
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  // A widget that still points at the face keeps it; releasing it then would leave the widget's N
  // without its object.
  if (!pdfDoc || !face || NormalFaceNumber(widget) == face) return;
  pdf_parser* parser = pdfDoc->GetParser();
  // A number within the file's range whose entry is not free belongs to the file and stays. With
  // no parser there is no file to compare with, and the face is released.
  if (parser && face <= parser->GetLastObjNum() && parser->GetObjectType(face) != PDFOBJTYPE_FREE)
    return;
  pdfDoc->ReleaseIndirectObject(face);
  if (CRF_InterForm* interForm = RF_GetInterForm(doc))
    if (pdf_interactive_form* form = interForm->GetPDFInterForm()) form->ClearAPUsage();
}

// Clears the reader's signing flag on every way out.
struct signing_flag {
  // Sets the flag to 1 at once, and the destructor sets it to 0 rather than to its earlier value,
  // so two of these must not be nested on one reader.
  explicit signing_flag(CRF_Reader* r) : reader(r) {
    if (reader) reader->SetSigning(1);
  }
  ~signing_flag() {
    if (reader) reader->SetSigning(0);
  }
  // Not owned. It may be null, which both ends test for.
  CRF_Reader* reader;
};

}  // namespace

// Turns the new widget into a callout that points at the reviewed field. The request must have a
// review control, which CreateSignature tests before the call, and the widget's own rectangle is
// replaced by the box worked out here.
void CSG_Module::MakeReviewCallout(CRF_Widget* widget, SG_VALUEPARAM* request) {
  pdf_form_field* reviewed = request->pReviewControl->GetField();
  widget->SetDirectiveReview(reviewed);
  CSG_ReviewGeometry g(widget->GetAnnotDict(), widget->GetRotate());
  g.SetBorderWidth(1);
  if (!m_FormatInfo.bNoFill) g.SetFillColor(m_FormatInfo.nFillColor);
  g.SetBorderColor(m_FormatInfo.nBorderColor);
  const vx_array_tmpl<tag_RectPointInfo>& quads = request->TextQuads;
  if (quads.GetSize() > 0) {
    const vx_gpoint& first = quads[0].m_LeftBottom;
    // Starts as a rectangle without size at the first quad's corner, not at the origin, so the
    // point 0,0 plays no part in it.
    pdf_rect around(first.x, first.x, first.y, first.y);
    pdf_array* points = new pdf_array;
    CSG_ReviewGeometry::CalcTextRectPointInfo(quads, around, nullptr, points);
    g.SetQuadRect(around);
    g.SetQuadPoints(points);
  }
  const pdf_rect& text = request->Rect;
  vx_gpoint knee, end;
  // The knee and the end follow from the callout point and the text rectangle, so they must be
  // known before the callout points are stored.
  CSG_ReviewGeometry::CalculateKneePoint(request->CalloutPoint, text, knee, end,
                                         g.GetDefaultKneeLength());
  g.SetCalloutPoints(request->CalloutPoint, knee, end);
  // The widget's box is derived after the border width and the callout points are set on g, and it
  // replaces the plain text rectangle.
  pdf_rect box = g.GetBBoxByTextRect(text, 0);
  widget->SetRect(box);
  // Stores how far the text lies inside the widget's box, in the order left, right, bottom, top.
  // Text at 100..200 by 50..80 in a box of 90..210 by 40..85 gives 10, 10, 10 and 5, from which
  // the text rectangle can be found again.
  g.SetRDRect(pdf_rect(text.left - box.left, box.right - text.right, text.bottom - box.bottom,
                       box.top - text.top));
  g.SetTextColor(m_FormatInfo.nTextColor);
}

// Replaces both members together. A default SG_CommandUI brings the real dialogs and boxes back.
void SG_SetCommandUI(const SG_CommandUI& ui) { CommandUI() = ui; }

// ------------------------------------------------------------ field checks

int RF_IsSigned(pdf_dictionary* fieldDict) {
  // Looks at the form of the value only: the signature is not verified here, and a value with an
  // empty Contents or no ByteRange counts as unsigned.
  pdf_dictionary* value = fieldDict ? fieldDict->GetDict("V") : nullptr;
  if (!value) return 0;
  pdf_object* contents = value->GetElementValue("Contents");
  return contents && contents->GetType() == PDFOBJ_STRING && !contents->GetString().IsEmpty() &&
                 value->GetArray("ByteRange")
             ? 1
             : 0;
}

int RF_IsFieldUnfilled(CRF_Document*, pdf_form_field* field) {
  if (!field) return 0;
  // Fields that need no value from the user are settled first, before their value is looked at.
  if (field->IsReadOnly() || field->IsFieldNA() || field->IsFieldVoid() || field->IsAllowEmpty())
    return 0;
  pdf_dictionary* dict = field->GetFieldDict();
  int type = field->GetFieldType();
  if (type == PDF_FIELDTYPE_SIGNATURE) {
    pdf_dictionary* priv = dict ? dict->GetDict("Tabrix") : nullptr;
    // A review signature field does not count as unfilled, even when it has no value yet.
    if (priv && priv->GetDict("REVIEW")) return 0;
  }
  // Signature and file-select fields are judged by whether a value object exists, because their
  // value is not judged as text.
  if (type == PDF_FIELDTYPE_SIGNATURE || (field->GetFieldFlags() & PDF_FIELDFLAG_FILESELECT))
    return field->GetFieldObjectValue() ? 0 : 1;
  // A handwritten value counts as filled, so it must be tested before the text is checked for
  // being empty.
  if (field->IsFieldValueHW()) return 0;
  return field->GetFieldValue().IsEmpty() ? 1 : 0;
}

// Stops at the first unfilled field; RF_GetUnfilledLockFields goes through them all.
int RF_HasUnfilledLockFields(CSG_SignatureField* field) {
  for (const covered_field& c : CoveredFields(field))
    if (RF_IsFieldUnfilled(nullptr, c.field)) return 1;
  return 0;
}

// Both lists grow in step, so names[i] and labels[i] belong to the same field. They are not
// cleared first, and a caller that wants just this field's entries passes empty lists.
void RF_GetUnfilledLockFields(CSG_SignatureField* field, QStringList& names, QStringList& labels) {
  for (const covered_field& c : CoveredFields(field)) {
    if (!RF_IsFieldUnfilled(nullptr, c.field)) continue;
    QString name = RF_VXWS2QString(c.name.c_str());
    QString label = RF_VXWS2QString((c.field->GetAlternateName()).c_str());
    names << name;
    labels << (label.isEmpty() ? name : label);
  }
}

// A queried field can add several messages, so the list's length is not the number of queried
// fields.
QStringList RF_GetQueriesByLockFields(CSG_SignatureField* field) {
  QStringList out;
  CRF_Document* doc =
      field && field->GetSignatures() ? field->GetSignatures()->GetDocument() : nullptr;
  if (!doc) return out;
  for (const covered_field& c : CoveredFields(field)) {
    vx_wstring full = c.field->GetFullName();
    if (doc->IsFieldQueried(full.c_str()))
      out << doc->GetTipMessageList(RF_VXWS2QString(full.c_str()));
  }
  return out;
}

// Escapes the labels because the text is read as markup. Five labels are shown in full; with six
// or seven the first five are followed by one line of dots.
QString SG_UnfilledQuestion(const QString& head, const QStringList& labels) {
  QStringList lines;
  for (int i = 0; i < labels.size() && i < 5; ++i)
    lines << "<font color=#ff0000>" + labels[i].toHtmlEscaped() + "</font>";
  if (labels.size() > 5) lines << "<font color=#ff0000>......</font>";
  return head + "<br>" + lines.join("<br>") + "<br>" + QObject::tr("Continue to sign?");
}

// ------------------------------------------------------------ commands

int SG_RefusesNewSignatureField(CRF_Document* doc) {
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  // No document means no certification to break, so nothing is refused and the caller's own null
  // test decides.
  if (!pdfDoc) return 0;
  // A certification of level 1 or 2 permits signing the signature fields
  // the form has, never a new one: made anyway, it would leave the
  // certification judged altered.
  int level = CSG_ModifyDetector::GetDocumentAccessACP(pdfDoc);
  // Other levels, 3 among them, let a new field be made.
  if (level != 1 && level != 2) return 0;
  RF_Log(RF_LOG_READER, "Signing refused: a new signature field under certification level %d",
         level);
  ShowBox(CRF_Reader::From(doc->GetReader()), QMessageBox::Warning,
          level == 1 ? QObject::tr("This document is certified and its certifier permits no "
                                   "changes: it cannot be signed again.")
                     : QObject::tr("This document is certified and its certifier permits no new "
                                   "signature fields: sign one of its signature fields instead."),
          QMessageBox::Ok, QMessageBox::Ok);
  return 1;
}

// A view without a document or a reader leads to a null module, and the result is 0 as for a
// cancelled signing.
int SG_CertifyFromDocument(CRF_PageView* view) {
  CRF_Document* doc = DocumentOf(view);
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  CSG_Module* module = CSG_Module::FromReader(reader);
  return module ? module->CertifyDocument(view) : 0;
}

int CSG_Module::CertifyDocument(CRF_PageView* view) {
  CRF_Document* doc = DocumentOf(view);
  // The order decides what the user meets: a certified document is refused with a message before
  // the seals are even refreshed.
  if (!doc || SG_RefusesNewSignatureField(doc) || !HasSeal(this)) return 0;
  std::unique_ptr<SG_VALUEPARAM> request(new SG_VALUEPARAM);
  request->pDocument = doc;
  if (RunDialog(SG_DIALOG_CERTIFY, request.get(), this) != 1) return 0;
  // Always invisible, whatever the dialog chose.
  request->Rect = pdf_rect();
  // The last 0 keeps a face from being made even when the dialog has written a style. The view is
  // still needed, as the new field is placed on its page.
  return CreateSignature(view, nullptr, request.get(), 0);
}

namespace {

// The shared path of the two commands that sign in a drawn rectangle. The request lives until
// CreateSignature returns, and a dialog that is not accepted ends the command without a change to
// the document.
int SignInRect(CSG_Module* module, CRF_PageView* view, const pdf_rect& rect, SG_DialogKind kind) {
  CRF_Document* doc = DocumentOf(view);
  // Before the dialog: a refused signing asks for nothing and writes nothing.
  if (!doc || SG_RefusesNewSignatureField(doc) || !HasSeal(module)) return 0;
  std::unique_ptr<SG_VALUEPARAM> request(new SG_VALUEPARAM);
  request->pDocument = doc;
  request->Rect = rect;
  // Set before the dialog runs, because the preview turns Rect into page space as soon as it is
  // built.
  request->PageMatrix = PageMatrixOf(view);
  if (RunDialog(kind, request.get(), module) != 1) return 0;
  // A style in the request asks for a visible face. The certify dialog writes none when "Visible"
  // is off, and the signature is then made without one.
  return module->CreateSignature(view, nullptr, request.get(), request->pStyle ? 1 : 0);
}

}  // namespace

int CSG_Module::AddCertifySignature(CRF_PageView* view, const pdf_rect& rect) {
  return SignInRect(this, view, rect, SG_DIALOG_CERTIFY);
}

int CSG_Module::AddSignSignature(CRF_PageView* view, const pdf_rect& rect) {
  return SignInRect(this, view, rect, SG_DIALOG_SIGN);
}

int CSG_Module::AddSignSignatureByField(CRF_PageView* view, CSG_SignatureField* field) {
  // Tested before the guard object exists, so a refused second call cannot clear the flag of the
  // first one, which may still be waiting in a dialog's event loop.
  if (g_bByFieldGuard) return 0;
  struct guard {
    guard() { g_bByFieldGuard = 1; }
    ~guard() { g_bByFieldGuard = 0; }
  } hold;
  CRF_Document* doc = DocumentOf(view);
  if (!doc || !field || !HasSeal(this)) return 0;
  // The field is held across the questions and the dialog.
  CRF_BusyHandler busy(doc);
  pdf_form_field* formField = field->GetFormField();
  vx_wstring fullName = formField ? formField->GetFullName() : vx_wstring();
  // The permission is asked for by full name, before the question about unfilled fields, so a user
  // who may not sign is not asked to fill in data.
  if (m_pReader && !m_pReader->HasSignPermission(fullName)) {
    ShowBox(m_pReader, QMessageBox::Warning, QObject::tr("Permission denied!"), QMessageBox::Ok,
            QMessageBox::Ok);
    return 0;
  }
  if (m_pReader && m_pReader->m_bPromptUnfilled) {
    QStringList names, labels;
    RF_GetUnfilledLockFields(field, names, labels);
    if (!names.isEmpty()) {
      // The reader's own text wins; the built-in sentence serves when it is empty.
      QString head = m_pReader->m_PromptUnfilledMessage;
      if (head.isEmpty())
        head = QObject::tr("The data items locked by this signature is not filled in completely:");
      int answer = ShowBox(m_pReader, QMessageBox::Question, SG_UnfilledQuestion(head, labels),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
      // Closing the box counts as a refusal too, since just Yes goes on. The first unfilled field,
      // in CoveredFields order, gets the focus.
      if (answer != QMessageBox::Yes) {
        if (view->GetDocView()) doc->JumpAndFocusWidget(RF_QString2VXWS(names.first()), true);
        return 0;
      }
    }
  }
  std::unique_ptr<SG_VALUEPARAM> request(new SG_VALUEPARAM);
  request->pDocument = doc;
  // A field without a widget signs with an empty rectangle.
  request->Rect = field->GetDescWidget() ? field->GetDescWidget()->GetRect() : pdf_rect();
  request->PageMatrix = PageMatrixOf(view);
  // Makes the sign dialog offer "Fill" as the first reason and hide the box that locks all fields.
  request->pSignField = formField;
  // The field keeps its rectangle: the dialog offers "Fill" first and the
  // signing does not resize the widget.
  request->bByField = 1;
  if (RunDialog(SG_DIALOG_SIGN, request.get(), this) != 1) return 0;
  return CreateSignature(view, field, request.get(), request->pStyle ? 1 : 0);
}

int CSG_Module::AddReviewSignature(CRF_PageView* view, const vx_gpoint& point, const pdf_rect& rect,
                                   const pdf_form_control* control,
                                   const vx_array_tmpl<tag_RectPointInfo>& quads) {
  CRF_Document* doc = DocumentOf(view);
  if (!control || !doc) return 0;
  CRF_InterForm* interForm = RF_GetInterForm(doc);
  // The lookup takes a control that is not const, hence the cast. A control without a widget ends
  // the command, as the format below is read from that widget.
  CRF_Widget* reviewed =
      interForm ? interForm->GetWidget(const_cast<pdf_form_control*>(control)) : nullptr;
  if (!reviewed || !HasSeal(this)) return 0;
  std::unique_ptr<SG_VALUEPARAM> request(new SG_VALUEPARAM);
  request->pDocument = doc;
  request->CalloutPoint = point;
  request->pReviewControl = control;
  request->DateTimeFormat = reviewed->GetQTDTFormat();
  // Copied item by item, so the request holds its own list and does not lean on the caller's
  // array.
  for (int i = 0; i < quads.GetSize(); i++) request->TextQuads.Add(quads[i]);
  request->Rect = rect;
  request->PageMatrix = PageMatrixOf(view);
  if (RunDialog(SG_DIALOG_SIGN, request.get(), this) != 1) return 0;
  return CreateSignature(view, nullptr, request.get(), request->pStyle ? 1 : 0);
}

// The way in from a clicked widget. A widget that yields no signature field gives 0, like a signed
// one.
int CSG_Module::AddSignSignatureByField(CRF_PageView* view, CRF_Annot* widget) {
  CSG_SignatureField* field = widget ? CSG_SignatureField::GetSignatureF(widget, this) : nullptr;
  // A signed field signs no more; its click shows its properties instead.
  if (!field || !field->IsSimpleField()) return 0;
  return AddSignSignatureByField(view, field);
}

int CSG_Module::IsSimpleSignatureField(CRF_Annot* widget) {
  CSG_SignatureField* field = widget ? CSG_SignatureField::GetSignatureF(widget, this) : nullptr;
  return field && field->IsSimpleField() ? 1 : 0;
}

// Signs in an existing field, or in a new one on the view's page when `field` is null, and returns
// 1 on success. The steps up to the snapshot leave the fields alone, so their returns have at most
// the target file to remove. After it, a failure must restore the snapshot as well.
int CSG_Module::CreateSignature(CRF_PageView* view, CSG_SignatureField* field,
                                SG_VALUEPARAM* request, int appearance) {
  // The request's document goes before the view's.
  CRF_Document* doc = request && request->pDocument ? request->pDocument : DocumentOf(view);
  // Its warnings and the certificate's questions hold the field.
  CRF_BusyHandler busy(doc);
  CRF_Reader* reader = doc ? CRF_Reader::From(doc->GetReader()) : nullptr;
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  CRF_Seal* seal = request ? request->pSeal : nullptr;
  if (!reader || !pdfDoc || !seal || !view) {
    RF_Log(RF_LOG_READER, "Signing: no document, view or seal");
    return 0;
  }
  // Raised after the argument checks; from here on each return lowers it through the destructor.
  signing_flag flag(reader);

  // A seal matched by fingerprint was acquired in the dialog, so it is not asked for again.
  if (!request->bSealAcquired && !seal->AquireCert(reader, nullptr, nullptr)) return 0;
  X509* cert = seal->GetCert();
  if (!cert) {
    RF_Log(RF_LOG_READER, "Signing: the seal has no certificate");
    return 0;
  }
  // A certificate that is trusted directly skips the chain check. Otherwise the system store
  // verifies it, and -1 stands for having no store.
  if (reader->m_bVerifyCertWhenSign && !CRF_CertStore::CertCanTrust(reader, cert)) {
    CRF_CertStore* store = reader->GetSystemCertStore();
    int status =
        store ? CRF_CertStore::VerifyCert(store->GetStore(), cert, seal->GetCertChain(), nullptr, 1)
              : -1;
    if (!CRF_CertStore::CertStatusCanSign(status)) {
      ShowBox(reader, QMessageBox::Warning, CRF_CertStore::CertStatusGetString(status),
              QMessageBox::Ok, QMessageBox::Ok);
      return 0;
    }
  }
  // Taken before the document is changed, so a place that cannot be written ends the signing
  // early. Each later failure has to remove this file.
  QString target = SG_NewSignTarget();
  if (target.isEmpty()) {
    RF_Log(RF_LOG_READER, "Signing: no private file for the signed copy");
    ShowBox(reader, QMessageBox::Warning,
            QObject::tr("The file is used by other process and can't be written!"), QMessageBox::Ok,
            QMessageBox::Ok);
    return 0;
  }

  // Read once, after the dialog, and used for both the face and the signer, so the date shown and
  // the date signed agree.
  request->SignTime.CurrentSystem();
  if (request->pStyle) request->pStyle->Datetime = request->SignTime;
  vx_wstring userID = seal->m_UserID, userName = seal->m_UserName;
  // ID and name are replaced together, so they cannot come from two different sources.
  if (userID.IsEmpty()) {
    userID = reader->MR_GetUserID();
    userName = reader->MR_GetUserName();
  }
  std::unique_ptr<CRF_Cert> certInfo(CRF_Cert::CreateWith(cert, 0));
  vx_string serial = certInfo ? certInfo->GetSerialNumber() : vx_string();

  QVariantMap started;
  pdf_form_field* existing = field ? field->GetFormField() : nullptr;
  // Empty for a new field, which has not been made at this point.
  started["name"] = existing ? RF_VXWS2QString((existing->GetFullName()).c_str()) : QString();
  started["reason"] = RF_VXWS2QString(request->wsReason.c_str());
  started["review"] = request->pReviewControl || !request->ReviewForms.isEmpty();
  pdf_form_field* reviewedField =
      request->pReviewControl ? request->pReviewControl->GetField() : nullptr;
  started["review_field"] =
      reviewedField ? RF_VXWS2QString((reviewedField->GetFullName()).c_str()) : QString();
  QStringList reviewNames;
  for (const QVariant& entry : request->ReviewForms)
    reviewNames << entry.toMap().value("name").toString();
  started["review_fields"] = reviewNames.join(";");
  started["serial_number"] = QString::fromLatin1(serial.c_str());
  started["signer"] = RF_VXWS2QString((CRF_CertStore::GetCertName(cert, 0)).c_str());
  started["user_id"] = RF_VXWS2QString(userID.c_str());
  started["user_name"] = RF_VXWS2QString(userName.c_str());
  reader->ExecFireFunc("signatureStarted",
                       QStringList() << QString::fromUtf8(SG_CompactJson(started) + "\n"));

  CSG_Signatures* signatures = CSG_Signatures::GetSignatures(doc, this);
  if (!signatures) {
    SG_RemoveSignFile(target);
    return 0;
  }
  // Everything below changes the document in memory; a signing that fails
  // puts it back as it was, the user's unsaved fills with it.
  std::unique_ptr<SG_SignSnapshot> snapshot(new SG_SignSnapshot(doc, field));
  // Tells a failed signing whether the field is its own to delete; a field handed in is kept.
  int created = 0;
  if (field) {
    CRF_Annot* widget = field->GetDescWidget();
    if (widget && !request->bByField) {
      pdf_rect old = widget->GetRect();
      // Resizes around the old centre. A widget at 100..200 by 50..80 has its centre at 150, 65; a
      // request of 60 by 20 moves it to 120..180 by 55..75.
      float cx = (old.left + old.right) / 2, cy = (old.bottom + old.top) / 2;
      float w = request->Rect.right - request->Rect.left;
      float h = request->Rect.top - request->Rect.bottom;
      widget->SetRect(pdf_rect(cx - w / 2, cx + w / 2, cy - h / 2, cy + h / 2));
    }
  } else {
    field = new CSG_SignatureField(signatures);
    field->SetPosition(request->Rect);
    CRF_Widget* widget = signatures->AddSignatureField(field, view->GetPage(), 0);
    if (!widget) {
      RF_Log(RF_LOG_READER, "Signing: the new field could not be placed");
      // The field was not placed, so it is deleted here; the snapshot and the target file follow.
      delete field;
      snapshot->Restore();
      SG_RemoveSignFile(target);
      return 0;
    }
    if (request->pReviewControl)
      MakeReviewCallout(widget, request);
    else
      widget->SetRect(request->Rect);
    created = 1;
  }
  // Must come before GenerateAppearance, which draws the face from it.
  if (request->pStyle) field->SetFaceStyle(request->pStyle);

  CSG_SignatureV* value = field->GetSignature();
  value->SetSigner(seal, cert);
  // A handwritten reason is a picture, and the text is then left out of the value.
  if (!request->pReasonPic) value->SetReason(request->wsReason.c_str());
  value->SetFileAction(request->nFileAction);
  if (reviewedField) {
    CRF_InterForm* interForm = RF_GetInterForm(doc);
    vx_string type;
    int handwriting = 0;
    // Read before signing, so the value records what the field held when it was reviewed.
    vx_wstring old =
        interForm ? interForm->GetFieldValue(reviewedField, type, handwriting) : vx_wstring();
    value->SetOldVal(old.c_str());
    value->SetOldHW(handwriting);
    if (request->pStyle) {
      value->SetReviewVal(request->wsReviewValue.c_str());
      value->SetReviewText(request->pStyle->wsReviewText.c_str());
    }
  } else if (!request->ReviewForms.isEmpty()) {
    if (CRF_Widget* widget = dynamic_cast<CRF_Widget*>(field->GetDescWidget()))
      widget->SetArbitraryReview(request->ReviewForms);
  }
  value->SetSerialNumber(serial.c_str());
  vx_wstring email = certInfo ? certInfo->GetSubjectEmail() : vx_wstring();
  value->SetContactInfo(email.c_str());
  value->SetUserID(userID.c_str());
  value->SetUserName(userName.c_str());
  value->SetServer(reader->MR_GetServer().c_str());
  vx_wstring machine = reader->MR_GetMachineName();
  value->SetHost(machine.c_str());
  value->SetLocation(machine.c_str());
  value->SetOS(reader->MR_GetSystemVersion().c_str());
  value->SetAPP(reader->MR_GetAppName().c_str());
  value->SetAPPVersion(reader->MR_GetAppVersion().c_str());
  value->RefDataRecordsAndModRecords();

  // One branch applies: certifying goes before locking all fields, and that before a plain
  // permission. With none of them no ACP is set.
  if (request->bCertify) {
    value->SetCertify(1);
    value->SetACP(request->nCertifyPermission);
    pdf_metadata metadata;
    metadata.LoadDoc(pdfDoc);
    metadata.SetString("RZBH", request->wsCertifyNumber, request->wsCertifyNumber);
  } else if (request->bLockAll) {
    value->SetACP(4);
  } else if (request->nCertifyPermission > 0) {
    value->SetACP(request->nCertifyPermission);
  }

  if (appearance) {
    // A new widget got a blank face; the signature's face replaces it.
    uint32_t blank = created ? NormalFaceNumber(field->GetWidgetDict()) : 0;
    pdf_stream* sealMask = nullptr;
    pdf_stream* reasonStream = nullptr;
    field->GenerateAppearance(this, &sealMask, &reasonStream);
    if (sealMask) value->SetSealMaskStream(sealMask);
    if (reasonStream) value->SetReasonStream(reasonStream);
    DropReplacedFace(doc, field->GetWidgetDict(), blank);
  }

  vx_wstring fullName;
  // The signer gets a name just for a new field and null for an existing one. The string is
  // declared outside the branch because its characters are used during Sign.
  if (created) fullName = field->GetTitle();
  CSG_SignatureSigner signer(this, field);
  vx_wstring wtarget = RF_QString2VXWS(target);
  int result =
      signer.Sign(wtarget.c_str(), created ? fullName.c_str() : nullptr, request->SignTime);
  if (!result) {
    RF_Log(RF_LOG_READER, "Signing failed: %s", signer.GetError().toUtf8().constData());
    if (created) {
      // The new field goes again; the rest comes back from the snapshot.
      if (CSG_SignatureV* v = field->GetSignatureIfAny())
        if (v->GetDictionary() && !v->IsSigned()) field->ClearValue(0);
      // Taken out of the list before the object is deleted, so the list does not keep a pointer to
      // a dead field.
      signatures->Delete(field);
      delete field;
      field = nullptr;
    }
    snapshot->Restore();
    SG_RemoveSignFile(target);
    return 0;
  }
  return 1;
}

QMessageBox* SG_MakePlainWarningBox(CRF_Reader* reader, const QString& text) {
  CQV_MessageBox* box = new CQV_MessageBox(reader, nullptr);
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle(QObject::tr("Prompt"));
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  box->setStandardButtons(QMessageBox::Ok);
  return box;
}

int SG_ShowPlainWarning(CRF_Reader* reader, const QString& text) {
  if (CommandUI().messageBox)
    return CommandUI().messageBox(QMessageBox::Warning, QObject::tr("Prompt"), text,
                                  QMessageBox::Ok);
  std::unique_ptr<QMessageBox> box(SG_MakePlainWarningBox(reader, text));
  return box->exec();
}
