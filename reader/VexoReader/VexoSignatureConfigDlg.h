// "Signature Settings": the seals signing can use, the trusted roots, the
// attached PKCS#11 modules and the RFC 3161 time-stamp server.
#ifndef VEXOSIGNATURECONFIGDLG_H
#define VEXOSIGNATURECONFIGDLG_H

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

#include "framework/reader/rf_dialog_bases.h"

// Widgets, slots and Init methods are public, so a caller outside the class can run a slot
// directly and then read the outcome from the widgets. Q_OBJECT makes the slots depend on moc
// processing this header.
class VexoSignatureConfigDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  VexoSignatureConfigDlg(CRF_Reader* reader, QWidget* parent);

  // Tests answer the file dialogs (caption and filter in, path out) and
  // see the warnings (text and informative text in).
  typedef std::function<QString(const QString& caption, const QString& filter)> FileAsker;
  typedef std::function<void(const QString& text, const QString& informative)> Warner;
  // Static, so no dialog is needed: a test can install its hook before one is constructed, and the
  // call is not tied to a single instance.
  static void SetFileAsker(FileAsker asker);
  static void SetWarner(Warner warner);

  void AdaptSceenForUI();
  void InitSealsView();
  void InitCacertsView();
  void InitTrustcertsView();
  void InitPkcs11View();
  void InitTimestampView();
  void SaveTimestampData();

  // Raw pointers with no default initialiser here, so a method must not read one before it has
  // been assigned.
  QTabWidget* tabWidget;
  QTreeWidget* sealsTreeWidget;
  QTreeWidget* cacertsTreeWidget;
  QTreeWidget* trustcertsTreeWidget;
  QTreeWidget* pkcs11TreeWidget;
  QLineEdit* urlLineEdit;
  QCheckBox* requireLoginCheckBox;
  QLineEdit* userLineEdit;
  QLineEdit* passwordLineEdit;
  QLabel* label_7;
  QLabel* label_8;
  QLabel* label_9;
  QPushButton* okButton;

  QPushButton* m_pSealsAdd;
  QPushButton* m_pSealsRemove;
  QPushButton* m_pSealsRefresh;
  QPushButton* m_pCacertsImport;
  QPushButton* m_pCacertsExport;
  QPushButton* m_pCacertsDetail;
  QPushButton* m_pCacertsRemove;
  QPushButton* m_pTrustImport;
  QPushButton* m_pTrustExport;
  QPushButton* m_pTrustDetail;
  QPushButton* m_pTrustRemove;
  QPushButton* m_pPkcs11Attach;
  QPushButton* m_pPkcs11Detach;
  QPushButton* m_pPkcs11Refresh;

 public slots:
  // These names have the on_object_signal form that QMetaObject::connectSlotsByName matches
  // against object names. Renaming a slot or an object would silently drop any connection made
  // that way, with no compile error.
  void on_seals_addButton_clicked();
  void on_seals_removeButton_clicked();
  void on_seals_refreshButton_clicked();
  void on_seals_treeWidget_itemSelectionChanged();
  void on_cacerts_importButton_clicked();
  void on_cacerts_exportButton_clicked();
  void on_cacerts_detailButton_clicked();
  void on_cacerts_removeButton_clicked();
  void on_cacerts_treeWidget_itemSelectionChanged();
  void on_trustcerts_importButton_clicked();
  void on_trustcerts_exportButton_clicked();
  void on_trustcerts_detailButton_clicked();
  void on_trustcerts_removeButton_clicked();
  void on_trustcerts_treeWidget_itemSelectionChanged();
  void on_pkcs11_attachButton_clicked();
  void on_pkcs11_detachButton_clicked();
  void on_pkcs11_refreshButton_clicked();
  void on_pkcs11_treeWidget_itemSelectionChanged();
  void on_requireLoginCheckBox_clicked(bool checked);
  void on_okButton_clicked();

 private:
  // FileAsker has no counterpart to the save flag, so a test's asker can tell opening from saving
  // only by the caption or the filter.
  QString AskFile(const QString& caption, const QString& filter, bool save);
  void Warn(const QString& text, const QString& informative);
  void AddPkcs11Row(const QString& vendor, const QString& path);
};

#endif  // VEXOSIGNATURECONFIGDLG_H
