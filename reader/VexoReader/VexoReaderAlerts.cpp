// Alerts of form scripts, the mail and image hooks the framework offers,
// and the page's restyling of three tool-bar actions.
#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

#include "VexoReader.h"
#include "VexoReaderEvents.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_raster_image.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_dialog_bases.h"
#include "framework/reader/rf_dialogs.h"

namespace {

// A tool-bar picture the page gives is small; a larger one is refused.
const qint64 kMaxIconPixels = 1024 * 1024;

struct mark_look {
  const char* icon;
  const char* text;
};

const mark_look kMarkLooks[] = {
    {":/VexoReader/Resources/annots/AnnotTool_Mark.png", QT_TRANSLATE_NOOP("VexoReader", "Mark")},
    {":/VexoReader/Resources/annots/AnnotTool_QuestionReply.png",
     QT_TRANSLATE_NOOP("VexoReader", "Question")},
    {":/VexoReader/Resources/annots/AnnotTool_WorkSpot.png",
     QT_TRANSLATE_NOOP("VexoReader", "Work spot")},
};

}  // namespace

QMessageBox::StandardButtons VexoReader::AlertButtons(int type) {
  switch (type) {
    case 1:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case 2:
      return QMessageBox::Yes | QMessageBox::No;
    case 3:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
      return QMessageBox::Ok;
  }
}

QMessageBox::Icon VexoReader::AlertIcon(int icon) {
  switch (icon) {
    case 1:
      return QMessageBox::Warning;
    case 2:
      return QMessageBox::Question;
    case 3:
      return QMessageBox::Information;
    default:
      return QMessageBox::Critical;
  }
}

int VexoReader::AlertAnswer(int button) {
  switch (button) {
    case QMessageBox::Ok:
      return 1;
    case QMessageBox::Cancel:
      return 2;
    case QMessageBox::No:
      return 3;
    case QMessageBox::Yes:
      return 4;
    default:
      return 0;
  }
}

int VexoReader::JS_AppAlert(const wchar_t* message, const wchar_t* title, unsigned int type,
                            unsigned int icon) {
  const QString text = RF_VXWS2QString(message ? message : L"");
  const QString caption = RF_VXWS2QString(title ? title : L"");
  CRF_Document* doc = GetCurrentDocument();
  if (doc && doc->IsInitialized())
    return AppAlert(text, caption, static_cast<int>(type), static_cast<int>(icon));
  // A document still opening: a modal box now would run under the open
  // call; the window shows it once that call has returned.
  QCoreApplication::postEvent(
      this, new CRF_MessageBoxEvent(caption, text, static_cast<int>(type), static_cast<int>(icon)),
      Qt::LowEventPriority);
  return 0;
}

int VexoReader::AppAlert(const QString& message, const QString& title, int type, int icon) {
  const QString caption = title.isEmpty() ? tr("Warning: JavaScript Window") : title;
  if (m_bBrowserJSAlert) {
    ExecFireFunc(QStringLiteral("warningMessageBox"), QStringList{message});
    return 0;
  }
  CRF_App* app = CRF_App::Get();
  QWidget* parent = app ? app->GetDialogParentWidget(this) : this;
  CQV_MessageBox box(this, parent ? parent : this);
  // Texts from form scripts: never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setIcon(AlertIcon(icon));
  const QMessageBox::StandardButtons buttons = AlertButtons(type);
  box.setStandardButtons(buttons);
  box.setText(caption);
  box.setInformativeText(message);
  // The informative label reads markup unless told otherwise.
  if (QLabel* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
    label->setTextFormat(Qt::PlainText);
  RF_TranslateButtonText(&box, buttons);
  RFSA_CenterWidget(&box);
  return AlertAnswer(RunAlertBox(&box));
}

int VexoReader::RunAlertBox(QMessageBox* box) { return box->exec(); }

bool VexoReader::Mailto(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*,
                        const wchar_t*, const wchar_t*, int) {
  return false;
}

vx_wstring VexoReader::BrowseImage() const { return vx_wstring(); }

void VexoReader::GetEmailAddressArry(QList<QByteArray>& list, QString addresses, int flag) {
  list.clear();
  while (!addresses.isEmpty()) {
    int at = addresses.indexOf(QLatin1Char(';'));
    QString part;
    if (at <= 0) {
      part = addresses;
      addresses.clear();
    } else {
      part = addresses.left(at);
      addresses.remove(0, at + 1);
    }
    if (part.isEmpty()) continue;
    if (flag == 0) part.prepend(QStringLiteral("SMTP:"));
    list.append(part.toUtf8());
  }
}

void VexoReader::SetMarkMode(int mode) {
  CRF_Reader::SetMarkMode(mode);
  if (mode < 0 || mode > 2) return;
  QAction* action = getActionMapping().value(QStringLiteral("tool_mark"));
  if (!action) return;
  const mark_look& look = kMarkLooks[mode];
  action->setIcon(QIcon(QString::fromLatin1(look.icon)));
  const QString text = tr(look.text);
  action->setText(text);
  action->setToolTip(text);
}

void VexoReader::RestyleAction(const QString& name, const QString& text, const QString& icon) {
  QAction* action = getActionMapping().value(name);
  if (!action) return;
  QByteArray bytes = QByteArray::fromBase64(icon.toLatin1());
  // The page's picture, read by the raster readers alone.
  const QImage image = RF_ReadRasterImage(bytes, kMaxIconPixels);
  QIcon look;
  if (!image.isNull()) look.addPixmap(QPixmap::fromImage(image), QIcon::Normal, QIcon::Off);
  action->setIcon(look);
  action->setText(text);
  action->setToolTip(text);
}

void VexoReader::SetMarkMode(const QString& text, const QString& icon) {
  RestyleAction(QStringLiteral("tool_mark"), text, icon);
}

void VexoReader::SetExternalCustomMode(const QString& text, const QString& icon) {
  RestyleAction(QStringLiteral("external_custom"), text, icon);
}

void VexoReader::SetExternalBackMode(const QString& text, const QString& icon) {
  RestyleAction(QStringLiteral("external_back"), text, icon);
}
