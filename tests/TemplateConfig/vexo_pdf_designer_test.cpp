// The designer frame over a real template: dictionaries from text files,
// the form configuration's XML export, import and embedding, the close
// questions, the selection and preview hooks and the keys. The window is a
// recording host; outside tools (xmllint, qpdf, python3) read the files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../../TemplateConfig/VexoPdfDesigner.h"
#include "../../TemplateConfig/datadef_widget.h"
#include "../../TemplateConfig/field_property_widget.h"
#include "../../TemplateConfig/fields_widget.h"
#include "VexoPDFView.h"
#include "designer_fixture.h"
#include "framework/form/rf_formconfig.h"

namespace {

using docfix::W;

// One object is both the reader that opens documents and the window the frame calls back.
// Questions are answered from a queue, the other calls are counted or kept, and the results a test
// wants are set in the fields beforehand.
class host_reader : public designfix::designer_reader, public IVexoDesignerHost {
 public:
  int MessageBoxWarning(const QString&, const QString& text, QMessageBox::StandardButtons,
                        QMessageBox::StandardButton) override {
    return Answer(text);
  }
  int MessageBoxQuestion(const QString&, const QString& text, QMessageBox::StandardButtons,
                         QMessageBox::StandardButton) override {
    return Answer(text);
  }
  // Counts the call and returns the preset result without writing a file. That is why the
  // temporary cases of the close matrix expect an unchanged file even after a successful Yes.
  bool SaveFrame(VexoPdfDesigner*) override {
    ++saveFrames;
    return saveFrameResult;
  }
  bool IsEmbedded() const override { return embedded; }
  bool UploadFrame(VexoPdfDesigner*) override {
    ++uploads;
    return uploadResult;
  }
  void enableUI(int enable) override { enabled = enable; }
  void ShowPageNumbers(const QString& p, const QString& c) override {
    page = p;
    count = c;
  }
  bool TriggerTool(const QString& tool) override {
    tools << tool;
    return true;
  }
  void OnUpdateToolbarsUI() override { ++toolbarUpdates; }
  int IsFullScreen() const override { return fullScreen; }
  void ShowFullScreen(int on) override { fullScreen = on; }

  // Warnings and questions both come here, so asked holds them in the order they appeared. With
  // the queue empty the answer is Cancel: an unexpected question does not block the run but shows
  // up in the list.
  int Answer(const QString& text) {
    asked << text;
    if (answers.empty()) return QMessageBox::Cancel;
    int a = answers.front();
    answers.pop_front();
    return a;
  }

  std::deque<int> answers;
  QStringList asked;
  QStringList tools;
  bool saveFrameResult = true;
  bool uploadResult = true;
  bool embedded = false;
  int saveFrames = 0;
  int uploads = 0;
  // Starts at -1, which differs from both 0 and 1, so a test can tell that enableUI was called at
  // all.
  int enabled = -1;
  int toolbarUpdates = 0;
  // The frame reads this state through IsFullScreen and changes it through ShowFullScreen, so a
  // test can preset it and look at the outcome.
  int fullScreen = 0;
  QString page, count;
};

// A template in its own folder, open in a frame.
struct frame_fixture {
  explicit frame_fixture(const std::string& name) {
    // The folder belongs to this fixture alone, so a test can move it away or put a file in its
    // place without touching other templates.
    dir = vxtest::ScratchDir() + "/" + name;
    QDir().mkpath(QString::fromStdString(dir));
    std::string made = designfix::WriteForm(name + ".pdf");
    path = dir + "/" + name + ".pdf";
    // QFile::rename does not overwrite, so a template left by an earlier run has to go first.
    QFile::remove(QString::fromStdString(path));
    QFile::rename(QString::fromStdString(made), QString::fromStdString(path));
    // The qualified call runs CRF_Reader's own version directly, without virtual dispatch. The
    // lambda holds this, so the fixture has to stay where it was built. It is set before the
    // document is parsed.
    reader.install = [this](CRF_Document* d) { reader.CRF_Reader::InstallMessageHandlers(d); };
    reader.SetDesignMode(1);
    reader.SetReadOnlyMode(0);
    doc = CRF_Document::ParseFile(&reader, W(path).c_str(), RF_OPEN_LOCAL);
    // A constructor cannot use the ASSERT macros, as they return from the function, so a failed
    // open is reported and the code goes on.
    EXPECT_NE(doc, nullptr);
    frame.reset(new VexoPdfDesigner(&reader));
    frame->resize(1200, 800);
    frame->InitFrame(doc, nullptr);
  }
  ~frame_fixture() {
    // The frame works on the document, so it goes first. CloseFrame leaves the document alive, and
    // it is closed here whether or not a test has closed the frame.
    frame.reset();
    if (doc) CRF_Document::CloseDocument(&reader, doc);
  }
  CRF_FormConfig* Config() { return RF_GetInterForm(doc, 1)->GetFormConfig(); }
  pdf_form_control* Control(const wchar_t* name) {
    return RF_GetInterForm(doc, 1)->GetPDFInterForm()->GetControl(0, vx_wstring(name));
  }
  std::string Write(const std::string& file, const std::string& data) {
    std::string p = dir + "/" + file;
    vxtest::WriteFile(p, data);
    return p;
  }
  // A failed export is reported here, but the path is returned all the same; the reading that
  // follows then fails too.
  std::string Export(const std::string& file) {
    std::string p = dir + "/" + file;
    EXPECT_EQ(1, frame->ExportFormConfig(QString::fromStdString(p)));
    return p;
  }

  // Members are destroyed in reverse order: the context is built first and goes last, and the
  // reader outlives the frame that holds a pointer to it.
  pdfopen::context_scope ctx;
  host_reader reader;
  std::string dir, path;
  CRF_Document* doc = nullptr;
  std::unique_ptr<VexoPdfDesigner> frame;
};

// Without a status pointer the exit code is dropped, and the caller judges the command by its
// output alone.
std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  int rc = vxtest::RunCommand(command, &out);
  if (status) *status = rc;
  return out;
}

// The dictionaries of exported configurations as python3's XML parser
// reads them, one file a line: "name(word(sub),word);name2(...)". One run
// for many files, as the interpreter is slow to start here.
std::vector<std::string> DictTrees(const std::vector<std::string>& xmls) {
  // The script walks the elements recursively: a dictionary Colour with the word Red, which holds
  // Dark red, prints as "Colour(Red(Dark red))". An entry without children prints its bare name,
  // and a file without dictionaries prints an empty line.
  static const char kScript[] =
      "import sys,xml.etree.ElementTree as E\n"
      "def s(e):\n"
      "  k=list(e)\n"
      "  return e.get('name')+('('+','.join(s(c) for c in k)+')' if k else '')\n"
      "for f in sys.argv[1:]:\n"
      "  sys.stdout.write(';'.join(s(d) for d in E.parse(f).getroot().iter('dict'))+'\\n')\n";
  std::string script = vxtest::ScratchDir() + "/dict_tree.py";
  vxtest::WriteFile(script, kScript);
  std::string command = "python3 " + vxtest::ShellQuote(script);
  for (const std::string& xml : xmls) command += " " + vxtest::ShellQuote(xml);
  int rc = 0;
  std::string out = Shell(command, &rc);
  EXPECT_EQ(0, rc) << out;
  std::vector<std::string> trees;
  size_t at = 0;
  // Splits at each line end and keeps empty lines, as they stand for files without dictionaries:
  // "A\n\nB\n" gives "A", "" and "B". Text after the last line end is dropped.
  for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
    trees.push_back(out.substr(at, nl - at));
  EXPECT_EQ(xmls.size(), trees.size()) << out;
  // Brings the list to one entry per file even if the script failed, so callers can index it by
  // case without leaving its range.
  trees.resize(xmls.size());
  return trees;
}

// Error output is discarded, so a file that cannot be parsed gives an empty string. None of the
// tests expects that value, so the comparison fails there.
std::string XPath(const std::string& xml, const std::string& expr) {
  std::string out = Shell("xmllint --xpath " + vxtest::ShellQuote(expr) + " " +
                          vxtest::ShellQuote(xml) + " 2>/dev/null");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// ------------------------------------------------------------ dictionaries

struct dict_case {
  const char* name;
  const char* file;
  std::string data;
  int result;
  const char* tree;
};

TEST(VexoPdfDesignerDicts, TextFilesMakeTheirTrees) {
  const std::string example = "Colour(Red(Dark red),Blue);Size(S)";
  // The column of the first filled cell is the level: in TXT no tab makes a dictionary, one tab a
  // word and two tabs a word below that word. CSV does the same with commas and skips its first
  // line. Quotes do not protect a comma, so "A,B" is cut after the A and the rest is ignored. The
  // zero byte case passes its length, as a plain literal would end at the zero: 14 bytes, the
  // zero, then a tab and Blue make 20.
  const std::vector<dict_case> cases = {
      {"txt crlf", "a.txt", "Colour\r\n\tRed\r\n\t\tDark red\r\n\tBlue\r\nSize\r\n\tS\r\n", 1,
       example.c_str()},
      // Bare LF line ends read as lines too.
      {"txt lf", "b.txt", "Colour\n\tRed\n\t\tDark red\n\tBlue\nSize\n\tS", 1, example.c_str()},
      {"csv upper suffix", "c.CSV",
       "header,,\r\nColour\r\n,Red\r\n,,Dark red\r\n,Blue\r\nSize\r\n,S\r\n", 1, example.c_str()},
      // Columns trimmed; the text after the first filled column is ignored.
      {"trimmed", "d.txt", " Colour \r\n\t  Red \tx\r\n", 1, "Colour(Red)"},
      // Level 3 right after a dictionary is ignored; level 1 is taken again.
      {"too deep", "e.txt", "Colour\r\n\t\t\tDeep\r\n\tRed\r\n\t\tDark red\r\n", 1,
       "Colour(Red(Dark red))"},
      // Words before any dictionary have no parent.
      {"orphan words", "f.txt", "\tRed\r\nColour\r\n\tBlue\r\n", 1, "Colour(Blue)"},
      {"quotes are text", "g.csv", "h\r\n\"A,B\"\r\n,\"x\"\r\n", 1, "\"A(\"x\")"},
      {"csv header only", "h.csv", "Colour\r\n", 1, ""},
      {"blank lines", "i.txt", "\r\n\t\r\nColour\r\n\r\n\tRed\r\n", 1, "Colour(Red)"},
      {"empty file", "j.txt", "", 0, ""},
      // Reading stops at the first zero byte.
      {"zero byte", "k.txt", std::string("Colour\r\n\tRed\r\n\0\tBlue\r\n", 20), 1, "Colour(Red)"},
      {"utf-8", "l.txt", "颜色\r\n\t红\r\n", 1, "颜色(红)"},
  };
  std::vector<std::string> exported;
  for (const dict_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The address difference is the index of the case, which gives each case a folder of its own.
    // It depends on the loop variable being a reference into the vector.
    frame_fixture f(std::string("dict_") + std::to_string(&c - &cases[0]));
    EXPECT_EQ(c.result, f.frame->AddFormDict(QString::fromStdString(f.Write(c.file, c.data))));
    exported.push_back(f.Export("out.xml"));
    EXPECT_TRUE(f.reader.asked.isEmpty());
    // The modified flag is checked just for files that yield a dictionary; for the others the test
    // leaves it open.
    if (*c.tree) {
      EXPECT_TRUE(f.doc->IsModified());
    }
  }
  // One path was added per case, in case order, so tree i belongs to case i. The case name is
  // printed with a mismatch, as the trace of the loop above no longer applies.
  std::vector<std::string> trees = DictTrees(exported);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].tree, trees[i]) << cases[i].name;
}

TEST(VexoPdfDesignerDicts, ExampleTreeAsXmllintReadsIt) {
  for (const char* file : {"x.txt", "x.csv"}) {
    SCOPED_TRACE(file);
    frame_fixture f(std::string("dict_xpath_") + (file[2] == 't' ? "t" : "c"));
    // The third character tells the two names apart: 't' in x.txt and 'c' in x.csv. Both texts
    // describe the same tree, so the same queries must hold for both.
    std::string data = file[2] == 't'
                           ? "Colour\n\tRed\n\t\tDark red\n\tBlue\nSize\n\tS\n"
                           : "h\r\nColour\r\n,Red\r\n,,Dark red\r\n,Blue\r\nSize\r\n,S\r\n";
    ASSERT_EQ(1, f.frame->AddFormDict(QString::fromStdString(f.Write(file, data))));
    std::string xml = f.Export("out.xml");
    EXPECT_EQ("2", XPath(xml, "count(//dict)"));
    EXPECT_EQ("Dark red",
              XPath(xml, "string(//dict[@name='Colour']/word[@name='Red']/word/@name)"));
    // The position in word[2] checks the order as well: Blue has to come second below Colour, with
    // Dark red not counted, as it sits one level deeper.
    EXPECT_EQ("Blue", XPath(xml, "string(//dict[@name='Colour']/word[2]/@name)"));
    EXPECT_EQ("S", XPath(xml, "string(//dict[@name='Size']/word/@name)"));
    EXPECT_EQ("1", XPath(xml, "count(//dict[@name='Size']//word)"));
  }
}

TEST(VexoPdfDesignerDicts, ReplaceQuestion) {
  frame_fixture f("dict_replace");
  ASSERT_EQ(1, f.frame->AddFormDict(
                   QString::fromStdString(f.Write("a.txt", "Colour\r\n\tRed\r\nSize\r\n\tS\r\n"))));
  // No keeps the old dictionary and skips its words up to the next one;
  // Yes replaces.
  f.reader.answers = {QMessageBox::No, QMessageBox::Yes};
  ASSERT_EQ(1, f.frame->AddFormDict(QString::fromStdString(f.Write(
                   "b.txt", "Colour\r\n\tGreen\r\n\t\tPale\r\nSize\r\n\tL\r\nNew\r\n\tN\r\n"))));
  EXPECT_EQ(f.reader.asked,
            QStringList({"Dictionary name \"Colour\" exists. Do you want replace the dictionary?",
                         "Dictionary name \"Size\" exists. Do you want replace the dictionary?"}));
  // Exported now, before the next file changes the configuration, but parsed later together with
  // the second export in one python3 run.
  std::string first = f.Export("out.xml");

  // A name twice in one file asks at its second occurrence.
  f.reader.asked.clear();
  f.reader.answers = {QMessageBox::Yes};
  ASSERT_EQ(1, f.frame->AddFormDict(
                   QString::fromStdString(f.Write("c.txt", "Twice\r\n\tA\r\nTwice\r\n\tB\r\n"))));
  EXPECT_EQ(1, f.reader.asked.size());
  EXPECT_EQ(std::vector<std::string>(
                {"Colour(Red);Size(L);New(N)", "Colour(Red);Size(L);New(N);Twice(B)"}),
            DictTrees({first, f.Export("out2.xml")}));
}

// A generated TXT file of `lines` lines: dictionaries of 99 word lines on
// two levels.
std::string BigDictFile(const std::string& path, int lines) {
  std::string data;
  for (int i = 0; i < lines; ++i) {
    const int at = i % 100;
    if (at == 0)
      data += "Dict" + std::to_string(i / 100);
    else
      data += (at % 3 == 1 ? "\t" : "\t\t") + std::string("Word ") + std::to_string(i);
    data += "\r\n";
  }
  vxtest::WriteFile(path, data);
  return path;
}

TEST(VexoPdfDesignerDicts, LargeFileBesideAwk) {
  // awk counts the dictionary and word lines of the same file; the frame's
  // tree must hold as many. Ten times the lines may cost at most about ten
  // times the time (with room for noise), not a hundred.
  static const char kAwk[] =
      "awk -F'\t' '{for(i=1;i<=NF;i++) if($i ~ /[^ \r]/){ if(i==1) d++; else w++; break}} "
      "END{printf \"%d %d\", d, w}' ";
  // The awk program lets the first field with more than spaces or a carriage return decide: field
  // 1 counts as a dictionary, a later one as a word. For 10000 lines it prints "100 9900", the
  // same form the two XPath counts are joined in below.
  double ms[2] = {0, 0};
  const int sizes[2] = {10000, 100000};
  for (int k = 0; k < 2; ++k) {
    frame_fixture f("dict_big_" + std::to_string(k));
    std::string file = BigDictFile(f.dir + "/big.txt", sizes[k]);
    // The timer covers AddFormDict alone; building the file and opening the template stay outside
    // the measured time.
    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(1, f.frame->AddFormDict(QString::fromStdString(file)));
    ms[k] = timer.nsecsElapsed() / 1e6;
    timer.restart();
    std::string counts = Shell(kAwk + vxtest::ShellQuote(file));
    const double awkMs = timer.nsecsElapsed() / 1e6;
    std::string xml = f.Export("big.xml");
    EXPECT_EQ(counts, XPath(xml, "count(//dict)") + " " + XPath(xml, "count(//word)"));
    // The comparison with awk is printed for information and not checked. The guard avoids a
    // division by zero.
    printf("AddFormDict %d lines: %.1f ms; awk: %.1f ms; ratio %.1f\n", sizes[k], ms[k], awkMs,
           awkMs > 0 ? ms[k] / awkMs : 0);
  }
  // If the small file takes 10 ms, the large one may take up to 350 ms. Linear work needs about
  // 100 ms and quadratic work about 1000 ms, so the limit separates the two. The added 50 ms
  // absorb noise when the times are tiny.
  EXPECT_LT(ms[1], 30 * ms[0] + 50);
}

TEST(VexoPdfDesignerDicts, NothingToReadGivesZero) {
  frame_fixture f("dict_errors");
  // A path that does not exist, a folder in place of a file, XML that breaks off and a target
  // folder that does not exist each give 0, and the checks after them show that the configuration
  // and the modified flag are untouched.
  EXPECT_EQ(0, f.frame->AddFormDict(QString::fromStdString(f.dir + "/missing.txt")));
  EXPECT_EQ(0, f.frame->AddFormDict(QString::fromStdString(f.dir)));
  EXPECT_EQ(0, f.frame->ImportFormConfig(QString::fromStdString(f.dir + "/missing.xml")));
  EXPECT_EQ(0, f.frame->ImportFormConfig(QString::fromStdString(f.Write("bad.xml", "<config"))));
  EXPECT_EQ(0, f.frame->ExportFormConfig(QString::fromStdString(f.dir + "/no/such/dir/x.xml")));
  EXPECT_EQ("0", XPath(f.Export("out.xml"), "count(//dict)"));
  EXPECT_FALSE(f.doc->IsModified());

  host_reader reader;
  // InitFrame is never called here, so this frame has no document. The text file and out.xml are
  // both readable, which leaves the lack of a document as the reason for each 0.
  VexoPdfDesigner empty(&reader);
  std::string txt = f.Write("ok.txt", "Colour\r\n");
  EXPECT_EQ(0, empty.AddFormDict(QString::fromStdString(txt)));
  EXPECT_EQ(0, empty.ImportFormConfig(QString::fromStdString(f.dir + "/out.xml")));
  EXPECT_EQ(0, empty.ExportFormConfig(QString::fromStdString(f.dir + "/none.xml")));
  EXPECT_EQ(0, empty.CloseFrame());
}

// ------------------------------------------------------------ configuration XML

TEST(VexoPdfDesignerConfig, ExportImportAndEmbed) {
  frame_fixture a("config_a");
  // The names hold characters that XML must escape, namely angle brackets, an ampersand and
  // quotes. Written out raw, they would make the xmllint check below fail.
  ASSERT_EQ(1, a.frame->AddFormDict(QString::fromStdString(a.Write(
                   "d.txt", "Colour\r\n\tRed <&>\r\n\t\t\"Dark\" red\r\nSize\r\n\tS\r\n"))));
  a.Config()->AddField(L"txt");
  std::string exported = a.Export("config.xml");
  int rc = -1;
  std::string lint = Shell("xmllint --noout " + vxtest::ShellQuote(exported) + " 2>&1", &rc);
  EXPECT_EQ(0, rc) << lint;

  // Imported into another template and exported again: the same file.
  frame_fixture b("config_b");
  ASSERT_EQ(1, b.frame->ImportFormConfig(QString::fromStdString(exported)));
  EXPECT_TRUE(b.doc->IsModified());
  // Comparing the bytes of both exports shows that the import loses nothing the export writes,
  // including the order of the entries and the field added above.
  std::string again = b.Export("again.xml");
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(exported) + " " +
                                  vxtest::ShellQuote(again)));

  // The source view shows the configuration; after a save the embedded
  // file holds the same bytes.
  b.frame->ShowSourceCode(1);
  EXPECT_TRUE(b.frame->IsSourceCodeShown());
  // Taken before the frame is closed, as this text is the reference for the file embedded by the
  // save.
  const QString shown = b.frame->GetSourceEdit()->toPlainText();
  EXPECT_EQ(shown, b.frame->FormConfigText());
  // The import has modified the document, so CloseFrame asks whether to save; Yes writes the
  // configuration into the PDF.
  b.reader.answers = {QMessageBox::Yes};
  ASSERT_EQ(1, b.frame->CloseFrame());
  std::string view = b.Write("view.xml", shown.toStdString());
  std::string attached = b.dir + "/attached.xml";
  EXPECT_EQ(0,
            vxtest::RunCommand("qpdf --show-attachment=__tabrix_config__.xml " +
                               vxtest::ShellQuote(b.path) + " > " + vxtest::ShellQuote(attached)));
  EXPECT_EQ(0, vxtest::RunCommand("cmp " + vxtest::ShellQuote(view) + " " +
                                  vxtest::ShellQuote(attached)));
  // qpdf exits with a nonzero status for warnings as well as errors, so the saved file has to pass
  // without either.
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(b.path) + " >/dev/null"));
  // The frame is closed by now, and its source view can still be switched off.
  b.frame->ShowSourceCode(0);
  EXPECT_FALSE(b.frame->IsSourceCodeShown());
}

// ------------------------------------------------------------ closing

struct close_case {
  const char* name;
  bool modified, uploadNeeded, temporary, fromURL, embedded;
  std::vector<int> answers;
  // saveWorks has two uses: it is the result of the window's SaveFrame, and for a file that is not
  // temporary a false value makes its folder unwritable. uploadWorks is the result of UploadFrame.
  bool saveWorks, uploadWorks;
  // expected
  QStringList asked;
  int closed;
  int saveFrames, uploads;
  bool saved;  // the dictionary reached the file
  bool uploadNeededAfter;
};

const char kAskSave[] = "Do you want to save before closing?";
const char kAskNew[] = "Save file as a new file";
const char kFailed[] = "Save file failed!";

TEST(VexoPdfDesignerClose, Matrix) {
  const int Y = QMessageBox::Yes, N = QMessageBox::No, C = QMessageBox::Cancel;
  // In "local save fails" the document is modified and Yes takes the one queued answer. The write
  // fails, the failure message finds the queue empty and gets Cancel, and the close is refused
  // with 0. A failed upload leaves the upload flag set. In "shell url upload needed" the flag was
  // set beforehand and is expected to be still set after a successful upload.
  const std::vector<close_case> cases = {
      {"local yes", 1, 0, 0, 0, 0, {Y}, 1, 1, {kAskSave}, 1, 0, 0, true, false},
      {"local no", 1, 0, 0, 0, 0, {N}, 1, 1, {kAskSave}, 1, 0, 0, false, false},
      {"local cancel", 1, 0, 0, 0, 0, {C}, 1, 1, {kAskSave}, 0, 0, 0, false, false},
      {"local unchanged", 0, 0, 0, 0, 0, {}, 1, 1, {}, 1, 0, 0, false, false},
      {"local save fails", 1, 0, 0, 0, 0, {Y}, 0, 1, {kAskSave, kFailed}, 0, 0, 0, false, false},
      {"local upload needed", 0, 1, 0, 0, 0, {N}, 1, 1, {kAskSave}, 1, 0, 0, false, true},
      {"local in the shell", 1, 0, 0, 0, 1, {Y}, 1, 1, {kAskSave}, 1, 0, 0, true, false},
      // A temporary download is saved by the window, which asks a path.
      {"temporary yes", 0, 0, 1, 0, 0, {Y}, 1, 1, {kAskNew}, 1, 1, 0, false, false},
      {"temporary save fails", 0, 0, 1, 0, 0, {Y}, 0, 1, {kAskNew, kFailed}, 0, 1, 0, false, false},
      {"temporary no", 0, 0, 1, 0, 0, {N}, 1, 1, {kAskNew}, 1, 0, 0, false, false},
      // Opened by URL: asked outside the shell, Yes uploads.
      {"url yes", 1, 0, 0, 1, 0, {Y}, 1, 1, {kAskSave}, 1, 0, 1, false, false},
      {"url no", 1, 0, 0, 1, 0, {N}, 1, 1, {kAskSave}, 1, 0, 0, false, false},
      {"url cancel", 1, 0, 0, 1, 0, {C}, 1, 1, {kAskSave}, 0, 0, 0, false, false},
      {"url upload fails", 1, 0, 0, 1, 0, {Y}, 1, 0, {kAskSave, kFailed}, 0, 0, 1, false, true},
      {"url temporary unchanged", 0, 0, 1, 1, 0, {}, 1, 1, {}, 1, 0, 0, false, false},
      // In the shell: uploaded unasked, closed only when the server took it.
      {"shell url upload", 1, 0, 0, 1, 1, {}, 1, 1, {}, 1, 0, 1, false, false},
      {"shell url upload fails", 1, 0, 0, 1, 1, {}, 1, 0, {}, 0, 0, 1, false, true},
      {"shell url upload needed", 0, 1, 0, 1, 1, {}, 1, 1, {}, 1, 0, 1, false, true},
      {"shell url unchanged", 0, 0, 0, 1, 1, {}, 1, 1, {}, 1, 0, 0, false, false},
  };
  for (const close_case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_fixture f(std::string("close_") + std::to_string(&c - &cases[0]));
    std::string before;
    // Read before anything changes, so the comparison at the end shows whether closing wrote to
    // the template.
    ASSERT_TRUE(vxtest::ReadFile(f.path, &before));
    if (c.modified) {
      // A dictionary without words is enough to modify the document, and its name is searched for
      // in the embedded file after a save.
      ASSERT_EQ(1, f.frame->AddFormDict(QString::fromStdString(f.Write("d.txt", "Colour\r\n"))));
      ASSERT_TRUE(f.doc->IsModified());
    }
    if (c.uploadNeeded) f.doc->SetUploadNeeded(1);
    f.doc->m_bTempFile = c.temporary;
    if (c.fromURL) f.doc->m_wsSourceURL = L"https://example.test/form.pdf";
    f.reader.embedded = c.embedded;
    f.reader.answers.assign(c.answers.begin(), c.answers.end());
    f.reader.saveFrameResult = c.saveWorks;
    f.reader.uploadResult = c.uploadWorks;
    // Temporary files are left out, as their save goes through the window, where saveFrameResult
    // alone makes it fail.
    if (!c.saveWorks && !c.temporary) {
      // The folder goes and a file takes its name: no write can succeed.
      ASSERT_EQ(0, vxtest::RunCommand("mv " + vxtest::ShellQuote(f.dir) + " " +
                                      vxtest::ShellQuote(f.dir + ".gone") + " && touch " +
                                      vxtest::ShellQuote(f.dir)));
    }

    EXPECT_EQ(c.closed, f.frame->CloseFrame());
    EXPECT_EQ(c.asked, f.reader.asked);
    EXPECT_EQ(c.saveFrames, f.reader.saveFrames);
    EXPECT_EQ(c.uploads, f.reader.uploads);
    EXPECT_EQ(c.uploadNeededAfter, f.doc->m_bUploadNeeded != 0);
    // A completed close detaches the frame from the document; after a refused one the document
    // still points to the same frame.
    EXPECT_EQ(c.closed ? nullptr : static_cast<CRF_PdfFrame*>(f.frame.get()), f.doc->m_pFrame);
    // The file has to go before the folder can take its name back. Without this the template could
    // not be read below.
    if (!c.saveWorks && !c.temporary) {
      QFile::remove(QString::fromStdString(f.dir));
      QDir().rename(QString::fromStdString(f.dir + ".gone"), QString::fromStdString(f.dir));
    }
    std::string after;
    ASSERT_TRUE(vxtest::ReadFile(f.path, &after));
    EXPECT_EQ(c.saved, after != before);
    if (c.saved) {
      std::string out;
      EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(f.path) + " 2>&1", &out))
          << out;
      // A valid PDF alone does not prove the save, so the embedded configuration must hold the new
      // dictionary too.
      EXPECT_NE(std::string::npos,
                Shell("qpdf --show-attachment=__tabrix_config__.xml " + vxtest::ShellQuote(f.path))
                    .find("name=\"Colour\""));
    }
    // A refused close leaves a working frame behind.
    if (!c.closed) {
      EXPECT_FALSE(f.frame->GetFilePath().isEmpty());
    }
  }
}

// ------------------------------------------------------------ selection, preview, keys

TEST(VexoPdfDesignerFrame, SelectionFollowsTheDocument) {
  frame_fixture f("select");
  pdf_form_control* txt = f.Control(L"txt");
  ASSERT_NE(txt, nullptr);
  f.frame->SetSelectedControl(txt);
  EXPECT_EQ(txt, f.frame->GetSelectedControl());
  // The property panel works with widgets and the selection with controls, so the form is asked
  // for the widget of the control.
  EXPECT_EQ(f.frame->GetPropertyWidget()->GetCurrentWidget(),
            RF_GetInterForm(f.doc, 1)->GetWidget(txt));

  // A control of another document is ignored.
  frame_fixture other("select_other");
  f.frame->SetSelectedControl(other.Control(L"chk"));
  EXPECT_EQ(txt, f.frame->GetSelectedControl());

  // After renames the property panel follows the new control.
  pdf_form_control* rich = f.Control(L"rich");
  // The two arrays are parallel: each old control is replaced by the new one at the same index.
  // Here txt is the selected control and rich takes its place, which the panel has to follow
  // without a new selection.
  vx_array_tmpl<pdf_form_control*> olds, news;
  olds.Add(txt);
  news.Add(rich);
  f.frame->UpdateControls(olds, news);
  EXPECT_EQ(f.frame->GetPropertyWidget()->GetCurrentWidget(),
            RF_GetInterForm(f.doc, 1)->GetWidget(rich));

  f.frame->SetSelectedControl(nullptr);
  EXPECT_EQ(nullptr, f.frame->GetSelectedControl());
}

TEST(VexoPdfDesignerFrame, PreviewCopyFindsItsWidgets) {
  frame_fixture f("preview");
  pdf_form_control* chk = f.Control(L"chk");
  // No copy yet: a click changes nothing.
  f.frame->fieldTreeWidget_widgetClicked(chk);
  EXPECT_EQ(nullptr, f.frame->GetPreviewDocument());

  CRF_Document* copy = CRF_Document::ParseCopyedVersion(&f.reader, f.doc);
  ASSERT_NE(copy, nullptr);
  // The copy is handed to the frame; the test itself closes neither this one nor the second.
  f.frame->RefreshPreviewByDocument(copy);
  f.frame->EnablePreviewMode(true);
  EXPECT_TRUE(f.frame->IsPreviewShown());
  CRF_Widget* found = RF_FindControlByControlInOldDocument(copy, chk->GetWidget());
  ASSERT_NE(found, nullptr);
  // The copy keeps the object numbers of the original, so equal numbers identify the same widget.
  // The next check makes sure that it is the copy's own object and not the one of the edited
  // document.
  EXPECT_EQ(chk->GetWidget()->GetObjNum(), found->GetAnnotDict()->GetObjNum());
  EXPECT_NE(RF_GetInterForm(f.doc, 1)->GetWidget(chk), found);
  // A null widget or a null document gives null, so callers may pass on what they have without
  // checking it first.
  EXPECT_EQ(nullptr, RF_FindControlByControlInOldDocument(copy, nullptr));
  EXPECT_EQ(nullptr, RF_FindControlByControlInOldDocument(nullptr, chk->GetWidget()));

  f.frame->EnablePreviewMode(false);
  EXPECT_FALSE(f.frame->IsPreviewShown());
  // The hidden copy still follows the field list.
  f.frame->fieldTreeWidget_widgetClicked(chk);
  EXPECT_EQ(static_cast<CRF_Annot*>(found), copy->GetSelectedAnnot());
  f.frame->fieldTreeWidget_widgetClicked(nullptr);
  EXPECT_EQ(nullptr, copy->GetSelectedAnnot());

  // A second copy replaces the first.
  CRF_Document* second = CRF_Document::ParseCopyedVersion(&f.reader, f.doc);
  f.frame->RefreshPreviewByDocument(second);
  EXPECT_EQ(second, f.frame->GetPreviewDocument());
}

TEST(VexoPdfDesignerFrame, KeysPanelsAndPageNumbers) {
  frame_fixture f("keys");
  f.frame->show();
  auto press = [&](int key) {
    // sendEvent delivers the key at once and returns when it is handled, so the event can live on
    // the stack and the checks can follow directly.
    QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier, QString());
    QCoreApplication::sendEvent(f.frame.get(), &e);
  };
  press(Qt::Key_1);
  EXPECT_EQ(QStringList({"tool_field_select"}), f.reader.tools);
  // The starting mode is read instead of assumed: the first press must change it, and the second
  // must bring it back.
  const int before = f.reader.GetFieldLabelMode();
  press(Qt::Key_2);
  EXPECT_NE(before, f.reader.GetFieldLabelMode());
  press(Qt::Key_2);
  EXPECT_EQ(before, f.reader.GetFieldLabelMode());
  EXPECT_GE(f.reader.toolbarUpdates, 2);

  // The source view's keys: F11 toggles full screen, Escape leaves it.
  struct full_case {
    int key;
    int before, after;
  };
  for (const full_case& k : std::vector<full_case>{{Qt::Key_F11, 0, 1},
                                                   {Qt::Key_F11, 1, 0},
                                                   {Qt::Key_Escape, 1, 0},
                                                   {Qt::Key_Escape, 0, 0}}) {
    // The state is preset for each case, so no case depends on the one before. Escape from 0 stays
    // at 0, which shows that it leaves full screen and does not toggle it.
    f.reader.fullScreen = k.before;
    QKeyEvent e(QEvent::KeyPress, k.key, Qt::NoModifier, QString());
    QCoreApplication::sendEvent(f.frame->GetSourceEdit(), &e);
    EXPECT_EQ(k.after, f.reader.fullScreen) << k.key << " from " << k.before;
  }

  struct mode_case {
    RF_RPanelMode mode;
    bool property, datadef;
  };
  // Mode 1 shows the property panel alone and mode 2 the data definition panel alone. Both 7 and 0
  // show the two together, so 0 does not mean that they are hidden.
  for (const mode_case& m : std::vector<mode_case>{
           {1, true, false}, {2, false, true}, {7, true, true}, {0, true, true}}) {
    f.frame->SetRightPanelMode(m.mode);
    EXPECT_EQ(m.mode, f.frame->GetRightPanelMode());
    // isHidden reads the widget's own flag, while isVisible would also depend on whether its
    // parents are shown.
    EXPECT_EQ(m.property, !f.frame->GetPropertyWidget()->isHidden()) << m.mode;
    EXPECT_EQ(m.datadef, !f.frame->GetDataDefWidget()->isHidden()) << m.mode;
  }

  f.frame->UpdateUI();
  EXPECT_EQ(1, f.reader.enabled);
  EXPECT_EQ("1", f.reader.page);
  EXPECT_EQ("2", f.reader.count);
  EXPECT_EQ(QString::fromStdString(f.path), f.frame->GetFilePath());
  EXPECT_EQ(static_cast<CRF_DocView*>(f.frame->GetMainView()), f.frame->GetPDFView());
  f.frame->SetScrollBarPos(1, 0);
  EXPECT_EQ(0, f.frame->GetScrollBarPos(1));

  // The page area shows the page (not one flat colour); the source view
  // its XML. VX_SHOT_DIR keeps the pictures for a look.
  f.frame->show();
  // Lets the pending layout and paint events run, so the picture is taken of a window that is laid
  // out.
  QCoreApplication::processEvents();
  QImage page = f.frame->GetMainView()->grab().toImage();
  ASSERT_FALSE(page.isNull());
  // Every seventh pixel in both directions is enough to find a second colour, and it keeps the
  // number of pixel calls low.
  QSet<QRgb> colours;
  for (int y = 0; y < page.height(); y += 7)
    for (int x = 0; x < page.width(); x += 7) colours.insert(page.pixel(x, y));
  EXPECT_GT(colours.size(), 1);
  const QByteArray shots = qgetenv("VX_SHOT_DIR");
  if (!shots.isEmpty()) f.frame->grab().save(QString::fromUtf8(shots) + "/designer_frame.png");
  // Puts a known word into the configuration, which is then looked for in the XML of the source
  // view.
  ASSERT_EQ(1,
            f.frame->AddFormDict(QString::fromStdString(f.Write("d.txt", "Colour\r\n\tRed\r\n"))));
  f.frame->ShowSourceCode(1);
  QCoreApplication::processEvents();
  // Here isVisible is right, as the frame has been shown: the source view must have taken the
  // place of the page area on screen.
  EXPECT_TRUE(f.frame->GetSourceEdit()->isVisible());
  EXPECT_FALSE(f.frame->GetMainView()->isVisible());
  EXPECT_TRUE(f.frame->GetSourceEdit()->toPlainText().contains("<word name=\"Red\"/>"));
  if (!shots.isEmpty()) f.frame->grab().save(QString::fromUtf8(shots) + "/designer_source.png");
}

}  // namespace
