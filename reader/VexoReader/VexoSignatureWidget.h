// The signatures panel of a document frame: the signed versions oldest
// first with their state, details, field and review lines, optionally what
// changed after each, and the unsigned signature fields; with a toolbar
// that verifies everything and shows the source data and the records.
#ifndef VEXO_SIGNATURE_WIDGET_H
#define VEXO_SIGNATURE_WIDGET_H

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "vx/vx_string.h"

class CQV_Menu;
class CQV_TreeWidget;
class CRF_Document;
class CRF_ModifyRecords;
class CRF_Reader;
class CRF_Widget;
class CSG_ModifyDetector;
class CSG_PDFVersion;
class CSG_SignatureField;
class QAction;
class QTreeWidgetItem;
class VexoNavigateBackWidget;
struct _SG_ModifiedState;

class VexoSignatureToolbar : public QWidget {
 public:
  VexoSignatureToolbar(CRF_Reader* reader, QWidget* parent);
  void SetVerifyAllSignatureButtonEnable(bool enable);
  QPushButton* m_pVerifyAll;
  QPushButton* m_pViewSourceData;
  QPushButton* m_pModifyRecords;

 private:
  void ConnectVerifyAll();
  CRF_Reader* m_pReader;
};

class VexoSignatureWidget : public QWidget {
  Q_OBJECT
 public:
  VexoSignatureWidget(CRF_Reader* reader, QWidget* parent);
  ~VexoSignatureWidget() override;

  void LoadSignaturesFromDocument(CRF_Document* doc, int showHistory, int verify);
  void ReloadSignaturesNaviga(int showHistory, int verify);
  void AddSignedSignature(CSG_PDFVersion* version, CSG_SignatureField* field, CRF_Widget* widget,
                          int index);
  void AddSignedSignature_Removed(CSG_PDFVersion* version, CSG_SignatureField* field, int index,
                                  int verify);
  void AddModifyHistory(CRF_Document* doc, CSG_ModifyDetector* detector);

  CQV_TreeWidget* GetTree() const { return m_pTree; }
  VexoSignatureToolbar* GetToolbar() const { return m_pToolbar; }
  // The menu entries a heading offers (tests read them without a popup).
  QStringList MenuEntriesFor(QTreeWidgetItem* item);
  // Runs the action of an entry of MenuEntriesFor on the item.
  void RunMenuEntry(QTreeWidgetItem* item, const QString& entry);

 public slots:
  void on_signatureTreeWidget_itemClicked(QTreeWidgetItem* item, int column);
  void onVerifyAllSignatureClicked(bool checked = false);
  void onViewSourceDataButtonClicked(bool checked = false);
  void onViewModifyRecordsButtonClicked(bool checked = false);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool IsSignatureMode() const;
  QTreeWidgetItem* AddTop(const QString& text);
  CRF_Document* m_pLoaded = nullptr;
  CRF_Reader* m_pReader;
  VexoNavigateBackWidget* m_pHeader;
  VexoSignatureToolbar* m_pToolbar;
  CQV_TreeWidget* m_pTree;
  CQV_Menu* m_pMenu;
  QAction* m_pShowProperties;
  QAction* m_pViewVersion;
  QAction* m_pClear;
};

// The lines of the change summary, shared with the tests.
struct FieldState {
  vx_wstring name;
  vx_wstring filler;
  vx_string time;
};
bool FieldStateCompare(const FieldState& a, const FieldState& b);
void AddFieldsForFilled(CRF_Reader* reader, CRF_Document* doc, QTreeWidgetItem* parent,
                        const std::map<std::wstring, _SG_ModifiedState>& fields,
                        CRF_ModifyRecords* records);
void AddFields(CRF_Document* doc, QTreeWidgetItem* parent,
               const std::map<std::wstring, _SG_ModifiedState>& fields);
void AddAnnots(QTreeWidgetItem* parent, const std::vector<_SG_ModifiedState>& annots);
void AddAttachments(QTreeWidgetItem* parent, const std::vector<vx_wstring>& names);

#endif  // VEXO_SIGNATURE_WIDGET_H
