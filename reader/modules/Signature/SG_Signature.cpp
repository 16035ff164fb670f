/*
 * Wraps the signature widgets of a document's form in field objects, files them as signed or
 * unsigned, and lets those two lists decide the save mode and the access permissions. LoadAll
 * fills a collection from the form, the AddSignatureField overloads and CloneSignature extend it,
 * and a field reports changes of its value back through Update, which moves it between the lists.
 * Locking makes form fields read-only and records their names in the signature value;
 * IsFieldLocked and UnlockFields later work from that record alone. The collection owns the fields
 * in its widget map, while the lists only borrow them; Delete and Remove hand a field back to the
 * caller.
 */
#include "Signature/SG_Signature.h"

#include "Signature/SG_ReviewGeometry.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QProgressBar>

#include <algorithm>

#include "Signature/SG_Module.h"
#include "Signature/SG_ReviewGeometry.h"
#include "Signature/SG_Verify.h"
#include "Signature/SG_VerifyResult.h"
#include "framework/base/rf_geometry.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_content_generator.h"
#include "pdf/pdf_default_appearance.h"
#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_pageobjects.h"
#include "pdf/pdf_sigfield.h"
#include "pdf/pdf_text.h"

namespace {

// Field trees come from downloaded files: walks stop here and on a repeat.
const int kMaxTreeDepth = 32;

// A widget without an object number sorts last: its 0 becomes 0xFFFFFFFF, so widgets numbered 12,
// 0 and 7 come out as 7, 12 and the unnumbered one.
uint32_t SortKey(const CSG_SignatureField* field) {
  uint32_t num = field->GetWidgetDict() ? field->GetWidgetDict()->GetObjNum() : 0;
  return num ? num : 0xFFFFFFFFu;
}

// Whether the array lists the dictionary (itself or by object number),
// searching from the end.
bool ArrayLists(pdf_array* array, pdf_dictionary* dict) {
  for (int i = array->GetCount() - 1; i >= 0; i--) {
    pdf_dictionary* element = array->GetDict(i);
    if (!element) continue;
    // Numbers are compared only when the wanted dictionary has one. Otherwise two direct
    // dictionaries, both numbered 0, would pass for the same object.
    if (element == dict || (dict->GetObjNum() && element->GetObjNum() == dict->GetObjNum()))
      return true;
  }
  return false;
}

// Adds a reference to the dictionary under the owner's key, making the array when there is none.
// The dictionary must already have an object number, which CreateWidget tests before calling.
// Repeating the call adds no second entry.
void ListIn(pdf_dictionary* owner, const char* key, pdf_dictionary* dict, pdf_document* doc) {
  pdf_array* array = owner->GetArray(key);
  if (!array) {
    array = new pdf_array;
    owner->SetAt(key, array);
  }
  if (!ArrayLists(array, dict)) array->AddReference(doc, dict->GetObjNum());
}

// Keeps the non-empty text strings of a PDF array and drops everything else, so an index in the
// result need not match the index in the array. A null array gives an empty list, which lets
// callers pass an absent Fields entry straight in.
std::vector<vx_wstring> DecodeNames(pdf_array* fields) {
  std::vector<vx_wstring> names;
  for (int i = 0; fields && i < fields->GetCount(); i++) {
    pdf_object* element = fields->GetElementValue(i);
    if (!element || element->GetType() != PDFOBJ_STRING) continue;
    vx_wstring name = element->GetUnicodeText();
    if (!name.IsEmpty()) names.push_back(name);
  }
  return names;
}

bool Contains(const std::vector<vx_wstring>& names, const vx_wstring& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool Contains(const vx_objectarray_tmpl<vx_wstring>& names, const vx_wstring& name) {
  for (int i = 0; i < names.GetSize(); i++)
    if (names[i] == name) return true;
  return false;
}

// One pointer shared by all collections, set through SetVerifier. While it is null, VerifyAll
// still walks the fields and moves the progress bar but checks nothing.
CSG_Signatures::SG_Verifier g_Verifier = nullptr;

// Every field of the form in index order. By name: the form's index walk
// costs a pass over the tree per field.
std::vector<pdf_form_field*> FormFields(pdf_interactive_form* form) {
  vx_objectarray_tmpl<vx_wstring> names;
  form->GetAllFieldNames(names);
  std::vector<pdf_form_field*> fields;
  fields.reserve(names.GetSize());
  for (int i = 0; i < names.GetSize(); i++) {
    pdf_form_field* field = form->GetField(0, names[i]);
    // Drops a repeat only when it directly follows its twin: lookups giving f, f, g yield f, g,
    // while f, g, f would stay as it is. Names that find no field are skipped.
    if (field && (fields.empty() || fields.back() != field)) fields.push_back(field);
  }
  return fields;
}

// A preview drawn into a page rather than a dialog.
class CSG_FlexiblePreviewOwner : public IRF_SignaturePreviewOwner {
 public:
  explicit CSG_FlexiblePreviewOwner(CRF_PageView* view) : m_pPageView(view) {}
  // The window is looked up at each call through the page view, so a preview made while no view
  // shows the page gets a null handle.
  void* GetSafeHwnd() override {
    CRF_DocView* docView = m_pPageView ? m_pPageView->GetDocView() : nullptr;
    return docView ? static_cast<void*>(docView->GetViewWnd()) : nullptr;
  }
  // Nothing to repaint: the drawing ends up in page content, not in a window of its own.
  void RedrawWindow(const pdf_rect&) override {}

 private:
  CRF_PageView* m_pPageView;
};

}  // namespace

// ================================================================== field

CSG_SignatureField::CSG_SignatureField(CSG_Signatures* signatures)
    : CSG_SignatureValueField(nullptr, nullptr), m_pSignatures(signatures) {
  // The new dictionary serves as field and widget in one: it carries FT as well as the annotation
  // entries, which is what CreateWidget expects when it gets no separate field dictionary. It has
  // no object number, and so stays the field object's own, until it is placed on a page.
  m_pWidgetDict = new pdf_dictionary;
  m_pWidgetDict->SetAtName("Type", "Annot");
  m_pWidgetDict->SetAtName("Subtype", "Widget");
  m_pWidgetDict->SetAtName("FT", "Sig");
  m_pWidgetDict->SetAt("MK", new pdf_dictionary);
  // In the PDF annotation flags the value 4 is the Print bit, so the signature also appears on
  // paper.
  m_pWidgetDict->SetAtInteger("F", 4);
  pdf_signature_field(m_pWidgetDict).SetFakeField(1);
}

// Wraps a widget the form already has, which is borrowed and not copied. The full name is
// remembered here so that GetTitle can notice a later rename.
CSG_SignatureField::CSG_SignatureField(const pdf_form_control* control, CSG_Signatures* signatures)
    : CSG_SignatureValueField(nullptr, nullptr), m_pSignatures(signatures) {
  VX_ASSERT(control);
  m_pWidgetDict = control->GetWidget();
  pdf_form_field* field = control->GetField();
  pdf_dictionary* fieldDict = field ? field->GetFieldDict() : nullptr;
  m_FieldName = field ? field->GetFullName() : vx_wstring();
  // A value object is made at once only when V is a dictionary. An empty signature field keeps a
  // null pointer, and IsSimpleField reads that as unsigned.
  if (fieldDict && fieldDict->GetDict("V")) m_pSignature = new CSG_SignatureV(this);
}

CSG_SignatureField::~CSG_SignatureField() {
  delete m_pFaceStyle;
  delete m_pSignature;
  // A placeholder never placed is ours alone; a placed one is the document's.
  if (m_pWidgetDict && !m_pWidgetDict->GetObjNum() && !m_pWidgetDict->GetContainer())
    m_pWidgetDict->Destroy();
}

CRF_Document* CSG_SignatureField::GetDocument() const {
  return m_pSignatures ? m_pSignatures->GetDocument() : nullptr;
}

pdf_interactive_form* CSG_SignatureField::GetPDFForm() const {
  CRF_Document* doc = GetDocument();
  CRF_InterForm* form = doc ? RF_GetInterForm(doc) : nullptr;
  return form ? form->GetPDFInterForm() : nullptr;
}

// Gives the dictionary that holds V. Once the form knows the widget this is the field's own
// dictionary, which may be a parent of the widget; before that the placeholder is both, so the
// widget dictionary is returned.
pdf_dictionary* CSG_SignatureField::GetValueFieldDict() const {
  pdf_form_control* control = GetFormControl();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  return field ? field->GetFieldDict() : m_pWidgetDict;
}

pdf_document* CSG_SignatureField::GetValueDocument() const {
  CRF_Document* doc = GetDocument();
  return doc ? doc->GetPDFDocument() : nullptr;
}

// Passes a change of the value on to the collection so that the field is filed in the right list.
// A detached field has no collection, and then nothing happens.
void CSG_SignatureField::OnValueStateChanged() {
  if (m_pSignatures) m_pSignatures->Update(this);
}

void CSG_SignatureField::SetFakeField(int fake) {
  pdf_signature_field(m_pWidgetDict).SetFakeField(fake);
}

int CSG_SignatureField::IsFakeField() const {
  return pdf_signature_field(m_pWidgetDict).IsFakeField() ? 1 : 0;
}

// Creates the value object on first call, so a non-null result does not mean the field is signed.
// The state queries below look at the pointer directly and so create nothing.
CSG_SignatureV* CSG_SignatureField::GetSignature() {
  if (!m_pSignature) m_pSignature = new CSG_SignatureV(this);
  return m_pSignature;
}

// Returns 1 for everything short of a finished signature: no value object, a value without a
// dictionary, or one that is prepared but not yet signed.
int CSG_SignatureField::IsSimpleField() const {
  return !m_pSignature || !m_pSignature->GetDictionary() || !m_pSignature->IsSigned();
}

int CSG_SignatureField::IsCertified() const {
  return m_pSignature && m_pSignature->GetDictionary() && m_pSignature->IsCertifiable();
}

// True between preparation and completion: there is a dictionary, a seal and a face style, but no
// signature yet.
int CSG_SignatureField::IsSigning() const {
  return m_pSignature && m_pSignature->GetDictionary() && !m_pSignature->IsSigned() &&
         m_pSignature->GetSignerSeal() && m_pFaceStyle;
}

// Returns 0 only when the widget is fully part of the document: numbered, known to the form, and
// listed in the Annots of the page its P entry names. If one of these links is absent the result
// is 1.
int CSG_SignatureField::IsMemorized() const {
  VX_ASSERT(m_pWidgetDict);
  if (!m_pSignatures || !m_pWidgetDict->GetObjNum() || !GetFormControl()) return 1;
  pdf_dictionary* page = m_pWidgetDict->GetDict("P");
  pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
  if (!annots) return 1;
  for (int i = 0; i < annots->GetCount(); i++) {
    pdf_dictionary* element = annots->GetDict(i);
    // Compared by object number, which cannot be 0 here because unnumbered widgets were answered
    // above.
    if (element && element->GetObjNum() == m_pWidgetDict->GetObjNum()) return 0;
  }
  return 1;
}

// The field keeps a style object of its own and refills it on later calls. IsSigning and
// CreateAPPreview both depend on it being set.
void CSG_SignatureField::SetFaceStyle(const RF_SignatureStyle* style) {
  VX_ASSERT(style);
  if (!m_pFaceStyle) m_pFaceStyle = new RF_SignatureStyle;
  m_pFaceStyle->Copy(style);
}

void CSG_SignatureField::SetPosition(const pdf_rect& rect) {
  VX_ASSERT(m_pWidgetDict);
  m_pWidgetDict->SetAtRect("Rect", rect);
}

// More than a getter: it refreshes the remembered name, and a rename since the last call triggers
// Update. A first name, with nothing remembered before, does not count as a rename.
vx_wstring CSG_SignatureField::GetTitle() {
  pdf_form_control* control = GetFormControl();
  pdf_form_field* field = control ? control->GetField() : nullptr;
  if (!field) return vx_wstring();
  vx_wstring name = field->GetFullName();
  bool changed = name != m_FieldName && !m_FieldName.IsEmpty();
  m_FieldName = name;
  if (changed && m_pSignatures) m_pSignatures->Update(this);
  return name;
}

// A null or unsigned field gives 0 at once; for a signed one SG_CanClear decides.
int CSG_SignatureField::CanClearSignature(CSG_SignatureField* field) {
  // Only the newest signature, by the user who made it, with the right to
  // sign the field.
  CSG_SignatureV* value = field && !field->IsSimpleField() ? field->GetSignature() : nullptr;
  return value ? SG_CanClear(value) : 0;
}

// ---- where it lies

int CSG_SignatureField::GetAssociatedPageIndex() const {
  // Relies on P alone, which must be a reference to a page dictionary; anything else gives -1.
  // There is no search through the pages' Annots as in LoadAll, but CreateWidget writes P for each
  // widget it places.
  pdf_object* p = m_pWidgetDict ? m_pWidgetDict->GetElement("P") : nullptr;
  if (!p || p->GetType() != PDFOBJ_REFERENCE || !p->GetDict()) return -1;
  pdf_document* doc = GetValueDocument();
  return doc ? doc->GetPageIndex(p->GetDict()->GetObjNum()) : -1;
}

CRF_Page* CSG_SignatureField::GetAssociatedPage() const {
  CRF_Document* doc = GetDocument();
  int index = GetAssociatedPageIndex();
  // The index comes from the PDF page tree, so it is also held against the reader document's page
  // count before use.
  if (!doc || index < 0 || index >= doc->GetPageCount()) return nullptr;
  // Only the page's annotations are wanted here: its contents are parsed
  // when it is drawn, never for a signature to find its widget.
  return doc->GetPage(index);
}

// May load the page's annotations, since FindAnnot can only find what has been loaded. Null when
// the widget has no usable P entry.
CRF_Annot* CSG_SignatureField::GetDescWidget() const {
  CRF_Page* page = GetAssociatedPage();
  if (!page) return nullptr;
  if (!page->IsAnnotsLoaded()) page->LoadAnnots();
  return page->FindAnnot(m_pWidgetDict);
}

pdf_form_control* CSG_SignatureField::GetFormControl() const {
  pdf_interactive_form* form = GetPDFForm();
  return form && m_pWidgetDict ? form->GetControlByDict(m_pWidgetDict) : nullptr;
}

pdf_form_field* CSG_SignatureField::GetFormField() const {
  pdf_form_control* control = GetFormControl();
  return control ? control->GetField() : nullptr;
}

// The dynamic_cast also covers a null annotation and one that is no widget; both give null.
pdf_form_control* CSG_SignatureField::GetFormControl(CRF_Annot* annot) {
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  return widget ? widget->GetFormControl() : nullptr;
}

pdf_form_field* CSG_SignatureField::GetFormField(CRF_Annot* annot) {
  pdf_form_control* control = GetFormControl(annot);
  return control ? control->GetField() : nullptr;
}

// Goes through GetSignatures, so asking about an annotation can make the module set up the
// collection of a document that has none yet.
CSG_SignatureField* CSG_SignatureField::GetSignatureF(CRF_Annot* annot, CSG_Module* module) {
  CSG_Signatures* signatures = CSG_Signatures::GetSignatures(annot, module);
  return signatures ? signatures->GetSignature(annot) : nullptr;
}

int CSG_SignatureField::IsSignature(CRF_Annot* annot) {
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  return widget && widget->IsWidget() && widget->GetFieldType() == PDF_FIELDTYPE_SIGNATURE;
}

// ---- work

void CSG_SignatureField::GotoHere() {
  // Does nothing when the widget cannot be found on its page. Otherwise the view is scrolled to
  // the widget's top left corner, given in page coordinates.
  CRF_Document* doc = GetDocument();
  CRF_Annot* annot = GetDescWidget();
  if (!doc || !annot) return;
  pdf_rect rect = annot->GetRect();
  doc->SetSelectedAnnot(annot);
  if (CRF_DocView* view = doc->GetCurrentDocView())
    view->GotoPageView(GetAssociatedPageIndex(), rect.left, rect.top);
}

// Builds the drawing of the signature's face at the size of the widget. The caller must delete the
// result; null means there is no widget, no face style, or the preview could not be created.
CRF_SignaturePreview* CSG_SignatureField::CreateAPPreview(CRF_PageView* view, CRF_Document* doc,
                                                          CSG_Module* module) {
  CRF_Annot* annot = GetDescWidget();
  if (!annot || !m_pFaceStyle) return nullptr;
  pdf_rect rect = annot->GetRect();
  // A review callout's face fills its text box only, in its text colour.
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  if (widget && widget->IsDirectiveReview() && annot->GetAnnotDict()) {
    CSG_ReviewGeometry g(annot->GetAnnotDict(), widget->GetRotate());
    rect = g.GetTextRect();
    // This writes into the field's own style, so the callout's text colour stays there for later
    // previews too.
    m_pFaceStyle->nTextColor = g.GetTextColor();
  }
  rect.Normalize();
  // The face starts at the origin and keeps only the size: a widget from 100 to 300 across and 500
  // to 560 up gives 0 to 200 by 0 to 60. The rectangle is normalized first so that neither
  // difference is negative.
  pdf_rect face(0, rect.right - rect.left, 0, rect.top - rect.bottom);
  CRF_Reader* reader = module ? module->GetReader() : nullptr;
  int mode = reader ? reader->m_nSignatureAppearanceMode : 0;
  CRF_SignaturePreview* preview = new CRF_SignaturePreview(new CSG_FlexiblePreviewOwner(view), 1,
                                                           doc ? doc->GetPDFDocument() : nullptr);
  if (!preview->Create(mode, m_pFaceStyle->wsFontName, face)) {
    delete preview;
    return nullptr;
  }
  preview->SetSignatureStyle(m_pFaceStyle, 1);
  return preview;
}

// Replaces the widget's normal appearance with a new form XObject holding the drawn face, and sets
// the field's default appearance to match. Both out parameters are passed through to the preview's
// content step. A return of 0 comes before the first change to the widget's appearance.
int CSG_SignatureField::GenerateAppearance(CSG_Module* module, pdf_stream** sealMaskStream,
                                           pdf_stream** reasonStream) {
  CRF_Document* doc = GetDocument();
  CRF_Annot* annot = GetDescWidget();
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  pdf_form_control* control = GetFormControl();
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!pdfDoc || !widget || !control || !m_pFaceStyle) return 0;
  CRF_DocView* docView = doc->GetCurrentDocView();
  CRF_PageView* view = docView ? docView->GetPageView(GetAssociatedPageIndex()) : nullptr;
  // The preview first: when it cannot be made the widget stays as it was.
  CRF_SignaturePreview* preview = CreateAPPreview(view, doc, module);
  if (!preview) return 0;

  pdf_rect rect = annot->GetRect();
  rect.Normalize();
  float w = rect.right - rect.left, h = rect.top - rect.bottom;
  pdf_dictionary* ap = m_pWidgetDict->GetDict("AP");
  if (ap) {
    // Only the normal appearance is dropped; other entries of an existing AP dictionary stay.
    ap->RemoveAt("N");
  } else {
    ap = new pdf_dictionary;
    m_pWidgetDict->SetAt("AP", ap);
  }
  pdf_dictionary* dict = new pdf_dictionary;
  dict->SetAtName("Type", "XObject");
  dict->SetAtName("Subtype", "Form");
  // The box starts at 0, 0 like the face made in CreateAPPreview, so content and box share one
  // origin.
  dict->SetAtRect("BBox", pdf_rect(0, w, 0, h));
  pdf_dictionary* resources = new pdf_dictionary;
  resources->SetAt("XObject", new pdf_dictionary);
  dict->SetAt("Resources", resources);
  pdf_stream* stream = new pdf_stream(nullptr, 0, dict);
  // The stream needs an object number, because AP refers to it by reference further down.
  pdfDoc->AddIndirectObject(stream);
  vx_matrix matrix = RF_GetTransformMatrix(widget->GetRotate(), rect);
  const bool review = widget->IsDirectiveReview() != 0;
  if (review) {
    // The callout's line, arrow and frame first, the face inside its text
    // box on top.
    CSG_ReviewGeometry g(m_pWidgetDict, widget->GetRotate());
    vx_string decorator = "\n" + g.GetReviewDecoratorAppearanceStream();
    stream->SetData(reinterpret_cast<const unsigned char*>(decorator.c_str()),
                    decorator.GetLength(), FALSE, FALSE);
    // The text box is known in page coordinates. The inverse of the widget's matrix takes it into
    // the form's space, and it is normalized again because a rotation can swap its edges.
    vx_matrix inverse;
    inverse.SetInverse(matrix);
    pdf_rect t = g.GetTextRect();
    t.Transform(inverse);
    t.Normalize();
    vx_matrix shifted = matrix;
    shifted.Translate(-rect.left, -rect.bottom);
    // The face is first moved to the text box's lower left corner, then combined with the widget's
    // matrix shifted back by the widget's own origin. Without this the face would be placed
    // against the whole callout rectangle.
    vx_matrix content(1, 0, 0, 1, t.left, t.bottom);
    content.Concat(shifted);
    matrix = content;
  }
  pdf_form* form = new pdf_form(pdfDoc, nullptr, stream);
  // Parsing takes in what the stream holds by now, so a callout's decoration must already be set;
  // the face is added after it and therefore lies on top.
  form->ParseContent(nullptr, nullptr, nullptr, nullptr, 0);
  preview->GenerateContentForm(form, matrix, sealMaskStream, reasonStream);
  {
    // The inner block ends the generator's life before the form it works on is released.
    pdf_content_generator generator(form);
    generator.GenerateContent();
  }
  form->ReleaseShare();
  // Linked only after the content is written, so the widget does not refer to a half-built stream.
  ap->SetAtReference("N", pdfDoc, stream->GetObjNum());
  // The default appearance is taken as a copy, changed by the preview, and has to be written back
  // to take effect.
  pdf_default_appearance da = control->GetDefaultAppearance();
  preview->GenerateDefaultAppearance(da);
  control->SetDefaultAppearance(da);
  delete preview;
  annot->ClearCachedAP();
  doc->SetModified(1, 1);
  return 1;
}

// Turns a signed or prepared field back into an empty one: locks, value, appearance and flags go,
// then lists and permissions are worked out again. It returns 0 without changes when there is no
// value object, document or widget.
int CSG_SignatureField::ClearValue(int redraw) {
  CRF_Document* doc = GetDocument();
  CRF_Annot* annot = GetDescWidget();
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  pdf_document* pdfDoc = doc ? doc->GetPDFDocument() : nullptr;
  if (!m_pSignature || !pdfDoc || !widget) return 0;
  // Must come before the value is removed: the names to unlock and the earlier read-only names are
  // stored in that value's dictionary.
  UnlockFields();
  m_pSignature->RemoveValue();
  delete m_pSignature;
  m_pSignature = nullptr;
  if (pdf_dictionary* ap = m_pWidgetDict->GetDict("AP")) {
    // The stream's number is read before N is removed, since the element may not be used
    // afterwards. Only an appearance held by reference has an object to release.
    pdf_object* n = ap->GetElement("N");
    uint32_t objnum =
        n && n->GetType() == PDFOBJ_REFERENCE && n->GetDirect() ? n->GetDirect()->GetObjNum() : 0;
    ap->RemoveAt("N");
    if (objnum) pdfDoc->ReleaseIndirectObject(objnum);
    m_pWidgetDict->RemoveAt("AP");
  }
  // Bit value 1 of the field flags is ReadOnly: flags of 3 become 2, and the other bits stay.
  if (pdf_form_field* field = widget->GetFormField())
    field->SetFieldFlags(static_cast<uint32_t>(widget->GetFieldFlags()) & ~1u);
  // 0x80 is the Locked bit of the PDF annotation flags; clearing it turns 0x84 into 0x04 and
  // leaves Print set.
  annot->SetFlags(static_cast<unsigned int>(annot->GetFlags()) & ~0x80u);
  // Runs after the value is dropped, so the field is filed by its cleared state, and before the
  // permissions are computed, since those are read from the signed list.
  if (m_pSignatures) m_pSignatures->Update(this);
  widget->ResetAppearance();
  annot->ClearCachedAP();
  // What the remaining signatures leave of the document's own permissions:
  // never more than the file allowed before any signature.
  if (m_pSignatures) doc->SetPermissions(m_pSignatures->GetAccessPermissions());
  // Without a redraw the result is 0 although the value has been cleared, so callers passing 0
  // cannot read the return value as a failure.
  if (!redraw) return 0;
  CRF_DocView* docView = doc->GetCurrentDocView();
  CRF_PageView* view = docView ? docView->GetPageView(GetAssociatedPageIndex()) : nullptr;
  if (view) {
    vx_rect r = view->ViewRectFromDocRect(m_pWidgetDict->GetRect("Rect"));
    // The repainted area is 4 units larger on each side, so 10 to 50 becomes 6 to 54 and drawing
    // just outside the widget's edge is refreshed too.
    r.left -= 4;
    r.top -= 4;
    r.right += 4;
    r.bottom += 4;
    docView->InvalidateView(&r);
  }
  doc->RefreshSignaturesNaviga();
  if (docView) docView->UpdateUI();
  return 1;
}

// Undoes the locks of a value that was prepared but not completed. The value object itself stays,
// and the result is that of UnlockFields.
int CSG_SignatureField::ClearFakeValue() {
  VX_ASSERT(m_pSignature);
  return UnlockFields();
}

// An unsigned field shows picture 0 and a signature without a check result picture 2. Otherwise
// the last result picks the picture, taking into account whether the signature certifies the
// document.
QPixmap CSG_SignatureField::GetStatesIcon() {
  if (IsSimpleField()) return SG_GetDefaultIcon(0);
  CSG_SignatureV* value = GetSignature();
  CSG_VerifyResult* result = value->IsChecked() ? SG_GetLastCheckedResult(value) : nullptr;
  if (!result) return SG_GetDefaultIcon(2);
  return SG_GetDefaultIcon(result->GetReturnIconType(value->IsCertifiable()));
}

QPixmap SG_GetDefaultIcon(int type) {
  VX_ASSERT(type >= 0 && type <= 8);
  // The type is the index into this table, so the order matters and valid types run from 0 to 8.
  // Types 3 and 4 share one picture.
  static const char* const kFiles[] = {
      "signature_field.png",   "signature_unknown.png",  "signature_uncheck.png",
      "signature_valid.png",   "signature_valid.png",    "signature_cert_expired.png",
      "signature_invalid.png", "signatue_certifyok.png", "signature_remove.png"};
  QPixmap picture(QStringLiteral(":/VexoReader/Resources/signature/") +
                  QLatin1String(kFiles[type]));
  QSize size = type == 0 ? QSize(32, 15) : QSize(32, 32);
  // The pictures come with the windows' resources; without them an empty
  // picture of the size keeps layouts in place.
  if (picture.isNull()) {
    QPixmap empty(size);
    empty.fill(Qt::transparent);
    return empty;
  }
  // Scaled without regard to proportions, so each picture has exactly the size that the empty
  // substitute would have.
  return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// ================================================================== locks

void CSG_SignatureField::LockOne(pdf_form_field* field,
                                 vx_objectarray_tmpl<vx_wstring>& prevReadOnly,
                                 std::vector<vx_wstring>& locked) {
  // A field that is read-only already is noted in prevReadOnly instead of being set. UnlockFields
  // can then leave it read-only, provided the list is stored through SetPrevReadOnlyFields.
  vx_wstring name = field->GetFullName();
  if (field->IsReadOnly())
    prevReadOnly.Add(name);
  else
    field->SetReadOnly(1);
  // Listed only when no signed signature of the document locks it yet, so
  // clearing this one never frees a field another still holds.
  bool held = false;
  // This field is left out of the search, as its own record must not count as another holder. A
  // name held elsewhere is kept out of the new record, though the field is read-only all the same.
  for (int i = 0; m_pSignatures && !held && i < m_pSignatures->CountSignedSignatures(); i++) {
    CSG_SignatureField* other = m_pSignatures->GetSignedSignatureField(i);
    held = other != this && other->IsFieldLocked(name);
  }
  if (!held) locked.push_back(name);
}

// Whatever rule chose the fields, the record is an Include list of their names. With fields A, B
// and C and a rule excluding B, it reads Include A, C. An empty list locks nothing.
void CSG_SignatureField::WriteFieldMDP(const std::vector<vx_wstring>& locked) {
  pdf_array* fields = nullptr;
  GetSignature()->SetFieldMDP(SG_FIELDS_INCLUDE, &fields);
  for (const vx_wstring& name : locked)
    fields->AddString(PDF_EncodeText(name.c_str(), name.GetLength()));
}

// A Lock dictionary takes precedence, and only without one is the field's AA/F action run. The
// return of 1 says that one of the two was present, not that a field was locked.
int CSG_SignatureField::LockFields(vx_objectarray_tmpl<vx_wstring>& prevReadOnly) {
  pdf_form_field* field = GetFormField();
  pdf_dictionary* dict = field ? field->GetFieldDict() : nullptr;
  if (!dict) return 0;
  if (pdf_dictionary* lock = dict->GetDict("Lock")) {
    _LockSpecialFields(lock, prevReadOnly);
    return 1;
  }
  pdf_dictionary* aa = dict->GetDict("AA");
  pdf_dictionary* f = aa ? aa->GetDict("F") : nullptr;
  if (!f) return 0;
  // On this path prevReadOnly is left untouched and no lock record is written here; the effect is
  // up to the script.
  _ExecuteScript(pdf_action(f).GetJavaScript());
  return 1;
}

void CSG_SignatureField::_LockSpecialFields(pdf_dictionary* lock,
                                            vx_objectarray_tmpl<vx_wstring>& prevReadOnly) {
  if (!lock) return;
  pdf_interactive_form* form = GetPDFForm();
  VX_ASSERT(form);
  if (!form) return;
  std::vector<pdf_form_field*> all = FormFields(form);
  vx_string action = lock->GetString("Action");
  std::vector<vx_wstring> locked;
  // The action compares exactly as All, Include or Exclude. An unknown action locks no field yet
  // still writes an empty record, while a lock other than All without a Fields array returns
  // before writing one.
  if (action == "All") {
    for (pdf_form_field* field : all) LockOne(field, prevReadOnly, locked);
  } else {
    pdf_array* fieldsArray = lock->GetArray("Fields");
    if (!fieldsArray) return;
    std::vector<vx_wstring> listed = DecodeNames(fieldsArray);
    if (action == "Include") {
      for (pdf_form_field* field : all)
        if (Contains(listed, field->GetFullName())) LockOne(field, prevReadOnly, locked);
    } else if (action == "Exclude") {
      // By ascending names, so the recorded list does not depend on hashing.
      std::map<std::wstring, pdf_form_field*> byName;
      for (pdf_form_field* field : all) {
        vx_wstring name = field->GetFullName();
        byName.emplace(std::wstring(name.c_str(), name.GetLength()), field);
      }
      // What is left after erasing the listed names gets locked: from fields B, A and C with C
      // listed, A and then B remain.
      for (const vx_wstring& name : listed)
        byName.erase(std::wstring(name.c_str(), name.GetLength()));
      for (auto& entry : byName) LockOne(entry.second, prevReadOnly, locked);
    }
  }
  WriteFieldMDP(locked);
}

void CSG_SignatureField::_ExecuteScript(const vx_wstring& script) {
  CRF_Document* doc = GetDocument();
  if (script.IsEmpty() || !doc) return;
  // A lock script is the document's own script: it runs only where the
  // document's other scripts may.
  IRF_DocumentHost* host = doc->GetReader();
  if (!host || !host->IsEmbeddedJSOn()) return;
  IRF_JSRuntime* runtime = doc->GetJSRuntime();
  if (!runtime) return;
  // Held until the function returns, so the context is made, run and released under the document's
  // script lock.
  QMutexLocker locker(&doc->m_ScriptMutex);
  IRF_JSContext* context = runtime->NewContext();
  if (!context) return;
  context->OnExternal_Exec();
  vx_wstring info;
  context->RunScript(script, info);
  // The context is released whatever the script did; neither its result nor the text in info is
  // passed on.
  runtime->ReleaseContext(context);
}

// Records the present fields by name, not an All rule, so a field added to the form later is not
// covered by this signature's record.
int CSG_SignatureField::LockAllFields(vx_objectarray_tmpl<vx_wstring>& prevReadOnly) {
  pdf_interactive_form* form = GetPDFForm();
  VX_ASSERT(form);
  if (!form) return 0;
  std::vector<vx_wstring> locked;
  for (pdf_form_field* field : FormFields(form)) LockOne(field, prevReadOnly, locked);
  WriteFieldMDP(locked);
  return 1;
}

// Stores the names that LockOne found read-only in the signature value, taking the value object's
// dictionary first and the field's V otherwise. An earlier list is replaced; with no value at all
// nothing is stored. UnlockFields reads the same key.
void CSG_SignatureField::SetPrevReadOnlyFields(vx_objectarray_tmpl<vx_wstring>& names) {
  pdf_dictionary* value = m_pSignature ? m_pSignature->GetDictionary() : nullptr;
  if (!value) value = GetValueFieldDict() ? GetValueFieldDict()->GetDict("V") : nullptr;
  if (!value) return;
  pdf_array* array = new pdf_array;
  for (int i = 0; i < names.GetSize(); i++)
    array->AddString(PDF_EncodeText(names[i].c_str(), names[i].GetLength()));
  value->SetAt("PrevReadonly", array);
}

// Appends to the caller's list without emptying it first. The return of 0 means that no list was
// stored, which differs from a stored empty one.
int CSG_SignatureField::GetPrevReadOnlyFields(vx_objectarray_tmpl<vx_wstring>& names) {
  pdf_dictionary* value = m_pSignature ? m_pSignature->GetDictionary() : nullptr;
  if (!value) value = GetValueFieldDict() ? GetValueFieldDict()->GetDict("V") : nullptr;
  pdf_array* array = value ? value->GetArray("PrevReadonly") : nullptr;
  if (!array) return 0;
  for (const vx_wstring& name : DecodeNames(array)) names.Add(name);
  return 1;
}

// Prefers the dictionary of the value object, which may be prepared and not yet set as V, and
// falls back to V. Null when the field has neither.
pdf_dictionary* CSG_SignatureField::LockValue() const {
  pdf_dictionary* value = m_pSignature ? m_pSignature->GetDictionary() : nullptr;
  if (!value) value = GetValueFieldDict() ? GetValueFieldDict()->GetDict("V") : nullptr;
  return value;
}

// Turns the value's Reference array into lookup entries and keeps them, because LockOne asks each
// signed signature about each field. The result belongs to this field and is overwritten when the
// entries are rebuilt.
const std::vector<CSG_SignatureField::lock_entry>& CSG_SignatureField::LockEntries(
    pdf_dictionary* value) {
  pdf_array* references = value ? value->GetArray("Reference") : nullptr;
  int count = references ? references->GetCount() : 0;
  // Freshness is judged by the identity of the value and its Reference array and by the array
  // lengths, not by comparing names.
  bool fresh = value == m_pLockValue && references == m_pLockRefs && count == m_nLockRefs;
  for (size_t i = 0; fresh && i < m_LockEntries.size(); i++) {
    const lock_entry& entry = m_LockEntries[i];
    // Catches names appended to a list after it was cached, as WriteFieldMDP does when it fills
    // the array it was given.
    fresh = !entry.fields || entry.fields->GetCount() == entry.fieldCount;
  }
  if (fresh) return m_LockEntries;
  m_pLockValue = value;
  m_pLockRefs = references;
  m_nLockRefs = count;
  m_LockEntries.clear();
  for (int i = 0; i < count; i++) {
    pdf_dictionary* reference = references->GetDict(i);
    if (!reference) continue;
    vx_string method = reference->GetString("TransformMethod");
    pdf_dictionary* params = reference->GetDict("TransformParams");
    if (method.IsEmpty() || !params) continue;
    lock_entry entry;
    // P counts as 2 when absent, so a DocMDP entry without it locks nothing, while P equal to 1
    // locks every field whatever the method.
    int p = params->KeyExist("P") ? params->GetInteger("P") : 2;
    vx_string action = params->GetString("Action");
    if (p == 1 || (method != "DocMDP" && action == "All")) {
      entry.locksAll = 1;
    } else if (method != "DocMDP" && (action == "Include" || action == "Exclude")) {
      entry.include = action == "Include" ? 1 : -1;
      entry.fields = params->GetArray("Fields");
      // Without a Fields array the name set stays empty. An Include entry then locks nothing and
      // an Exclude entry locks every field.
      entry.fieldCount = entry.fields ? entry.fields->GetCount() : 0;
      for (int k = 0; k < entry.fieldCount; k++) {
        pdf_object* element = entry.fields->GetElementValue(k);
        if (!element || element->GetType() != PDFOBJ_STRING) continue;
        vx_wstring name = element->GetUnicodeText();
        entry.names.emplace(name.c_str(), name.GetLength());
      }
    }
    // An entry that matched neither branch is kept as well; with include at 0 it is skipped by
    // IsFieldLocked.
    m_LockEntries.push_back(std::move(entry));
  }
  return m_LockEntries;
}

// One matching entry is enough. For an Exclude entry naming B, field A is locked and B is not,
// unless another entry locks it.
int CSG_SignatureField::IsFieldLocked(const vx_wstring& name) {
  std::wstring key(name.c_str(), name.GetLength());
  for (const lock_entry& entry : LockEntries(LockValue())) {
    if (entry.locksAll) return 1;
    if (!entry.include) continue;
    bool listed = entry.names.count(key) > 0;
    if (entry.include > 0 ? listed : !listed) return 1;
  }
  return 0;
}

vx_wstring CSG_SignatureField::GetLockedFields() {
  pdf_interactive_form* form = GetPDFForm();
  pdf_dictionary* dict = GetValueFieldDict();
  if (!form || !dict) return vx_wstring();
  return pdf_signature_field(dict).GetSignatureLockedFields(form);
}

// Makes the fields named by the value's first Reference entry writable again. It returns 0 when
// there is no transform or no form to work on, and 1 otherwise, even if no field changed.
int CSG_SignatureField::UnlockFields() {
  pdf_dictionary* value = m_pSignature ? m_pSignature->GetDictionary() : nullptr;
  if (!value) value = GetValueFieldDict() ? GetValueFieldDict()->GetDict("V") : nullptr;
  pdf_array* references = value ? value->GetArray("Reference") : nullptr;
  pdf_dictionary* first = references && references->GetCount() ? references->GetDict(0) : nullptr;
  pdf_dictionary* params = first ? first->GetDict("TransformParams") : nullptr;
  if (!params) return 0;
  pdf_interactive_form* form = GetPDFForm();
  if (!form) return 0;
  vx_string action = params->GetString("Action");
  pdf_array* fieldsArray = params->GetArray("Fields");
  std::vector<vx_wstring> listed = DecodeNames(fieldsArray);
  std::vector<pdf_form_field*> unlock;
  // Exclude is resolved against the form as it is now, so each present field that is not listed is
  // unlocked. Under Include, listed names that no longer match a field are passed over.
  if (action == "All" || action == "Exclude") {
    for (pdf_form_field* field : FormFields(form))
      if (action == "All" || !Contains(listed, field->GetFullName())) unlock.push_back(field);
  } else if (action == "Include") {
    if (!fieldsArray) return 1;
    for (const vx_wstring& name : listed)
      if (pdf_form_field* field = form->GetField(0, name)) unlock.push_back(field);
  }
  vx_objectarray_tmpl<vx_wstring> keep;
  // Fields that were read-only before the signing stay so: with A and B locked and B in
  // PrevReadonly, only A becomes writable.
  if (pdf_array* prev = value->GetArray("PrevReadonly"))
    for (const vx_wstring& name : DecodeNames(prev)) keep.Add(name);
  for (pdf_form_field* field : unlock)
    if (!Contains(keep, field->GetFullName())) field->SetReadOnly(0);
  return 1;
}

// ================================================================== form view

int CSG_SignatureFormView::CountSignedSignatures() { return m_pOwner->CountSignedSignatures(); }

// Maps an index in the signed list to its form field; an index out of range, or a widget the form
// does not know, gives null.
pdf_form_field* CSG_SignatureFormView::GetSignedSignatureField(int index) {
  CSG_SignatureField* field = m_pOwner->GetSignedSignatureField(index);
  return field ? field->GetFormField() : nullptr;
}

bool CSG_SignatureFormView::IsFieldLocked(int index, const vx_wstring& fullName) {
  CSG_SignatureField* field = m_pOwner->GetSignedSignatureField(index);
  return field && field->IsFieldLocked(fullName);
}

// A signature counts as valid only after a check that ended with 0 or 5. One that has not been
// checked, or whose check was reset, is not valid.
bool CSG_SignatureFormView::IsSignatureValid(int index) {
  CSG_SignatureField* field = m_pOwner->GetSignedSignatureField(index);
  CSG_SignatureV* value = field ? field->GetSignatureIfAny() : nullptr;
  CSG_VerifyResult* result = value && value->IsChecked() ? SG_GetLastCheckedResult(value) : nullptr;
  return result && (result->m_nResult == 0 || result->m_nResult == 5);
}

// ================================================================== collection

CSG_Signatures::CSG_Signatures(CRF_Document* doc)
    : m_pOwnerDoc(doc),
      m_dwBasePermissions(doc ? doc->GetPermissions() : 0xFFFFFFFFu),
      m_FormView(this) {}

CSG_Signatures::~CSG_Signatures() {
  for (auto& entry : m_WidgetToSigMap) {
    // Detached before deletion, so the field's destructor can no longer reach a collection that is
    // itself being destroyed.
    entry.second->SetSignatures(nullptr);
    delete entry.second;
  }
}

// Returns the document's collection and has the event handler set one up when there is none.
// Dynamic XFA documents and documents already closed are not set up from here and give null if
// nothing exists. The handler may also decline, so null is possible in the last case too.
CSG_Signatures* CSG_Signatures::GetSignatures(CRF_Document* doc, CSG_Module* module) {
  CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
  if (!doc || !doc->GetPDFDocument() || !handler) return nullptr;
  CSG_Signatures* signatures = handler->GetSignaturesForDocument(doc);
  if (signatures || doc->GetDocumentType() == RF_DOCTYPE_XFA_DYNAMIC ||
      handler->DocumentIsClosed(doc))
    return signatures;
  handler->OnDocDidOpen(doc);
  return handler->GetSignaturesForDocument(doc);
}

CSG_Signatures* CSG_Signatures::GetSignatures(CRF_Page* page, CSG_Module* module) {
  return page ? GetSignatures(page->GetDocument(), module) : nullptr;
}

CSG_Signatures* CSG_Signatures::GetSignatures(CRF_Annot* annot, CSG_Module* module) {
  return annot ? GetSignatures(annot->GetPage(), module) : nullptr;
}

CSG_Signatures* CSG_Signatures::GetCurrentSignatures(CSG_Module* module) {
  CRF_Reader* reader = module ? module->GetReader() : nullptr;
  CRF_Document* doc = reader ? reader->GetCurrentDocument() : nullptr;
  return doc ? GetSignatures(doc, module) : nullptr;
}

// Finds the page by searching the Annots arrays, for widgets whose P entry is of no use. The
// caller supplies the index and must start with an empty map, which the first call fills and later
// calls reuse.
int CSG_Signatures::FindPageOfWidget(pdf_dictionary* widget, std::map<uint32_t, int>& index) {
  pdf_document* doc = m_pOwnerDoc->GetPDFDocument();
  if (index.empty()) {
    // Built once per load: widget object number -> first page listing it.
    int pages = doc->GetPageCount();
    for (int i = 0; i < pages; i++) {
      pdf_dictionary* page = doc->GetPage(i);
      pdf_array* annots = page ? page->GetArray("Annots") : nullptr;
      for (int k = 0; annots && k < annots->GetCount(); k++) {
        // Only entries held by reference with a number can be indexed. If several pages list a
        // widget, emplace keeps the first.
        pdf_object* element = annots->GetElement(k);
        uint32_t num = element && element->GetType() == PDFOBJ_REFERENCE && element->GetDirect()
                           ? element->GetDirect()->GetObjNum()
                           : 0;
        if (num) index.emplace(num, i);
      }
    }
    index.emplace(0, -1);  // marks the index built
  }
  // Number 0 must not be looked up, as that key is the mark and not a widget.
  auto it = widget->GetObjNum() ? index.find(widget->GetObjNum()) : index.end();
  return it == index.end() ? -1 : it->second;
}

// Adds the signature widgets that are not yet in the collection, so a second call picks up only
// new ones. Returns the collection's count, or 0 when the form is absent or has no fields.
int CSG_Signatures::LoadAll(CSG_Module*, int) {
  CRF_InterForm* interForm = m_pOwnerDoc ? RF_GetInterForm(m_pOwnerDoc) : nullptr;
  pdf_interactive_form* form = interForm ? interForm->GetPDFInterForm() : nullptr;
  if (!form) return 0;
  if (form->CountFields() <= 0) return 0;
  pdf_document* doc = m_pOwnerDoc->GetPDFDocument();
  std::map<uint32_t, int> annotsIndex;
  // While the lists are only partly filled, Update must not draw conclusions from them: an empty
  // signed list could otherwise switch off incremental saving.
  m_bUpdateEnabled = 0;
  for (pdf_form_field* field : FormFields(form)) {
    if (field->GetType() != pdf_form_field::Sign) continue;
    for (int k = 0; k < field->CountControls(); k++) {
      pdf_form_control* control = field->GetControl(k);
      pdf_dictionary* widget = control ? control->GetWidget() : nullptr;
      if (!widget || m_WidgetToSigMap.count(widget)) continue;
      pdf_object* p = widget->GetElement("P");
      int pageIndex = -1;
      if (p && p->GetType() == PDFOBJ_REFERENCE && p->GetDict() && p->GetDict()->GetObjNum())
        pageIndex = doc->GetPageIndex(p->GetDict()->GetObjNum());
      // P is optional: a widget without it is on the page whose Annots list
      // it, and its signature counts all the same.
      if (pageIndex < 0) pageIndex = FindPageOfWidget(widget, annotsIndex);
      // A widget on no page is left out of the collection. Update allows for such fields by asking
      // the document itself about signatures.
      if (pageIndex < 0) continue;
      AddSignatureField(control);
    }
  }
  m_bUpdateEnabled = 1;
  return Count();
}

void CSG_Signatures::AppendToList(CSG_SignatureField* field) {
  if (field->IsSigned())
    m_SignedSignatureFields.push_back(field);
  else
    m_SignatureFields.push_back(field);
}

void CSG_Signatures::RemoveFromLists(CSG_SignatureField* field) {
  // Both lists are searched, because the field's state may have changed since it was filed.
  for (auto* list : {&m_SignedSignatureFields, &m_SignatureFields}) {
    auto it = std::find(list->begin(), list->end(), field);
    if (it != list->end()) list->erase(it);
  }
}

// Wraps an existing control and takes ownership of the new field object. Null for a null control,
// one without a widget, or a widget already in the map, so there is one field object per widget.
CSG_SignatureField* CSG_Signatures::AddSignatureField(const pdf_form_control* control) {
  if (!control || !control->GetWidget() || m_WidgetToSigMap.count(control->GetWidget()))
    return nullptr;
  CSG_SignatureField* field = new CSG_SignatureField(control, this);
  m_WidgetToSigMap[control->GetWidget()] = field;
  AppendToList(field);
  return field;
}

// Places a field object made elsewhere, such as a placeholder, on a page. The collection owns it
// only on success; on null the caller still does. A field of another collection is refused.
CRF_Widget* CSG_Signatures::AddSignatureField(CSG_SignatureField* field, CRF_Page* page,
                                              int rename) {
  if (!field || (field->GetSignatures() && field->GetSignatures() != this) ||
      m_WidgetToSigMap.count(field->GetWidgetDict()))
    return nullptr;
  CRF_Widget* widget = CreateWidget(field->GetWidgetDict(), page, nullptr, rename);
  if (!widget) return nullptr;
  m_pOwnerDoc->SetModified(1, 1);
  field->SetSignatures(this);
  m_WidgetToSigMap[field->GetWidgetDict()] = field;
  AppendToList(field);
  return widget;
}

CSG_SignatureField* CSG_Signatures::AddSignatureField(pdf_dictionary* widgetDict, CRF_Page* page,
                                                      pdf_dictionary* fieldDict, int rename) {
  // The widget is put into the form and on the page first; the field object is then made from the
  // resulting control.
  CRF_Widget* widget = CreateWidget(widgetDict, page, fieldDict, rename);
  pdf_form_control* control = widget ? widget->GetFormControl() : nullptr;
  return control ? AddSignatureField(control) : nullptr;
}

// Makes a dictionary a working widget: named, numbered, known to the form, linked to its ancestors
// and listed on a page. Without a fieldDict the widget is its own field, and the field must have
// an FT entry. Without a page, the one named by the widget's P entry is used. Null means that the
// widget was not added.
CRF_Widget* CSG_Signatures::CreateWidget(pdf_dictionary* widgetDict, CRF_Page* page,
                                         pdf_dictionary* fieldDict, int rename) {
  pdf_interactive_form* form = GetPDFInterForm();
  pdf_document* doc = m_pOwnerDoc ? m_pOwnerDoc->GetPDFDocument() : nullptr;
  if (!form || !doc || !widgetDict) return nullptr;
  if (!fieldDict) fieldDict = widgetDict;
  if (!fieldDict->KeyExist("FT")) return nullptr;
  // Refusals come before any change.
  if (form->GetControlByDict(widgetDict) ||
      (fieldDict != widgetDict && fieldDict->GetObjNum() && form->GetFieldByDict(fieldDict) &&
       form->GetFieldByDict(fieldDict)->GetFieldDict() == fieldDict))
    return nullptr;
  if (page) {
    pdf_dictionary* pageDict = page->GetPageDict();
    if (!pageDict || !pageDict->GetObjNum() || page->GetDocument() != m_pOwnerDoc) return nullptr;
  } else {
    pdf_object* p = widgetDict->GetElement("P");
    int index = p && p->GetType() == PDFOBJ_REFERENCE && p->GetDict()
                    ? doc->GetPageIndex(p->GetDict()->GetObjNum())
                    : -1;
    if (index < 0 || index >= m_pOwnerDoc->GetPageCount()) return nullptr;
    page = m_pOwnerDoc->GetPage(index);
    if (!page) return nullptr;
  }
  if (!page->IsAnnotsLoaded()) page->LoadAnnots();
  // A widget the page already lists is refused, so it cannot appear there twice.
  if (page->FindAnnot(widgetDict)) return nullptr;

  // Name the field.
  if (!fieldDict->KeyExist("T")) {
    fieldDict->SetAtString("T", PDF_EncodeText(GenerateCtrlTitle(L"Signature").c_str()));
  } else {
    // An existing name is kept unless a rename is asked for, or the name is taken and the form
    // already knows this field. A new name puts a number after the old one: Sign becomes Sign1
    // when Sign0 exists.
    pdf_form_field* same = form->GetField(0, PDF_GetFullName(fieldDict));
    if (rename || (same && form->GetFieldByDict(fieldDict)))
      fieldDict->SetAtString(
          "T", PDF_EncodeText(GenerateCtrlTitle(fieldDict->GetUnicodeText("T").c_str()).c_str()));
  }
  widgetDict->SetAtReference("P", doc, page->GetPageDict()->GetObjNum());
  uint32_t widgetNum = widgetDict->GetObjNum();
  // Remembers whether the number was given here, so that a failed adoption deletes only an object
  // this call added.
  bool madeIndirect = false;
  if (!widgetNum) {
    widgetNum = doc->AddIndirectObject(widgetDict);
    madeIndirect = true;
  }
  if (fieldDict != widgetDict && !fieldDict->GetObjNum()) doc->AddIndirectObject(fieldDict);
  pdf_form_control* control = form->AdoptControl(fieldDict, widgetDict);
  // A control that stands for some other widget counts as a failure too and is removed again.
  if (!control || control->GetWidget() != widgetDict) {
    // Undone: the table keeps the object as deleted, the field keeps nothing.
    if (control) form->DeleteControl(control);
    if (madeIndirect) doc->DeleteIndirectObject(widgetNum);
    return nullptr;
  }
  // Link the ancestors, up to the form's Fields; a Parent loop or a chain
  // deeper than the limit stops the walk.
  pdf_dictionary* current = widgetDict;
  std::vector<pdf_dictionary*> seen{current};
  for (int depth = 0; depth < kMaxTreeDepth; depth++) {
    pdf_dictionary* parent = current->GetDict("Parent");
    if (!parent || std::find(seen.begin(), seen.end(), parent) != seen.end()) break;
    // Each step enters the child in its parent's Kids; links already there are left alone.
    if (current->GetObjNum()) ListIn(parent, "Kids", current, doc);
    seen.push_back(parent);
    current = parent;
  }
  pdf_dictionary* formDict = form->GetFormDict();
  // The walk ends at the topmost dictionary it reached, and that one belongs in the form's Fields.
  // For a field and widget in one this is the widget itself.
  if (formDict && current->GetObjNum()) ListIn(formDict, "Fields", current, doc);
  CRF_Annot* annot = page->AddAnnot(widgetDict, -1);
  CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot);
  if (!widget) {
    // The annotation may exist without being a widget object; it is taken off the page again and
    // the control deleted.
    if (annot) page->RemoveAnnot(annot);
    form->DeleteControl(control);
    return nullptr;
  }
  if (pdf_page* pdfPage = page->GetPDFPage()) {
    pdf_object* rotate = pdfPage->GetPageAttr("Rotate");
    // The widget takes over the page's rotation before its appearance is reset; GenerateAppearance
    // reads it again through GetRotate.
    if (rotate && rotate->GetType() == PDFOBJ_NUMBER) widget->SetRotate(rotate->GetInteger());
  }
  widget->ResetAppearance();
  widget->ClearCachedAP();
  return widget;
}

// Takes the signature out of the document and the collection but does not free the field object,
// which is returned to the caller as its owner. Null when the field is not in this collection.
CSG_SignatureField* CSG_Signatures::Delete(CSG_SignatureField* field) {
  if (!field || !m_WidgetToSigMap.count(field->GetWidgetDict())) return nullptr;
  CRF_Annot* annot = nullptr;
  if (CRF_Page* page = field->GetAssociatedPage()) {
    if (!page->IsAnnotsLoaded()) page->LoadAnnots();
    annot = page->FindAnnot(field->GetWidgetDict());
  }
  if (annot) {
    // The document must let go of the annotation before it is destroyed, or its mouse-over and
    // focus pointers would be left dangling.
    if (m_pOwnerDoc->GetMouseOverAnnot() == annot) m_pOwnerDoc->SetMouseOverAnnot(nullptr, nullptr);
    if (m_pOwnerDoc->GetFocusAnnot() == annot) m_pOwnerDoc->SetFocusAnnot(nullptr);
  }
  // The map entry goes while the widget dictionary is still there to serve as the key.
  m_WidgetToSigMap.erase(field->GetWidgetDict());
  RemoveFromLists(field);
  if (m_SignedSignatureFields.empty() && m_SignatureFields.empty()) {
    pdf_interactive_form* form = GetPDFInterForm();
    // With the last signature field gone, the form no longer needs to state anything about
    // signatures.
    if (form && form->GetFormDict()) form->GetFormDict()->RemoveAt("SigFlags");
  }
  if (CRF_Widget* widget = dynamic_cast<CRF_Widget*>(annot)) DestroyWidget(widget);
  field->SetSignatures(nullptr);
  m_pOwnerDoc->SetModified(1, 1);
  return field;
}

// Only forgets the field: the widget stays on its page and in the form, SigFlags stays, and the
// document is not marked as modified. The caller owns the returned object. Use Delete to take the
// widget away as well.
CSG_SignatureField* CSG_Signatures::Remove(CRF_Annot* widget) {
  if (!widget || !widget->IsWidget()) return nullptr;
  auto it = m_WidgetToSigMap.find(widget->GetAnnotDict());
  if (it == m_WidgetToSigMap.end()) return nullptr;
  CSG_SignatureField* field = it->second;
  m_WidgetToSigMap.erase(it);
  RemoveFromLists(field);
  field->SetSignatures(nullptr);
  return field;
}

void CSG_Signatures::DestroyWidget(CRF_Widget* widget) {
  CRF_InterForm* interForm = widget ? widget->GetInterForm() : nullptr;
  pdf_interactive_form* form = interForm ? interForm->GetPDFInterForm() : nullptr;
  // Looked up first, because the widget may not be used once its page has removed it. The form's
  // control goes last, after the page and the widget map have dropped it.
  pdf_form_control* control = form ? form->GetControlByDict(widget->GetAnnotDict()) : nullptr;
  if (!control) return;
  widget->GetPage()->RemoveAnnot(widget);
  interForm->RemoveWidgetMap(control);
  form->DeleteControl(control);
}

// Makes a new signature field on the source's page with the source's look, under the given name
// and rectangle. Null when the source is not in this form or a step fails.
CSG_SignatureField* CSG_Signatures::CloneSignature(CRF_Widget* source, const pdf_rect& rect,
                                                   vx_wstring& name) {
  pdf_interactive_form* form = GetPDFInterForm();
  pdf_document* doc = m_pOwnerDoc ? m_pOwnerDoc->GetPDFDocument() : nullptr;
  CRF_Page* page = source ? source->GetPage() : nullptr;
  if (!form || !doc || !page || !form->GetControlByDict(source->GetAnnotDict())) return nullptr;
  pdf_form_control* control = form->CreateControl(name, PDF_FIELDTYPE_SIGNATURE);
  if (!control) return nullptr;
  pdf_dictionary* target = control->GetWidget();
  pdf_dictionary* from = source->GetAnnotDict();
  VX_POSITION pos = from->GetStartPosition();
  while (pos) {
    vx_string key;
    pdf_object* value = from->GetNextElement(pos, key);
    // The new control keeps its own name and parent, and the rectangle is set below; copying these
    // would tie the clone to the source's place in the form.
    if (!value || key == "T" || key == "Rect" || key == "Parent") continue;
    // Values are cloned, since an object cannot be left sitting in two dictionaries.
    target->SetAt(key.AsStringC(), value->Clone(FALSE));
  }
  target->SetAtRect("Rect", rect);
  if (!target->GetObjNum()) doc->AddIndirectObject(target);
  if (page->GetPageDict() && page->GetPageDict()->GetObjNum())
    target->SetAtReference("P", doc, page->GetPageDict()->GetObjNum());
  if (!page->AddAnnot(target, -1)) {
    // The control was already entered in the form, so it has to come out again when the page does
    // not accept the widget.
    form->DeleteControl(control);
    return nullptr;
  }
  return AddSignatureField(control);
}

CSG_SignatureField* CSG_Signatures::GetSignature(CRF_Annot* annot) const {
  return annot && annot->IsWidget() ? GetSignature(annot->GetAnnotDict()) : nullptr;
}

CSG_SignatureField* CSG_Signatures::GetSignature(pdf_dictionary* widgetDict) const {
  auto it = m_WidgetToSigMap.find(widgetDict);
  return it == m_WidgetToSigMap.end() ? nullptr : it->second;
}

// Matches the number of the field's dictionary, not the widget's, as the two can differ. Number 0
// is refused because unnumbered dictionaries would match it.
CSG_SignatureField* CSG_Signatures::FindSignedSignatureField(unsigned objNum) const {
  if (!objNum) return nullptr;
  for (CSG_SignatureField* field : m_SignedSignatureFields) {
    pdf_form_field* formField = field->GetFormField();
    if (formField && formField->GetFieldDict()->GetObjNum() == objNum) return field;
  }
  return nullptr;
}

CSG_SignatureField* CSG_Signatures::GetSignedSignatureField(int index) const {
  return index >= 0 && index < CountSignedSignatures() ? m_SignedSignatureFields[index] : nullptr;
}

CSG_SignatureField* CSG_Signatures::GetSignatureField(int index) const {
  return index >= 0 && index < CountSignatureFields() ? m_SignatureFields[index] : nullptr;
}

std::vector<CSG_SignatureField*> CSG_Signatures::GetAllSignatures() const {
  std::vector<CSG_SignatureField*> all;
  for (auto& entry : m_WidgetToSigMap) all.push_back(entry.second);
  // The map is keyed by pointers, so its own order carries no meaning; sorting by object number
  // makes the order repeatable.
  std::stable_sort(all.begin(), all.end(), [](CSG_SignatureField* a, CSG_SignatureField* b) {
    return SortKey(a) < SortKey(b);
  });
  return all;
}

void CSG_Signatures::ReclassifySignatureField(CSG_SignatureField* field) {
  if (!field) return;
  auto& into = field->IsSigned() ? m_SignedSignatureFields : m_SignatureFields;
  auto& from = field->IsSigned() ? m_SignatureFields : m_SignedSignatureFields;
  // Appended only if not there yet, so calling this for a field already in place changes nothing.
  // A field that moves goes to the end of its new list.
  if (std::find(into.begin(), into.end(), field) == into.end()) into.push_back(field);
  auto it = std::find(from.begin(), from.end(), field);
  if (it != from.end()) from.erase(it);
}

// Brings lists and save mode in line with the fields. A null field skips the sorting and the
// switch to incremental saving, leaving only the check whether it may be switched off.
void CSG_Signatures::Update(CSG_SignatureField* field) {
  if (!m_bUpdateEnabled) return;
  if (field) {
    ReclassifySignatureField(field);
    // Once a signature exists, saving has to append to the file: a rewrite would change the signed
    // bytes.
    if (!m_SignedSignatureFields.empty() && !m_pOwnerDoc->IsIncreamentalSaveEnabled())
      m_pOwnerDoc->EnableIncreamentalSave(1);
  }
  // A signed field the collection does not list (a widget it skipped)
  // would be destroyed by a full rewrite: saving stays incremental while
  // the file holds any signature.
  if (m_SignedSignatureFields.empty() && m_pOwnerDoc->IsIncreamentalSaveEnabled() &&
      !m_pOwnerDoc->HasSignedSignature()) {
    m_pOwnerDoc->EnableIncreamentalSave(0);
    pdf_interactive_form* form = GetPDFInterForm();
    // In the PDF form dictionary the value 1 says that signature fields exist; the append-only
    // bit, 2, is thereby cleared.
    if (form && form->GetFormDict()) form->GetFormDict()->SetAtInteger("SigFlags", 1);
  }
}

// The strictest signature decides, and bits are only ever taken from the permissions the document
// had when the collection was made. With all bits set and signatures of levels 3 and 2, level 2
// applies and the result is 0xFFFFFBD7.
unsigned int CSG_Signatures::GetAccessPermissions() const {
  unsigned int permissions = m_dwBasePermissions;
  if (m_SignedSignatureFields.empty()) return permissions;
  unsigned short level = 3;
  for (CSG_SignatureField* field : m_SignedSignatureFields) {
    unsigned short acp = field->GetSignature()->GetAccessACP();
    if (acp < level) level = acp;
  }
  // In PDF permission bits, 0x8 is changing the contents, 0x20 annotating, 0x100 filling in forms
  // and 0x400 assembling pages. Level 3 keeps annotating and form filling, level 2 only form
  // filling, and a lower level neither.
  if (level == 3) return permissions & ~(0x8u | 0x400u);
  if (level == 2) return permissions & ~(0x8u | 0x20u | 0x400u);
  return permissions & ~(0x8u | 0x20u | 0x100u | 0x400u);
}

void CSG_Signatures::SetVerifier(SG_Verifier verifier) { g_Verifier = verifier; }

int CSG_Signatures::VerifyAll(CSG_Module* module) {
  // The flag stops a second run from starting inside the first, which processEvents below makes
  // possible.
  if (m_WidgetToSigMap.empty() || m_bVerifying) return 1;
  m_bVerifying = 1;
  CSG_EventHandler* handler = module ? module->GetEventHandler() : nullptr;
  CRF_Reader* reader = module ? module->GetReader() : nullptr;
  QProgressBar* bar = reader ? reader->GetProgressBar() : nullptr;
  std::vector<CSG_SignatureField*> all = GetAllSignatures();
  if (bar) {
    bar->setFormat(QObject::tr("Verifying all signatures...") + QStringLiteral("%p%"));
    bar->setRange(0, static_cast<int>(all.size()));
    bar->setValue(0);
    bar->show();
  }
  // Walked by widget: a field deleted meanwhile is no longer found.
  std::vector<pdf_dictionary*> widgets;
  for (CSG_SignatureField* field : all) widgets.push_back(field->GetWidgetDict());
  // The serial is taken now, so the document can be looked up later without touching this object.
  quint64 serial = m_pOwnerDoc->GetSerial();
  int done = 0;
  for (pdf_dictionary* widget : widgets) {
    QCoreApplication::processEvents();
    // The user may have closed the document meanwhile: its collection, and
    // this object, are gone then.
    CRF_Document* doc = CRF_Document::FromSerial(serial);
    // Until this test has passed, only local variables may be used after processEvents; comparing
    // the this pointer reads nothing from the object.
    if (!doc || !handler || handler->GetSignaturesForDocument(doc) != this) {
      if (bar) bar->hide();
      return 1;
    }
    CSG_SignatureField* field = GetSignature(widget);
    if (field && field->IsSigned() && g_Verifier) g_Verifier(field, module);
    // Advances for skipped widgets as well, so the bar reaches the end even if fields were deleted
    // on the way.
    if (bar) bar->setValue(++done);
  }
  if (bar) {
    bar->hide();
    bar->reset();
  }
  m_bVerifying = 0;
  return 1;
}

// After this the signed fields count as unchecked again, so HasUncheckedSignature reports them and
// GetStatesIcon shows the unchecked picture.
void CSG_Signatures::ClearVerifyResults() {
  for (CSG_SignatureField* field : GetAllSignatures())
    if (field->IsSigned()) field->GetSignature()->ResetChecked();
}

int CSG_Signatures::HasUncheckedSignature() const {
  for (CSG_SignatureField* field : m_SignedSignatureFields)
    if (!field->GetSignature()->IsChecked()) return 1;
  return 0;
}

int CSG_Signatures::IsAllVerified(int& problem) const {
  // 0 and 5 are verified; 7 and 8 a problem with the signer or seal.
  problem = 0;
  // Starts at 1, so a document without signed fields counts as verified unless a removed signature
  // is found below.
  int all = 1;
  for (CSG_SignatureField* field : m_SignedSignatureFields) {
    CSG_SignatureV* value = field->GetSignature();
    CSG_VerifyResult* result = value->IsChecked() ? SG_GetLastCheckedResult(value) : nullptr;
    // A signature without a check result gets -1, which clears the overall result without being
    // reported as a problem. The loop does not stop early, so a 7 or 8 further on still sets
    // problem.
    int code = result ? result->m_nResult : -1;
    if (code == 7 || code == 8) problem = 1;
    if (code != 0 && code != 5) all = 0;
  }
  // A signature a later update removed with what it signed is not valid
  // either, though no field shows it any more.
  if (all && !SG_FindRemovedSignatures(const_cast<CSG_Signatures*>(this)).empty()) all = 0;
  return all;
}

// Appends the lowest free number to the base: with Signature0 and Signature2 in the form the
// result is Signature1. A null base stands for Signature, and an empty form gives number 0
// straight away.
vx_wstring CSG_Signatures::GenerateCtrlTitle(const wchar_t* base) {
  vx_wstring stem = base ? vx_wstring(base) : vx_wstring(L"Signature");
  pdf_interactive_form* form = GetPDFInterForm();
  if (!form || form->CountFields() == 0) return stem + L"0";
  for (int n = 0;; n++) {
    vx_wstring name = stem;
    name += vx_wstring::FromUTF8(std::to_string(n).c_str());
    if (form->CountFields(name) == 0) return name;
  }
}

// Also creates the form dictionary when the file has none, so merely asking can change the
// document. Null when the document has no form object.
pdf_interactive_form* CSG_Signatures::GetPDFInterForm() {
  CRF_InterForm* interForm = m_pOwnerDoc ? RF_GetInterForm(m_pOwnerDoc) : nullptr;
  pdf_interactive_form* form = interForm ? interForm->GetPDFInterForm() : nullptr;
  if (!form || form->GetFormDict()) return form;
  // A file without AcroForm gets one through a field made and taken out
  // again, leaving only the form dictionary.
  vx_wstring name = L"temp field";
  pdf_form_field* field = form->CreateField(name, PDF_FIELDTYPE_TEXTFIELD);
  if (field) {
    pdf_dictionary* dict = field->GetFieldDict();
    // The number is read before DeleteField, after which neither the field nor its dictionary may
    // be used; the leftover object is then released.
    uint32_t objnum = dict ? dict->GetObjNum() : 0;
    form->DeleteField(field);
    if (objnum) m_pOwnerDoc->GetPDFDocument()->ReleaseIndirectObject(objnum);
  }
  return form;
}
