// The choice of a client certificate for a site that asks for one: the
// offered certificates with their holder, issuer and validity, none chosen
// until the user picks one; Cancel, Escape or closing sends none.
#ifndef ZAZ_CLIENT_CERT_DIALOG_H
#define ZAZ_CLIENT_CERT_DIALOG_H

#include <QDialog>
#include <QList>
#include <QSslCertificate>

class QDialogButtonBox;
class QTreeWidget;

class ZAZClientCertDialog : public QDialog {
  Q_OBJECT
 public:
  ZAZClientCertDialog(QWidget* parent, const QString& host, const QList<QSslCertificate>& offered);
  // The index of the chosen certificate in the offered list; -1 before a
  // choice.
  int ChosenIndex() const;
  // Runs the dialog; the chosen index, or -1 when cancelled.
  static int Pick(QWidget* parent, const QString& host, const QList<QSslCertificate>& offered);

 private:
  QTreeWidget* m_pList;
  QDialogButtonBox* m_pButtons;
};

#endif  // ZAZ_CLIENT_CERT_DIALOG_H
