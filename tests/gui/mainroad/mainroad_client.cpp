// The client as the lumivo program starts it, with a user at the keyboard:
// once the page has opened the form and handed its data, QTest fills it in
// the reader's page view (typing, the date picker, the combo). The site
// refuses the page's first upload: the user answers the reader's box, then
// certifies the form with the token seal (the certify tool; annotations,
// form fill-in and signatures allowed; the PIN typed into the password
// prompt). Once the
// certified file is open again, the user fills REMARK (the page saves
// then), clicks the signature field and signs with the seal the page handed
// over (its password came from the page: no prompt); after that signed
// upload it answers the reader's boxes. Each step waits for what marks the
// previous one done (a focus, a value, a window), within a generous time.
// The page does the rest over the web channel.
//
// Environment: MAINROAD_OUT (folder for the step log
// "client_steps.jsonl", and the facade's signals "client_signals.jsonl"), MAINROAD_VALUES (JSON:
// SUBJ, VISIT as yyyy-MM-dd, SEX_DOWN (Down presses in the combo), WEIGHT, HEIGHT, REMARK, SEAL
// (the token seal's common name), PIN, CLERK (the page's seal's common name), CERTIFY_RECT
// ([left, bottom, right, top] of the certification's box, page units), CERTIFY_NUMBER (the
// number the page set for the certification)).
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
#include <QRadioButton>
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
      ++m_nReady;
      if (m_bFilled) return;
      m_bFilled = true;
      When([this] { return HasSiteData(); }, "site data", [this] { Fill(); });
    });
    // The site refuses the first upload: the user reads the reader's box,
    // then certifies.
    connect(facade, &VexoReaderActiveX::urlSaveFailed, this, [this](bool, int, QString) {
      if (m_bRefused) return;
      m_bRefused = true;
      AnswerBox("upload box", [this] {
        When([this] { return View() && !QApplication::activeModalWidget(); },
             "idle after the refused upload", [this] { Certify(); });
      });
    });
    connect(facade, &VexoReaderActiveX::urlSaveSuccess, this, [this](bool signature, QString) {
      if (signature && !m_bCertified) {
        m_bCertified = true;
        Step("certified", true);
        // The certified file is opened again: the page hands its data in
        // the new script context, then the user fills REMARK.
        When(
            [this] {
              return m_nReady >= 2 && View() && HasSiteData() && !QApplication::activeModalWidget();
            },
            "certified file open again",
            [this] {
              Type("REMARK");
              Step("filled after certification",
                   FieldValue("REMARK") == m_Values.value("REMARK").toString(),
                   FieldValue("REMARK"));
            });
      } else if (!signature && m_bCertified && !m_bSigned) {
        m_bSigned = true;
        When([this] { return View() && !QApplication::activeModalWidget(); }, "idle after save",
             [this] { Sign(m_Values.value("CLERK").toString(), QString()); });
      } else if (signature && m_bSigned) {
        Step("signed", true);
        AnswerBox("box", [] {});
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

  // A box of the reader (a refused upload, a page that is no PDF) is
  // answered as the user would, its text noted.
  void AnswerBox(const QString& step, const std::function<void()>& then) {
    When([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         step,
         [this, step, then] {
           QMessageBox* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
           QStringList texts;
           for (QLabel* label : box->findChildren<QLabel*>())
             if (!label->text().isEmpty()) texts << label->text();
           Step(step, true, texts.join(" | "));
           box->accept();
           then();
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
                 const QString& what, int tries = kWaitTicks, bool quiet = false) {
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
        if (!quiet) Step(what, false, "never shown");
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

  // In the sign or certify dialog: picks the seal whose name starts with
  // `seal`, lets `prepare` set the dialog's own options, and clicks its
  // button. With a PIN the password prompt that follows gets it; without,
  // the seal must sign with the password it already has.
  void SignIn(const QString& step, const QString& seal, const QString& pin,
              const std::function<bool(QWidget*)>& prepare) {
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
    // The password prompt: the window's pop-up, or a modal input dialog.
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
                  Step(step, false, dialog->metaObject()->className());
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
                  Step(step, false, "no seal " + seal + " among: " + offered.join(" | "));
                  return;
                }
                seals->setCurrentIndex(at);
                if (!prepare(dialog)) return;
                WaitUntil([=] { return sign->isEnabled(); }, "sign button");
                if (!pin.isEmpty()) {
                  WhenShown(findPrompt, typePin, "PIN");
                } else {
                  // A prompt here would leave the road waiting: noted as a failure.
                  WhenShown(
                      findPrompt,
                      [this](QWidget* w) {
                        Step("no password asked", false, w->metaObject()->className());
                        w->close();
                      },
                      "no password asked", kWaitTicks / 2, true);
                }
                Step(step, sign->isEnabled(), seals->currentText());
                QTest::mouseClick(sign, Qt::LeftButton);
              },
              step);
  }

  // A click on the signature field: the sign dialog.
  void Sign(const QString& seal, const QString& pin) {
    SignIn("sign dialog", seal, pin, [](QWidget*) { return true; });
    Click("SIG");
  }

  // The certify tool, a box dragged on the page beside the fields; in the
  // dialog the token seal, with annotations, form fill-in and signatures allowed.
  void Certify() {
    VexoReader* reader = m_pWindow->GetMainReader()->GetReader();
    QAction* tool = reader ? reader->GetAction(QStringLiteral("actionSignature_Certify")) : nullptr;
    if (!tool || !tool->isEnabled()) {
      Step("certify tool", false, tool ? "disabled" : "no action");
      return;
    }
    tool->setChecked(true);
    QJsonArray box = m_Values.value("CERTIFY_RECT").toArray();
    VexoPDFView* view = View();
    CRF_PageView* pageView = view ? view->GetPageView(0) : nullptr;
    if (!pageView || box.size() != 4) {
      Step("certify tool", false, "no page view or box");
      return;
    }
    auto at = [&](int x, int y) {
      return pageView->ViewPointFromDocPoint(
          vx_gpoint(static_cast<float>(box[x].toDouble()), static_cast<float>(box[y].toDouble())));
    };
    vx_point from = at(0, 3), to = at(2, 1);
    if (!view->rect().contains(QPoint(from.x, from.y)) ||
        !view->rect().contains(QPoint(to.x, to.y))) {
      Step("certify tool", false, "the box is outside the view");
      return;
    }
    Step("certify tool", true);
    SignIn("certify dialog", m_Values.value("SEAL").toString(), m_Values.value("PIN").toString(),
           [this](QWidget* dialog) {
             // The reader certifies with annotations, form fill-in and
             // signatures allowed (the stricter choices are not offered).
             QRadioButton* fill = dialog->findChild<QRadioButton*>("permission3RadioButton");
             if (!fill) {
               Step("certify dialog", false, "no permission choice");
               return false;
             }
             // The number the page set is offered.
             QLineEdit* number = dialog->findChild<QLineEdit*>("certifySNLineEdit");
             Step("certify number",
                  number && number->text() == m_Values.value("CERTIFY_NUMBER").toString(),
                  number ? number->text() : QString("no number field"));
             // A radio button takes clicks on its mark and text only.
             QTest::mouseClick(fill, Qt::LeftButton, Qt::NoModifier,
                               QPoint(fill->height() / 2, fill->height() / 2));
             if (!fill->isChecked()) Step("certify dialog", false, "permission not chosen");
             return fill->isChecked();
           });
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(from.x, from.y));
    QTest::mouseMove(view, QPoint(to.x, to.y));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(to.x, to.y));
  }

  static constexpr int kTickMs = 50;
  static constexpr int kWaitTicks = 1200;  // a minute

  ZAZBrowserWindow* m_pWindow;
  QString m_Out;
  QJsonObject m_Values;
  int m_nReady = 0;
  bool m_bFilled = false;
  bool m_bRefused = false;
  bool m_bCertified = false;
  bool m_bSigned = false;
};

}  // namespace

int main(int argc, char** argv) {
  return LV_RunClient(
      argc, argv, [](ZAZBrowserWindow* window) { new RoadDriver(window); }, nullptr);
}
