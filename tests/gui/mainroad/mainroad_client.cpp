// The client as the lumivo program starts it, with a user at the keyboard:
// once the page has opened the form, QTest fills it in the reader's page
// view (typing, the date picker, the combo), and once the page has saved,
// clicks the signature field, picks the token seal in the sign dialog and
// types the PIN into the password prompt. Screenshots after opening,
// filling and signing. The page does the rest over the web channel.
//
// Environment: MAINROAD_OUT (folder for the screenshots and the step log
// "client_steps.jsonl", and the facade's signals "client_signals.jsonl"), MAINROAD_VALUES (JSON:
// SUBJ, VISIT as yyyy-MM-dd, SEX_DOWN (Down presses in the combo), WEIGHT, HEIGHT, SEAL (the token
// seal's common name), PIN).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "FormFiller/pickers/DateDialog.h"
#include "VexoPDFView.h"
#include "VexoPDFViewer.h"
#include "VexoReader.h"
#include "VexoReaderActiveX.h"
#include "ZAZBrowserWindow.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "lumivo_main.h"
#include "pdf/pdf_interform.h"

namespace {

// Every signal of the facade in the order it is emitted, with its
// arguments as text: the page sees property changes in batches, this is
// the order the reader keeps.
class SignalRecorder : public QObject {
 public:
  SignalRecorder(QObject* source, const QString& path) : QObject(source), m_Path(path) {
    const QMetaObject* meta = source->metaObject();
    const int base = QObject::staticMetaObject.methodCount();
    for (int i = base; i < meta->methodCount(); ++i) {
      QMetaMethod method = meta->method(i);
      if (method.methodType() != QMetaMethod::Signal) continue;
      QMetaObject::connect(source, i, this, base + static_cast<int>(m_Signals.size()),
                           Qt::DirectConnection);
      m_Signals.push_back(method);
    }
  }
  int qt_metacall(QMetaObject::Call call, int id, void** args) override {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id < static_cast<int>(m_Signals.size())) {
      const QMetaMethod& method = m_Signals[static_cast<size_t>(id)];
      QJsonArray values;
      for (int k = 0; k < method.parameterCount(); ++k)
        values.append(QJsonValue::fromVariant(QVariant(method.parameterType(k), args[k + 1])));
      QFile log(m_Path);
      if (log.open(QIODevice::Append))
        log.write(QJsonDocument(
                      QJsonObject{{"name", QString::fromLatin1(method.name())}, {"args", values}})
                      .toJson(QJsonDocument::Compact) +
                  "\n");
    }
    return -1;
  }

 private:
  QString m_Path;
  std::vector<QMetaMethod> m_Signals;
};

class RoadDriver : public QObject {
 public:
  RoadDriver(ZAZBrowserWindow* window) : QObject(window), m_pWindow(window) {
    m_Out = qEnvironmentVariable("MAINROAD_OUT");
    m_Values = QJsonDocument::fromJson(qgetenv("MAINROAD_VALUES")).object();
    VexoReaderActiveX* facade = window->GetMainReader();
    new SignalRecorder(facade, m_Out + "/client_signals.jsonl");
    connect(facade, &VexoReaderActiveX::documentReady, this, [this] {
      if (m_bFilled) return;
      m_bFilled = true;
      Later(1500, [this] { Fill(); });
    });
    connect(facade, &VexoReaderActiveX::urlSaveSuccess, this, [this](bool signature, QString) {
      if (!signature && !m_bSigned) {
        m_bSigned = true;
        Later(1000, [this] { Sign(); });
      } else if (signature) {
        Later(2000, [this] {
          Shot("signed");
          Step("signed", true);
        });
      }
    });
  }

 private:
  void Later(int ms, const std::function<void()>& work) { QTimer::singleShot(ms, this, work); }

  void Step(const QString& name, bool ok, const QString& detail = QString()) {
    QFile log(m_Out + "/client_steps.jsonl");
    if (log.open(QIODevice::Append)) {
      QJsonObject line{{"step", name}, {"ok", ok}, {"detail", detail}};
      log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    }
    qInfo("road: %s %s %s", qPrintable(name), ok ? "ok" : "FAILED", qPrintable(detail));
  }

  void Shot(const QString& name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    bool ok = screen && screen->grabWindow(0).save(m_Out + "/" + name + ".png");
    Step("screenshot " + name, ok);
  }

  VexoPDFView* View() const {
    VexoReader* reader = m_pWindow->GetMainReader()->GetReader();
    VexoPDFViewer* frame = reader ? reader->GetActivePDFViewer() : nullptr;
    return frame ? frame->GetCurrentPDFView() : nullptr;
  }

  // The centre of a field's first widget in view pixels; (-1, -1) without.
  QPoint Centre(const char* name) const {
    VexoPDFView* view = View();
    CRF_PageView* pageView = view ? view->GetPageView(0) : nullptr;
    CRF_Page* page = pageView ? pageView->GetPage() : nullptr;
    if (!page) return QPoint(-1, -1);
    page->LoadAnnots();
    for (int i = 0; i < page->CountAnnots(); i++) {
      CRF_Annot* annot = page->GetAnnotAt(i);
      if (PDF_GetFullName(annot->GetAnnotDict()) != vx_wstring::FromUTF8(name)) continue;
      pdf_rect r = annot->GetRect();
      r.Normalize();
      vx_rect box = pageView->ViewRectFromDocRect(r);
      return QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    return QPoint(-1, -1);
  }

  // Clicks a field; false when it is not on the first page.
  bool Click(const char* name) {
    QPoint at = Centre(name);
    if (at.x() < 0) {
      Step(QString("click ") + name, false, "no such widget");
      return false;
    }
    QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
  }

  // A click on the page outside every field ends the edit of the focused one.
  void ClickAway() {
    VexoPDFView* view = View();
    CRF_PageView* pageView = view->GetPageView(0);
    vx_rect page = pageView->GetPageViewRect();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(page.left + 8, page.bottom - 8));
    QTest::qWait(300);
  }

  void Type(const char* name) {
    const QString text = m_Values.value(name).toString();
    if (!Click(name)) return;
    QTest::qWait(200);
    QTest::keyClicks(View(), text);
    ClickAway();
    Step(QString("typed ") + name, true, text);
  }

  // Polls for a window the next step opens (modal dialogs and pop-ups run
  // their own loops), then acts on it once.
  void WhenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& act,
                 const QString& what, int tries = 100) {
    QTimer* timer = new QTimer(this);
    auto left = std::make_shared<int>(tries);
    connect(timer, &QTimer::timeout, this, [=] {
      QWidget* w = find();
      if (w && w->isVisible()) {
        timer->stop();
        timer->deleteLater();
        act(w);
        return;
      }
      if (--*left <= 0) {
        timer->stop();
        timer->deleteLater();
        Step(what, false, "never shown");
      }
    });
    timer->start(100);
  }

  void Fill() {
    if (!View()) {
      Step("view", false, "no page view after documentReady");
      return;
    }
    Shot("opened");
    Type("SUBJ");

    // The date picker opens on the click and runs its own loop.
    const QDate visit = QDate::fromString(m_Values.value("VISIT").toString(), "yyyy-MM-dd");
    WhenShown([] { return QApplication::activePopupWidget(); },
              [=](QWidget* w) {
                DateDialog* picker = qobject_cast<DateDialog*>(w);
                if (!picker) {
                  Step("date picker", false, w->metaObject()->className());
                  w->hide();
                  return;
                }
                picker->SetSelectedDatetime(QDateTime(visit, QTime(0, 0)));
                QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
                Step("date picker", true, visit.toString(Qt::ISODate));
              },
              "date picker");
    Click("VISIT");
    QTest::qWait(300);
    ClickAway();

    // The combo steps through its list with the arrow key.
    if (Click("SEX")) {
      QTest::qWait(200);
      for (int i = 0; i < m_Values.value("SEX_DOWN").toInt(); i++)
        QTest::keyClick(View(), Qt::Key_Down);
      ClickAway();
      Step("combo SEX", true);
    }
    Type("WEIGHT");
    Type("HEIGHT");
    QTest::qWait(500);
    Shot("filled");
    Step("filled", true);
  }

  void Sign() {
    const QString seal = m_Values.value("SEAL").toString();
    const QString pin = m_Values.value("PIN").toString();
    // The password prompt: the window's pop-up, or a modal input dialog.
    auto typePin = [=](QWidget* w) {
      QLineEdit* edit = w->findChild<QLineEdit*>();
      if (!edit) {
        Step("PIN", false, w->metaObject()->className());
        return;
      }
      // The PIN goes only into a field that hides what is typed.
      if (edit->echoMode() != QLineEdit::Password) {
        Step("PIN", false,
             QString("the prompt shows what is typed: ") + w->metaObject()->className());
        return;
      }
      edit->setFocus();
      QTest::keyClicks(edit, pin);
      QTest::keyClick(edit, Qt::Key_Return);
      Step("PIN", true, w->metaObject()->className());
    };
    auto findPrompt = [] {
      QWidget* popup = QApplication::activePopupWidget();
      if (popup && popup->findChild<QLineEdit*>()) return popup;
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && !modal->findChild<QComboBox*>("sealComboBox") && modal->findChild<QLineEdit*>())
        return modal;
      return static_cast<QWidget*>(nullptr);
    };
    WhenShown([] { return QApplication::activeModalWidget(); },
              [=](QWidget* dialog) {
                QComboBox* seals = dialog->findChild<QComboBox*>("sealComboBox");
                QPushButton* sign = dialog->findChild<QPushButton*>("signButton");
                if (!seals || !sign) {
                  Step("sign dialog", false, dialog->metaObject()->className());
                  return;
                }
                int at = -1;
                QStringList offered;
                for (int i = 0; i < seals->count(); i++) {
                  offered << seals->itemText(i);
                  if (at < 0 && seals->itemText(i).startsWith(seal)) at = i;
                }
                if (at < 0) {
                  Step("sign dialog", false, "no token seal among: " + offered.join(" | "));
                  return;
                }
                seals->setCurrentIndex(at);
                QTest::qWait(300);
                WhenShown(findPrompt, typePin, "PIN");
                Step("sign dialog", sign->isEnabled(), seals->currentText());
                QTest::mouseClick(sign, Qt::LeftButton);
              },
              "sign dialog");
    Click("SIG");
  }

  ZAZBrowserWindow* m_pWindow;
  QString m_Out;
  QJsonObject m_Values;
  bool m_bFilled = false;
  bool m_bSigned = false;
};

}  // namespace

int main(int argc, char** argv) {
  return LV_RunClient(
      argc, argv, [](ZAZBrowserWindow* window) { new RoadDriver(window); }, nullptr);
}
