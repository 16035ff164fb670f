/*
 * Implements the page's questions with modal boxes, and picks which implementation answers them.
 * Each box lives on the stack of its method and runs its own event loop, so the caller gets the
 * answer as a return value while other events go on being handled. A single shell object serves as
 * the fallback whenever no other implementation is installed. It has no data members, so one
 * question leaves nothing behind for the next.
 */
#include "ZAZPageDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

#include "ZAZClientCertDialog.h"
#include "framework/reader/rf_dialogs.h"

namespace {

class ZAZShellDialogs : public IZAZPageDialogs {
 public:
  // On cancel it returns before the outputs are written, so the caller's strings keep their old
  // values.
  bool AskCredentials(QWidget* parent, const QString& info, QString* user,
                      QString* password) override {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PasswordDialog"));
    dialog.setModal(true);
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(QApplication::translate("PasswordDialog", "Authentication Required"));
    dialog.resize(399, 148);
    QGridLayout* grid = new QGridLayout(&dialog);
    grid->setObjectName(QStringLiteral("gridLayout"));
    QLabel* icon = new QLabel(&dialog);
    icon->setObjectName(QStringLiteral("m_iconLabel"));
    icon->setAlignment(Qt::AlignCenter);
    // Callers may have no window to offer, so the application's style stands in for a null parent.
    QStyle* style = parent ? parent->style() : QApplication::style();
    icon->setPixmap(style->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    // The label keeps Qt's automatic text format, which may read the text as markup; this is why
    // callers must escape the parts that come from a site.
    QLabel* infoLabel = new QLabel(info, &dialog);
    infoLabel->setObjectName(QStringLiteral("m_infoLabel"));
    infoLabel->setWordWrap(true);
    QLineEdit* userEdit = new QLineEdit(&dialog);
    userEdit->setObjectName(QStringLiteral("m_userNameLineEdit"));
    QLineEdit* passwordEdit = new QLineEdit(&dialog);
    passwordEdit->setObjectName(QStringLiteral("m_passwordLineEdit"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    QDialogButtonBox* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(icon, 0, 0);
    grid->addWidget(infoLabel, 0, 1);
    // Made without a parent: the grid hands the label to the dialog, which deletes it with its
    // other children.
    grid->addWidget(new QLabel(QApplication::translate("PasswordDialog", "Username:")), 1, 0);
    grid->addWidget(userEdit, 1, 1);
    grid->addWidget(new QLabel(QApplication::translate("PasswordDialog", "Password:")), 2, 0);
    grid->addWidget(passwordEdit, 2, 1);
    grid->addWidget(buttons, 3, 0, 1, 2);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    userEdit->setFocus();
    if (dialog.exec() != QDialog::Accepted) return false;
    *user = userEdit->text();
    *password = passwordEdit->text();
    return true;
  }

  bool AskYesNo(QWidget* parent, const QString& title, const QString& question) override {
    QMessageBox box(QMessageBox::Question, title, question, QMessageBox::Yes | QMessageBox::No,
                    parent);
    // The question can contain an origin or scheme taken from a site, and the automatic format
    // could render it as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, since that is its only button with a rejecting role.
    return box.exec() == QMessageBox::Yes;
  }

  int PickCertificate(QWidget* parent, const QString& host,
                      const QList<QSslCertificate>& offered) override {
    return ZAZClientCertDialog::Pick(parent, host, offered);
  }

  // The page's message goes into the informative text, under the title in the main text. The box
  // has no parent window. An alert has Ok as its sole button, which Qt also uses for Escape, so an
  // alert returns true however it is closed; a confirm returns false for Cancel or Escape.
  bool AlertOrConfirm(const QString& title, const QString& message, bool confirm) override {
    QMessageBox box;
    box.setStyleSheet(
        QStringLiteral("QLabel{font-size: 12px;} QPushButton{ width:72px; height:20px; }"));
    // The page's texts are never read as rich text (no markup, links or
    // images from the page in the client's own box).
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(message);
    // The box's own text format does not reach the informative label. That label exists only after
    // setInformativeText and is found by Qt's internal object name, hence the order and the null
    // check.
    if (QLabel* info = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
      info->setTextFormat(Qt::PlainText);
    QMessageBox::StandardButtons buttons = confirm ? QMessageBox::Ok | QMessageBox::Cancel
                                                   : QMessageBox::StandardButtons(QMessageBox::Ok);
    box.setStandardButtons(buttons);
    box.setDefaultButton(QMessageBox::Ok);
    RF_TranslateButtonText(&box, buttons);
    if (QGridLayout* grid = qobject_cast<QGridLayout*>(box.layout())) {
      // A message box sizes itself from its layout, so a spacer 450 pixels wide in a new last row,
      // across all columns, sets the least width.
      grid->addItem(new QSpacerItem(450, 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
                    grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box.exec() == QMessageBox::Ok;
  }

  QString ChooseFile(const QString& caption, const QString& filter) override {
    return RF_GetOpenFileName(nullptr, caption, QString(), filter);
  }

  QStringList ChooseFiles(const QString& caption, const QString& filter) override {
    return RF_GetOpenFileNames(nullptr, caption, QString(), filter);
  }
};

ZAZShellDialogs g_ShellDialogs;
IZAZPageDialogs* g_pDialogs = nullptr;

}  // namespace

// Fetched anew for each question by the pages, so a replacement takes effect from the next one.
IZAZPageDialogs* ZAZ_GetPageDialogs() { return g_pDialogs ? g_pDialogs : &g_ShellDialogs; }

// Only the pointer is kept: the object must stay alive until another one or null is set.
void ZAZ_SetPageDialogs(IZAZPageDialogs* dialogs) { g_pDialogs = dialogs; }
