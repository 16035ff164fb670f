// The client as the lumivo program starts it, with a user at the keyboard:
// once the page has opened the form and handed its data, QTest fills it in
// the reader's page view (typing, the date picker, the combo), and once the
// page has saved, clicks the signature field, notes the seals offered,
// picks the token seal in the sign dialog and types the PIN into the
// password prompt; after the signed upload it answers the reader's boxes.
// Each step waits for what marks the previous one done (a focus, a value,
// a window), within a generous time. The page does the rest over the web
// channel.
//
// Environment: MAINROAD_OUT (folder for the step log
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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QPushButton>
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
#include "framework/form/rf_interform.h"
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
    // The page hands its data in its documentReady handler: the form's
    // scripts have it once RIZIVA holds the site's factor.
    connect(facade, &VexoReaderActiveX::documentReady, this, [this] {
      if (m_bFilled) return;
      m_bFilled = true;
      When([this] { return HasSiteData(); }, "site data", [this] { Fill(); });
    });
    connect(facade, &VexoReaderActiveX::urlSaveSuccess, this, [this](bool signature, QString) {
      if (!signature && !m_bSigned) {
        m_bSigned = true;
        When([this] { return View() && !QApplication::activeModalWidget(); }, "idle after save",
             [this] { Sign(); });
      } else if (signature) {
        Step("signed", true);
        AnswerBoxes();
      }
    });
  }

 private:
  // Runs `then` once `ready` holds, checked as events go by; a step that
  // never gets there fails after a minute.
  void When(const std::function<bool()>& ready, const QString& what,
            const std::function<void()>& then) {
    QTimer* timer = new QTimer(this);
    auto left = std::make_shared<int>(kWaitTicks);
    connect(timer, &QTimer::timeout, this, [=] {
      if (ready()) {
        timer->stop();
        timer->deleteLater();
        then();
      } else if (--*left <= 0) {
        timer->stop();
        timer->deleteLater();
        Step(what, false, "never came");
      }
    });
    timer->start(kTickMs);
  }

  // Waits here (events go on) until `ready` holds; false after a minute.
  bool WaitUntil(const std::function<bool()>& ready, const QString& what) {
    if (QTest::qWaitFor(ready, kWaitTicks * kTickMs)) return true;
    Step(what, false, "never came");
    return false;
  }

  bool HasSiteData() {
    VexoReader* reader = m_pWindow->GetMainReader()->GetReader();
    return reader && reader->EvalPDFScriptBoolean(QStringLiteral(
                         "typeof RIZIVA == 'object' && Number(RIZIVA.global.BMI_FACTOR) > 0"));
  }

  CRF_Document* Document() const {
    VexoReader* reader = m_pWindow->GetMainReader()->GetReader();
    return reader ? reader->GetCurrentDocument() : nullptr;
  }

  // The full name of the field whose widget has the focus; empty without.
  QString Focused() const {
    CRF_Document* doc = Document();
    CRF_Annot* annot = doc ? doc->GetFocusAnnot() : nullptr;
    return annot ? RF_VXWS2QString(PDF_GetFullName(annot->GetAnnotDict()).c_str()) : QString();
  }

  QString FieldValue(const char* name) const {
    CRF_Document* doc = Document();
    CRF_InterForm* form = doc ? RF_GetInterForm(doc, 0) : nullptr;
    if (!form) return QString();
    vx_string type;
    int handwriting = 0;
    return RF_VXWS2QString(
        form->GetFieldValue(vx_wstring::FromUTF8(name), type, handwriting).c_str());
  }

  // After the signed upload the page opens a page that is no PDF: the
  // reader's box is answered as the user would.
  void AnswerBoxes() {
    When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         "the reader's box",
         [this] {
           QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
           QStringList texts;
           for (QLabel* label : box->findChildren<QLabel*>())
             if (!label->text().isEmpty()) texts << label->text();
           Step("box", true, texts.join(" | "));
           box->accept();
         });
  }

  void Step(const QString& name, bool ok, const QString& detail = QString()) {
    QFile log(m_Out + "/client_steps.jsonl");
    if (log.open(QIODevice::Append)) {
      QJsonObject line{{"step", name}, {"ok", ok}, {"detail", detail}};
      log.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + "\n");
    }
    qInfo("road: %s %s %s", qPrintable(name), ok ? "ok" : "FAILED", qPrintable(detail));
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

  // Clicks a field and waits until it has the focus.
  bool Focus(const char* name) {
    return Click(name) && WaitUntil([=] { return Focused() == QString::fromLatin1(name); },
                                    QString("focus on ") + name);
  }

  // A click on the page outside every field ends the edit of the focused
  // one; done once no field has the focus.
  void ClickAway() {
    VexoPDFView* view = View();
    CRF_PageView* pageView = view->GetPageView(0);
    vx_rect page = pageView->GetPageViewRect();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(page.left + 8, page.bottom - 8));
    WaitUntil([this] { return Focused().isEmpty(); }, "focus left");
  }

  void Type(const char* name) {
    const QString text = m_Values.value(name).toString();
    if (!Focus(name)) return;
    QTest::keyClicks(View(), text);
    ClickAway();
    Step(QString("typed ") + name, true, text);
  }

  // Polls for a window the next step opens (modal dialogs and pop-ups run
  // their own loops), then acts on it once.
  void WhenShown(const std::function<QWidget*()>& find, const std::function<void(QWidget*)>& act,
                 const QString& what, int tries = kWaitTicks) {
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
    timer->start(kTickMs);
  }

  void Fill() {
    if (!View()) {
      Step("view", false, "no page view after documentReady");
      return;
    }
    Type("SUBJ");

    // The date picker opens on the click and runs its own loop.
    const QDate visit = QDate::fromString(m_Values.value("VISIT").toString(), "yyyy-MM-dd");
    auto picked = std::make_shared<bool>(false);
    WhenShown([] { return QApplication::activePopupWidget(); },
              [=](QWidget* w) {
                *picked = true;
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
    WaitUntil([=] { return *picked && !QApplication::activePopupWidget(); }, "date picked");
    ClickAway();

    // The combo steps through its list with the arrow key.
    if (Focus("SEX")) {
      for (int i = 0; i < m_Values.value("SEX_DOWN").toInt(); i++)
        QTest::keyClick(View(), Qt::Key_Down);
      ClickAway();
      Step("combo SEX", true);
    }
    Type("WEIGHT");
    Type("HEIGHT");
    // BMI is computed from the site's factor and the two values.
    bool computed = WaitUntil([this] { return !FieldValue("BMI").isEmpty(); }, "BMI computed");
    Step("filled", computed, FieldValue("BMI"));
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
                Step("seals offered", true, offered.join(" | "));
                if (at < 0) {
                  Step("sign dialog", false, "no token seal among: " + offered.join(" | "));
                  return;
                }
                seals->setCurrentIndex(at);
                WaitUntil([=] { return sign->isEnabled(); }, "sign button");
                WhenShown(findPrompt, typePin, "PIN");
                Step("sign dialog", sign->isEnabled(), seals->currentText());
                QTest::mouseClick(sign, Qt::LeftButton);
              },
              "sign dialog");
    Click("SIG");
  }

  static constexpr int kTickMs = 50;
  static constexpr int kWaitTicks = 1200;  // a minute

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
