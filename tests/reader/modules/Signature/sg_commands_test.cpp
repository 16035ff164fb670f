// The signing commands' checks before any dialog, the rectangle tool driven
// by synthesised pointer events, the private folder of signed files and
// what a failed signing leaves.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "Signature/SG_ToolHandler.h"
#include "framework/document/rf_modrecords.h"
#include "sg_sign_env.h"

namespace {

using namespace sgsign;

// The form writer with its arguments quoted one by one.
std::string Form(const std::string& name, const std::vector<std::string>& args) {
  // The file lands in the scratch folder under the given name. A failed script is recorded with
  // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value; the path
  // is returned even then, so later failures in the same test may stem from here.
  std::string path = vxtest::ScratchDir() + "/" + name;
  std::string cmd = "python3 " + vxtest::ShellQuote(sgtest::FixtureScript()) + " form " +
                    vxtest::ShellQuote(path);
  for (const std::string& a : args) cmd += " " + vxtest::ShellQuote(a);
  EXPECT_EQ(0, vxtest::RunCommand(cmd)) << cmd;
  return path;
}

// With no seal to choose from, the two rectangle commands, the document certification and the
// by-field command all return 0, and the empty dialog, box and event lists show that they stop
// before asking or telling anything.
TEST(SignCommands, NoSealReturnsZeroSilently) {
  env e(Form("noseal.pdf", {}));
  // The folder is created but nothing is put in it, so the store is pointed at a real, empty place
  // rather than a missing one.
  QDir().mkpath(QString::fromStdString(vxtest::ScratchDir() + "/noseals"));
  e.reader.GetSealStore()->SetSealFolder(QString::fromStdString(vxtest::ScratchDir() + "/noseals"));
  CRF_PageView* view = e.page_view();
  EXPECT_EQ(0, e.module()->AddSignSignature(view, pdf_rect(10, 100, 10, 60)));
  EXPECT_EQ(0, e.module()->AddCertifySignature(view, pdf_rect(10, 100, 10, 60)));
  EXPECT_EQ(0, e.module()->CertifyDocument(view));
  EXPECT_EQ(0, e.module()->AddSignSignatureByField(view, e.sig("sig")));
  EXPECT_TRUE(e.dialogs.empty());
  EXPECT_TRUE(e.boxes.empty());
  EXPECT_TRUE(e.reader.events.empty());
}

TEST(SignCommands, PermissionDenied) {
  env e(Form("denied.pdf", {}));
  // The permissions are JSON that maps a field name to its list of rights. The field sig gets
  // monitor alone, which is not enough to sign it, so the command ends with one box and no dialog.
  e.reader.SetFieldPermissions("{\"sig\":[\"monitor\"]}");
  EXPECT_EQ(0, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
  ASSERT_EQ(1u, e.boxes.size());
  EXPECT_EQ("Prompt|Permission denied!", e.boxes[0]);
  EXPECT_TRUE(e.dialogs.empty());
}

// One row of the table: how the form is built and the question answered, then what must be shown.
// An empty list of shown lines means that no question may appear at all.
struct unfilled_case {
  const char* name;
  std::vector<std::string> args;
  int prompt;                      // the reader's PromptUnfilled
  int answer;                      // the question's answer
  std::vector<std::string> shown;  // the red lines, in order
  bool ellipsis;
  int dialogs;
  std::string focus;  // the field focused after No
};

TEST(SignCommands, UnfilledLockedFields) {
  // Five names fit in the question; with six, the first five are listed and a line of dots stands
  // for the rest. In the labels row the lines follow the lock's order, b before a, although the
  // form has a first; zz matches no text field and gives no line, and markup in a label arrives
  // escaped. Read-only fields and an unknown lock action ask nothing.
  std::vector<unfilled_case> rows = {
      {"five",
       {"--textnames", "a,b,c,d,e", "--lock", "All"},
       1,
       QMessageBox::No,
       {"a", "b", "c", "d", "e"},
       false,
       0,
       "a"},
      {"six",
       {"--textnames", "a,b,c,d,e,f", "--lock", "All"},
       1,
       QMessageBox::No,
       {"a", "b", "c", "d", "e"},
       true,
       0,
       "a"},
      {"labels",
       {"--textnames", "a,b", "--lock", "Include:b,zz,a", "--labels", "b=Weight;a=<b>x</b>"},
       1,
       QMessageBox::No,
       {"Weight", "&lt;b&gt;x&lt;/b&gt;"},
       false,
       0,
       "b"},
      {"yes", {"--textnames", "a", "--lock", "All"}, 1, QMessageBox::Yes, {"a"}, false, 1, ""},
      {"off", {"--textnames", "a", "--lock", "All"}, 0, QMessageBox::No, {}, false, 1, ""},
      {"readonly",
       {"--textnames", "a,b", "--readonly", "a,b", "--lock", "All"},
       1,
       QMessageBox::No,
       {},
       false,
       1,
       ""},
      {"other action",
       {"--textnames", "a", "--lock", "Some:a"},
       1,
       QMessageBox::No,
       {},
       false,
       1,
       ""},
  };
  for (const unfilled_case& c : rows) {
    SCOPED_TRACE(c.name);
    env e(Form(std::string("unfilled-") + c.name + ".pdf", c.args));
    e.reader.m_bPromptUnfilled = c.prompt;
    e.answer = c.answer;
    e.pick.accept = 0;  // the dialog is cancelled: nothing is signed
    // The result is 0 in every row, for either the answer No stops the command or the cancelled
    // dialog does. The dialog count tells the two apart: 0 after No, 1 when the command got past
    // the question.
    EXPECT_EQ(0, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
    EXPECT_EQ(c.dialogs, static_cast<int>(e.dialogs.size()));
    // Rows without a question stop here, since the checks below read the first box and would fail
    // on an empty list.
    if (c.shown.empty()) {
      EXPECT_TRUE(e.boxes.empty());
      continue;
    }
    ASSERT_EQ(1u, e.boxes.size());
    std::string text = e.boxes[0];
    // The whole text is compared, so order, escaping, colour and line breaks all count. For the
    // six row that means the heading, a to e, the dots, then the closing question.
    std::string expected =
        "Prompt|The data items locked by this signature is not filled in "
        "completely:<br>";
    for (const std::string& label : c.shown)
      expected += "<font color=#ff0000>" + label + "</font><br>";
    if (c.ellipsis) expected += "<font color=#ff0000>......</font><br>";
    expected += "Continue to sign?";
    EXPECT_EQ(expected, text);
    // After No, the first listed field waits for the focus: b in the labels row, because the lock
    // names it first. After Yes the name is empty.
    EXPECT_EQ(c.focus, sgtest::U8(e.doc->GetPendingFocusField()));
  }
}

// The dialog callback plays the second click by calling the same command while the first call is
// still inside its dialog. Without the guard the nested call would open the dialog again and
// recurse without end.
TEST(SignCommands, ByFieldGuardRefusesASecondClick) {
  env e(Form("guard.pdf", {}));
  // Starts at -1 so that the 0 checked below proves the nested call really ran and was refused.
  int inner = -1;
  SG_CommandUI ui;
  ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM*, CSG_Module* module) {
    inner = module->AddSignSignatureByField(e.page_view(), e.sig("sig"));
    return 0;
  };
  SG_SetCommandUI(ui);
  EXPECT_EQ(0, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
  EXPECT_EQ(0, inner);
  // Over once the first returned.
  ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM*, CSG_Module*) { return 0; };
  SG_SetCommandUI(ui);
  // A fresh counter shows that a later click reaches the dialog again: the guard is released even
  // though the first call ended in a cancelled dialog.
  int dialogs = 0;
  ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM*, CSG_Module*) {
    dialogs++;
    return 0;
  };
  SG_SetCommandUI(ui);
  EXPECT_EQ(0, e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig")));
  EXPECT_EQ(1, dialogs);
}

// The signing dialogs and the by-field questions run their own event
// loop holding the document and its field: scripts and page calls that run
// meanwhile find its handler busy (removeField refused, closes held back),
// and nothing stays busy afterwards.
TEST(SignCommands, DialogsAndQuestionsHoldTheDocumentBusy) {
  // Each road is one way into a command. The dialogs and boxes it opens add up to the number of
  // busy counts to be collected.
  struct road {
    const char* what;
    std::function<int(env&)> run;
    int dialogs;
    int boxes;
  } roads[] = {
      {"sign in a rectangle",
       [](env& e) {
         return e.module()->AddSignSignature(e.page_view(), pdf_rect(10, 100, 10, 60));
       },
       1, 0},
      {"certify in a rectangle",
       [](env& e) {
         return e.module()->AddCertifySignature(e.page_view(), pdf_rect(10, 100, 10, 60));
       },
       1, 0},
      {"certify the document", [](env& e) { return e.module()->CertifyDocument(e.page_view()); }, 1,
       0},
      {"sign the field after the unfilled question",
       [](env& e) {
         e.reader.m_bPromptUnfilled = 1;
         return e.module()->AddSignSignatureByField(e.page_view(), e.sig("sig"));
       },
       1, 1},
  };
  for (const road& r : roads) {
    SCOPED_TRACE(r.what);
    // The row's index, taken from its address in the array, names the file, busy-0.pdf to
    // busy-3.pdf. This needs r to be a reference; a copy would have an unrelated address.
    env e(Form(std::string("busy-") + std::to_string(&r - roads) + ".pdf",
               {"--textnames", "a", "--lock", "All"}));
    ASSERT_TRUE(e.doc);
    // Takes one count from inside each dialog or question, while the command that opened it is
    // still running.
    std::vector<int> busy;
    SG_CommandUI ui;
    ui.runDialog = [&](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module*) {
      busy.push_back(request->pDocument->CountBusyHandlers());
      return 0;
    };
    ui.messageBox = [&](QMessageBox::Icon, const QString&, const QString&,
                        QMessageBox::StandardButtons) {
      busy.push_back(e.doc->CountBusyHandlers());
      // Yes lets the command go on to its dialog, so the last road yields two counts, one from the
      // question and one from the dialog.
      return static_cast<int>(QMessageBox::Yes);
    };
    SG_SetCommandUI(ui);
    EXPECT_EQ(0, r.run(e));
    // The size is checked first because the loop below would pass on an empty list without having
    // tested anything.
    ASSERT_EQ(static_cast<size_t>(r.dialogs + r.boxes), busy.size());
    for (int b : busy) EXPECT_GT(b, 0);
    EXPECT_EQ(0, e.doc->CountBusyHandlers());
  }
}

// Even with a visible appearance picked, certifying the whole document must write a signature
// field whose rectangle is all zeros.
TEST(SignCommands, CertifyDocumentIsInvisible) {
  std::string input = Form("certdoc.pdf", {});
  // The signed revision goes into the file itself: the update is what
  // follows the bytes it had.
  const std::string original = input + ".orig";
  // The copy is made before the document is opened and signed, as the input itself is changed.
  // QFile::copy doesn't overwrite an existing file, hence the check.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(input), QString::fromStdString(original)));
  env e(input);
  e.pick.visible = 1;
  e.pick.permission = 2;
  e.reader.m_bSignPermission = 1;
  e.doc->SetInitialized(1);
  ASSERT_EQ(1, e.doc->CertifyDocument(e.page_view()));
  e.Settle();
  std::string out;
  // The script cuts off as many bytes as the copy holds and searches the remainder. With a copy of
  // 1000 bytes the search starts at offset 1000, so a field that was already in the form can't
  // satisfy it.
  std::string script =
      "import re,sys\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "new=d[len(open(sys.argv[2],'rb').read()):]\n"
      "print(bool(re.search(rb'/FT */Sig', new)), bool(re.search(rb'/Rect *\\[ *0 +0 +0 +0 *\\]', "
      "new)))\n";
  EXPECT_EQ(input, e.current_path());
  vxtest::RunCommand("python3 -c " + vxtest::ShellQuote(script) + " " +
                         vxtest::ShellQuote(e.current_path()) + " " + vxtest::ShellQuote(original),
                     &out);
  // The command's status is not looked at; if the script fails, its output differs from this line
  // and the test fails here.
  EXPECT_EQ("True True\n", out);
  EXPECT_EQ(1, e.reader.Count("signatureFinished"));
}

// ------------------------------------------------------------ the tool

struct tool_case {
  const char* name;
  std::vector<std::pair<char, vx_point>> events;  // d down, m move, u up
  // Just the last event's return value is compared; those of earlier events are overwritten.
  int lastResult;
  int dialogs;
  pdf_rect rect;  // what the command got (page 300 x 300 in a 100 x 100 view)
};

TEST(SignTool, RectangleFromPointerEvents) {
  // One view unit is three page units, and y is turned over. The drag from (10, 20) to (40, 50)
  // gives left 10*3 = 30, right 40*3 = 120, bottom (100-50)*3 = 150 and top (100-20)*3 = 240. The
  // reversed drag must give the same rectangle. A click or a flat drag is handled, result 1, but
  // opens no dialog for lack of area; a release with no press before it returns 0.
  std::vector<tool_case> rows = {
      {"click", {{'d', {10, 10}}, {'u', {10, 10}}}, 1, 0, pdf_rect()},
      {"flat drag", {{'d', {10, 10}}, {'m', {40, 10}}, {'u', {40, 10}}}, 1, 0, pdf_rect()},
      {"drag",
       {{'d', {10, 20}}, {'m', {30, 30}}, {'u', {40, 50}}},
       1,
       1,
       pdf_rect(30, 120, 150, 240)},
      {"reversed", {{'d', {40, 50}}, {'u', {10, 20}}}, 1, 1, pdf_rect(30, 120, 150, 240)},
      {"release without press", {{'u', {40, 50}}}, 0, 0, pdf_rect()},
  };
  for (const tool_case& c : rows) {
    for (const char* tool : {"tool_sign", "tool_certify"}) {
      SCOPED_TRACE(std::string(c.name) + " " + tool);
      // Both tools use the same file name; the form is written anew for each, so neither sees what
      // the other left.
      env e(Form(std::string("tool-") + c.name + ".pdf", {}));
      std::vector<pdf_rect> got;
      std::vector<SG_DialogKind> kinds;
      SG_CommandUI ui;
      ui.runDialog = [&](SG_DialogKind kind, SG_VALUEPARAM* request, CSG_Module*) {
        got.push_back(request->Rect);
        kinds.push_back(kind);
        // Returning 0 cancels the dialog, so the rectangle and kind are recorded and nothing is
        // signed.
        return 0;
      };
      SG_SetCommandUI(ui);
      RF_ToolHandlerFactory factory = e.reader.GetToolHandlerFactoryByName(tool);
      ASSERT_TRUE(factory);
      IRF_ToolHandler* handler = factory(e.doc);
      ASSERT_TRUE(handler);
      EXPECT_EQ(std::string(tool), handler->GetName().c_str());
      // The handler is made current here so that the check at the end can see it being put down.
      // The events themselves go straight to the handler, not through the document.
      e.doc->RegisterToolHandler(handler);
      e.doc->SetCurrentToolHandler(handler);
      CRF_PageView* view = e.page_view();
      _RF_PointerInfo info{};
      int result = -1;
      for (auto& ev : c.events) {
        vx_point p = ev.second;
        if (ev.first == 'd') result = handler->OnLButtonDown(view, info, p);
        if (ev.first == 'm') result = handler->OnMouseMove(view, info, p);
        if (ev.first == 'u') result = handler->OnLButtonUp(view, info, p);
      }
      EXPECT_EQ(c.lastResult, result);
      // Must be ASSERT, since the first entries of both lists are read below.
      ASSERT_EQ(static_cast<size_t>(c.dialogs), got.size());
      if (c.dialogs) {
        EXPECT_EQ(std::string(tool) == "tool_certify" ? SG_DIALOG_CERTIFY : SG_DIALOG_SIGN,
                  kinds[0]);
        // Half a page unit of tolerance leaves room for rounding between view and page
        // coordinates.
        EXPECT_NEAR(c.rect.left, got[0].left, 0.5);
        EXPECT_NEAR(c.rect.right, got[0].right, 0.5);
        EXPECT_NEAR(c.rect.bottom, got[0].bottom, 0.5);
        EXPECT_NEAR(c.rect.top, got[0].top, 0.5);
        // Once its command has run the tool is no longer current, even though the dialog was
        // cancelled.
        EXPECT_EQ(nullptr, e.doc->GetCurrentToolHandler());
      }
    }
  }
}

// ------------------------------------------------------------ safety

TEST(SignSafety, PrivateFolderAndFileModes) {
  // The call hands out a name and also creates the file, as the stat below must succeed before
  // anything is written to it.
  QString target = SG_NewSignTarget();
  ASSERT_FALSE(target.isEmpty());
  struct stat folder, file;
  ASSERT_EQ(0, ::stat(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), &folder));
  ASSERT_EQ(0, ::stat(QFile::encodeName(target).constData(), &file));
  // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits with the
  // permissions, so any extra bit fails the comparison too.
  EXPECT_EQ(0700u, folder.st_mode & 07777);
  EXPECT_EQ(0600u, file.st_mode & 07777);
  EXPECT_EQ(::getuid(), folder.st_uid);
  SG_RemoveSignFile(target);
  EXPECT_FALSE(QFileInfo::exists(target));
}

// A local file holds its signature as signing ends: the signed copy leaves
// the private folder for the user's file, which keeps its permissions.
TEST(SignSafety, SignedFileGoesToTheUsersFileAsSigningEnds) {
  const std::string input = Form("tempgone.pdf", {});
  // The mode 0640 differs from the 0600 of private files, so the check after signing would notice
  // if the user's file had taken over the private copy's mode.
  ASSERT_EQ(0, ::chmod(input.c_str(), 0640));
  env e(input);
  ASSERT_EQ(1, e.module()->AddSignSignature(e.page_view(), pdf_rect(60, 200, 130, 180)));
  // The reader's signing flag holds while the command signs, and only then.
  EXPECT_EQ(1, e.reader.signingFlagAtStart);
  EXPECT_EQ(0, e.reader.IsSigning());
  e.Settle();
  EXPECT_EQ(input, e.current_path());
  // With the signature already in the user's file, nothing is left to save or upload.
  EXPECT_EQ(0, e.doc->m_bUploadNeeded);
  EXPECT_EQ(0, e.doc->IsModified());
  struct stat st;
  ASSERT_EQ(0, ::stat(input.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  const QString folder = SG_PrivateSignFolder();
  // Hidden files are listed as well, so a leftover whose name begins with a dot would also show.
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty())
      << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();
  std::string out;
  // The pdfsig tool judges the result independently of the reader. Its second message confirms
  // that the signed ranges cover the whole file, with nothing appended after signing.
  vxtest::RunCommand("pdfsig " + vxtest::ShellQuote(input), &out);
  EXPECT_NE(std::string::npos, out.find("Signature Validation: Signature is Valid.")) << out;
  EXPECT_NE(std::string::npos, out.find("Total document signed")) << out;
}

// Where the user's file cannot take it (its folder went), the signed copy
// waits in the private folder, private, as an unsaved change, and goes
// when the document closes.
TEST(SignSafety, SignedFileWaitsPrivatelyWhenTheUsersFileCannotTakeIt) {
  const QString made = QString::fromStdString(Form("tempwait.pdf", {}));
  const QString place = QFileInfo(made).absolutePath() + "/gone-folder";
  ASSERT_TRUE(QDir().mkpath(place));
  ASSERT_TRUE(QFile::rename(made, place + "/tempwait.pdf"));
  env e((place + "/tempwait.pdf").toStdString());
  ASSERT_TRUE(e.doc);
  // The folder is moved after the document was opened from it, so opening works and only the
  // writing back finds its path gone.
  ASSERT_TRUE(QDir().rename(place, place + ".moved"));
  ASSERT_EQ(1, e.module()->AddSignSignature(e.page_view(), pdf_rect(60, 200, 130, 180)));
  e.Settle();
  // The path is kept as a string because the document that knows it is closed before the file is
  // looked for.
  std::string signedPath = e.current_path();
  QString folder = QFileInfo(QString::fromStdString(signedPath)).absolutePath();
  EXPECT_EQ(SG_PrivateSignFolder(), folder);
  EXPECT_EQ(1, e.doc->m_bUploadNeeded);
  struct stat st;
  ASSERT_EQ(0, ::stat(signedPath.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 07777);
  // The view is released before the document it shows, and the pointer is cleared after closing so
  // that e holds no closed document.
  e.view.reset();
  CRF_Document::CloseDocument(&e.reader, e.doc);
  e.doc = nullptr;
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(signedPath)));
  // Left empty, the folder goes too.
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// The upload goes to the second address, not the one the file came from. As that address already
// has a query, the serial number is joined with an ampersand: id=7 becomes id=7&SerialNumber= and
// the number.
TEST(SignSafety, SerialNumberTravelsAsAQueryValue) {
  env e(Form("upload.pdf", {}));
  e.reader.m_bAutoSaveWhenSign = 1;
  e.doc->m_wsSourceURL = L"https://ehr.example/files/7?x=1";
  e.doc->m_wsSURL = L"https://ehr.example/upload?id=7";
  ASSERT_EQ(1, e.module()->AddSignSignature(e.page_view(), pdf_rect(60, 200, 130, 180)));
  e.Settle();
  ASSERT_EQ(1u, e.reader.uploads.size());
  std::string serial =
      sgsign::Json(e.reader.Payload("signatureFinished"))["serial_number"].toString().toStdString();
  // An empty serial number would make the comparison below pass without proving that a number was
  // sent.
  ASSERT_FALSE(serial.empty());
  EXPECT_EQ("https://ehr.example/upload?id=7&SerialNumber=" + serial, e.reader.uploads[0]);
}

// ------------------------------------------------------------ failures

struct failure_case {
  const char* name;
  int kind;  // 0 token refuses, 1 over-long, 2 no placeholder (unwritable file), 3 unwritable
             // folder
};

// Each row notes the state of the file, the field and the document, makes the signing fail in its
// own way, and then compares everything with what was noted.
TEST(SignFailures, NothingChangesWhenSigningFails) {
  std::vector<failure_case> rows = {
      {"seal refuses", 0}, {"over 20480 digits", 1}, {"target unwritable", 2}};
  for (const failure_case& c : rows) {
    SCOPED_TRACE(c.name);
    std::string input = Form(std::string("fail-") + c.name + ".pdf", {"--lock", "All"});
    std::string before = FileBytes(input);
    env e(input);
    // The user's unsaved fill.
    CRF_InterForm* interForm = RF_GetInterForm(e.doc);
    pdf_form_field* a = interForm->GetPDFInterForm()->GetField(0, W("a"));
    ASSERT_TRUE(a);
    // This value exists in memory alone. It survives if the failed command leaves the open
    // document in place, and would be lost if the file were read in again.
    a->SetFieldValue(W("unsaved"));
    CSG_SignatureField* sig = e.sig("sig");
    ASSERT_TRUE(sig);
    pdf_dictionary* widget = sig->GetWidgetDict();
    int flagsBefore = widget->GetInteger("F", 0);
    pdf_rect rectBefore = widget->GetRect("Rect");
    int records = e.doc->GetModifyRecords().GetCount();
    pdf_dictionary* acroform = e.doc->GetPDFDocument()->GetRoot()->GetDict("AcroForm");
    // The default -1 tells a missing SigFlags entry from one that is 0, so an entry added by the
    // failed signing is noticed.
    int sigFlags = acroform->GetInteger("SigFlags", -1);
    if (c.kind == 0 || c.kind == 1) {
      // Length 0 makes the signer return 0, a refusal. With 20482 it reports success but hands
      // over two hex digits, one byte, more than 20480.
      int length = c.kind == 1 ? 20482 : 0;
      CSG_SignatureSigner::SetRangeSignerForTests([length](const unsigned char*, std::string* hex) {
        if (!length) return 0;
        *hex = std::string(length, 'A');
        return 1;
      });
    }
    std::string folder = SG_PrivateSignFolder().toStdString();
    QStringList filesBefore = QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    // A folder others may enter is never written to (root ignores 0500).
    if (c.kind == 2) ::chmod(folder.c_str(), 0755);
    int result = e.module()->AddSignSignatureByField(e.page_view(), sig);
    // The mode is put back before any check can leave the test, so later rows and tests find the
    // folder private again.
    if (c.kind == 2) ::chmod(folder.c_str(), 0700);
    // The signer set for tests outlives this row, so it is replaced by an empty one at once, ahead
    // of the checks.
    CSG_SignatureSigner::SetRangeSignerForTests(SG_RangeSigner());
    EXPECT_EQ(0, result);
    e.Settle();
    EXPECT_EQ(0, e.reader.reopens);
    EXPECT_EQ(0, e.reader.Count("signatureFinished"));
    EXPECT_TRUE(e.reader.uploads.empty());
    EXPECT_EQ(before, FileBytes(input));
    EXPECT_EQ(input, e.current_path());
    // The document as before the command, the fill kept.
    EXPECT_EQ("unsaved", sgtest::U8(a->GetFieldValue()));
    // The field is looked up again by name, so the checks see what the document holds now rather
    // than what the earlier pointer referred to.
    sig = e.sig("sig");
    ASSERT_TRUE(sig);
    EXPECT_TRUE(sig->IsSimpleField());
    EXPECT_EQ(nullptr, sig->GetWidgetDict()->GetDict("V"));
    EXPECT_EQ(flagsBefore, sig->GetWidgetDict()->GetInteger("F", 0));
    pdf_rect rectAfter = sig->GetWidgetDict()->GetRect("Rect");
    EXPECT_EQ(rectBefore.left, rectAfter.left);
    EXPECT_EQ(rectBefore.top, rectAfter.top);
    EXPECT_EQ(sigFlags, acroform->GetInteger("SigFlags", -1));
    EXPECT_EQ(records, e.doc->GetModifyRecords().GetCount());
    // The lock bits the signature set are gone again.
    EXPECT_FALSE(a->IsReadOnly());
    EXPECT_EQ(nullptr, e.doc->GetPDFDocument()->GetRoot()->GetDict("Perms"));
    // No signed file is left behind.
    QDir dir(QString::fromStdString(folder));
    // The list is compared with the one taken before the command rather than with an empty one, so
    // files left by others don't matter.
    EXPECT_EQ(filesBefore, dir.entryList(QDir::Files));
    if (c.kind == 2) {
      ASSERT_FALSE(e.boxes.empty());
      EXPECT_EQ("Prompt|The file is used by other process and can't be written!", e.boxes.back());
    }
  }
}

// The rectangle command has to create a field before it can sign. When the signer refuses, that
// field must go again, along with what certification adds to the document.
TEST(SignFailures, NewFieldGoesAgainAndCertificationLeavesNoTrace) {
  std::string input = Form("fail-new.pdf", {});
  env e(input);
  CSG_SignatureSigner::SetRangeSignerForTests([](const unsigned char*, std::string*) { return 0; });
  CSG_Signatures* sigs = CSG_Signatures::GetSignatures(e.doc, e.module());
  int count = sigs->Count();
  pdf_dictionary* info = e.doc->GetPDFDocument()->GetInfo();
  EXPECT_EQ(0, e.module()->AddCertifySignature(e.page_view(), pdf_rect(60, 200, 130, 180)));
  CSG_SignatureSigner::SetRangeSignerForTests(SG_RangeSigner());
  // The same signature list is counted before and after, so a field that stayed registered would
  // raise the number.
  EXPECT_EQ(count, sigs->Count());
  EXPECT_EQ(nullptr, e.doc->GetPDFDocument()->GetRoot()->GetDict("Perms"));
  pdf_dictionary* infoAfter = e.doc->GetPDFDocument()->GetInfo();
  // Passes when there is no Info dictionary or when it lacks the key. On failure the message tells
  // whether the document had an Info dictionary before the command.
  EXPECT_TRUE(!infoAfter || !infoAfter->GetElement("RZBH")) << (info != nullptr);
  // The reader's signing flag has to be cleared on the failing path as well.
  EXPECT_EQ(0, e.reader.IsSigning());
}

}  // namespace
