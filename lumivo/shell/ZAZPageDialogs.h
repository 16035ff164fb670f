// What a web page asks of the user, behind one seam: the shell shows its own
// dialogs, tests answer in their place.
#ifndef ZAZ_PAGE_DIALOGS_H
#define ZAZ_PAGE_DIALOGS_H

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

class IZAZPageDialogs {
 public:
  virtual ~IZAZPageDialogs() {}
  // The user name and password for `info` (already escaped for rich text);
  // false when cancelled.
  virtual bool AskCredentials(QWidget* parent, const QString& info, QString* user,
                              QString* password) = 0;
  // Yes or No (the default) to `question`.
  virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& question) = 0;
  // The index of the chosen certificate; -1 when cancelled.
  virtual int PickCertificate(QWidget* parent, const QString& host,
                              const QList<QSslCertificate>& offered) = 0;
  // Alert (confirm false) or confirm box; the texts are shown as plain text.
  // True for Ok.
  virtual bool AlertOrConfirm(const QString& title, const QString& message, bool confirm) = 0;
  // The chosen file; empty when cancelled.
  virtual QString ChooseFile(const QString& caption, const QString& filter) = 0;
  // The chosen files; empty when cancelled.
  virtual QStringList ChooseFiles(const QString& caption, const QString& filter) = 0;
};

// The dialogs in use: the shell's own unless a test installed others (not
// owned; null restores the shell's).
IZAZPageDialogs* ZAZ_GetPageDialogs();
void ZAZ_SetPageDialogs(IZAZPageDialogs* dialogs);

#endif  // ZAZ_PAGE_DIALOGS_H
