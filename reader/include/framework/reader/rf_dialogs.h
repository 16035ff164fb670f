// Dialog helpers of the framework: file, message and colour dialogs
// parented to the reader's window with the application's button texts,
// closing stray pop-ups, the login completer lists, server addresses, Qt
// event names for logs, and the reader's user-interface manager.
#ifndef RF_DIALOGS_H
#define RF_DIALOGS_H

#include <QColor>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class CRF_Reader;
class QComboBox;

class CRF_UIMgr {
 public:
  explicit CRF_UIMgr(CRF_Reader* reader) : m_pReader(reader) {}
  ~CRF_UIMgr() {}
  CRF_Reader* GetReader() const { return m_pReader; }

 private:
  CRF_Reader* m_pReader;
};

// Empty when cancelled.
QString RF_GetOpenFileName(CRF_Reader* reader, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter = nullptr,
                           QFileDialog::Options options = QFileDialog::Options());
QStringList RF_GetOpenFileNames(CRF_Reader* reader, const QString& caption, const QString& folder,
                                const QString& filter, QString* selectedFilter = nullptr,
                                QFileDialog::Options options = QFileDialog::Options());
QString RF_GetSaveFileName(CRF_Reader* reader, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter = nullptr,
                           QFileDialog::Options options = QFileDialog::Options());
void RF_TranslateButtonText(QMessageBox* box, QMessageBox::StandardButtons buttons);
// The button pressed.
// The modal input dialog "Prompt" on the reader's dialog parent: the label,
// hidden digits, OK and Cancel; true with the text when accepted.
bool RF_InputPassword(CRF_Reader* reader, const QString& label, QString* text);
int RF_MessageBox_Warning(CRF_Reader* reader, const QString& text, const QString& informative,
                          QMessageBox::StandardButtons buttons,
                          QMessageBox::StandardButton defaultButton);
int RF_MessageBox_Information(CRF_Reader* reader, const QString& text, const QString& informative,
                              QMessageBox::StandardButtons buttons,
                              QMessageBox::StandardButton defaultButton);
int RF_MessageBox_Question(CRF_Reader* reader, const QString& text, const QString& informative,
                           QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton);
// Invalid when cancelled.
QColor RF_ColorDialog_GetColor(CRF_Reader* reader, QColor initial);
void RF_AddSlidingEffectForComboBox(QComboBox* box);
// The active pop-up, then the active modal widget, once each.
void RF_CloseModalWidgets();

// servers.txt and users.txt of the application data folder: UTF-8, one
// entry a line, CR LF between entries, oldest first.
QStringList RF_GetCompleterServerList();
QStringList RF_GetCompleterUserList();
// Appends an entry that is not there yet.
void RF_CheckUpdateCompleterServerList(const QString& entry);
void RF_CheckUpdateCompleterUserList(const QString& entry);

// "scheme://host:port" of a URL; null for an empty text.
QString RF_GetServerByUrl(const QString& url);
// A typed server address made a URL: trimmed, leading slashes dropped,
// "https://" before a bare host or a host with a port.
QString RF_CorrectServerByUrl(const QString& address);

// "QEvent::<name>", empty for a type without one.
QString qt_event_type_string(QEvent::Type type);

#endif  // RF_DIALOGS_H
