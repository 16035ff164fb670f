// The free-text annotation handler of a document: one handler for the
// subtype that hands each event to the sub-handler of the annotation's kind
// (text box, callout, typewriter). The sub-handlers know their geometry
// (what a point grabs, the cursor, the drag preview, what a release
// writes); their common base runs the in-place editor.
#ifndef FREETEXT_FT_ANNOTHANDLER_H
#define FREETEXT_FT_ANNOTHANDLER_H

#include "FreeText/FT_Annot.h"
#include "FreeText/FT_Edit.h"
#include "PDFWindow/pdw_editctrl.h"
#include "framework/document/rf_docmodel.h"

// Routes the events of free-text annotations and keeps the state of a drag or an edit between
// events. CFT_AnnotHandler receives the reader's calls and passes them to one of three
// sub-handlers, which GetSubHandler finds by kind. A press yields a move type; mouse moves turn
// that type, the press point and the current point into a preview, and the release writes the
// result to the annotation. Press state lives in CFT_AnnotHandler, the preview in the sub-handler,
// and the open editor in the base part of each sub-handler. Points and boxes of a drag are in view
// pixels, while control rectangles are pdf_rect values stored with the annotation.
class CFT_Module;
class CFT_AnnotHandler;
class CRF_Reader;

// Move types: what a press grabbed.
enum : int {
  FT_MOVE_NONE = 0,
  // The values 2 to 9 have no enumerators, so code passes them as plain integers. Clockwise from
  // the top-left corner, the even ones are corners and the odd ones are edge middles: 2 is
  // top-left, 4 top-right, 6 bottom-right and 9 the left edge. New move types must stay out of
  // that range.
  FT_MOVE_ALL = 1,
  // 2..9: the eight handles from the top-left corner clockwise.
  FT_MOVE_START = 10,
  FT_MOVE_KNEE_ABOVE = 11,
  FT_MOVE_KNEE_BELOW = 12,
  FT_MOVE_KNEE_LEFT = 13,
  FT_MOVE_KNEE_RIGHT = 14,
  // Kept apart from FT_MOVE_ALL because a callout has line points besides its box, so grabbing the
  // box is a different case from grabbing the whole annotation.
  FT_MOVE_BOX = 15
};

// Registers as the editor's notify target, so the editor calls back into the sub-handler while
// text changes. The three drawing and cursor methods are pure virtual; the mouse, key and editing
// methods have a common version that the kinds below inherit unchanged. The drag methods are not
// declared here, so they can't be called through a pointer to this base.
class CFT_BaseAnnotHandler : public IPDW_Edit_Notify {
 public:
  CFT_BaseAnnotHandler(CFT_Module* module, CFT_AnnotHandler* owner);
  // Called by the editor, not by the reader. The rectangle is a pdf_rect, so it must be converted
  // before it is compared with boxes in view pixels.
  void OnContentChange(const pdf_rect& content) override;
  void OnAddUndo(CPDW_Edit*) override {}
  virtual ~CFT_BaseAnnotHandler();

  virtual vx_rect GetViewBBox(CRF_PageView* view, CFT_Annot* annot) = 0;
  virtual void OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
                      const vx_matrix* matrix) = 0;
  virtual void OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& point) = 0;

  virtual int OnLButtonDown(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                            const vx_point& point);
  virtual int OnLButtonUp(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                          const vx_point& point);
  virtual int OnLButtonDblClk(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                              const vx_point& point);
  virtual int OnMouseMove(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                          const vx_point& point);
  virtual int OnRButtonDown(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                            const vx_point& point);
  virtual int OnRButtonUp(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                          const vx_point& point);
  virtual int OnRButtonDblClk(CRF_PageView* view, CFT_Annot* annot, unsigned flags,
                              const vx_point& point);
  // Key events arrive without a view and with the general annotation type, unlike the mouse events
  // above.
  virtual int OnKeyDown(CRF_Annot* annot, unsigned key, unsigned second, unsigned flags);
  virtual int OnChar(CRF_Annot* annot, unsigned ch, unsigned second, unsigned flags);

  virtual void EnterEditing(CRF_PageView* view, CFT_Annot* annot, int unused, int show);
  virtual void QuitEditing(CRF_PageView* view, CFT_Annot* annot, int unused);
  // No view or annotation is passed here, so m_pEdit is this class's own link to the annotation
  // being edited, through GetAnnot.
  virtual void QuitEditing(CRF_Document* doc, int unused);
  virtual void ExitEditing();
  // Deletes the editor unsaved and untold: its annotation or view is going.
  void DropEditing();

  // Const, so a lookup can't open an editor or replace m_pEdit.
  CFT_Edit* GetAnnotEdit(CRF_PageView* view, CFT_Annot* annot) const;
  CFT_Edit* GetEdit() const { return m_pEdit; }
  // Gives 0 when no editor is open, even for a null annotation, because m_pEdit is tested before
  // it is dereferenced.
  int IsEditing(CFT_Annot* annot) const { return m_pEdit && m_pEdit->GetAnnot() == annot; }
  int IsEditing() const { return m_pEdit != nullptr; }
  int CanEdit(CFT_Annot*) const { return 1; }
  void UpdateAnnot(CFT_Annot*) {}
  void UpdatePopup(CFT_Annot*, CRF_PageView*) {}

  // Helpers shared by the kinds.
  void SetCursor(int cursor) const;
  // The value returned is what CursorOfMoveType and ResizeBox take as their type, so all three
  // must agree on the numbering of the handles.
  static int HandleMoveType(const vx_rect& box, const vx_point& point);
  static int CursorOfMoveType(int type);
  // The handle rule of a resize on a view box; F and E the minimum width
  // and height in pixels.
  static void ResizeBox(vx_rect& box, int type, const vx_point& p, int F, int E);
  // The pixel size depends on the view, so F and E belong to one view at its present scale. They
  // are the minimums that ResizeBox expects.
  static void MinSizeInView(CRF_PageView* view, float w, float h, int& F, int& E);
  static void DrawSelection(vx_render_device* device, const vx_rect& box, unsigned colour,
                            int focus);
  // A crisp 1-pixel frame just inside the rectangle, in exactly the colour.
  static void DrawFrame(vx_render_device* device, const vx_rect& rect, unsigned colour);
  static void Stamp(CFT_Annot* annot);
  static void MarkModified(CRF_PageView* view);
  // Fill (white when none), border and the editor for a text box or callout.
  static void DrawLiveBox(CRF_PageView* view, CFT_Annot* annot, const pdf_rect& text,
                          vx_render_device* device, const vx_matrix* matrix);

 protected:
  CRF_Reader* m_pReader;
  CFT_Module* m_pModule;
  CFT_AnnotHandler* m_pOwner;
  // Null means that nothing is being edited, and both IsEditing overloads rely on this. Whoever
  // deletes the editor must also clear the pointer, or IsEditing would read freed memory. Each
  // sub-handler has its own copy, so an editor open in one kind doesn't show in another.
  CFT_Edit* m_pEdit;
};

class CFT_TBAnnotHandler : public CFT_BaseAnnotHandler {
 public:
  CFT_TBAnnotHandler(CFT_Module* module, CFT_AnnotHandler* owner)
      : CFT_BaseAnnotHandler(module, owner) {}
  vx_rect GetViewBBox(CRF_PageView* view, CFT_Annot* annot) override;
  void OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
  void OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& point) override;
  static pdf_rect GetControlRect(CFT_Annot* annot);
  static void SetControlRect(CFT_Annot* annot, const pdf_rect& r);
  int GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  // Takes both the press point and the last point: the first fixes the total displacement, the
  // second is where the previous step ended.
  void OnMoving(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                const vx_point& last, const vx_point& current, int refresh);
  void OnMoved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
               const vx_point& release);
  void CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&, const vx_point&);

 private:
  // Works from the press point and not from the previous step, so rounding can't build up over a
  // drag. A press at (100, 100) with the pointer now at (130, 90) means a shift of (30, -10),
  // however many moves came between.
  vx_rect Moved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                const vx_point& current);
  // Belongs to the drag in progress, not to an annotation, since one sub-handler serves all
  // annotations of its kind.
  vx_rect m_Preview;
};

class CFT_TWAnnotHandler : public CFT_BaseAnnotHandler {
 public:
  CFT_TWAnnotHandler(CFT_Module* module, CFT_AnnotHandler* owner)
      : CFT_BaseAnnotHandler(module, owner) {}
  vx_rect GetViewBBox(CRF_PageView* view, CFT_Annot* annot) override;
  void OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
  void OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& point) override;
  int GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  void OnMoving(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                const vx_point& last, const vx_point& current, int refresh);
  void OnMoved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
               const vx_point& release);
  void CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&, const vx_point&);
  // Packs three bytes with 117 lowest, 157 in the middle and 184 highest, which gives 0xB89D75. It
  // is initialised in the class, so use it as a plain value; binding a reference to it would need
  // a definition outside the class.
  static const unsigned kEditFrameColor = 117 | (157 << 8) | (184 << 16);

 private:
  vx_rect Moved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                const vx_point& current);
  vx_rect m_DragBox;
};

// Differs from the other two kinds in that a drag can change a box and three line points together,
// so its preview is a whole geometry and not one rectangle.
class CFT_COAnnotHandler : public CFT_BaseAnnotHandler {
 public:
  CFT_COAnnotHandler(CFT_Module* module, CFT_AnnotHandler* owner)
      : CFT_BaseAnnotHandler(module, owner) {}
  vx_rect GetViewBBox(CRF_PageView* view, CFT_Annot* annot) override;
  void OnDraw(CRF_PageView* view, CFT_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;
  void OnSetCursor(CRF_PageView* view, CFT_Annot* annot, const vx_point& point) override;
  int GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  int HitTest(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  vx_rect GetPageBBox(CRF_PageView* view, CFT_Annot* annot, int kind, const vx_point& point);
  // Returns the clipped rectangle and leaves both arguments untouched, so the caller must use the
  // result.
  static vx_rect ClipPageRect(const vx_rect& area, const vx_rect& child);
  static vx_point ClipPagePoint(const vx_rect& area, const vx_point& point);
  void OnMoving(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                const vx_point& last, const vx_point& current, int refresh);
  void OnMoved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
               const vx_point& release);
  static void SetControlRect(CFT_Annot* annot, const pdf_rect& c);
  static pdf_rect GetControlRect(CFT_Annot* annot) { return annot->GetControlRect(); }
  void CancelMoving(CRF_PageView* view, CFT_Annot*, int, const vx_point&, const vx_point&);
  static int IsQuarterTurned(CRF_PageView* view);

 private:
  // The callout as the move type leaves it, in view pixels.
  struct geometry {
    vx_rect box;
    vx_point start, knee, end;
  };
  // Returns all four parts even when the move type grabs just one, so a caller can draw or store a
  // complete callout.
  geometry Moved(CRF_PageView* view, CFT_Annot* annot, int type, const vx_point& press,
                 const vx_point& current);
  float m_fKneeLength = 10;
  geometry m_Preview;
};

// The reader passes CRF_Annot and _RF_PointerInfo, while the sub-handlers' mouse methods take
// CFT_Annot and plain flags, so the conversion happens in this class.
class CFT_AnnotHandler : public IRF_AnnotHandler {
 public:
  explicit CFT_AnnotHandler(CFT_Module* module);
  ~CFT_AnnotHandler() override;

  // One name covers all three kinds, so the kind must be read from the annotation and not from the
  // type string.
  vx_string GetType() const override { return "FreeText"; }
  // The void pointer drops the type of the PDF annotation, so the compiler can't check that caller
  // and handler agree on it.
  CRF_Annot* NewAnnot(void* pdfAnnot, CRF_Page* page) override;
  // An open editor hands out its annotation through GetAnnot, so it must not outlive that
  // annotation; DropEditing ends an editor in this case.
  void ReleaseAnnot(CRF_Annot* annot) override;
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView* view, CRF_Annot* annot, vx_point point) override;
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                      vx_point point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                    vx_point point) override;
  int OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnRButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                      vx_point point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo& info,
                  vx_point point) override;
  int OnSetFocus(CRF_Annot* annot) override;
  int OnKillFocus(CRF_Annot* annot) override;
  int OnSelected(CRF_Annot* annot) override;
  int OnDeselected(CRF_Annot* annot) override;
  int OnKeyDown(CRF_Annot* annot, unsigned int key, unsigned int second,
                unsigned int flags) override;
  // The using line below keeps the base class's other OnDraw overloads visible, which the override
  // declared here would otherwise hide.
  int OnChar(CRF_Annot* annot, unsigned int ch, unsigned int second, unsigned int flags) override;
  using IRF_AnnotHandler::OnDraw;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;

  int EnterEditing(CRF_PageView* view, CRF_Annot* annot);
  // Each sub-handler has its own editor, so ending the editing of a document concerns all three
  // kinds and not just one.
  int QuitEditing(CRF_Document* doc);
  int IsMoving(CRF_Annot* annot) const;
  // The "Delete" action of the context menu.
  void DeleteAnnot(CRF_PageView* view, CRF_Annot* annot);

  // The result offers the common events only. Drag calls need the concrete type, so a new kind
  // must also be added to GetMoveType, OnMoving and OnMoved below.
  CFT_BaseAnnotHandler* GetSubHandler(int kind) const;
  CFT_TBAnnotHandler* GetTBHandler() const { return m_pTB; }
  CFT_COAnnotHandler* GetCOHandler() const { return m_pCO; }
  CFT_TWAnnotHandler* GetTWHandler() const { return m_pTW; }
  CRF_Reader* GetReader() const { return m_pReader; }
  CFT_Module* GetModule() const { return m_pModule; }

 private:
  int GetMoveType(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  void OnMoving(CRF_PageView* view, CFT_Annot* annot, const vx_point& point);
  void OnMoved(CRF_PageView* view, CFT_Annot* annot);

  CRF_Reader* m_pReader;
  CFT_Module* m_pModule;
  CFT_TBAnnotHandler* m_pTB;
  CFT_COAnnotHandler* m_pCO;
  CFT_TWAnnotHandler* m_pTW;
  // Together with the three fields below, this describes a single drag, so two annotations can't
  // be dragged at once through this handler. The type and the points have meaning only while a
  // press is in progress.
  int m_bPressed = 0;
  int m_nMoveType = 0;
  vx_point m_PressPoint;
  vx_point m_LastPoint;
};

#endif  // FREETEXT_FT_ANNOTHANDLER_H
