// browseForFileToSubmit with Qt's own file dialog, driven by key clicks:
// the chosen file is embedded as the file-select field's value (pdfdetach
// saves the same bytes), a cancel leaves the field, and a locked or
// refused field never shows the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "../src/js_widget_form.h"
#include "Javascript_v8_3_27/src/JS_Module.h"
#include "framework/base/rf_convert.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "test_support.h"

namespace {

class plain_reader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString&, const QStringList&) override {}
};

// Answers the next file dialog: types the path and presses Return, or
// presses Escape for an empty path. Counts the dialogs it saw.
struct dialog_driver {
  QString path;
  int seen = 0;
  QString title;
  void Arm() {
    QTimer::singleShot(50, [this]() {
      QFileDialog* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        Arm();
        return;
      }
      seen++;
      title = dialog->windowTitle();
      QLineEdit* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (path.isEmpty() || !edit) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
      }
      // The folder first, then the name typed key by key and Return, as
      // a user would.
      QFileInfo file(path);
      dialog->setDirectory(file.absolutePath());
      QTest::keyClicks(edit, file.fileName());
      QTest::keyClick(edit, Qt::Key_Return);
    });
  }
};

class BrowseFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt's own dialog, which key clicks can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    m_pApp = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    JS_InstallModule();
    RF_InstallFormLayerFactory();
    // The reader loads the installed modules when it is made.
    m_pReader.reset(new plain_reader());
    m_Path = jsform::WriteWidgetForm("browse.pdf");
    m_pDoc = CRF_Document::ParseFile(m_pReader.get(), vx_wstring::FromUTF8(m_Path.c_str()).c_str(),
                                     RF_OPEN_LOCAL);
    ASSERT_NE(nullptr, m_pDoc);
    m_pDoc->SetInitialized(1);
    m_pReader->m_bFillPermission = 1;
  }
  void TearDown() override {
    if (m_pDoc) CRF_Document::CloseDocument(m_pReader.get(), m_pDoc);
    m_pReader.reset();
    CRF_App::Destroy();
  }
  void Run(const wchar_t* script) {
    IRF_JSRuntime* runtime = m_pDoc->GetJSRuntime();
    ASSERT_NE(nullptr, runtime);
    IRF_JSContext* context = runtime->NewContext();
    vx_wstring info;
    context->RunScript(script, info);
    runtime->ReleaseContext(context);
  }
  pdf_form_field* Field(const wchar_t* name) {
    return RF_GetInterForm(m_pDoc, 1)->GetField(vx_wstring(name));
  }

  QString m_Folder;
  CRF_App* m_pApp = nullptr;
  std::unique_ptr<plain_reader> m_pReader;
  std::string m_Path;
  CRF_Document* m_pDoc = nullptr;
};

TEST_F(BrowseFile, ThePickedFileBecomesTheValue) {
  VX_REQUIRE_TOOL("pdfdetach");
  std::string picked = vxtest::ScratchDir() + "/picked.bin";
  std::string bytes = "report \x01\x02\xff";
  for (int i = 0; i < 2000; i++) bytes += static_cast<char>(i * 7);
  vxtest::WriteFile(picked, bytes);

  // Cancelled: nothing changes.
  dialog_driver cancel;
  cancel.Arm();
  Run(L"getField('fs').browseForFileToSubmit();");
  EXPECT_EQ(1, cancel.seen);
  EXPECT_EQ("File Select", cancel.title.toStdString());
  EXPECT_EQ(nullptr, Field(L"fs")->GetFieldDict()->GetElement("V"));
  EXPECT_EQ(0, m_pDoc->IsModified());

  dialog_driver pick;
  pick.path = QString::fromStdString(picked);
  pick.Arm();
  Run(L"getField('fs').browseForFileToSubmit();");
  EXPECT_EQ(1, pick.seen);
  EXPECT_NE(nullptr, Field(L"fs")->GetFieldDict()->GetElement("V"));
  ASSERT_TRUE(m_pDoc->Save(nullptr, 0));
  std::string list;
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -list " + vxtest::ShellQuote(m_Path), &list));
  EXPECT_NE(std::string::npos, list.find("picked.bin")) << list;
  std::string saved = vxtest::ScratchDir() + "/detached.bin";
  ASSERT_EQ(0, vxtest::RunCommand("pdfdetach -save 1 -o " + vxtest::ShellQuote(saved) + " " +
                                  vxtest::ShellQuote(m_Path)));
  EXPECT_EQ(
      0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(saved) + " " + vxtest::ShellQuote(picked)));
  // The field's value refers to the embedded file.
  std::string value;
  ASSERT_EQ(0, vxtest::RunCommand("qpdf --json=2 --json-key=qpdf " + vxtest::ShellQuote(m_Path) +
                                      " | jq -r '[.qpdf[1][] | .value | objects | "
                                      "select(.[\"/T\"] == \"u:fs\")][0][\"/V\"]'",
                                  &value));
  EXPECT_NE(std::string::npos, value.find(" 0 R")) << value;
}

TEST_F(BrowseFile, NoDialogForOtherFieldsOrWithoutTheRightToFill) {
  dialog_driver driver;
  driver.Arm();
  // Not a file-select field.
  Run(L"getField('t').browseForFileToSubmit();");
  // The reader does not let the user fill.
  m_pReader->m_bFillPermission = 0;
  Run(L"getField('fs').browseForFileToSubmit();");
  m_pReader->m_bFillPermission = 1;
  // The document forbids filling.
  unsigned kept = m_pDoc->GetPermissions();
  m_pDoc->SetPermissions(kept & ~0x128u);
  Run(L"getField('fs').browseForFileToSubmit();");
  m_pDoc->SetPermissions(kept);
  QApplication::processEvents(QEventLoop::AllEvents, 200);
  EXPECT_EQ(0, driver.seen);
  EXPECT_EQ(nullptr, Field(L"fs")->GetFieldDict()->GetElement("V"));
}

}  // namespace
