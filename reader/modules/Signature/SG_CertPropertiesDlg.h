// One certificate shown to the user: a summary with the seal picture,
// every field of it, the path of issuers that really issued it, and DER and
// PEM export.
#ifndef SG_CERTPROPERTIESDLG_H
#define SG_CERTPROPERTIESDLG_H

#include <openssl/x509.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <functional>
#include <vector>

#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_string.h"

class CRF_CertStore;

// The certificate's common name, then the names of the certificates above
// it: each found in the store, having really issued the one below
// (X509_check_issued and its signature). Stops at a self-issued
// certificate, at an issuer not in the store, and at a certificate already
// on the path. `certs` (optional) gets the certificates, in the same order.
void SG_BuildCertPath(X509* cert, CRF_CertStore* store, std::vector<vx_wstring>& names,
                      std::vector<X509*>* certs = nullptr);
// Hangs the names below `item`, the top of the path first.
void SG_BuildCertPathTree(QTreeWidgetItem* item, int depth, const std::vector<vx_wstring>& names);

class SG_CertPropertiesDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  SG_CertPropertiesDlg(CRF_Reader* reader, X509* cert, QWidget* parent);

  // Tests answer the save dialog: the filter in, the chosen path out.
  typedef std::function<QString(const QString& filter)> SaveAsker;
  static void SetSaveAsker(SaveAsker asker);

  QTabWidget* tagWidget;
  QLabel* issueToLabel;
  QLabel* issueByLabel;
  QLabel* notBeforeLabel;
  QLabel* notAfterLabel;
  QLabel* purposeLabel;
  QLabel* sealMaskLabel;
  QTextEdit* detailsTextEdit;
  QTreeWidget* certPathTreeWidget;
  QPushButton* exportDERButton;
  QPushButton* exportPEMButton;
  QPushButton* okButton;

 public slots:
  void on_exportDERButton_clicked();
  void on_exportPEMButton_clicked();
  void on_certPathTreeWidget_itemClicked(QTreeWidgetItem* item, int column);

 private:
  void InitializeSummary();
  void InitializeDetails();
  void InitializeCertPath();
  void Export(bool pem);
  X509* m_pCert;
};

#endif  // SG_CERTPROPERTIESDLG_H
