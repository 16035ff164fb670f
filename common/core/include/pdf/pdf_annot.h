// Annotations of a page as the engine handles them: one wrapper per
// annotation dictionary that finds and caches its parsed appearance forms and
// draws them, the page's list that keeps the page's Annots array in step and
// draws in two passes (other annotations, then widgets), and the optional
// registry of handlers that draw annotation subtypes of their own.
#ifndef PDF_ANNOT_H
#define PDF_ANNOT_H

#include <pthread.h>

#include "vx/vx_array.h"
#include "vx/vx_coordinates.h"
#include "vx/vx_map.h"
#include "vx/vx_string.h"

class pdf_annot_list;
class pdf_array;
class pdf_dictionary;
class pdf_document;
class pdf_form;
class pdf_page;
class pdf_pageobject_path;
class pdf_reference;
class pdf_render_context;
class pdf_render_options;
class pdf_stream;
class vx_render_device;

// Annotation flag bits (F).
#define PDF_ANNOT_FLAG_INVISIBLE 0x1
#define PDF_ANNOT_FLAG_HIDDEN 0x2
#define PDF_ANNOT_FLAG_PRINT 0x4
#define PDF_ANNOT_FLAG_NOVIEW 0x20

// The render-options flag that asks for the printed look of annotations.
#define PDF_ANNOT_RENDER_PRINTING 0x8

class pdf_annot : public vx_object {
 public:
  enum AppearanceMode : int { Normal = 0, Rollover = 1, Down = 2 };

  // The dictionary stays the document's; the annotation has no list yet.
  explicit pdf_annot(pdf_dictionary* dict);
  ~pdf_annot();

  pdf_annot(const pdf_annot&) = delete;
  pdf_annot& operator=(const pdf_annot&) = delete;

  pdf_dictionary* GetAnnotDict() const { return m_pAnnotDict; }
  pdf_annot_list* GetList() const { return m_pList; }
  // The Subtype name; empty without a dictionary.
  vx_string GetSubtype() const;
  // The F entry; 0 without a dictionary.
  int GetFlags() const;

  // Drops every parsed appearance. Whoever rewrites or replaces an
  // appearance stream of an annotation on display calls this afterwards:
  // the cache is keyed by stream, not by content.
  void ClearCachedAP();
  int CountCachedAP() const;

  // Rect, normalised; `rect` is left as it is without a dictionary.
  void GetRect(pdf_rect& rect) const;

  // The parsed appearance of the mode (with its state), cached; null when
  // the annotation has none.
  pdf_form* GetAPForm(const pdf_page* page, AppearanceMode mode);
  // 1 when drawn (by a registered handler, the appearance, or for an
  // annotation without one, from its own entries), 0 when there is nothing
  // to draw it from. A subtype drawn from its entries counts as drawn even
  // when they give nothing to draw: a border at Rect never stands in.
  int DrawAppearance(const pdf_page* page, vx_render_device* device, const vx_matrix* matrix,
                     AppearanceMode mode, const pdf_render_options* options);
  // Appends the appearance as a layer of the context; 1 or 0 as above.
  int DrawInContext(const pdf_page* page, pdf_render_context* context, const vx_matrix* matrix,
                    AppearanceMode mode);
  // The rectangle border drawn for an annotation without an appearance.
  void DrawBorder(vx_render_device* device, const vx_matrix* matrix,
                  const pdf_render_options* options);
  // The same border as a new path object the caller owns; null when none
  // is drawn.
  pdf_pageobject_path* GetBorder(int printing, const pdf_render_options* options);

  // Annotations of the same list whose IRT is this one, in list order.
  int CountIRTNotes() const;
  pdf_annot* GetIRTNote(int index) const;

  // Makes the dictionary an indirect object when it is not one and returns
  // a new reference to it (the caller owns it); null when the annotation
  // has no dictionary or no document to hold it.
  pdf_reference* NewAnnotRef();

 private:
  friend class pdf_annot_list;
  pdf_document* GetDocument(const pdf_page* page) const;
  // The form drawn for an annotation without an appearance stream, made
  // from its entries in page space and remade when they change; null when
  // they give nothing to draw.
  pdf_form* GetMadeForm(const pdf_page* page);
  void DropMadeForm();

  pthread_mutex_t m_Mutex;  // recursive; guards the cache
  pdf_dictionary* m_pAnnotDict;
  vx_ptr2ptr_map m_APMap;  // pdf_stream* -> owned pdf_form*
  pdf_annot_list* m_pList;
  pdf_stream* m_pMadeStream = nullptr;  // owned; not part of the document
  pdf_form* m_pMadeForm = nullptr;      // owned
  vx_string m_MadeContent;
};

// The appearance stream of an annotation dictionary for a mode: the mode's
// entry of AP (N when the mode has none), and inside a dictionary of states
// the stream of AS, else of V (or the parent's V) when AP has it, else of
// "Off". Null when there is none.
pdf_stream* PDF_GetAnnotAP(pdf_dictionary* annot, pdf_annot::AppearanceMode mode);

// Whether annotations of the subtype are drawn from their own entries when
// they have no appearance stream: text notes, the text markups, ink,
// square, circle, line, polygon and polyline.
bool PDF_IsDrawnFromEntries(const vx_string& subtype);
// The content, in page space, that draws such an annotation: highlights
// (to be drawn with the Multiply blend, `multiply` set, under the name /H),
// underline, strike-out and squiggly from QuadPoints and C, ink from InkList,
// the note icon at the upper left of Rect, shapes and lines from Rect, RD,
// L, Vertices, LE, C, IC and the border width; CA through the name /A.
// False when the entries give nothing to draw; `box` is what it covers.
bool PDF_MakeAnnotContent(pdf_dictionary* annot, vx_string& content, pdf_rect& box, bool& multiply);

// Stands in for the built-in regeneration of widget appearances that
// loading a list runs when the form sets NeedAppearances (tests install a
// recorder); null restores the built-in one.
typedef void (*pdf_widget_ap_generator)(pdf_document* doc, pdf_dictionary* widget);

class pdf_annot_list : public vx_object {
 public:
  // Loads the page's annotations in Annots order; the page must be given.
  explicit pdf_annot_list(pdf_page* page);
  ~pdf_annot_list();

  pdf_annot_list(const pdf_annot_list&) = delete;
  pdf_annot_list& operator=(const pdf_annot_list&) = delete;

  static void SetWidgetAPGenerator(pdf_widget_ap_generator generator);
  static pdf_widget_ap_generator GetWidgetAPGenerator();

  int Count() const { return m_AnnotList.GetSize(); }
  pdf_annot* GetAt(int index) const;
  pdf_document* GetDocument() const { return m_pDocument; }
  pdf_dictionary* GetPageDict() const { return m_pPageDict; }
  // -1 when absent.
  int GetIndex(pdf_annot* annot) const;

  // Indices are list indices and must lie inside the list; the matching
  // Annots element is found by its dictionary, so elements the list skips
  // (anything but a dictionary) never shift an edit onto another one.
  // Insert: 0 for null; takes ownership of an annotation not yet in the
  // list and references its dictionary from Annots unless already there.
  int Insert(int index, pdf_annot* annot);
  void Replace(int index, pdf_annot* annot);
  void Remove(int index);
  // Deletes the wrapper only; Annots keeps the dictionary.
  void RemoveTemp(int index);
  // Deletes every wrapper and removes Annots from the page.
  void RemoveAll();
  void MoveToFirst(int index);
  void MoveToLast(int index);
  // Puts the annotation before the one now at `index`; a negative index
  // moves it to the end.
  void MoveTo(pdf_annot* annot, int index);

  // Pass 0 draws every annotation but widgets, pass 1 the widgets.
  void DisplayAnnots(const pdf_page* page, vx_render_device* device, vx_matrix* matrix, int widgets,
                     pdf_render_options* options);
  void DisplayAnnots(const pdf_page* page, pdf_render_context* context, int printing,
                     vx_matrix* matrix, int widgets, pdf_render_options* options);
  // With a clip in device pixels: annotations outside it are skipped.
  void DisplayAnnots(const pdf_page* page, pdf_render_context* context, int printing,
                     vx_matrix* matrix, int widgets, pdf_render_options* options, vx_rect* clip);
  void DisplayWidgets(const pdf_page* page, pdf_render_context* context, int printing,
                      vx_matrix* matrix, pdf_render_options* options);

 private:
  void DisplayPass(const pdf_page* page, vx_render_device* device, pdf_render_context* context,
                   int printing, const vx_matrix* matrix, int widget_pass,
                   const pdf_render_options* options, const vx_rect* clip);
  // Annots, made as a direct array of the page when `create` is set.
  pdf_array* GetAnnotsArray(bool create) const;
  // A reference to the annotation's dictionary for Annots; null when it
  // cannot be made.
  pdf_reference* RefTo(pdf_annot* annot);
  // The index of the element of Annots that is the dictionary, -1 when none.
  static int FindInAnnots(pdf_array* annots, pdf_dictionary* dict);
  // Moves the Annots element of the list's annotation at `to` before the
  // element of the one that follows it in the list.
  void MoveInAnnots(int to);

  vx_array_tmpl<pdf_annot*> m_AnnotList;
  pdf_dictionary* m_pPageDict;
  pdf_document* m_pDocument;
};

// A handler that draws one annotation subtype itself.
class pdfi_plugin_annothandler {
 public:
  virtual void Release() = 0;
  virtual vx_string GetType() = 0;
  virtual int DrawAppearance(pdf_annot* annot, const pdf_page* page, vx_render_device* device,
                             const vx_matrix* matrix, pdf_annot::AppearanceMode mode,
                             const pdf_render_options* options) = 0;
  virtual int DrawInContext(pdf_annot* annot, const pdf_page* page, pdf_render_context* context,
                            const vx_matrix* matrix, pdf_annot::AppearanceMode mode) = 0;

 protected:
  virtual ~pdfi_plugin_annothandler() {}
};

// The process-wide registry of drawing handlers by subtype; absent until
// created.
class pdf_annot_mgr : public vx_object {
 public:
  static pdf_annot_mgr* Create();
  static void Destroy();
  static pdf_annot_mgr* Get() { return m_pAnnotMgr; }

  // Releases a handler already filed under the same subtype first.
  void RegisterAnnotHandler(pdfi_plugin_annothandler* handler);
  // Releases the handler filed under this handler's subtype.
  void UnRegisterAnnotHandler(pdfi_plugin_annothandler* handler);
  pdfi_plugin_annothandler* GetHandlerFromType(const vx_string& type) const;

 private:
  pdf_annot_mgr() : m_HandlerMap(10) {}
  ~pdf_annot_mgr();

  static pdf_annot_mgr* m_pAnnotMgr;
  vx_string2ptr_map m_HandlerMap;
};

// Draws "PSInk" annotations from the form stream under PSInkData.
class pdf_psink_annothandler : public pdfi_plugin_annothandler {
 public:
  pdf_psink_annothandler() {}

  void Release() override { delete this; }
  vx_string GetType() override { return "PSInk"; }
  int DrawAppearance(pdf_annot* annot, const pdf_page* page, vx_render_device* device,
                     const vx_matrix* matrix, pdf_annot::AppearanceMode mode,
                     const pdf_render_options* options) override;
  int DrawInContext(pdf_annot* annot, const pdf_page* page, pdf_render_context* context,
                    const vx_matrix* matrix, pdf_annot::AppearanceMode mode) override;
  void GetRect(const pdf_dictionary* annot, pdf_rect& rect) const;

 protected:
  ~pdf_psink_annothandler() override;

 private:
  pdf_form* GetInkForm(pdf_annot* annot, const pdf_page* page);
  vx_ptr2ptr_map m_FormMap;  // pdf_annot* -> owned pdf_form*
};

#endif  // PDF_ANNOT_H
