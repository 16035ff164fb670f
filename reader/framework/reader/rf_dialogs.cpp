/*
 * The prompts the reader shows, with the small helpers around them: file, colour, message and
 * password dialogs, remembered server and user names, tidying of server addresses and names for Qt
 * events. The dialog functions take a CRF_Reader to find the parent widget and block until the
 * person answers. The message boxes share ShowMessageBox, which adds translated buttons and
 * centring. The remembered names live in two text files in the application's data folder, which
 * are read afresh at every request.
 */
#include "framework/reader/rf_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMetaEnum>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScroller>
#include <QUrl>

#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_reader.h"

namespace {

// The application chooses the parent when there is one; otherwise the reader's main widget serves.
// With neither, the result is null and the dialog opens without a parent.
QWidget* DialogParent(CRF_Reader* reader) {
  CRF_App* app = CRF_App::Get();
  if (app) return app->GetDialogParentWidget(reader);
  return reader ? reader->GetMainWidget() : nullptr;
}

// Adds to the caller's options and takes none away. In an embedded application without a host
// window, Qt's own file dialog is used instead of the one the platform offers.
QFileDialog::Options DialogOptions(QFileDialog::Options options) {
  CRF_App* app = CRF_App::Get();
  if (app && app->m_bEmbedded && !app->m_bHostWindow) options |= QFileDialog::DontUseNativeDialog;
  return options;
}

// The shared body of the three RF_MessageBox_ functions, which differ only in the icon. The result
// is the QMessageBox::StandardButton that was pressed, as an int.
int ShowMessageBox(CRF_Reader* reader, QMessageBox::Icon icon, const QString& text,
                   const QString& informative, QMessageBox::StandardButtons buttons,
                   QMessageBox::StandardButton defaultButton) {
  CQV_MessageBox box(reader, DialogParent(reader));
  box.setIcon(icon);
  box.setText(text);
  box.setInformativeText(informative);
  box.setStandardButtons(buttons);
  box.setDefaultButton(defaultButton);
  box.setStyleSheet(QStringLiteral("QPushButton{min-width:4em;}"));
  // Has to follow setStandardButtons, because the texts are set on button objects that do not
  // exist before it.
  RF_TranslateButtonText(&box, buttons);
  // Has to come before exec(), which does not return until the box is closed.
  RFSA_CenterWidget(&box);
  return box.exec();
}

QString CompleterPath(const char* name) {
  return RF_GetAppDataDir() + QLatin1Char('/') + QLatin1String(name);
}

// Gives the remembered entries in the order they were added, oldest first.
QStringList ReadCompleter(const char* name) {
  // Without the application there is no data folder: never the root's.
  if (RF_GetAppDataDir().isEmpty()) return QStringList();
  QByteArray data = RF_GetFileData(CompleterPath(name));
  // Whatever follows the first zero byte is ignored, so a file padded with zeros gives the same
  // entries as one without.
  int nul = data.indexOf('\0');
  if (nul >= 0) data.truncate(nul);
  // Splitting an empty string would give a list with one empty entry; nothing stored has to mean
  // an empty list.
  if (data.isEmpty()) return QStringList();
  return QString::fromUtf8(data).split(QStringLiteral("\r\n"));
}

// Adds an entry at the end unless the very same text is there already. The comparison heeds case,
// so "Anna" and "anna" are two entries. The whole file is written again for each new entry, and
// the list has no upper limit.
void UpdateCompleter(const char* name, const QString& entry) {
  if (entry.isEmpty() || RF_GetAppDataDir().isEmpty()) return;
  QStringList list = ReadCompleter(name);
  if (list.contains(entry)) return;
  list.append(entry);
  // Makes the data folder with its missing parents before the first write; a folder that is
  // already there is no error.
  QDir().mkpath(RF_GetAppDataDir());
  // Must mirror ReadCompleter: UTF-8 with \r\n between entries and none after the last, since a
  // closing one would read back as an empty entry. For the same reason an entry must not contain
  // \r\n itself.
  RF_SetFileData(CompleterPath(name), list.join(QStringLiteral("\r\n")).toUtf8());
}

// Detaches the widget from its parent and then closes it. The message only goes to the debug
// output, together with the widget.
void CloseWidget(QWidget* widget, const char* message) {
  qDebug() << message << widget;
  widget->setParent(nullptr);
  widget->close();
  // Lets events that are already waiting, such as repaints, run before the caller goes on. User
  // input and socket events are held back, so no click or network data is handled in the middle of
  // closing.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                              QEventLoop::ExcludeSocketNotifiers);
}

}  // namespace

// Returns an empty string when the person cancels. The path is written to the debug output only
// for a reader that has a native window id.
QString RF_GetOpenFileName(CRF_Reader* reader, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter,
                           QFileDialog::Options options) {
  QString path = QFileDialog::getOpenFileName(DialogParent(reader), caption, folder, filter,
                                              selectedFilter, DialogOptions(options));
  if (reader && reader->GetNativeWindowId()) qDebug() << "RF_GetOpenFileName returns" << path;
  return path;
}

// Several files may be chosen; cancelling gives an empty list.
QStringList RF_GetOpenFileNames(CRF_Reader* reader, const QString& caption, const QString& folder,
                                const QString& filter, QString* selectedFilter,
                                QFileDialog::Options options) {
  return QFileDialog::getOpenFileNames(DialogParent(reader), caption, folder, filter,
                                       selectedFilter, DialogOptions(options));
}

// QFileDialog itself asks before an existing file is chosen, unless the options hold
// DontConfirmOverwrite. Nothing is written here; an empty string means the person cancelled.
QString RF_GetSaveFileName(CRF_Reader* reader, const QString& caption, const QString& folder,
                           const QString& filter, QString* selectedFilter,
                           QFileDialog::Options options) {
  QString path = QFileDialog::getSaveFileName(DialogParent(reader), caption, folder, filter,
                                              selectedFilter, DialogOptions(options));
  if (reader && reader->GetNativeWindowId()) qDebug() << "RF_GetSaveFileName returns" << path;
  return path;
}

// Replaces the texts of the standard buttons listed below; others, such as Save, keep the text Qt
// gave them. The buttons argument should name what the box was given.
void RF_TranslateButtonText(QMessageBox* box, QMessageBox::StandardButtons buttons) {
  if (!box) return;
  // QT_TRANSLATE_NOOP only marks the words for the translation tools. The translating happens in
  // the loop at each call, so this static table does not tie the buttons to the language of the
  // first call. Its context "QObject" has to match QObject::tr, or the translations are not found.
  static const struct {
    QMessageBox::StandardButton button;
    const char* text;
  } kTexts[] = {{QMessageBox::Ok, QT_TRANSLATE_NOOP("QObject", "Ok")},
                {QMessageBox::Cancel, QT_TRANSLATE_NOOP("QObject", "Cancel")},
                {QMessageBox::Abort, QT_TRANSLATE_NOOP("QObject", "Abort")},
                {QMessageBox::Retry, QT_TRANSLATE_NOOP("QObject", "Retry")},
                {QMessageBox::Ignore, QT_TRANSLATE_NOOP("QObject", "Ignore")},
                {QMessageBox::Yes, QT_TRANSLATE_NOOP("QObject", "Yes")},
                {QMessageBox::No, QT_TRANSLATE_NOOP("QObject", "No")}};
  for (const auto& entry : kTexts) {
    if (!(buttons & entry.button)) continue;
    // Null when the box does not have this button although the caller named it.
    QAbstractButton* button = box->button(entry.button);
    if (button) button->setText(QObject::tr(entry.text));
  }
}

int RF_MessageBox_Warning(CRF_Reader* reader, const QString& text, const QString& informative,
                          QMessageBox::StandardButtons buttons,
                          QMessageBox::StandardButton defaultButton) {
  return ShowMessageBox(reader, QMessageBox::Warning, text, informative, buttons, defaultButton);
}

int RF_MessageBox_Information(CRF_Reader* reader, const QString& text, const QString& informative,
                              QMessageBox::StandardButtons buttons,
                              QMessageBox::StandardButton defaultButton) {
  return ShowMessageBox(reader, QMessageBox::Information, text, informative, buttons,
                        defaultButton);
}

int RF_MessageBox_Question(CRF_Reader* reader, const QString& text, const QString& informative,
                           QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton) {
  return ShowMessageBox(reader, QMessageBox::Question, text, informative, buttons, defaultButton);
}

// Cancelling gives an invalid colour, not the initial one, so check isValid() before using the
// result.
QColor RF_ColorDialog_GetColor(CRF_Reader* reader, QColor initial) {
  return QColorDialog::getColor(initial, DialogParent(reader), QString());
}

// Makes the drop-down list scroll by dragging it, as on a touch screen, in place of a scroll bar.
void RF_AddSlidingEffectForComboBox(QComboBox* box) {
  if (!box) return;
  QAbstractItemView* view = box->view();
  if (!view) return;
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Without tracking, the view gets no move events while no button is held, so the list does not
  // react to a pointer that merely passes over it.
  view->setMouseTracking(false);
  // Scrolling by whole rows would make a drag jump from row to row.
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Grabbed on the viewport, the child widget that receives the mouse events of the rows.
  QScroller::grabGesture(view->viewport(), QScroller::LeftMouseButtonGesture);
  QListView* list = qobject_cast<QListView*>(view);
  if (list) list->setFlow(QListView::TopToBottom);
}

// Closes at most one pop-up and one modal widget per call; a dialog that lies under another stays
// open.
void RF_CloseModalWidgets() {
  QWidget* popup = QApplication::activePopupWidget();
  if (popup) CloseWidget(popup, "Closing popup widget");
  // Asked only after the pop-up is closed, because closing it can change which widget is modal.
  // The comparison keeps a widget that was both from being closed twice; the old pointer is
  // compared and not followed.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != popup) CloseWidget(modal, "Closing modal widget");
}

// Each reading function and its RF_CheckUpdate partner must name the same file, or new entries
// would never be offered again.
QStringList RF_GetCompleterServerList() { return ReadCompleter("servers.txt"); }
QStringList RF_GetCompleterUserList() { return ReadCompleter("users.txt"); }
void RF_CheckUpdateCompleterServerList(const QString& entry) {
  UpdateCompleter("servers.txt", entry);
}
void RF_CheckUpdateCompleterUserList(const QString& entry) { UpdateCompleter("users.txt", entry); }

// Reduces a URL to scheme, host and port. For a URL on port 8443 with the path /docs?id=1, the
// port stays and the path and query go, as do a user name and password.
QString RF_GetServerByUrl(const QString& url) {
  if (url.isEmpty()) return QString();
  QUrl parsed(url, QUrl::TolerantMode);
  QUrl server;
  server.setScheme(parsed.scheme());
  // Read fully decoded and set in DecodedMode: the two belong together, so that a percent sign in
  // the text is not taken for an escape again.
  server.setHost(parsed.host(QUrl::FullyDecoded), QUrl::DecodedMode);
  // port() is -1 when the URL names none, and setting -1 means no port, so none appears in the
  // result.
  server.setPort(parsed.port());
  return server.toString();
}

QString RF_CorrectServerByUrl(const QString& address) {
  if (address.isEmpty()) return address;
  QString text = address.trimmed();
  while (text.startsWith(QLatin1Char('/'))) text.remove(0, 1);
  // A host followed by a numeric port is not a scheme.
  static const QRegularExpression kHostPort(QStringLiteral("^[^:/]+:[0-9]+(/|$)"));
  if (!text.contains(QLatin1Char(':')) || kHostPort.match(text).hasMatch())
    text.prepend(QStringLiteral("https://"));
  // Repairs a scheme with one slash: in "http:/host" the first slash is at 5, a colon stands
  // before it and an "h" after it, so a second slash goes in. The tests on o come first because
  // they keep both at() calls inside the text.
  int o = text.indexOf(QLatin1Char('/'));
  if (o > 0 && text.at(o - 1) == QLatin1Char(':') && o + 1 < text.size() &&
      text.at(o + 1) != QLatin1Char('/'))
    text.insert(o, QLatin1Char('/'));
  if (text.size() >= 8) text.replace(0, 8, text.left(8).toLower());
  return text;
}

// Gives "QEvent::Paint" and the like for debug output. The table is built at the first call and
// kept until the program ends; it has no lock, so calls belong on one thread.
QString qt_event_type_string(QEvent::Type type) {
  static QMap<int, QString>* table = nullptr;
  if (!table) {
    table = new QMap<int, QString>();
    // Plain strings and not enumerators, so a name that the Qt in use does not have still compiles
    // and is sorted out below.
    static const char* const kNames[] = {"None",
                                         "Timer",
                                         "MouseButtonPress",
                                         "MouseButtonRelease",
                                         "MouseButtonDblClick",
                                         "MouseMove",
                                         "KeyPress",
                                         "KeyRelease",
                                         "FocusIn",
                                         "FocusOut",
                                         "FocusAboutToChange",
                                         "Enter",
                                         "Leave",
                                         "Paint",
                                         "Move",
                                         "Resize",
                                         "Create",
                                         "Destroy",
                                         "Show",
                                         "Hide",
                                         "Close",
                                         "Quit",
                                         "ParentChange",
                                         "ParentAboutToChange",
                                         "ThreadChange",
                                         "WindowActivate",
                                         "WindowDeactivate",
                                         "ShowToParent",
                                         "HideToParent",
                                         "Wheel",
                                         "WindowTitleChange",
                                         "WindowIconChange",
                                         "ApplicationWindowIconChange",
                                         "ApplicationFontChange",
                                         "ApplicationLayoutDirectionChange",
                                         "ApplicationPaletteChange",
                                         "PaletteChange",
                                         "Clipboard",
                                         "Speech",
                                         "MetaCall",
                                         "SockAct",
                                         "WinEventAct",
                                         "DeferredDelete",
                                         "DragEnter",
                                         "DragLeave",
                                         "Drop",
                                         "DragResponse",
                                         "ChildAdded",
                                         "ChildPolished",
                                         "ChildRemoved",
                                         "ShowWindowRequest",
                                         "PolishRequest",
                                         "Polish",
                                         "LayoutRequest",
                                         "UpdateRequest",
                                         "UpdateLater",
                                         "EmbeddingControl",
                                         "ActivateControl",
                                         "DeactivateControl",
                                         "ContextMenu",
                                         "InputMethod",
                                         "TabletMove",
                                         "LocaleChange",
                                         "LanguageChange",
                                         "LayoutDirectionChange",
                                         "Style",
                                         "TabletPress",
                                         "TabletRelease",
                                         "OkRequest",
                                         "HelpRequest",
                                         "IconDrag",
                                         "FontChange",
                                         "EnabledChange",
                                         "ActivationChange",
                                         "StyleChange",
                                         "IconTextChange",
                                         "ModifiedChange",
                                         "MouseTrackingChange",
                                         "WindowBlocked",
                                         "WindowUnblocked",
                                         "WindowStateChange",
                                         "ToolTip",
                                         "WhatsThis",
                                         "StatusTip",
                                         "ActionChanged",
                                         "ActionAdded",
                                         "ActionRemoved",
                                         "FileOpen",
                                         "Shortcut",
                                         "ShortcutOverride",
                                         "WhatsThisClicked",
                                         "ToolBarChange",
                                         "ApplicationActivate",
                                         "ApplicationActivated",
                                         "ApplicationDeactivate",
                                         "ApplicationDeactivated",
                                         "QueryWhatsThis",
                                         "EnterWhatsThisMode",
                                         "LeaveWhatsThisMode",
                                         "ZOrderChange",
                                         "HoverEnter",
                                         "HoverLeave",
                                         "HoverMove",
                                         "AcceptDropsChange",
                                         "ZeroTimerEvent",
                                         "GraphicsSceneMouseMove",
                                         "GraphicsSceneMousePress",
                                         "GraphicsSceneMouseRelease",
                                         "GraphicsSceneMouseDoubleClick",
                                         "GraphicsSceneContextMenu",
                                         "GraphicsSceneHoverEnter",
                                         "GraphicsSceneHoverMove",
                                         "GraphicsSceneHoverLeave",
                                         "GraphicsSceneHelp",
                                         "GraphicsSceneDragEnter",
                                         "GraphicsSceneDragMove",
                                         "GraphicsSceneDragLeave",
                                         "GraphicsSceneDrop",
                                         "GraphicsSceneWheel",
                                         "KeyboardLayoutChange",
                                         "DynamicPropertyChange",
                                         "TabletEnterProximity",
                                         "TabletLeaveProximity",
                                         "NonClientAreaMouseMove",
                                         "NonClientAreaMouseButtonPress",
                                         "NonClientAreaMouseButtonRelease",
                                         "NonClientAreaMouseButtonDblClick",
                                         "MacSizeChange",
                                         "ContentsRectChange",
                                         "MacGLWindowChange",
                                         "FutureCallOut",
                                         "GraphicsSceneResize",
                                         "GraphicsSceneMove",
                                         "CursorChange",
                                         "ToolTipChange",
                                         "NetworkReplyUpdated",
                                         "GrabMouse",
                                         "UngrabMouse",
                                         "GrabKeyboard",
                                         "UngrabKeyboard",
                                         "MacGLClearDrawable",
                                         "StateMachineSignal",
                                         "StateMachineWrapped",
                                         "TouchBegin",
                                         "TouchUpdate",
                                         "TouchEnd",
                                         "NativeGesture",
                                         "RequestSoftwareInputPanel",
                                         "CloseSoftwareInputPanel",
                                         "WinIdChange",
                                         "Gesture",
                                         "GestureOverride",
                                         "ScrollPrepare",
                                         "Scroll",
                                         "Expose",
                                         "InputMethodQuery",
                                         "OrientationChange",
                                         "TouchCancel",
                                         "ThemeChange",
                                         "SockClose",
                                         "PlatformPanel",
                                         "StyleAnimationUpdate",
                                         "ApplicationStateChange",
                                         "WindowChangeInternal",
                                         "User"};
    QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
    for (const char* name : kNames) {
      bool ok = false;
      // The number comes from Qt's own meta-object, so name and value cannot drift apart. Names it
      // does not know set ok to false and are left out.
      int value = types.keyToValue(name, &ok);
      if (ok) table->insert(value, QStringLiteral("QEvent::") + QLatin1String(name));
    }
  }
  auto it = table->find(static_cast<int>(type));
  // A type without a name, such as QEvent::User + 1, gives an empty string. It is stored as well,
  // so the iterator is valid for the return and the next lookup finds it.
  if (it == table->end()) it = table->insert(static_cast<int>(type), QString());
  return it.value();
}

// ------------------------------------------------------------ prompts

bool RF_InputPassword(CRF_Reader* reader, const QString& label, QString* text) {
  // Without the application the dialog gets no parent; unlike DialogParent, this does not fall
  // back to the reader's main widget.
  CRF_App* app = CRF_App::Get();
  CQV_InputDialog dialog(reader, app ? app->GetDialogParentWidget(reader) : nullptr);
  dialog.setWindowTitle(QCoreApplication::translate("QObject", "Prompt"));
  dialog.setLabelText(label);
  dialog.setTextEchoMode(QLineEdit::Password);
  // Only a hint to on-screen keyboards to offer digits; letters typed on a real keyboard are still
  // accepted.
  dialog.setInputMethodHints(Qt::ImhDigitsOnly);
  dialog.setOkButtonText(QCoreApplication::translate("QObject", "OK"));
  dialog.setCancelButtonText(QCoreApplication::translate("QObject", "Cancel"));
  // The dialog's own layout would size it to its contents.
  if (dialog.layout()) dialog.layout()->setSizeConstraint(QLayout::SetNoConstraint);
  // 218 by 128 before scaling, so 327 by 192 when both factors are 1.5. QInputDialog makes its
  // label and layout only when a setter first needs them, so the setters above must run before the
  // layout and label are looked up.
  dialog.setFixedSize(RFSA_AdaptWidth(218), RFSA_AdaptHeight(128));
  // A prompt wider than the fixed box ("... password again") wraps rather
  // than being cut.
  if (QLabel* prompt = dialog.findChild<QLabel*>()) prompt->setWordWrap(true);
  RFSA_CenterWidget(&dialog);
  bool accepted = dialog.exec() == QDialog::Accepted;
  // On Cancel the caller's text stays as it was. An empty password confirmed with OK still returns
  // true, so true does not mean that something was typed.
  if (accepted && text) *text = dialog.textValue();
  // Empties the field once the value is copied out, so the dialog no longer holds the password.
  // Moved above the copy, it would hand the caller an empty text.
  dialog.setTextValue(QString());
  return accepted;
}
