/*
 * Builds a modal list of the offered certificates and reports the picked one by its position. Pick
 * runs the dialog on the stack and reads the selection after exec has returned. The constructor
 * adds one row per certificate in the order given, so a row number doubles as an index into the
 * offered list. The Ok button's state, the check before accepting and Pick's result all take that
 * number from ChosenIndex.
 */
#include "ZAZClientCertDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// A certificate can carry several common names or none: "A" and "B" give "A, B", an empty list
// gives the fallback.
QString NameOf(const QStringList& parts, const QString& fallback) {
  QString name = parts.join(QStringLiteral(", "));
  return name.isEmpty() ? fallback : name;
}
}  // namespace

ZAZClientCertDialog::ZAZClientCertDialog(QWidget* parent, const QString& host,
                                         const QList<QSslCertificate>& offered)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ClientCertificateDialog"));
  setModal(true);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(tr("Select a certificate"));
  QVBoxLayout* layout = new QVBoxLayout(this);
  // The host comes from the network: shown as plain text.
  QLabel* info = new QLabel(tr("The site %1 asks for a certificate to identify you:").arg(host));
  info->setObjectName(QStringLiteral("m_infoLabel"));
  info->setTextFormat(Qt::PlainText);
  info->setWordWrap(true);
  layout->addWidget(info);
  m_pList = new QTreeWidget(this);
  m_pList->setObjectName(QStringLiteral("m_certificateList"));
  m_pList->setRootIsDecorated(false);
  m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pList->setHeaderLabels({tr("Issued to"), tr("Issued by"), tr("Valid until")});
  m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Rows must keep the order of the list: sorting the tree would make ChosenIndex point at another
  // certificate.
  for (const QSslCertificate& cert : offered) {
    QTreeWidgetItem* row = new QTreeWidgetItem(m_pList);
    row->setText(0,
                 NameOf(cert.subjectInfo(QSslCertificate::CommonName), cert.subjectDisplayName()));
    row->setText(1, NameOf(cert.issuerInfo(QSslCertificate::CommonName), cert.issuerDisplayName()));
    // In UTC the day shown does not depend on the user's time zone.
    row->setText(2, cert.expiryDate().toUTC().toString(QStringLiteral("yyyy-MM-dd")));
    row->setToolTip(0, cert.subjectDisplayName());
  }
  layout->addWidget(m_pList);
  m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_pButtons->setObjectName(QStringLiteral("buttonBox"));
  // Nothing is chosen for the user: Ok waits for a row, Cancel is the
  // default answer.
  QPushButton* ok = m_pButtons->button(QDialogButtonBox::Ok);
  ok->setEnabled(false);
  // An auto-default button becomes the default one when it gets the focus, and Enter would then
  // press it.
  ok->setAutoDefault(false);
  m_pButtons->button(QDialogButtonBox::Cancel)->setDefault(true);
  layout->addWidget(m_pButtons);
  connect(m_pList, &QTreeWidget::itemSelectionChanged, this,
          [this, ok]() { ok->setEnabled(ChosenIndex() >= 0); });
  connect(m_pList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(m_pButtons, &QDialogButtonBox::accepted, this, [this]() {
    if (ChosenIndex() >= 0) accept();
  });
  connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 260);
}

int ZAZClientCertDialog::ChosenIndex() const {
  const QList<QTreeWidgetItem*> selected = m_pList->selectedItems();
  // Single selection leaves at most one entry, so the first is the choice.
  return selected.isEmpty() ? -1 : m_pList->indexOfTopLevelItem(selected.first());
}

int ZAZClientCertDialog::Pick(QWidget* parent, const QString& host,
                              const QList<QSslCertificate>& offered) {
  ZAZClientCertDialog dialog(parent, host, offered);
  // A row selected before Cancel does not count.
  if (dialog.exec() != QDialog::Accepted) return -1;
  return dialog.ChosenIndex();
}
