// The template designer as a trial page and its user meet it, on a virtual
// display: the page shows it and opens a template from the server, then
// selects a field; the user selects fields in the list and on the page,
// edits a property, saves through the tool bar (qpdf reads the change) and
// cancels every dialog of the tool bar with Escape.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "../../../TemplateConfig/TemplateConfig.h"
#include "../../../TemplateConfig/TemplateConfigActiveX.h"
#include "../../../TemplateConfig/VexoPdfDesigner.h"
#include "../../../TemplateConfig/field_editors.h"
#include "../../../TemplateConfig/field_property_widget.h"
#include "../../../TemplateConfig/fields_widget.h"
#include "../../../reader/VexoReader/VexoPDFView.h"
#include "../../TemplateConfig/form_builder.h"
#include "RM_Modules.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/form/rf_interform.h"
#include "framework/form/rf_widget.h"
#include "framework/reader/rf_app.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "pdf/pdf_interform.h"
#include "test_support.h"
#include "zaz_stand_in.h"

namespace {

using Props = VexoFieldPropertyWidget;

// Two text fields, two check boxes, a combo box with a selection and a
// radio group bound to the code list "SEX" on one page.
std::string Template(const std::string& file) {
  formbuild::form f;
  f.pages = {"/MediaBox [0 0 300 300]"};
  f.fields = {
      {"name", "Tx", "", {formbuild::W(0, 20, 240, 200, 270)}},
      {"visit", "Tx", "/TU (Visit tip) /V (hello)", {formbuild::W(0, 20, 180, 200, 210)}},
      {"chk", "Btn", "", {formbuild::W(0, 20, 120, 50, 150, "Yes")}},
      {"mark", "Btn", "", {formbuild::W(0, 150, 120, 180, 150, "A")}},
      {"site", "Ch", "/Ff 131072 /Opt [(1) (2)] /V (2)", {formbuild::W(0, 210, 240, 290, 270)}},
      {"sex",
       "Btn",
       "/Ff 49152 /Tabrix << /DSName (SEX) >>",
       {formbuild::W(0, 20, 60, 50, 90, "1"), formbuild::W(0, 80, 60, 110, 90, "2")}}};
  return f.Write(file);
}

// A slot of the page object called by name, as the web channel calls it.
QVariant PageCall(QObject* page, const char* slot, const QVariant& arg) {
  const QMetaObject* meta = page->metaObject();
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    QMetaMethod m = meta->method(i);
    if (m.name() != slot || m.parameterCount() != 1) continue;
    QVariant result(m.returnType() == QMetaType::Void ? QMetaType::UnknownType : m.returnType(),
                    nullptr);
    QVariant value = arg;
    value.convert(m.parameterType(0));
    QGenericReturnArgument ret = result.isValid()
                                     ? QGenericReturnArgument(m.typeName(), result.data())
                                     : QGenericReturnArgument();
    if (!m.invoke(page, Qt::DirectConnection, ret,
                  QGenericArgument(value.typeName(), value.constData())))
      return QVariant();
    return result;
  }
  ADD_FAILURE() << "no slot " << slot;
  return QVariant();
}

// Runs xdotool on the test's display: what it types goes through the X
// server to the window holding the input focus, as a keyboard's keys do.
// The event loop runs meanwhile, as it would while a user types.
::testing::AssertionResult Xdotool(const QStringList& args) {
  if (qEnvironmentVariableIsEmpty("DISPLAY"))
    return ::testing::AssertionFailure() << "no DISPLAY for xdotool";
  QProcess xdo;
  xdo.setProcessChannelMode(QProcess::MergedChannels);
  xdo.start(QStringLiteral("xdotool"), args);
  const std::string call = "xdotool " + args.join(' ').toStdString();
  if (!xdo.waitForStarted(30000))
    return ::testing::AssertionFailure()
           << call << " did not start: " << xdo.errorString().toStdString();
  if (!QTest::qWaitFor([&]() { return xdo.state() == QProcess::NotRunning; }, 60000)) {
    xdo.kill();
    xdo.waitForFinished(10000);
    return ::testing::AssertionFailure() << call << " did not finish";
  }
  if (xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0)
    return ::testing::AssertionFailure()
           << call << " failed (" << xdo.exitCode() << "): " << xdo.readAll().toStdString();
  return ::testing::AssertionSuccess();
}

// Presses Escape in the next modal dialog (or pop-up) that opens; the
// class of what it closed is kept.
class escaper : public QObject {
 public:
  escaper() {
    m_Timer.setInterval(20);
    connect(&m_Timer, &QTimer::timeout, this, [this]() {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) modal = QApplication::activePopupWidget();
      if (!modal || !modal->isVisible()) return;
      m_Timer.stop();
      closed = modal->metaObject()->className();
      QWidget* target = QApplication::focusWidget();
      if (!target || !modal->isAncestorOf(target)) target = modal;
      QTest::keyClick(target, Qt::Key_Escape);
    });
    m_Timer.start();
  }
  std::string closed;

 private:
  QTimer m_Timer;
};

// Types the path into the next file dialog and accepts it.
class file_answer : public QObject {
 public:
  explicit file_answer(const QString& path) {
    m_Timer.setInterval(20);
    connect(&m_Timer, &QTimer::timeout, this, [this, path]() {
      QFileDialog* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      m_Timer.stop();
      QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!name) {
        dialog->reject();
        return;
      }
      name->setText(path);
      answered = true;
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    m_Timer.start();
  }
  bool answered = false;

 private:
  QTimer m_Timer;
};

class DesignerPage : public ::testing::Test {
 protected:
  // The trial's server over TLS, trusted by the application and named
  // as its server in the settings.
  virtual bool Tls() const { return false; }

  void SetUp() override {
    ASSERT_TRUE(vxtest::RequireTool("qpdf"));
    QString folder = QString::fromStdString(vxtest::ScratchDir()) + "/app";
    if (Tls()) {
      ASSERT_TRUE(vxtest::RequireTool("openssl"));
      ASSERT_TRUE(m_CA.Create(folder + "/pki"));
      ASSERT_TRUE(m_CA.MakeServer("server", "DNS:localhost,IP:127.0.0.1", 2));
      QDir().mkpath(folder + "/ca");
      ASSERT_TRUE(QFile::copy(m_CA.CaPath(), folder + "/ca/server.pem"));
    }
    // As in the browser shell: the modules, then the application.
    RM_InstallReaderModules();
    CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
    app->m_bEmbedded = 1;
    app->m_bClientMode = 1;
    m_Template = Template("served.pdf");
    QJsonObject routes;
    routes["/form.pdf"] = QJsonObject{{"body_file", QString::fromStdString(m_Template)}};
    routes["/extra.js"] =
        QJsonObject{{"body",
                     "app.log('extra script'); this.getField('visit').value = 'set by the "
                     "trial';"}};
    if (Tls()) {
      ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}, m_CA.CertPath("server"),
                               m_CA.KeyPath("server")));
      QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"))
          .setValue(QStringLiteral("server"), server.Url("/"));
    } else {
      ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
    }
    page = new TemplateConfigActiveX(false, nullptr);
    page->resize(1100, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    // The user's window: it has the keyboard.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
  }
  void TearDown() override {
    delete page;
    page = nullptr;
    QSettings(QStringLiteral("TESVAR"), QStringLiteral("Lumivo")).remove(QStringLiteral("server"));
    while (CRF_App::Get()) CRF_App::Destroy();
  }

  TemplateConfig* Window() const { return page->GetTemplateConfig(); }
  VexoPdfDesigner* Frame() const { return Window()->GetActivePDFFrame(); }
  Props* Panel() const { return Frame()->GetPropertyWidget(); }
  CRF_Document* Doc() const { return Frame() ? Frame()->GetDocument() : nullptr; }

  // The page shows the designer and opens the served template.
  void OpenFromPage() {
    bool ready = false;
    QObject::connect(page, &TemplateConfigActiveX::documentReady, page, [&]() { ready = true; });
    PageCall(page, "SetVisible", true);
    ASSERT_TRUE(PageCall(page, "OpenURL", server.Url("/form.pdf")).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&]() { return ready && Frame() && Doc(); }, 60000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()->GetMainView()));
  }

  CRF_Widget* WidgetOf(const char* name, int index = 0) const {
    CRF_InterForm* form = RF_GetInterForm(Doc(), 1);
    vx_array_tmpl<void*> widgets;
    if (form) form->GetWidgets(RF_QString2VXWS(QString::fromLatin1(name)), widgets);
    return index < widgets.GetSize() ? static_cast<CRF_Widget*>(widgets[index]) : nullptr;
  }

  // The panel shows this field and lets the user change it.
  ::testing::AssertionResult Editable(const char* name, int index = 0) const {
    Props* panel = Panel();
    CRF_Widget* shown = panel->GetCurrentWidget();
    if (!shown || shown != WidgetOf(name, index))
      return ::testing::AssertionFailure() << "the panel does not show " << name;
    if (!panel->GetTable()->isEnabled() || panel->GetTable()->rowCount() == 0)
      return ::testing::AssertionFailure() << "the table is empty or greyed";
    FieldLineEdit* alt = qobject_cast<FieldLineEdit*>(panel->GetPropertyEditor(Props::AltNameItem));
    if (!alt || alt->isReadOnly() || !alt->isEnabled())
      return ::testing::AssertionFailure() << "the alternate name cannot be edited";
    return ::testing::AssertionSuccess();
  }

  QTreeWidgetItem* ListItem(const char* name, int index = 0) const {
    CRF_Widget* widget = WidgetOf(name, index);
    return widget ? Frame()->GetFieldsWidget()->GetControlItem(widget->GetFormControl()) : nullptr;
  }

  void ClickInList(const char* name, int index = 0) {
    QTreeWidgetItem* item = ListItem(name, index);
    ASSERT_TRUE(item);
    QTreeWidget* tree = Frame()->GetFieldsWidget()->GetTree();
    if (item->parent()) item->parent()->setExpanded(true);
    tree->scrollToItem(item);
    const QRect at = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
  }

  void ClickOnPage(const char* name) {
    VexoPDFView* view = Frame()->GetMainView();
    CRF_PageView* pv = view->GetCurrentPageView();
    ASSERT_TRUE(pv);
    const vx_rect r = pv->ViewRectFromDocRect(WidgetOf(name)->GetRect());
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(view->rect().contains(centre));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre);
  }

  // The designer's lines of the application's log.
  QString ConfigLog(const char* tag = "[config] ") const {
    QFile f(CRF_App::Get()->GetLogDir() + "/log.txt");
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString lines;
    for (const QString& line : QString::fromUtf8(f.readAll()).split("\r\n"))
      if (line.startsWith(QLatin1String(tag))) lines += line + "\r\n";
    return lines;
  }

  // Save As from the tool bar, into a file of the user's, named in the
  // file dialog.
  void SaveAsFromToolBar(const QString& target) {
    QFile::remove(target);
    file_answer answer(target);
    ASSERT_TRUE(ToolButton(Window()->actionSaveAs));
    QTest::mouseClick(ToolButton(Window()->actionSaveAs), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return answer.answered; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return QFile::exists(target); }, 30000));
  }

  QToolButton* ToolButton(QAction* action) const {
    return qobject_cast<QToolButton*>(Window()->toolBar->widgetForAction(action));
  }

  nettest::TestCA m_CA;
  nettest::StandIn server;
  std::string m_Template;
  TemplateConfigActiveX* page = nullptr;
};

TEST_F(DesignerPage, SelectedFieldCanBeEditedAndSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  // Selected by the page.
  ASSERT_TRUE(PageCall(page, "SetCurrentField", QStringLiteral("name")).toBool());
  EXPECT_TRUE(Editable("name"));
  // Each step of the page's and the download's is in the log, tagged.
  const QString log = ConfigLog();
  for (const QString& line :
       {QStringLiteral("SetVisible(true)"), "OpenURL(" + server.Url("/form.pdf") + ")",
        QStringLiteral("Open URL: Start..."), QStringLiteral("Open URL: End"),
        QStringLiteral("SetCurrentField(name)")})
    EXPECT_TRUE(log.contains(": " + line + "\r\n")) << line.toStdString() << "\n"
                                                    << log.toStdString();
  // Selected in the field list.
  ASSERT_NO_FATAL_FAILURE(ClickInList("visit"));
  EXPECT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable("visit")); }, 10000))
      << Editable("visit").message();
  // Selected on the page.
  ASSERT_NO_FATAL_FAILURE(ClickOnPage("name"));
  EXPECT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable("name")); }, 10000))
      << Editable("name").message();

  // The user types a new alternate name over the old one, key by key;
  // Return ends the edit and lands it.
  FieldLineEdit* alt = qobject_cast<FieldLineEdit*>(Panel()->GetPropertyEditor(Props::AltNameItem));
  ASSERT_TRUE(alt);
  QTest::mouseClick(alt, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return alt->hasFocus(); }, 10000));
  QTest::keyClick(alt, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(alt, QStringLiteral("Patient name"));
  EXPECT_EQ(alt->text(), QStringLiteral("Patient name"));
  QTest::keyClick(alt, Qt::Key_Return);
  EXPECT_FALSE(alt->hasFocus());

  // Save As from the tool bar, into a file of the user's.
  const QString target = QString::fromStdString(vxtest::ScratchDir()) + "/saved.pdf";
  ASSERT_NO_FATAL_FAILURE(SaveAsFromToolBar(target));
  const QJsonArray fields = formbuild::QpdfFields(target.toStdString());
  QString alternate;
  for (const QJsonValue& f : fields)
    if (f.toObject()["fullname"].toString() == "name")
      alternate = f.toObject()["alternativename"].toString();
  EXPECT_EQ(alternate, QStringLiteral("Patient name"))
      << QJsonDocument(fields).toJson().constData();
}

TEST_F(DesignerPage, EveryToolBarDialogCancelsWithEscape) {
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  // As the user met it: a field selected in the list, then clicked.
  ASSERT_NO_FATAL_FAILURE(ClickInList("name"));
  ASSERT_NO_FATAL_FAILURE(ClickOnPage("name"));
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable("name")); }, 10000))
      << Editable("name").message();
  CRF_Document* doc = Doc();
  TemplateConfig* w = Window();
  const struct {
    QAction* action;
    const char* dialog;
  } commands[] = {
      {w->actionSaveAs, "QFileDialog"},
      {w->actionOpen, "QFileDialog"},
      {w->actionImport, "QFileDialog"},
      {w->actionExport, "QFileDialog"},
      {w->actionAddDict, "QFileDialog"},
      {w->actionProperties, "VexoDocumentPropertiesDlg"},
      {w->actionFieldReplace, "VexoFieldReplaceDialog"},
      {w->actionSetting, "VexoFormSettingDialog"},
      {w->actionAbout, "VexoAboutDialog"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.action->objectName().toStdString());
    // Inside the page some commands are off (no local files).
    if (c.action != w->actionSaveAs && !c.action->isEnabled()) continue;
    ASSERT_TRUE(c.action->isEnabled());
    escaper esc;
    // The tool bar's button where there is one, else the action as its
    // menu entry or shortcut triggers it.
    if (QToolButton* button = ToolButton(c.action))
      QTest::mouseClick(button, Qt::LeftButton);
    else
      c.action->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !esc.closed.empty(); }, 30000));
    EXPECT_EQ(esc.closed, c.dialog);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !QApplication::activeModalWidget(); }, 30000));
    // The template and its selection are still there.
    ASSERT_EQ(Doc(), doc);
    EXPECT_TRUE(Editable("name"));
  }
  EXPECT_EQ(w->GetMdiArea()->subWindowList().size(), 1);
}

TEST_F(DesignerPage, RadioExportValueShowsInTheFieldList) {
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  // The trial's code list for the radio group.
  CRF_DataSpec* sex = Window()->GetDataSpecConfig()->CheckAddDataSpec(nullptr, L"SEX");
  for (const auto& code : {std::make_pair(L"1", L"Male"), std::make_pair(L"2", L"Female"),
                           std::make_pair(L"3", L"Unknown")}) {
    sex->m_CodeArray.Add(code.first);
    sex->m_TitleArray.Add(code.second);
  }
  ASSERT_TRUE(ListItem("sex", 0));
  EXPECT_EQ(ListItem("sex", 0)->text(0), QStringLiteral("1"));
  ASSERT_NO_FATAL_FAILURE(ClickInList("sex", 0));
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable("sex", 0)); }, 10000))
      << Editable("sex", 0).message();
  // The user picks another code for the first button.
  FieldCombox* value =
      qobject_cast<FieldCombox*>(Panel()->GetPropertyEditor(Props::OptionValueItem));
  ASSERT_TRUE(value);
  ASSERT_TRUE(value->isEnabled());
  QTest::mouseClick(value->lineEdit(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return value->hasFocus(); }, 10000));
  value->setEditText(QStringLiteral("3"));
  value->clearFocus();
  ASSERT_EQ(WidgetOf("sex", 0)->GetWidgetExportValue(), vx_wstring(L"3"));
  // The list names the button by its new export value at once.
  EXPECT_EQ(ListItem("sex", 0)->text(0), QStringLiteral("3"));
  EXPECT_EQ(ListItem("sex", 1)->text(0), QStringLiteral("2"));
}

// A new text typed into the option value box and confirmed with Enter is
// no code of the list and no option of the field: it is refused where the
// person looks (red, with the reason) and every field keeps its value, on
// the screen and in the saved file. (It once joined the list without a
// code and emptied the fields while the box showed the text.)
TEST_F(DesignerPage, TypedOptionValueIsRefusedVisiblyAndChangesNothing) {
  // The text is typed on the display's keyboard, through the X server.
  ASSERT_TRUE(vxtest::RequireTool("xdotool"));
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  for (const char* name : {"mark", "sex", "site"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(ClickInList(name));
    ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable(name)); }, 10000))
        << Editable(name).message();
    FieldCombox* value =
        qobject_cast<FieldCombox*>(Panel()->GetPropertyEditor(Props::OptionValueItem));
    ASSERT_TRUE(value);
    ASSERT_TRUE(value->isEnabled());
    const int before = value->count();
    QTest::mouseClick(value->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return value->hasFocus(); }, 10000));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == value || focused == value->lineEdit());
    // The X server gives the keys to the window with its input focus, and
    // Qt to the widget with the window's focus.
    QWidget* top = value->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return value->hasFocus(); }, 10000));
    QLineEdit* edit = value->lineEdit();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "ctrl+a"}));
    ASSERT_TRUE(QTest::qWaitFor([&]() { return edit->selectedText() == edit->text(); }, 30000))
        << edit->selectedText().toStdString() << " of " << edit->text().toStdString();
    ASSERT_TRUE(Xdotool({"type", "--delay", "10", "typed by hand"}));
    ASSERT_TRUE(
        QTest::qWaitFor([&]() { return edit->text() == QStringLiteral("typed by hand"); }, 30000))
        << edit->text().toStdString();
    ASSERT_TRUE(Xdotool({"key", "--clearmodifiers", "Return"}));
    // Return ends the edit: the box lets the focus go.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return !value->hasFocus(); }, 30000));
    // No entry without a code stays; the text shows, red, with the reason.
    EXPECT_EQ(value->count(), before);
    EXPECT_EQ(value->currentText(), QStringLiteral("typed by hand"));
    EXPECT_EQ(value->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_TRUE(value->toolTip().startsWith(QStringLiteral("Not saved: \"typed by hand\"")))
        << value->toolTip().toStdString();
  }
  EXPECT_EQ(WidgetOf("mark")->GetWidgetExportValue(), vx_wstring(L"A"));
  EXPECT_EQ(WidgetOf("sex", 0)->GetWidgetExportValue(), vx_wstring(L"1"));
  EXPECT_EQ(WidgetOf("sex", 1)->GetWidgetExportValue(), vx_wstring(L"2"));

  const QString target = QString::fromStdString(vxtest::ScratchDir()) + "/typed.pdf";
  ASSERT_NO_FATAL_FAILURE(SaveAsFromToolBar(target));
  // qpdf reads the saved file: the check box's on state is still "A"; the
  // combo box keeps its value.
  const QJsonArray fields = formbuild::QpdfFields(target.toStdString());
  const QJsonObject objects =
      formbuild::QpdfJson(target.toStdString(), "--json-key=qpdf")["qpdf"].toArray()[1].toObject();
  bool sawMark = false, sawSite = false;
  for (const QJsonValue& f : fields) {
    const QJsonObject o = f.toObject();
    if (o["fullname"].toString() == "mark") {
      sawMark = true;
      const QString widget = "obj:" + o["annotation"].toObject()["object"].toString();
      // An entry may be a reference to an object of its own.
      auto deref = [&](const QJsonValue& v) {
        return v.isString() ? objects["obj:" + v.toString()].toObject()["value"] : v;
      };
      const QStringList states =
          deref(
              deref(deref(objects[widget].toObject()["value"]).toObject()["/AP"]).toObject()["/N"])
              .toObject()
              .keys();
      EXPECT_TRUE(states.contains("/A")) << states.join(' ').toStdString();
      EXPECT_FALSE(states.contains("/Yes")) << states.join(' ').toStdString();
    } else if (o["fullname"].toString() == "site") {
      sawSite = true;
      EXPECT_EQ(o["value"].toString(), QStringLiteral("u:2"))
          << QJsonDocument(o).toJson().constData();
    }
  }
  EXPECT_TRUE(sawMark && sawSite) << QJsonDocument(fields).toJson().constData();
}

// What the designer typed survives the page and the keyboard. A data
// definition the page hands in keeps the field's tool tip when it has no
// caption, and one whose type the field's value does not fit is refused,
// the page told why; a default value typed for a combo box that takes no
// typing must be one of its options (refused in red otherwise), and
// Return and Tab never become part of it. qpdf reads the saved file.
TEST_F(DesignerPage, DefinitionsAndTypedDefaultsKeepWhatTheDesignerTyped) {
  ASSERT_TRUE(vxtest::RequireTool("xdotool"));
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  QSignalSpy warned(page, &TemplateConfigActiveX::warningMessageBox);
  ASSERT_TRUE(PageCall(page, "ImportDataSpec",
                       QStringLiteral(R"({"data_check_list":[{"name":"visit","type":"date"}]})"))
                  .toBool());
  ASSERT_EQ(warned.count(), 1) << "the page was not told";
  const QString said = warned.at(0).at(0).toString();
  EXPECT_TRUE(
      said.contains(QStringLiteral("visit keeps its value and its definition: \"hello\" "
                                   "is not a date")))
      << said.toStdString();
  ASSERT_TRUE(PageCall(page, "ImportDataSpec",
                       QStringLiteral(R"({"data_check_list":[{"name":"visit","type":"string"}]})"))
                  .toBool());
  EXPECT_EQ(warned.count(), 1) << warned.last().at(0).toString().toStdString();

  ASSERT_NO_FATAL_FAILURE(ClickInList("site"));
  ASSERT_TRUE(QTest::qWaitFor([&]() -> bool { return bool(Editable("site")); }, 10000))
      << Editable("site").message();
  FieldTextEdit* value =
      qobject_cast<FieldTextEdit*>(Panel()->GetPropertyEditor(Props::DefaultValueItem));
  ASSERT_TRUE(value);
  // Typed on the display's keyboard: Return after the text, then Tab.
  auto type = [&](const char* text, const char* end) -> ::testing::AssertionResult {
    QTest::mouseClick(value->viewport(), Qt::LeftButton);
    if (!QTest::qWaitFor([&]() { return value->hasFocus(); }, 10000))
      return ::testing::AssertionFailure() << "no focus";
    QWidget* top = value->window();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top, 30000)) return ::testing::AssertionFailure() << "window";
    value->selectAll();
    if (!Xdotool({"type", "--delay", "10", text})) return ::testing::AssertionFailure() << "type";
    if (!QTest::qWaitFor([&]() { return value->toPlainText() == QString::fromLatin1(text); },
                         30000))
      return ::testing::AssertionFailure() << value->toPlainText().toStdString();
    if (!Xdotool({"key", "--clearmodifiers", end})) return ::testing::AssertionFailure() << end;
    // Either key ends the edit: the box lets the focus go.
    if (!QTest::qWaitFor([&]() { return !value->hasFocus(); }, 30000))
      return ::testing::AssertionFailure() << end << " did not end the edit";
    return ::testing::AssertionSuccess();
  };
  ASSERT_TRUE(type("Paris", "Return"));
  EXPECT_EQ(value->toPlainText(), QStringLiteral("Paris"));
  EXPECT_EQ(value->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(value->toolTip().startsWith(QStringLiteral("Not saved: \"Paris\" is no option")))
      << value->toolTip().toStdString();
  EXPECT_TRUE(WidgetOf("site")->GetWidgetDefaultValue().IsEmpty());
  ASSERT_TRUE(type("1", "Tab"));
  EXPECT_EQ(value->toPlainText(), QStringLiteral("1"));
  EXPECT_NE(value->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_EQ(WidgetOf("site")->GetWidgetDefaultValue(), vx_wstring(L"1"));

  const QString target = QString::fromStdString(vxtest::ScratchDir()) + "/kept.pdf";
  ASSERT_NO_FATAL_FAILURE(SaveAsFromToolBar(target));
  const QJsonArray fields = formbuild::QpdfFields(target.toStdString());
  bool sawVisit = false, sawSite = false;
  for (const QJsonValue& f : fields) {
    const QJsonObject o = f.toObject();
    if (o["fullname"].toString() == "visit") {
      sawVisit = true;
      EXPECT_EQ(o["alternativename"].toString(), QStringLiteral("Visit tip"));
      EXPECT_EQ(o["value"].toString(), QStringLiteral("u:hello"));
    } else if (o["fullname"].toString() == "site") {
      sawSite = true;
      EXPECT_EQ(o["defaultvalue"].toString(), QStringLiteral("u:1"))
          << QJsonDocument(o).toJson().constData();
    }
  }
  EXPECT_TRUE(sawVisit && sawSite) << QJsonDocument(fields).toJson().constData();
}

// The page's extra document script comes from the trial's server over
// verified TLS into the designer reader's slot; the template's title
// follows the reader's file-name mapping.
class DesignerPageTls : public DesignerPage {
 protected:
  bool Tls() const override { return true; }
};

TEST_F(DesignerPageTls, ExtraScriptReachesTheReaderAndTitlesAreMapped) {
  QVariant url = server.Url("/extra.js");
  ASSERT_TRUE(page->setProperty("ejsURL", url));
  ASSERT_FALSE(page->GetExtraDocumentScript().isEmpty());
  Window()->m_FileNameMapping.insert(QStringLiteral("form.pdf"), QStringLiteral("Visit 1.pdf"));
  // The script is the designer reader's, the slot its documents run.
  EXPECT_EQ(Window()->m_ExtraDocumentScript, page->GetExtraDocumentScript());
  ASSERT_NO_FATAL_FAILURE(OpenFromPage());
  EXPECT_EQ(Doc()->m_wsTitle, vx_wstring(L"Visit 1.pdf"));
  // It ran in the template the page opened, without an error: its log
  // line went to the page (the designer fills no values, so its value
  // assignment changes nothing).
  EXPECT_TRUE(ConfigLog().contains(QStringLiteral("FireEvent(javascriptLog)\r\n")))
      << ConfigLog().toStdString();
  EXPECT_TRUE(ConfigLog("[script] ").isEmpty()) << ConfigLog("[script] ").toStdString();
}

}  // namespace
