/*
 * Holds a page's annotations as objects, keeps the page's Annots array in step with them, and
 * draws them. Loading gives direct entries an object number and renews widget appearances when the
 * document's form asks for it. The list owns its annotation objects but not their dictionaries.
 * List and array positions can differ, so edits find the array element by its dictionary. Drawing
 * runs through DisplayPass, with ordinary annotations before widgets, so that widgets come out on
 * top.
 */
#include <memory>
#include "pdf/pdf_annot.h"

#include "pdf/pdf_document.h"
#include "pdf/pdf_interform.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_ocg.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_render_context.h"
#include "pdf/pdf_render_options.h"
#include "pdf/pdf_vt_apgenerator.h"
#include "vx/vx_render_device.h"

namespace {

// Shared by all lists and read while a list loads; null means the built-in PDF_GenerateAP is used.
pdf_widget_ap_generator g_WidgetAPGenerator = nullptr;

bool IsWidget(pdf_annot* annot) { return annot->GetSubtype() == "Widget"; }

// Whether the widget's normal appearance, or one of its check or radio
// state faces, is an object that other widgets may refer to as well. Such
// a face is rewritten in place only when the form shows that no other
// widget uses it; without the form the generator writes a new one each
// time and the old stream stays behind, unreferenced, in every save.
bool HasOwnNormalStream(pdf_dictionary* widget) {
  pdf_dictionary* ap = widget->GetDict("AP");
  // GetElement leaves a reference unfollowed, which the type tests here depend on.
  pdf_object* normal = ap ? ap->GetElement("N") : nullptr;
  if (!normal) return false;
  if (normal->GetType() == PDFOBJ_REFERENCE) return true;
  pdf_dictionary* states = normal->GetType() == PDFOBJ_DICTIONARY ? normal->GetDict() : nullptr;
  VX_POSITION pos = states ? states->GetStartPosition() : nullptr;
  while (pos) {
    vx_string name;
    pdf_object* face = states->GetNextElement(pos, name);
    if (face && face->GetType() == PDFOBJ_REFERENCE) return true;
  }
  return false;
}

}  // namespace

// Takes effect for lists built afterwards; appearances already made are not renewed.
void pdf_annot_list::SetWidgetAPGenerator(pdf_widget_ap_generator generator) {
  g_WidgetAPGenerator = generator;
}

pdf_widget_ap_generator pdf_annot_list::GetWidgetAPGenerator() { return g_WidgetAPGenerator; }

// Loads the annotations in array order. The page is read here and not kept; only its dictionary
// and document are.
pdf_annot_list::pdf_annot_list(pdf_page* page) : m_pPageDict(nullptr), m_pDocument(nullptr) {
  VX_ASSERT(page != nullptr);
  m_pDocument = page->m_pDocument;
  m_pPageDict = page->m_pFormDict;
  // The list stays empty, and the methods that use the page dictionary check it for null.
  if (!m_pPageDict || !m_pDocument) return;
  pdf_array* annots = m_pPageDict->GetArray("Annots");
  if (!annots) return;
  bool need_ap = false;
  if (pdf_dictionary* root = m_pDocument->GetRoot()) {
    if (pdf_dictionary* acroform = root->GetDict("AcroForm"))
      need_ap = acroform->GetBoolean("NeedAppearances");
  }
  need_ap = need_ap && pdf_interactive_form::UpdatingAPEnabled();
  // The sharing test needs the document's form: the one the document has
  // open, else one made for this load only, and only when a widget has a
  // stream of its own that others could share (loading a whole form for
  // every page would make drawing a large form quadratic).
  std::unique_ptr<pdf_interactive_form> own_form;
  pdf_interactive_form* form = nullptr;
  for (int i = 0; i < annots->GetCount(); i++) {
    pdf_object* element = annots->GetElement(i);
    pdf_dictionary* dict = element ? element->GetDict() : nullptr;
    // Elements that are not dictionaries are skipped, so from here on a list index need not be an
    // array index.
    if (!dict) continue;
    if (element->GetType() == PDFOBJ_DICTIONARY) {
      // A direct annotation becomes an object of its own, so that changes to
      // it are saved as changes to the annotation.
      pdf_dictionary* copy = static_cast<pdf_dictionary*>(dict->Clone());
      uint32_t objnum = m_pDocument->AddIndirectObject(copy);
      if (!objnum) {
        // With no object number the copy is dropped; the entry stays in the array but does not
        // join the list.
        copy->Destroy();
        continue;
      }
      // The array now holds a reference in place of the direct dictionary, so the code goes on
      // with the copy and no longer uses the old pointer.
      annots->SetAt(i, new pdf_reference(m_pDocument, objnum));
      dict = copy;
    }
    pdf_annot* annot = new pdf_annot(dict);
    // Set before anything else uses the annotation, which finds its document and its replies
    // through the list.
    annot->m_pList = this;
    m_AnnotList.Add(annot);
    if (!need_ap || !IsWidget(annot)) continue;
    if (g_WidgetAPGenerator) {
      // An installed generator takes over completely: neither the form lookup nor the built-in
      // generator runs.
      g_WidgetAPGenerator(m_pDocument, dict);
      continue;
    }
    // Once found or made, the form serves the remaining widgets of the page. With neither, the
    // generator gets null.
    if (!form) form = pdf_interactive_form::GetDocumentForm(m_pDocument);
    if (!form && HasOwnNormalStream(dict)) {
      own_form.reset(new pdf_interactive_form(m_pDocument));
      form = own_form.get();
    }
    PDF_GenerateAP(m_pDocument, form, dict);
  }
}

pdf_annot_list::~pdf_annot_list() {
  for (int i = 0; i < m_AnnotList.GetSize(); i++) delete m_AnnotList[i];
}

pdf_annot* pdf_annot_list::GetAt(int index) const {
  if (index < 0 || index >= m_AnnotList.GetSize()) return nullptr;
  return m_AnnotList[index];
}

int pdf_annot_list::GetIndex(pdf_annot* annot) const {
  return annot ? m_AnnotList.Find(annot) : -1;
}

// The array is added to the page only on request; Insert asks for it, while removing and moving do
// without.
pdf_array* pdf_annot_list::GetAnnotsArray(bool create) const {
  if (!m_pPageDict) return nullptr;
  pdf_array* annots = m_pPageDict->GetArray("Annots");
  if (!annots && create) {
    annots = new pdf_array;
    m_pPageDict->SetAt("Annots", annots);
  }
  return annots;
}

// The owner is set first because NewAnnotRef finds the document through it. An owner already set
// is kept.
pdf_reference* pdf_annot_list::RefTo(pdf_annot* annot) {
  if (!annot->m_pList) annot->m_pList = this;
  return annot->NewAnnotRef();
}

// Takes ownership of the annotation. An index outside the list appends, and an annotation already
// listed keeps its place. The result is 0 only for null: when no reference can be made, the
// annotation still joins the list but not the array.
int pdf_annot_list::Insert(int index, pdf_annot* annot) {
  if (!annot) return 0;
  if (index < 0 || index > m_AnnotList.GetSize()) index = m_AnnotList.GetSize();
  int at = GetIndex(annot);
  if (at < 0) {
    m_AnnotList.InsertAt(index, annot);
    annot->m_pList = this;
    at = index;
  }
  pdf_array* annots = GetAnnotsArray(true);
  if (!annots || FindInAnnots(annots, annot->GetAnnotDict()) >= 0) return 1;
  pdf_reference* ref = RefTo(annot);
  if (!ref) return 1;
  // Added at the end first, because MoveInAnnots needs to find it in the array before it can place
  // it.
  annots->InsertAt(annots->GetCount(), ref);
  MoveInAnnots(at);
  return 1;
}

// Deletes the old annotation object and takes over the new one. The array changes only if the old
// one stood in it.
void pdf_annot_list::Replace(int index, pdf_annot* annot) {
  VX_ASSERT(index >= 0 && index < m_AnnotList.GetSize());
  if (!annot || m_AnnotList[index] == annot) return;
  pdf_annot* old = m_AnnotList[index];
  pdf_array* annots = GetAnnotsArray(false);
  // Looked up before the old annotation is deleted, since its dictionary is reached through it.
  int pos = annots ? FindInAnnots(annots, old->GetAnnotDict()) : -1;
  delete old;
  m_AnnotList[index] = annot;
  annot->m_pList = this;
  if (pos < 0) return;
  if (pdf_reference* ref = RefTo(annot)) annots->SetAt(pos, ref);
}

// Deletes the annotation object and removes its array element, if there is one. The position is
// found first for the same reason as in Replace.
void pdf_annot_list::Remove(int index) {
  VX_ASSERT(index >= 0 && index < m_AnnotList.GetSize());
  pdf_annot* annot = m_AnnotList[index];
  pdf_array* annots = GetAnnotsArray(false);
  int pos = annots ? FindInAnnots(annots, annot->GetAnnotDict()) : -1;
  delete annot;
  m_AnnotList.RemoveAt(index);
  if (pos >= 0) annots->RemoveAt(pos);
}

// Leaves the Annots array alone, unlike Remove, so an annotation that stands there stays in the
// page.
void pdf_annot_list::RemoveTemp(int index) {
  VX_ASSERT(index >= 0 && index < m_AnnotList.GetSize());
  delete m_AnnotList[index];
  m_AnnotList.RemoveAt(index);
}

void pdf_annot_list::RemoveAll() {
  for (int i = 0; i < m_AnnotList.GetSize(); i++) delete m_AnnotList[i];
  m_AnnotList.RemoveAll();
  // The whole entry goes, including elements that the list had skipped while loading.
  if (m_pPageDict) m_pPageDict->RemoveAt("Annots");
}

// GetDict follows a reference, so direct and referenced elements are both found. The first match
// counts, and -1 means none.
int pdf_annot_list::FindInAnnots(pdf_array* annots, pdf_dictionary* dict) {
  if (!dict) return -1;
  for (int i = 0; i < annots->GetCount(); i++) {
    pdf_object* element = annots->GetElement(i);
    if (element && element->GetDict() == dict) return i;
  }
  return -1;
}

// Brings the array into line after the list has changed; the annotation must already stand at its
// new list index. With Annots [A, null, B, C] and the list changed to A, C, B, C is taken out, B
// is found at 2 and C goes in before it: [A, null, C, B].
void pdf_annot_list::MoveInAnnots(int to) {
  pdf_annot* annot = m_AnnotList[to];
  pdf_array* annots = GetAnnotsArray(false);
  if (!annots) return;
  int from = FindInAnnots(annots, annot->GetAnnotDict());
  if (from < 0) return;
  // Made before the old element is removed, so a failure leaves the array as it was.
  pdf_reference* ref = RefTo(annot);
  if (!ref) return;
  annots->RemoveAt(from);
  // Before the element of the annotation that now follows it, so that
  // elements the list skips cannot shift it.
  int pos = annots->GetCount();
  if (to + 1 < m_AnnotList.GetSize()) {
    int next = FindInAnnots(annots, m_AnnotList[to + 1]->GetAnnotDict());
    // If the follower is not in the array, the annotation goes to the end.
    if (next >= 0) pos = next;
  }
  annots->InsertAt(pos, ref);
}

// Only the order changes; the annotation object is kept. As drawing goes from first to last, it
// now lies beneath the others of its pass.
void pdf_annot_list::MoveToFirst(int index) {
  VX_ASSERT(index >= 0 && index < m_AnnotList.GetSize());
  pdf_annot* annot = m_AnnotList[index];
  m_AnnotList.RemoveAt(index);
  m_AnnotList.InsertAt(0, annot);
  MoveInAnnots(0);
}

void pdf_annot_list::MoveToLast(int index) {
  VX_ASSERT(index >= 0 && index < m_AnnotList.GetSize());
  pdf_annot* annot = m_AnnotList[index];
  m_AnnotList.RemoveAt(index);
  m_AnnotList.Add(annot);
  MoveInAnnots(m_AnnotList.GetSize() - 1);
}

// The index means "before the annotation now at that index", and one outside the list means the
// end. An annotation that is not in the list is ignored.
void pdf_annot_list::MoveTo(pdf_annot* annot, int index) {
  int from = GetIndex(annot);
  if (from < 0 || from == index) return;
  if (index < 0 || index >= m_AnnotList.GetSize()) {
    MoveToLast(from);
    return;
  }
  // Taking the annotation out shifts the later ones down by one. In A B C D, moving A to index 2
  // gives 1, and the result is B A C D, with A just before C.
  int to = from < index ? index - 1 : index;
  if (to == from) return;
  m_AnnotList.RemoveAt(from);
  m_AnnotList.InsertAt(to, annot);
  MoveInAnnots(to);
}

// Draws either the widgets or the rest, in list order. With a context the annotations are added to
// it and the device is not used; without one they are drawn on the device at once.
void pdf_annot_list::DisplayPass(const pdf_page* page, vx_render_device* device,
                                 pdf_render_context* context, int printing, const vx_matrix* matrix,
                                 int widget_pass, const pdf_render_options* options,
                                 const vx_rect* clip) {
  for (int i = 0; i < m_AnnotList.GetSize(); i++) {
    pdf_annot* annot = m_AnnotList[i];
    pdf_dictionary* dict = annot->GetAnnotDict();
    if (!dict || IsWidget(annot) != (widget_pass != 0)) continue;
    int flags = dict->GetInteger("F");
    if (flags & PDF_ANNOT_FLAG_HIDDEN) continue;
    if (printing && !(flags & PDF_ANNOT_FLAG_PRINT)) continue;
    if (!printing && (flags & PDF_ANNOT_FLAG_NOVIEW)) continue;
    // Optional content is checked only when the options carry a context for it; an annotation
    // without OC is not affected.
    if (options && options->m_pOCContext) {
      pdf_dictionary* oc = dict->GetDict("OC");
      if (oc && !options->m_pOCContext->CheckOCGVisible(oc)) continue;
    }
    // What is drawn from an annotation's own entries need not lie inside
    // its Rect (ink lists often do not): only appearances are culled.
    if (clip &&
        (PDF_GetAnnotAP(dict, pdf_annot::Normal) || !PDF_IsDrawnFromEntries(annot->GetSubtype()))) {
      pdf_rect rect;
      annot->GetRect(rect);
      // The clip is in device space, so the rectangle is brought there before the two are
      // compared.
      if (matrix) rect.Transform(matrix);
      vx_rect box = rect.GetOutterRect();
      box.Intersect(*clip);
      if (box.IsEmpty()) continue;
    }
    if (context) {
      annot->DrawInContext(page, context, matrix, pdf_annot::Normal);
    } else if (!annot->DrawAppearance(page, device, matrix, pdf_annot::Normal, options)) {
      // Reached only when drawing on a device; the context branch has no fallback border.
      annot->DrawBorder(device, matrix, options);
    }
  }
}

// Takes the clip from the device, so appearances wholly outside it are skipped before they are
// parsed.
void pdf_annot_list::DisplayAnnots(const pdf_page* page, vx_render_device* device,
                                   vx_matrix* matrix, int widgets, pdf_render_options* options) {
  if (!device) return;
  int printing = device->GetDeviceCaps(VX_CAPS_CLASS) == 2 ||
                 (options && (options->m_Flags & PDF_ANNOT_RENDER_PRINTING));
  vx_rect clip = device->GetClipBox();
  DisplayPass(page, device, nullptr, printing, matrix, 0, options, &clip);
  if (widgets) DisplayPass(page, device, nullptr, printing, matrix, 1, options, &clip);
}

void pdf_annot_list::DisplayAnnots(const pdf_page* page, pdf_render_context* context, int printing,
                                   vx_matrix* matrix, int widgets, pdf_render_options* options) {
  DisplayAnnots(page, context, printing, matrix, widgets, options, nullptr);
}

// A null clip turns the culling off, which is how the overload without one calls this.
void pdf_annot_list::DisplayAnnots(const pdf_page* page, pdf_render_context* context, int printing,
                                   vx_matrix* matrix, int widgets, pdf_render_options* options,
                                   vx_rect* clip) {
  if (!context) return;
  DisplayPass(page, nullptr, context, printing, matrix, 0, options, clip);
  if (widgets) DisplayPass(page, nullptr, context, printing, matrix, 1, options, clip);
}

// Runs the widget pass alone, without culling, for callers that handle the other annotations
// separately.
void pdf_annot_list::DisplayWidgets(const pdf_page* page, pdf_render_context* context, int printing,
                                    vx_matrix* matrix, pdf_render_options* options) {
  if (!context) return;
  DisplayPass(page, nullptr, context, printing, matrix, 1, options, nullptr);
}
