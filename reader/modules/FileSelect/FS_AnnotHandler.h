// The handler of text fields with the FileSelect flag: a click embeds a
// chosen file as the field's value (a data field's CSV also fills the
// fields it names), a double click opens the embedded file, the context
// menu opens, saves or removes it.
#ifndef FS_ANNOTHANDLER_H
#define FS_ANNOTHANDLER_H

#include <QString>

#include <memory>

#include "framework/document/rf_docmodel.h"

class CFS_Module;
class CRF_Widget;
class QTemporaryDir;

class CFS_AnnotHandler : public IRF_AnnotHandler {
 public:
  explicit CFS_AnnotHandler(CFS_Module* module);
  ~CFS_AnnotHandler() override;

  vx_string GetType() const override { return "FileSelect"; }
  CRF_Annot* NewAnnot(void*, CRF_Page*) override { return nullptr; }
  void ReleaseAnnot(CRF_Annot* annot) override { delete annot; }
  int CanAnswer(CRF_Annot* annot) const override;
  vx_rect GetViewBBox(CRF_PageView* view, CRF_Annot* annot) override;
  int OnHitTest(CRF_PageView*, CRF_Annot*, vx_point) override { return 0; }
  int OnLButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  int OnLButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  int OnLButtonDblClk(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  int OnRButtonDown(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  int OnRButtonUp(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  int OnMouseMove(CRF_PageView* view, CRF_Annot* annot, _RF_PointerInfo&, vx_point) override;
  void OnMouseEnter(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) override;
  void OnMouseLeave(CRF_PageView* view, CRF_Annot* annot, unsigned int flags) override;
  int OnSetFocus(CRF_Annot* annot) override;
  int OnKillFocus(CRF_Annot* annot) override;
  void OnDraw(CRF_PageView* view, CRF_Annot* annot, vx_render_device* device,
              const vx_matrix* matrix) override;

  // Copies the embedded file into the handler's private folder and opens
  // it: a PDF in the reader, anything else with the desktop's program
  // after asking, unless the desktop would run it. 1 when opened.
  int OpenFileForEdit(CRF_PageView* view, CRF_Widget* widget);
  // The private folder of extracted copies; empty before the first.
  QString GetExtractFolder() const;
  void DrawFrame(const vx_rect& rect, unsigned int colour, vx_render_device* device);
  void DrawMask(const vx_rect& rect, vx_render_device* device);

  // The fill rule: the reader may fill, the file is writable, the document
  // initialised and allowing form filling, the widget not read-only.
  bool MayChange(CRF_Widget* widget, bool withWidget) const;

 private:
  void AttachChosenFile(CRF_PageView* view, CRF_Widget* widget);
  void ImportCSV(CRF_Widget* widget, const QString& path);
  void Clean(CRF_PageView* view, CRF_Widget* widget);
  void SaveAs(CRF_Widget* widget);
  void Record(CRF_Widget* widget, const vx_wstring& oldName, const vx_wstring& newName);
  void RunEnterExit(CRF_PageView* view, CRF_Annot* annot, unsigned int flags, bool enter);

  CFS_Module* m_pModule;
  int m_bButtonDown = 0;
  int m_bBusy = 0;
  std::unique_ptr<QTemporaryDir> m_pExtractDir;
};

#endif  // FS_ANNOTHANDLER_H
