// The window's export actions: each asks for its file with its caption and
// filter, writes what the document gives (page texts that pdftotext reads
// alike, a text PDF, form data and records xmllint accepts), ends quietly
// when cancelled or when there is nothing to export, and names a file it
// cannot write in full.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include <unistd.h>

#include "framework/form/rf_interform.h"
#include "pdf/pdf_document.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

using vxtest::RunCommand;
using vxtest::ShellQuote;

// What the file dialog showed.
struct asked {
  bool shown = false;
  std::string caption, filter, proposed;
  std::vector<std::string> questions;  // the dialog's own message boxes
  int waits = 0;
};

// Answers the next file dialog: `answer` chosen (a file, or a folder for a
// folder dialog), or cancelled when empty. The caller deletes the timer
// when no dialog may come.
// What the dialog showed is shared with the timer, which may outlive the
// caller's scope by a turn.
std::shared_ptr<asked> AnswerFileDialog(const std::string& answer, QTimer** pending = nullptr) {
  auto seen = std::make_shared<asked>();
  auto timer = new QTimer();
  if (pending) *pending = timer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, seen]() {
    QWidget* modal = QApplication::activeModalWidget();
    // The dialog's own question (replace an existing file?) is answered yes.
    if (QMessageBox* box = qobject_cast<QMessageBox*>(modal)) {
      seen->questions.push_back(box->text().toStdString());
      if (QAbstractButton* yes = box->button(QMessageBox::Yes))
        yes->click();
      else
        box->accept();
      return;
    }
    QFileDialog* fd = qobject_cast<QFileDialog*>(modal);
    if (seen->shown) {
      // The dialog may take a few turns to close; past two seconds it has
      // refused the answer.
      if (fd && ++seen->waits < 100) return;
      if (fd) {
        // Refused by the dialog: the test fails rather than waits.
        seen->questions.push_back("refused: " + answer);
        fd->reject();
      }
      timer->stop();
      timer->deleteLater();
      return;
    }
    if (!fd || !fd->isVisible()) return;
    seen->shown = true;
    seen->caption = fd->windowTitle().toStdString();
    seen->filter = fd->nameFilters().join(";;").toStdString();
    seen->proposed = QFileInfo(fd->selectedFiles().value(0)).fileName().toStdString();
    dlgtest::Shot(fd, "export_dialog_" + QString::number(seen->caption.size()).toStdString());
    if (answer.empty()) {
      fd->reject();
      return;
    }
    if (QLineEdit* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      name->setText(QString::fromStdString(answer));  // typed, as a user would
    else
      fd->selectFile(QString::fromStdString(answer));
    static_cast<QDialog*>(fd)->accept();  // QFileDialog::accept, public through the base
  });
  timer->start();
  return seen;
}

void Trigger(recording_window* window, const char* action) {
  QAction* a = window->GetAction(QString::fromLatin1(action));
  ASSERT_TRUE(a) << action;
  a->trigger();
  Flush();
}

std::string Read(const std::string& path) {
  std::string data;
  vxtest::ReadFile(path, &data);
  return data;
}

const char kRecords[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mod_records><version id=\"v1\" auto_save=\"0\" "
    "user_name=\"Dr. A\" create_date=\"2026-01-02 03:04:05+01:00\"><record name=\"AGE\" "
    "new_val=\"42\" old_val=\"\" modify_type=\"1\" "
    "create_date=\"2026-01-02 03:04:05+01:00\"/></version></mod_records>";

// A one-page form whose Info dictionary holds one version of records.
std::string FormWithRecords(const std::string& name) {
  const std::string xml = kRecords;
  return docfix::WriteDoc(name, {"4 0 R"},
                          {TextField("AGE", "10 60 90 80"),
                           "<< /Type /ModRecords /Subtype /XML /Length " +
                               std::to_string(xml.size()) + " >>\nstream\n" + xml + "\nendstream",
                           "<< /Producer (test) /ModRecords [5 0 R] >>"},
                          "/AcroForm << /Fields [4 0 R] >>", "/Root 1 0 R /Info 6 0 R");
}

// Words of a text, each once.
std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.insert(w);
  return words;
}

}  // namespace

// Each export asks with its caption, filter and proposed name, and writes
// to the answer: only the text export adds ".txt", and keeps "TXT".
TEST(VexoReaderExports, AskedFilesWrittenAsAnswered) {
  VX_REQUIRE_TOOL("xmllint");
  app_scope app;
  shown_window w;
  const std::string folder = vxtest::ScratchDir();
  const std::string two_pages = docfix::WriteDoc("two-pages.pdf", {"", ""}, {});
  const std::string records = FormWithRecords("records.pdf");
  const struct {
    const char* action;
    const std::string* file;
    const char* answer;
    const char* caption;
    const char* filter;
    const char* proposed;
    const char* written;
    std::function<void(const std::string&)> check;
  } cases[] = {
      {"actionExportAllText", &two_pages, "A.TXT", "Save As", "TEXT File(*.txt)", "two-pages.txt",
       "A.TXT", [](const std::string& data) { EXPECT_EQ(data, "\n\nPage1\n\n\n\nPage2\n\n"); }},
      {"actionExportAllText", &two_pages, "a", "Save As", "TEXT File(*.txt)", "two-pages.txt",
       "a.txt", [](const std::string& data) { EXPECT_EQ(data, "\n\nPage1\n\n\n\nPage2\n\n"); }},
      {"actionExportTextPDF", &records, "text.pdf", "Save", "PDF File(*.pdf)", "", "text.pdf",
       [](const std::string& data) {
         EXPECT_EQ(data.rfind("%PDF-1.4\r\n\r\n1 0 obj\r\n", 0), 0u);
         EXPECT_NE(data.find("%%EOF\r\n"), std::string::npos);
       }},
      {"actionExportFormData", &records, "form.xml", "Save", "XML File(*.xml)", "", "form.xml",
       [&](const std::string& data) {
         EXPECT_EQ(data.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<form", 0), 0u)
             << data.substr(0, 80);
         EXPECT_NE(data.find("records.pdf"), std::string::npos);
         EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(folder + "/form.xml")), 0);
       }},
      {"actionExportModifyRecords", &records, "rec.xml", "Save", "XML File(*.xml)", "", "rec.xml",
       [&](const std::string& data) {
         EXPECT_EQ(data.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mod_records", 0), 0u)
             << data.substr(0, 80);
         EXPECT_NE(data.find("new_val=\"42\""), std::string::npos);
         EXPECT_EQ(RunCommand("xmllint --noout " + ShellQuote(folder + "/rec.xml")), 0);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.answer);
    ASSERT_TRUE(w.Open(*c.file));
    auto seen = AnswerFileDialog(folder + "/" + c.answer);
    Trigger(w.window.get(), c.action);
    EXPECT_TRUE(seen->shown);
    EXPECT_TRUE(seen->questions.empty()) << seen->questions.front();
    EXPECT_EQ(seen->caption, c.caption);
    EXPECT_EQ(seen->filter, c.filter);
    if (*c.proposed) {
      EXPECT_EQ(seen->proposed, c.proposed);
    }
    ASSERT_TRUE(QFile::exists(QString::fromStdString(folder + "/" + c.written)))
        << QDir(QString::fromStdString(folder)).entryList().join(",").toStdString();
    c.check(Read(folder + "/" + c.written));
    EXPECT_TRUE(w.window->asked.empty()) << w.window->asked.front();
    w.window->Close(w.Doc());
    Flush();
  }
}

// A cancelled dialog writes nothing and says nothing; a document without
// records or form data asks nothing at all.
TEST(VexoReaderExports, CancelledOrNothingToExportStaysQuiet) {
  app_scope app;
  shown_window w;
  ASSERT_TRUE(w.Open(FormFile("plain-form.pdf")));
  const std::string folder = vxtest::ScratchDir();
  for (const char* action : {"actionExportAllText", "actionExportTextPDF", "actionExportFormData",
                             "actionExportAllVersions"}) {
    SCOPED_TRACE(action);
    auto seen = AnswerFileDialog("");
    Trigger(w.window.get(), action);
    EXPECT_TRUE(seen->shown);
  }
  QTimer* timer = nullptr;
  auto seen = AnswerFileDialog(folder + "/never.xml", &timer);
  std::unique_ptr<QTimer> pending(timer);
  Trigger(w.window.get(), "actionExportModifyRecords");
  QTest::qWait(100);
  EXPECT_FALSE(seen->shown);
  EXPECT_TRUE(QDir(QString::fromStdString(folder)).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(w.window->asked.empty());
}

// A file that cannot be made, or that takes only part of the data (a
// full device), is named in a warning.
TEST(VexoReaderExports, UnwritableFilesAreNamed) {
  app_scope app;
  shown_window w;
  ASSERT_TRUE(w.Open(FormWithRecords("unwritable.pdf")));
  const std::string folder = vxtest::ScratchDir();
  // Nothing can be made in /proc, whoever runs the test.
  // Nothing can be made in /proc, whoever runs the test; the full device
  // takes no byte.
  const struct {
    const char* action;
    std::string answer;
    std::string named;
  } cases[] = {
      {"actionExportAllText", "/proc/vexo-export-out.txt", "/proc/vexo-export-out.txt\""},
      {"actionExportTextPDF", "/proc/vexo-export-out.pdf", "/proc/vexo-export-out.pdf\""},
      {"actionExportFormData", "/proc/vexo-export-out.xml", "/proc/vexo-export-out.xml\""},
      {"actionExportModifyRecords", "/proc/vexo-export-out.xml", "/proc/vexo-export-out.xml\""},
      {"actionExportAllVersions", "/proc", "/proc\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " " + c.answer);
    w.window->asked.clear();
    auto seen = AnswerFileDialog(c.answer);
    Trigger(w.window.get(), c.action);
    ASSERT_TRUE(seen->shown);
    ASSERT_EQ(w.window->asked.size(), 1u);
    EXPECT_NE(w.window->asked.front().find("\"" + c.named), std::string::npos)
        << w.window->asked.front();
  }
}

// Every version of the file, one per saved revision, to the chosen folder.
TEST(VexoReaderExports, VersionsWrittenToTheChosenFolder) {
  app_scope app;
  shown_window w;
  ASSERT_TRUE(w.Open(FormFile("versions.pdf")));
  CRF_Document* doc = w.Doc();
  RF_GetInterForm(doc, 1)->SetFieldValue(L"a", L"one", nullptr);
  doc->SetModified(1, 0);
  ASSERT_TRUE(doc->Save(nullptr, 0));
  const std::string folder = vxtest::ScratchDir();
  auto seen = AnswerFileDialog(folder);
  Trigger(w.window.get(), "actionExportAllVersions");
  ASSERT_TRUE(seen->shown);
  EXPECT_TRUE(w.window->asked.empty());
  const std::string first = Read(folder + "/version_0.pdf");
  const std::string second = Read(folder + "/version_1.pdf");
  EXPECT_EQ(first.rfind("%PDF-", 0), 0u);
  EXPECT_GT(second.size(), first.size());
}

// A write the device cuts short (a full disk) is named as well.
TEST(VexoReaderExports, ShortWritesAreNamed) {
  app_scope app;
  shown_window w;
  EXPECT_FALSE(w.window->WriteExportFile(QStringLiteral("/dev/full"), QByteArray(100000, 'x')));
  ASSERT_EQ(w.window->asked.size(), 1u);
  EXPECT_NE(w.window->asked.front().find("\"/dev/full\""), std::string::npos);
  const std::string good = vxtest::ScratchDir() + "/good.txt";
  EXPECT_TRUE(w.window->WriteExportFile(QString::fromStdString(good), QByteArray("data")));
  EXPECT_EQ(Read(good), "data");
  EXPECT_EQ(w.window->asked.size(), 1u);
}

// Per page the exported words are pdftotext's and the reverse, on a
// fixture with text and on corpus files and forms.
TEST(VexoReaderExports, PageWordsAsPdftotextReadsThem) {
  VX_REQUIRE_TOOL("pdftotext");
  app_scope app;
  shown_window w;
  const std::string folder = vxtest::ScratchDir();
  const std::string content = "BT /F1 12 Tf 10 50 Td (Hello exported words) Tj ET";
  const std::string fixture = folder + "/words.pdf";
  ASSERT_TRUE(vxtest::WriteFile(
      fixture, pdfopen::BuildPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                  "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] "
                                  "/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
                                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                      content + "\nendstream",
                                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"})
                   .data));
  std::vector<std::string> files = {fixture};
  // Forms whose widgets show no values: pdftotext reads widget appearances
  // too, the page text is the page's own content.
  for (const char* rel :
       {"002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf",
        "010-pdflatex-forms/pdflatex-forms.pdf", "004-pdflatex-4-pages/pdflatex-4-pages.pdf"})
    files.push_back(pdfopen::Corpus(rel));
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    VX_REQUIRE_FILE(file);
    ASSERT_TRUE(w.Open(file));
    const std::string out =
        folder + "/" + QFileInfo(QString::fromStdString(file)).completeBaseName().toStdString() +
        ".txt";
    auto seen = AnswerFileDialog(out);
    Trigger(w.window.get(), "actionExportAllText");
    const std::string text = Read(out);
    const int pages = w.Doc()->GetPDFDocument()->GetPageCount();
    for (int n = 1; n <= pages; n++) {
      const std::string head = "\n\nPage" + std::to_string(n) + "\n\n";
      const size_t at = text.find(head);
      ASSERT_NE(at, std::string::npos) << n;
      const size_t next = text.find("\n\nPage" + std::to_string(n + 1) + "\n\n", at);
      const std::string ours =
          text.substr(at + head.size(),
                      next == std::string::npos ? std::string::npos : next - at - head.size());
      std::string theirs;
      ASSERT_EQ(RunCommand("pdftotext -raw -f " + std::to_string(n) + " -l " + std::to_string(n) +
                               " " + ShellQuote(file) + " -",
                           &theirs),
                0);
      EXPECT_EQ(Words(ours), Words(theirs)) << "page " << n;
    }
    w.window->Close(w.Doc());
    Flush();
  }
}
