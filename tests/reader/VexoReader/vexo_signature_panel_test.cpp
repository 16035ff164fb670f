// The signatures panel over forms signed by our signing (rows against
// pdfsig), the tip strip's sentences, the source data against qpdf and
// xmllint, the private folder of shown XML texts, and the certificate
// dialog against openssl.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeWidgetItem>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QPainter>
#include "../modules/Signature/sg_sign_env.h"
#include "Signature/SG_CertPropertiesDlg.h"
#include "Signature/SG_Clear.h"
#include "Signature/SG_ModifyDetector.h"
#include "Signature/SG_Signature.h"
#include "Signature/SG_SignaturePropertiesDlg.h"
#include "Signature/SG_Verify.h"
#include "VexoSignatureWidget.h"
#include "VexoXmlText.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_sourcedata.h"
#include "framework/reader/rf_doctips.h"
#include "framework/security/rf_cert_pcks11.h"
#include "test_source.h"
#include "vexoDocumentTip.h"
#include "vexo_window_fixture.h"
#include "vx/vx_xml2.h"

namespace {

using sgtest::W;
using vxtest::ShellQuote;

// The command is quoted as one word for bash, so callers may use pipes, cd and shell functions
// freely. A non-zero exit fails the test through EXPECT and prints the command, yet the output
// still comes back and the test goes on. For a pipeline bash reports the status of its last part,
// so a failure earlier in the pipe shows through what the last part makes of its input. The
// trailing newline stays in the result.
std::string Sh(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand("bash -c " + ShellQuote(cmd), &out)) << cmd;
  return out;
}

// Texts come from column 0 in display order, so a comparison with a whole list checks the order of
// the rows as well as their wording.
QStringList TopTexts(QTreeWidget* tree) {
  QStringList texts;
  for (int i = 0; i < tree->topLevelItemCount(); i++) texts << tree->topLevelItem(i)->text(0);
  return texts;
}

// QImage's comparison takes the pixel format into account, so both sides of a comparison go
// through one format first. The premultiplied one also makes fully transparent pixels equal,
// whatever colour they carried before.
QImage Pixels(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Which resource picture an item shows: its pixels equal that picture's.
int IconNumber(QTreeWidgetItem* item) {
  // The icon is drawn at the first size it offers, so that no scaling changes its pixels before
  // the comparison. An icon that lists no size is asked for 32 by 32 instead.
  QImage shown =
      Pixels(item->icon(0).pixmap(item->icon(0).availableSizes().value(0, QSize(32, 32))));
  // The numbers 0 to 8 except 4 are tried in order and the first equal picture wins. The tests
  // below read 2 as not yet verified, 3 as a valid approval, 7 as a valid certification, 6 as
  // invalid and 8 as cleared.
  for (int k = 0; k <= 8; k++)
    if (k != 4 && Pixels(SG_GetDefaultIcon(k)) == shown) return k;
  // No picture matched. Since -1 is not an icon number, a test that expects a particular icon
  // fails here with a clear value.
  return -1;
}

// Returns the first top-level row with the prefix, or null, which callers check before they use
// the row. Prefixes such as "Rev.1: " include the colon and the space, so that a row "Rev.10: "
// could not match by accident.
QTreeWidgetItem* Top(QTreeWidget* tree, const QString& prefix) {
  for (int i = 0; i < tree->topLevelItemCount(); i++)
    if (tree->topLevelItem(i)->text(0).startsWith(prefix)) return tree->topLevelItem(i);
  return nullptr;
}

// A null item gives an empty list, so the result of Top can be passed straight in: a missing row
// then fails the comparison instead of crashing the test. Direct children alone are listed; deeper
// rows need another call on the child.
QStringList ChildTexts(QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; item && i < item->childCount(); i++) texts << item->child(i)->text(0);
  return texts;
}

// ------------------------------------------------------------ tip strip

struct tip_case {
  // One row of the table: the facts given, then the sentence, the end of the icon path and the
  // four button flags expected. The flags are ints because the composed tip holds them as 0 or 1
  // and EXPECT_EQ compares them directly.
  const char* name;
  RF_DocTipFacts facts;
  const char* text;
  const char* icon;  // suffix
  int sig, highlight, hide, back;
};

TEST(DocumentTip, SentencesIconsAndButtons) {
  // Positional arguments keep each table row short; the order is parent, signed version,
  // attachment, signed count, unverified, all valid, problem kind, fields to fill, annotations to
  // hide. Rows that expect no problem sentence pass -1 as the problem kind, because 0 could be
  // read as a kind.
  auto facts = [](int parent, int version, int attach, int count, int unverified, int valid,
                  int problem, int fill, int annots) {
    RF_DocTipFacts f;
    f.hasParent = parent;
    f.signedVersion = version;
    f.attachment = attach;
    f.signedCount = count;
    f.unverified = unverified;
    f.allValid = valid;
    f.problemKind = problem;
    f.fieldsToFill = fill;
    f.canHideAnnots = annots;
    return f;
  };
  // Most rows switch on one situation, so that a wrong sentence points at one fact. The last row
  // combines three: the sentences follow one another without a space between them, three buttons
  // show, and the icon is that of the signatures, not of the form or the annotations.
  const tip_case cases[] = {
      {"nothing", facts(0, 0, 0, 0, 0, 0, -1, 0, 0), "", "", 0, 0, 0, 0},
      {"signed version", facts(1, 1, 0, 0, 0, 0, -1, 0, 0), "This is a signature version document.",
       "attachment/attachment_open.png", 0, 0, 0, 1},
      {"attachment", facts(1, 0, 1, 0, 0, 0, -1, 0, 0), "This is an attachment.",
       "attachment/attachment_open.png", 0, 0, 0, 1},
      {"unverified", facts(0, 0, 0, 2, 1, 0, -1, 0, 0),
       "At least one signature requires validating.", "signature/signature_uncheck.png", 1, 0, 0,
       0},
      {"all valid", facts(0, 0, 0, 2, 0, 1, -1, 0, 0), "Signed and all signatures are valid.",
       "signature/signature_valid.png", 1, 0, 0, 0},
      {"problem 7", facts(0, 0, 0, 1, 0, 0, 7, 0, 0), "At least one signature problem.",
       "signature/signature_unknown.png", 1, 0, 0, 0},
      {"problem 8", facts(0, 0, 0, 1, 0, 0, 8, 0, 0), "At least one signature problem.",
       "signature/signature_unknown.png", 1, 0, 0, 0},
      {"invalid", facts(0, 0, 0, 1, 0, 0, 2, 0, 0), "At least one signature is invalid.",
       "signature/signature_invalid.png", 1, 0, 0, 0},
      {"fields", facts(0, 0, 0, 0, 0, 0, -1, 1, 0), "There are some form fields needed to fill.",
       "form/form.png", 0, 1, 0, 0},
      {"annots", facts(0, 0, 0, 0, 0, 0, -1, 0, 1), "Can Hide Annots.", "View_HideAnnot.png", 0, 0,
       1, 0},
      {"signed and fields: icon of the signatures", facts(0, 0, 0, 1, 0, 1, -1, 1, 1),
       "Signed and all signatures are valid.There are some form fields needed to fill.Can Hide "
       "Annots.",
       "signature/signature_valid.png", 1, 1, 1, 0},
  };
  for (const tip_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The composition needs nothing but the facts, so the wording can be checked here without a
    // document, a reader or a widget.
    RF_DocTip tip = RF_ComposeDocumentTip(c.facts);
    EXPECT_EQ(c.text, tip.text.toStdString());
    // The strip is to be shown exactly when there is a sentence: the row "nothing" has an empty
    // text and expects show to be 0, and the other rows expect it to be set.
    EXPECT_EQ(*c.text != 0, tip.show != 0);
    // The icon is compared by its ending, which leaves the resource prefix open. A row with an
    // empty suffix skips the check, so for "nothing" the icon is left unspecified.
    if (*c.icon) {
      EXPECT_TRUE(tip.icon.endsWith(QLatin1String(c.icon))) << tip.icon.toStdString();
    }
    EXPECT_EQ(c.sig, tip.signatureButton);
    EXPECT_EQ(c.highlight, tip.highlightButton);
    EXPECT_EQ(c.hide, tip.hideAnnotsButton);
    EXPECT_EQ(c.back, tip.backButton);
  }
}

TEST(DocumentTip, StripShowsWhatItIsTold) {
  vexoDocumentTip strip(nullptr, QString(), QString());
  strip.resize(800, 45);
  // The strip has to be shown before the buttons are checked: isVisible is false for a child of a
  // hidden widget, so without this the two buttons that are switched on would read as hidden, and
  // the checks on the other two would prove nothing.
  strip.show();
  strip.SetImage(L":/VexoReader/Resources/signature/signature_valid.png");
  strip.setText(L"<b>x</b>");
  strip.showSignatureButton(1);
  strip.showHighlightFieldsButton(0);
  strip.showHideAnnotButton(0);
  strip.showBackMainFileButton(1);
  // The markup comes back as it was set, so a caller can read the strip's sentence without the
  // label's rendering getting in between.
  EXPECT_EQ("<b>x</b>", strip.Text().toStdString());
  EXPECT_TRUE(strip.m_pSignaturePanel->isVisible());
  EXPECT_FALSE(strip.m_pHighlightField->isVisible());
  EXPECT_FALSE(strip.m_pHideAnnots->isVisible());
  EXPECT_TRUE(strip.m_pBackMainFile->isVisible());
  EXPECT_EQ(Pixels(QPixmap(":/VexoReader/Resources/signature/signature_valid.png")),
            Pixels(strip.Image()));
}

// ------------------------------------------------------------ XML texts

TEST(XmlText, PrivateFolderFilesAndCleanup) {
  // The opener is replaced by one that collects the URLs and reports success, so no desktop
  // program starts. It holds a reference to this local list, which is why the test takes it out
  // again with a null opener at its end.
  std::vector<QUrl> opened;
  VexoSetXmlTextOpener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });
  // Empty bytes are refused before anything is opened, hence the check that the list stayed empty
  // as well.
  EXPECT_FALSE(VexoShowXmlText(QByteArray()));
  EXPECT_TRUE(opened.empty());
  // The array holds a control character and a byte that is not valid UTF-8, so a detour through a
  // text type would alter it. The size less one drops the terminating zero: 3 + 2 + 4 = 9 bytes
  // are written and must be read back unchanged.
  const char raw[] = "<a>\x01\xff</a>";
  QByteArray bytes(raw, sizeof raw - 1);
  ASSERT_TRUE(VexoShowXmlText(bytes));
  ASSERT_EQ(1u, opened.size());
  QString path = opened[0].toLocalFile();
  QString folder = QFileInfo(path).absolutePath();
  struct stat st;
  ASSERT_EQ(0, stat(QFile::encodeName(folder).constData(), &st));
  // Masking with 0777 cuts the file type off the mode and leaves the permission bits. The folder
  // must be open to its owner alone (0700), and the text in it readable and writable by the owner
  // alone (0600), since shown XML can hold the contents of a form.
  EXPECT_EQ(0700u, st.st_mode & 0777);
  EXPECT_EQ(getuid(), st.st_uid);
  ASSERT_EQ(0, stat(QFile::encodeName(path).constData(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(bytes, file.readAll());
  VexoRemoveXmlTextFolder();
  EXPECT_FALSE(QDir(folder).exists());
  // A reader process that ends leaves no folder behind: this binary runs
  // the helper below on its own and reports the folder it wrote into.
  std::string out;
  // The link in /proc names the running test binary, so the child process runs this same build.
  // The helper test has the DISABLED_ prefix to keep it out of normal runs; the extra flag lets
  // the filter reach it, and the offscreen platform spares it a display.
  std::string self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe")).toStdString();
  ASSERT_EQ(0, vxtest::RunCommand(
                   "QT_QPA_PLATFORM=offscreen " + ShellQuote(self) +
                       " --gtest_also_run_disabled_tests --gtest_filter=XmlTextChild.* 2>&1",
                   &out));
  std::string marker = "xml folder: ";
  size_t at = out.find(marker);
  ASSERT_NE(std::string::npos, at) << out;
  // The folder is the rest of the marker's line: for "xml folder: /tmp/x" and a newline this cuts
  // out "/tmp/x".
  std::string written = out.substr(at + marker.size(), out.find('\n', at) - at - marker.size());
  // An empty path must be ruled out first, because QDir takes an empty path as the working
  // directory, and the next check would then look at the wrong folder.
  EXPECT_FALSE(written.empty());
  EXPECT_FALSE(QDir(QString::fromStdString(written)).exists()) << written;
  VexoSetXmlTextOpener(nullptr);
}

TEST(XmlTextChild, DISABLED_WritesAndEnds) {
  // The helper writes a text and leaves the folder alone on purpose: it does not call the removal
  // function, so the parent's check that the folder is gone tests what happens when the process
  // ends. The printed line is how the parent learns the path.
  QString path = VexoWriteXmlText("<x/>");
  ASSERT_FALSE(path.isEmpty());
  ASSERT_TRUE(QFileInfo::exists(path));
  printf("xml folder: %s\n", QFile::encodeName(QFileInfo(path).absolutePath()).constData());
}

// ------------------------------------------------------------ source data

struct rtf_case {
  // The input HTML and the records expected from it, the latter written in canonical XML so that a
  // plain string comparison is enough.
  const char* name;
  const char* html;
  const char* xml;
};

TEST(SourceData, RecordsFromHtml) {
  // The rows fix how form-data turns into records. Strings and numbers beside "fields" become
  // params, while the object "o" is left out. In an entry of "fields", "value" becomes the
  // element's text and other keys become attributes, a null value an empty one; a null entry is
  // skipped. When "fields" is an object instead of an array, the list comes out empty. Nested
  // elements give records side by side, not one inside the other.
  const rtf_case cases[] = {
      {"empty", "", "<out></out>"},
      {"params and fields",
       "<p form-data='{\"id\":\"7\",\"n\":2,\"o\":{},\"fields\":[{\"name\":\"a\",\"value\":\"x\"},"
       "null,{\"k\":null}]}'>t</p>",
       "<out><emr_record><params><param name=\"id\">7</param><param name=\"n\">2</param></params>"
       "<emr_fields><emr_field name=\"a\">x</emr_field><emr_field k=\"\"></emr_field>"
       "</emr_fields></emr_record></out>"},
      {"fields an object", "<div form-data='{\"id\":\"1\",\"fields\":{\"a\":1}}'></div>",
       "<out><emr_record><params><param name=\"id\">1</param></params><emr_fields></emr_fields>"
       "</emr_record></out>"},
      {"malformed drops the subtree",
       "<div form-data='{bad'><span form-data='{\"id\":\"2\"}'></span></div>", "<out></out>"},
      {"nested both added",
       "<div form-data='{\"id\":\"1\"}'><span form-data='{\"id\":\"2\"}'></span></div>",
       "<out><emr_record><params><param name=\"id\">1</param></params><emr_fields></emr_fields>"
       "</emr_record><emr_record><params><param name=\"id\">2</param></params><emr_fields>"
       "</emr_fields></emr_record></out>"},
  };
  VXXML2_Init();
  for (const rtf_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document for each row keeps the records of one case out of the next. The root is
    // attached before the records are built, so they are already part of the document that is
    // turned into canonical text.
    std::unique_ptr<vxi_xml2_doc> xml(vxi_xml2_doc::Create());
    vxi_xml2_node* out = vxi_xml2_node::Create("out");
    xml->SetRootElement(out);
    RF_SDBuildRTFRecords(out, vx_string(c.html));
    EXPECT_EQ(c.xml, std::string(RF_CanonicalXML(xml.get()).c_str()));
  }
}

// A form with Info strings (one with markup characters), a number entry
// and, optionally, a stored DataRecords stream.
std::string InfoForm(const std::string& name, bool stored) {
  // The form comes from the fixture tool, and the script then appends an incremental update to it.
  // New objects are numbered from the old /Size: with /Size 20 the Info dictionary becomes object
  // 20, the stored stream object 21 and the new /Size 22; without a stored stream the new /Size is
  // 21.
  std::string base = sgtest::Fixture(name + ".base.pdf", "form --nosig");
  std::string out = vxtest::ScratchDir() + "/" + name;
  std::string script = vxtest::ScratchDir() + "/" + name + ".py";
  // The last /Size, startxref and /Root in the file are taken, since those of an older section may
  // come before them. The old startxref goes into /Prev, which keeps the earlier objects
  // reachable. The Info mixes strings with a number and a name, so a test can see that strings
  // alone become metadata, and the stored body ends in a carriage return and newline, which a text
  // conversion would change.
  vxtest::WriteFile(script,
                    "import sys,re\n"
                    "d=open(sys.argv[1],'rb').read()\n"
                    "n=int(re.findall(rb'/Size (\\d+)',d)[-1])\n"
                    "xref=int(re.findall(rb'startxref\\s+(\\d+)',d)[-1])\n"
                    "root=re.findall(rb'/Root (\\d+ \\d+ R)',d)[-1]\n"
                    "stored=sys.argv[3]=='1'\n"
                    "body=b'<records><r v=\"1\"/>\\n</records>\\r\\n'\n"
                    "objs=[]\n"
                    "info=b'<< /Title (A & B <c>) /Author (Dr. X) /Count 3 /Empty () /Kind /N'\n"
                    "if stored: info+=b' /DataRecords %d 0 R' % (n+1)\n"
                    "info+=b' >>'\n"
                    "objs.append((n,info))\n"
                    "if stored: objs.append((n+1,b'<< /Length %d >>\\nstream\\n' % len(body)+body+"
                    "b'\\nendstream'))\n"
                    "out=bytearray(d)\n"
                    "offs=[]\n"
                    "for num,b in objs:\n"
                    "  offs.append((num,len(out)))\n"
                    "  out+=b'%d 0 obj\\n' % num + b + b'\\nendobj\\n'\n"
                    "x=len(out)\n"
                    "out+=b'xref\\n'\n"
                    "for num,o in offs: out+=b'%d 1\\n%010d 00000 n \\n' % (num,o)\n"
                    "size=n+len(objs)\n"
                    "out+=b'trailer\\n<< /Size %d /Root %s /Info %d 0 R /Prev %d >>\\nstartxref\\n"
                    "%d\\n%%%%EOF\\n' % (size,root,n,xref,x)\n"
                    "open(sys.argv[2],'wb').write(out)\n");
  Sh("python3 " + ShellQuote(script) + " " + ShellQuote(base) + " " + ShellQuote(out) + " " +
     (stored ? "1" : "0"));
  return out;
}

TEST(SourceData, BuiltFromInfoAndFieldsAgainstQpdfAndXmllint) {
  std::string path = InfoForm("sd_built.pdf", false);
  sgsign::env e(path);
  ASSERT_TRUE(e.doc);
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  // The values are set on the form in memory and the file on disk stays as it was, so the source
  // data has to come from the open document rather than from the file.
  form->GetPDFInterForm()->GetField(0, W("a"))->SetFieldValue(W("secret value"));
  form->GetPDFInterForm()->GetField(0, W("b"))->SetFieldValue(W("open value"));
  // The mask is a JSON array of field names and must be in place before the source data is built,
  // because the values are replaced while the text is put together.
  e.reader.SetMaskFields(QStringLiteral("[\"a\"]"));
  vx_string text = RF_SDGetSourceData(e.doc);
  std::string xml(text.c_str(), text.GetLength());
  std::string file = vxtest::ScratchDir() + "/sd_built.xml";
  vxtest::WriteFile(file, xml);
  // A fixed point of canonicalisation.
  EXPECT_EQ(xml, Sh("xmllint --c14n " + ShellQuote(file)));
  // The metadata items are the Info strings qpdf reads, both ways.
  std::string qpdf =
      Sh("qpdf --json " + ShellQuote(path) +
         " | python3 -c \"import json,sys;j=json.load(sys.stdin);o=j['qpdf'][1];"
         "t=o['trailer']['value']['/Info'];i=o['obj:'+t]['value'];"
         "print('\\n'.join(sorted(k[1:]+'='+v[2:] for k,v in i.items() if isinstance(v,str) and "
         "v.startswith('u:'))))\"");
  std::string ours =
      Sh("python3 -c \"import sys,xml.etree.ElementTree as E;"
         "r=E.parse(sys.argv[1]).getroot();"
         "print('\\n'.join(sorted(i.get('name')+'='+(i.text or '') for i in "
         "r.find('metadata'))))\" " +
         ShellQuote(file));
  EXPECT_EQ(qpdf, ours);
  EXPECT_NE(std::string::npos, ours.find("Title=A & B <c>"));
  EXPECT_EQ(std::string::npos, ours.find("Count"));
  // The masked field never shows its value; the other one does.
  EXPECT_EQ(std::string::npos, xml.find("secret value"));
  EXPECT_NE(std::string::npos, xml.find("open value"));
  EXPECT_NE(std::string::npos, xml.find("******"));
}

TEST(SourceData, StoredDataRecordsByteForByte) {
  std::string path = InfoForm("sd_stored.pdf", true);
  sgsign::env e(path);
  ASSERT_TRUE(e.doc);
  vx_string text = RF_SDGetSourceData(e.doc);
  // The object number is read from the file itself: a reference such as "21 0 R" is split at the
  // spaces and its first part kept.
  std::string objnum = Sh("qpdf --json " + ShellQuote(path) +
                          " | python3 -c \"import json,sys;j=json.load(sys.stdin);o=j['qpdf'][1];"
                          "t=o['trailer']['value']['/Info'];i=o['obj:'+t]['value'];"
                          "print(i['/DataRecords'].split()[0])\"");
  // The newline that print adds has to go, or it would split the next command in two. For "21" and
  // a newline the last other character is at index 1, so everything from index 2 on is erased.
  objnum.erase(objnum.find_last_not_of("\n") + 1);
  std::string oracle =
      Sh("qpdf --show-object=" + objnum + " --filtered-stream-data " + ShellQuote(path));
  // With a DataRecords stream in the Info the text is the stored stream as it stands, not one
  // built from the fields, and the carriage return at its end must survive. The length is passed
  // along so that the comparison covers the whole buffer.
  EXPECT_EQ(oracle, std::string(text.c_str(), text.GetLength()));
  EXPECT_TRUE(RF_SDGetSourceData(nullptr).IsEmpty());
}

// ------------------------------------------------------------ certificates

struct certs {
  std::string dir;
  std::string Path(const std::string& name) const { return dir + "/" + name; }
};

// A root, a leaf it issued (with e-mail), a look-alike root with the same
// CN but another key, and two CAs that issued each other.
const certs& Certs() {
  // The certificates are made once in a process and shared by the tests that need them, because
  // generating this many RSA keys takes time. A non-empty folder name marks them as made.
  static certs c;
  if (!c.dir.empty()) return c;
  c.dir = vxtest::ScratchDir() + "/certpath";
  std::string s =
      "set -e; mkdir -p " + ShellQuote(c.dir) + "; cd " + ShellQuote(c.dir) +
      "; R(){ openssl req -x509 -newkey rsa:2048 -nodes -keyout $1.key -out $1.pem -days 30 "
      "-subj \"$2\" -addext basicConstraints=critical,CA:true 2>/dev/null; };"
      "I(){ openssl req -new -key $1.key -subj \"$2\" -out $1.csr 2>/dev/null;"
      " printf 'basicConstraints=CA:true\\nkeyUsage=keyCertSign\\n' > e.cnf;"
      " openssl x509 -req -in $1.csr -CA $3.pem -CAkey $3.key -set_serial $4 -out $5.pem "
      "-days 20 -extfile e.cnf 2>/dev/null; };"
      "R root '/CN=Path Root'; R fake '/CN=Path Root';"
      "openssl req -newkey rsa:2048 -nodes -keyout leaf.key -out leaf.csr "
      "-subj '/CN=<b>x<\\/b>/emailAddress=leaf@example.org' 2>/dev/null;"
      "printf 'keyUsage=digitalSignature\\n' > l.cnf;"
      "openssl x509 -req -in leaf.csr -CA root.pem -CAkey root.key -set_serial 4660 -out leaf.pem "
      "-days 20 -extfile l.cnf 2>/dev/null;"
      "R a '/CN=Loop A'; R b '/CN=Loop B';"
      "I a '/CN=Loop A' b 11 a_by_b; I b '/CN=Loop B' a 12 b_by_a;"
      "openssl req -newkey rsa:2048 -nodes -keyout l2.key -out l2.csr -subj '/CN=Loop Leaf' "
      "2>/dev/null; openssl x509 -req -in l2.csr -CA a_by_b.pem -CAkey a.key -set_serial 13 "
      "-out loopleaf.pem -days 20 2>/dev/null";
  Sh(s);
  return c;
}

// The certificate is read into the store and its pointer handed back. Callers do not free it, and
// they keep the store alive for as long as they use the pointer. The result is null when the PEM
// gives no certificate, which tests that need it assert.
X509* Load(CRF_CertStore& store, const std::string& path) {
  std::string pem;
  vxtest::ReadFile(path, &pem);
  return store.AddPEM(reinterpret_cast<const uint8_t*>(pem.data()), static_cast<int>(pem.size()));
}

// The names run from the certificate itself upwards to its last known issuer. The store may be
// null, which stands for no known issuers, and the certificate's own name is still listed then.
std::vector<std::string> PathNames(X509* cert, CRF_CertStore* store) {
  std::vector<vx_wstring> names;
  SG_BuildCertPath(cert, store, names);
  std::vector<std::string> out;
  for (const vx_wstring& n : names) out.push_back(sgtest::U8(n));
  return out;
}

TEST(CertPath, IssuersThatReallyIssued) {
  const certs& c = Certs();
  // One store supplies the certificates to start from, and the other three are the sets of issuers
  // to search. Keeping them apart matters: the first store holds the real root, so passing it as
  // the issuers would hide the case where the issuer is unknown.
  CRF_CertStore leafs, withRoot, lookAlike, loop;
  for (CRF_CertStore* s : {&leafs, &withRoot, &lookAlike, &loop}) s->Create();
  X509* leaf = Load(leafs, c.Path("leaf.pem"));
  X509* root = Load(leafs, c.Path("root.pem"));
  X509* loopLeaf = Load(leafs, c.Path("loopleaf.pem"));
  ASSERT_TRUE(leaf && root && loopLeaf);
  Load(withRoot, c.Path("root.pem"));
  Load(lookAlike, c.Path("fake.pem"));
  Load(loop, c.Path("a_by_b.pem"));
  Load(loop, c.Path("b_by_a.pem"));
  // The look-alike row has an issuer whose name fits but whose key did not sign the leaf, so
  // matching by name alone would wrongly add "Path Root". In the loop row the walk goes Loop Leaf,
  // Loop A, Loop B and would come to Loop A again; it has to end there instead of going round
  // forever.
  struct path_case {
    const char* name;
    X509* cert;
    CRF_CertStore* store;
    std::vector<std::string> names;
  } cases[] = {
      {"self-issued", root, &withRoot, {"Path Root"}},
      {"issuer in the store", leaf, &withRoot, {"<b>x</b>", "Path Root"}},
      {"issuer unknown", leaf, nullptr, {"<b>x</b>"}},
      {"look-alike name, other key", leaf, &lookAlike, {"<b>x</b>"}},
      {"two CAs naming each other end", loopLeaf, &loop, {"Loop Leaf", "Loop A", "Loop B"}},
  };
  for (const path_case& pc : cases) {
    SCOPED_TRACE(pc.name);
    EXPECT_EQ(pc.names, PathNames(pc.cert, pc.store));
  }
}

// Brings two spellings of a hexadecimal number together: "ab cd:ef" and "AB:CD:EF" both become
// "ABCDEF". Colons and spaces are dropped from the whole text, so it suits searching for digits
// and not reading words.
std::string Normal(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ':'), text.end());
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  std::transform(text.begin(), text.end(), text.begin(), ::toupper);
  return text;
}

// Returns the rest of the line after the key: for "serial=1234" and a newline with the key
// "serial=" the newline is at 11, and 11 - 0 - 7 = 4 characters give "1234". On a last line
// without a newline the length is far too large and substr cuts it to what is there. A key that
// does not occur gives an empty string.
std::string After(const std::string& text, const std::string& key) {
  size_t at = text.find(key);
  if (at == std::string::npos) return std::string();
  size_t end = text.find('\n', at);
  return text.substr(at + key.size(), end - at - key.size());
}

TEST(CertDialog, FieldsExportsAndPathAgainstOpenssl) {
  const certs& c = Certs();
  CRF_CertStore store;
  store.Create();
  X509* leaf = Load(store, c.Path("leaf.pem"));
  ASSERT_TRUE(leaf);
  CRF_Reader reader;
  SG_CertPropertiesDlg dialog(&reader, leaf, nullptr);
  // One openssl call prints the fingerprint, serial, subject and dates on separate lines, from
  // which After picks out the ones to compare.
  std::string x509 = Sh("openssl x509 -noout -fingerprint -sha1 -serial -subject -dates -in " +
                        ShellQuote(c.Path("leaf.pem")));
  QString details = dialog.detailsTextEdit->toPlainText();
  // std::string::find reports a miss as npos, which equals -1 once that is converted to the
  // unsigned type, so this asserts that the digits were found. Both sides are normalised because
  // the dialog need not group or capitalise them as openssl does.
  EXPECT_NE(-1, Normal(details.toStdString()).find(Normal(After(x509, "Fingerprint="))));
  EXPECT_NE(-1, Normal(details.toStdString()).find(Normal(After(x509, "serial="))));
  // The CN with markup shows literally, in the summary and the details.
  EXPECT_EQ("<b>x</b><leaf@example.org>", dialog.issueToLabel->text().toStdString());
  EXPECT_TRUE(details.contains("CN=<b>x</b>") || details.contains("<b>x</b>"));
  EXPECT_EQ("Path Root", dialog.issueByLabel->text().toStdString());
  // The reader was given no issuer for this leaf, so the path is a single row without children,
  // although the issuer's name is known from the certificate and shown in its label.
  EXPECT_EQ(1, dialog.certPathTreeWidget->topLevelItemCount());
  EXPECT_EQ(0, dialog.certPathTreeWidget->topLevelItem(0)->childCount());
  EXPECT_EQ(QPixmap(), dialog.sealMaskLabel->pixmap(Qt::ReturnByValue));
  std::string fp = After(x509, "Fingerprint=");
  // The form name serves three ends: the trace text, the ending of the exported file and the value
  // of openssl's -inform option.
  struct export_case {
    const char* form;
    QPushButton* button;
  } exports[] = {{"DER", dialog.exportDERButton}, {"PEM", dialog.exportPEMButton}};
  for (const export_case& ec : exports) {
    SCOPED_TRACE(ec.form);
    std::string target = vxtest::ScratchDir() + "/export." + ec.form;
    // A file left by an earlier run would defeat the check below that a cancelled export writes
    // nothing, so it is removed first.
    unlink(target.c_str());
    // An empty path is the answer of a cancelled file dialog. The export is clicked once with it
    // and once with a real path, and openssl then has to read the same fingerprint from the
    // written file as from the original.
    SG_CertPropertiesDlg::SetSaveAsker([](const QString&) { return QString(); });
    ec.button->click();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(target))) << "cancelled, nothing";
    // The path is captured by value because the asker stays installed after this round of the loop
    // has ended, until the next call replaces it.
    SG_CertPropertiesDlg::SetSaveAsker(
        [target](const QString&) { return QString::fromStdString(target); });
    ec.button->click();
    std::string read = Sh(std::string("openssl x509 -noout -fingerprint -sha1 -inform ") + ec.form +
                          " -in " + ShellQuote(target));
    EXPECT_EQ(fp, After(read, "Fingerprint="));
  }
  SG_CertPropertiesDlg::SetSaveAsker(nullptr);
}

// ------------------------------------------------------------ the panel

// A certification on a new invisible field, then two approvals of the
// fields s1 and s2 with a face, the text field "a" filled between them;
// "sig" stays unsigned.
struct signed_form {
  std::unique_ptr<sgsign::env> e;
  explicit signed_form(const std::string& name) {
    std::string base = sgtest::Fixture(name + ".pdf", "form --sigs s1,s2");
    e.reset(new sgsign::env(base));
    if (!e->doc) return;
    // The certification is invisible and gets a zero rectangle, which the panel is later expected
    // to show as "(Invisible)". The approvals that follow are made visible again. Settle comes
    // after each signing, before the next step touches the document.
    e->pick.visible = 0;
    EXPECT_EQ(1, e->module()->AddCertifySignature(e->page_view(0), pdf_rect(0, 0, 0, 0)));
    e->Settle();
    e->pick.visible = 1;
    // The reasons differ between the two approvals so that a test can tell whose reason a row
    // shows; the one on rewritten reasons looks for "First" and "Second".
    e->pick.reason = L"First";
    EXPECT_EQ(1, e->module()->AddSignSignatureByField(e->page_view(0), e->sig("s1")));
    e->Settle();
    // The position of this step matters: the value is set after s1 and before s2, so it belongs to
    // the revision that s2 closes. The panel has to list it after Rev.1, and nothing after Rev.2.
    Fill("a", "filled later");
    e->pick.reason = L"Second";
    EXPECT_EQ(1, e->module()->AddSignSignatureByField(e->page_view(0), e->sig("s2")));
    e->Settle();
  }
  // A fatal assertion leaves the function it stands in and needs a void return type, which is why
  // it can be used in this method, while the constructor makes do with EXPECT.
  void Fill(const char* name, const char* value) {
    CRF_InterForm* form = RF_GetInterForm(e->doc);
    pdf_form_field* field = form ? form->GetPDFInterForm()->GetField(0, W(name)) : nullptr;
    ASSERT_TRUE(field);
    field->SetFieldValue(W(value));
    // The value was set on the inner form object, so the document is marked as modified
    // separately, before the next signature is made.
    e->doc->SetModified(1, 1);
  }
};

// The text fields whose V differs between the revisions two signatures
// close, by qpdf over the file cut at each revision's end.
std::vector<std::set<std::string>> FilledBetweenSignedRevisions(const std::string& path) {
  std::string script = vxtest::ScratchDir() + "/filled.py";
  // A byte range [0 a b c] covers the file up to b + c: [0 1000 9000 500] ends at 9500, and the
  // first 9500 bytes are the revision that signature closed. The script cuts the file at each such
  // end, lets qpdf read the text fields of every cut and prints one step for each pair of
  // neighbours. Three signatures thus give two steps. The set drops ends that occur twice.
  vxtest::WriteFile(
      script,
      "import json,re,subprocess,sys,tempfile\n"
      "d=open(sys.argv[1],'rb').read()\n"
      "ends=sorted(set(int(m.group(2))+int(m.group(3)) for m in "
      "re.finditer(rb'/ByteRange\\s*\\[\\s*0\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s*\\]',d)))\n"
      "def values(n):\n"
      "  t=tempfile.NamedTemporaryFile(suffix='.pdf',delete=False);t.write(d[:n]);t.close()\n"
      "  j=json.loads(subprocess.run(['qpdf','--json',t.name],capture_output=True).stdout)\n"
      "  out={}\n"
      "  for k,o in j['qpdf'][1].items():\n"
      "    v=o.get('value') if isinstance(o,dict) else None\n"
      "    if isinstance(v,dict) and '/T' in v and v.get('/FT')=='/Tx':\n"
      "      out[v['/T'][2:]]=v.get('/V')\n"
      "  return out\n"
      "vals=[values(e) for e in ends]\n"
      "for a,b in zip(vals,vals[1:]):\n"
      "  print('step:'+','.join(sorted(k for k in set(a)|set(b) if a.get(k)!=b.get(k))))\n");
  std::vector<std::set<std::string>> steps;
  for (const std::string& line :
       sgtest::Lines(Sh("python3 " + ShellQuote(script) + " " + ShellQuote(path)))) {
    // Other output is skipped, but a step without names is kept as an empty set, because the
    // position in the result says which two revisions were compared.
    if (line.rfind("step:", 0) != 0) continue;
    std::set<std::string> names;
    std::stringstream in(line.substr(5));
    std::string name;
    while (std::getline(in, name, ','))
      if (!name.empty()) names.insert(name);
    steps.push_back(names);
  }
  return steps;
}

TEST(SignaturePanel, RowsAgainstPdfsigBeforeAndAfterVerifyAll) {
  signed_form f("panel_three");
  sgsign::env& e = *f.e;
  ASSERT_TRUE(e.doc);
  std::string path = e.current_path();
  // The variable is optional: when it is unset or empty no copy is made. The same holds for the
  // pictures that other tests save.
  if (const char* keep = getenv("VX_SCREENSHOT_DIR"))
    if (*keep) Sh("cp " + ShellQuote(path) + " " + ShellQuote(std::string(keep) + "/panel.pdf"));
  const sgsign::pki& pki = sgsign::Pki();
  // The root and its current (empty) revocation list: the signer's status
  // is known without asking a responder.
  std::string crl = vxtest::ScratchDir();
  // openssl's ca command wants a small database to write a revocation list from. The empty
  // index.txt stands for no revoked certificates, crlnumber supplies the list's number, and the
  // list is valid for 30 days from now.
  Sh("cd " + ShellQuote(crl) +
     " && touch index.txt && echo 01 > crlnumber && printf "
     "'[ca]\\ndefault_ca=d\\n[d]\\ndatabase=index.txt\\ncrlnumber=crlnumber\\n"
     "default_md=sha256\\ndefault_crl_days=30\\n' > ca.cnf && openssl ca -gencrl -keyfile " +
     ShellQuote(pki.dir + "/root.key") + " -cert " + ShellQuote(pki.root) +
     " -out root.crl -config ca.cnf 2>/dev/null");
  std::string rootPem, crlPem;
  vxtest::ReadFile(pki.root, &rootPem);
  vxtest::ReadFile(crl + "/root.crl", &crlPem);
  // The root and its list go into one PEM text and reach the reader's store in a single call,
  // before the panel verifies anything.
  rootPem += crlPem;
  e.reader.GetSystemCertStore()->AddLookup(QByteArray(rootPem.data(), (int)rootPem.size()));
  std::string pdfsig;
  // Run without a check on the exit status, unlike the commands that go through Sh; the assertions
  // on the number of signers below tell whether pdfsig did its work.
  vxtest::RunCommand("pdfsig -nssdir sql:" + ShellQuote(pki.dir + "/nss") + " " + ShellQuote(path),
                     &pdfsig);
  // Per signed field: valid, trusted.
  std::map<std::string, std::pair<bool, bool>> verdicts;
  std::string current;
  for (const std::string& line : sgtest::Lines(pdfsig)) {
    // The field's name comes before its verdicts in the output, so it is remembered and later
    // lines are booked under it. The last of these conditions merely touches the map entry: a
    // signature with neither verdict is then still counted, as not valid and not trusted.
    if (line.find("Signature Field Name: ") != std::string::npos)
      current = After(line, "Signature Field Name: ");
    if (line.find("Signature is Valid.") != std::string::npos) verdicts[current].first = true;
    if (line.find("Certificate is Trusted.") != std::string::npos) verdicts[current].second = true;
    if (line.find("Signer Certificate Common Name: ") != std::string::npos) verdicts[current];
  }
  QStringList names;
  // The signers are collected a second time as a list, since the map is sorted by field name and
  // loses the order in the file that the rows are compared with.
  for (const std::string& line : sgtest::Lines(pdfsig))
    if (line.find("Signer Certificate Common Name: ") != std::string::npos)
      names << QString::fromStdString(After(line, "Common Name: "));
  ASSERT_EQ(3, names.size()) << pdfsig;
  ASSERT_EQ(3u, verdicts.size()) << pdfsig;
  VexoSignatureWidget panel(&e.reader, nullptr);
  panel.resize(420, 700);
  panel.show();
  panel.LoadSignaturesFromDocument(e.doc, 0, 0);
  QTreeWidget* tree = panel.GetTree();
  QStringList tops = TopTexts(tree);
  // Before verification the top level is three signatures and the heading of unsigned fields. The
  // certification has no number, so the approval after it is Rev.1 although it is the second
  // signature in the file.
  ASSERT_EQ(4, tops.size()) << tops.join("|").toStdString();
  EXPECT_EQ("Certified by " + names[0], tops[0]);
  EXPECT_EQ("Rev.1: Signed by " + names[1], tops[1]);
  EXPECT_EQ("Rev.2: Signed by " + names[2], tops[2]);
  EXPECT_EQ("Unsigned Signature Fields", tops[3]);
  EXPECT_EQ(QStringList() << "\"sig\" on page 1", ChildTexts(tree->topLevelItem(3)));
  for (int i = 0; i < 3; i++) {
    QTreeWidgetItem* top = tree->topLevelItem(i);
    EXPECT_EQ(2, IconNumber(top));
    EXPECT_TRUE(ChildTexts(top).contains("Signature not yet verified"));
  }
  QStringList cert = ChildTexts(tree->topLevelItem(0));
  // A zero rectangle: invisible, no space before the parenthesis.
  EXPECT_EQ(
      1,
      cert.filter(QRegularExpression("^Signature field: \".*\" on page 1\\(Invisible\\)$")).size())
      << cert.join("|").toStdString();
  EXPECT_TRUE(ChildTexts(tree->topLevelItem(1)).contains("Signature field: \"s1\" on page 1"));
  EXPECT_TRUE(ChildTexts(tree->topLevelItem(2)).contains("Signature field: \"s2\" on page 1"));
  // Verify All: the button is off during the run, on after it.
  bool disabledDuring = false;
  // A timer of zero milliseconds fires when events are next processed. The click returns when the
  // run is over, so the flag can be set by then only if events were handled during the run, and it
  // records the state of the button at that moment.
  QTimer::singleShot(0, [&]() { disabledDuring = !panel.GetToolbar()->m_pVerifyAll->isEnabled(); });
  panel.GetToolbar()->m_pVerifyAll->click();
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(panel.GetToolbar()->m_pVerifyAll->isEnabled());
  // After the run, rows with changes stand between the signatures, so the indexes 0 to 2 no longer
  // lead to the three signatures and the headings are filtered out by their beginnings.
  tops = TopTexts(tree).filter(QRegularExpression("^(Certified by|Rev\\.)"));
  ASSERT_EQ(3, tops.size());
  EXPECT_EQ("Certified by " + names[0], tops.value(0));
  EXPECT_EQ("Rev.1: Signed by " + names[1] + " <signer@example.org>", tops.value(1));
  EXPECT_EQ("Rev.2: Signed by " + names[2] + " <signer@example.org>", tops.value(2));
  // The fields in the order of the rows, to look up pdfsig's verdict. The first name is the one
  // the certification's newly made field received.
  const char* fieldOf[] = {"Signature0", "s1", "s2"};
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    QTreeWidgetItem* top = Top(tree, tops.value(i));
    ASSERT_TRUE(top);
    ASSERT_TRUE(verdicts.count(fieldOf[i])) << pdfsig;
    bool valid = verdicts[fieldOf[i]].first, trusted = verdicts[fieldOf[i]].second;
    int shown = IconNumber(top);
    QStringList lines;
    for (int k = 0; k < top->childCount(); k++)
      lines << top->child(k)->text(0) << ChildTexts(top->child(k));
    SCOPED_TRACE(lines.join("\n").toStdString() +
                 "\nall: " + TopTexts(tree).join("|").toStdString());
    // The expected icon follows from pdfsig's verdict: valid and trusted asks for 7 on the
    // certification (row 0) and 3 on an approval, and not valid asks for 6. When the signature is
    // valid but the trust is open, 1, 3 and 7 are accepted.
    if (valid && trusted)
      EXPECT_EQ(i == 0 ? 7 : 3, shown) << pdfsig;
    else if (!valid)
      EXPECT_EQ(6, shown) << pdfsig;
    else  // pdfsig could not judge the certificate: not invalid at least
      EXPECT_TRUE(shown == 1 || shown == 3 || shown == 7) << pdfsig;
    QTreeWidgetItem* title = nullptr;
    // The verdict's title is recognised by its shape, a child row with exactly four rows below it,
    // so the check does not depend on its wording.
    for (int k = 0; k < top->childCount(); k++)
      if (top->child(k)->childCount() == 4) title = top->child(k);
    EXPECT_TRUE(title) << ChildTexts(top).join("|").toStdString();
  }
  EXPECT_TRUE(
      ChildTexts(tree->topLevelItem(0)).contains("Only form fill-in and signing are allowed"));
  // After each version, what changed until the next one: the filled text
  // fields are those whose V qpdf reads differently in the two revisions.
  std::vector<std::set<std::string>> expected = FilledBetweenSignedRevisions(path);
  // Three signed revisions give two steps. An empty set is added for the time after the last
  // signature, so that both sides have three entries, one for each version.
  ASSERT_EQ(2u, expected.size());
  expected.push_back(std::set<std::string>());  // the last version: nothing since
  std::vector<std::set<std::string>> listed(3);
  std::vector<QStringList> categories(3);
  int version = -1;
  QString filledLine;
  // The tree is flat at its top level: a signature's heading is followed by the categories of what
  // changed after it, up to the next heading. The counter starts at -1 and moves on at each
  // heading, so a category belongs to the version last seen. The unsigned fields are a heading of
  // another sort and are passed over.
  for (int i = 0; i < tree->topLevelItemCount(); i++) {
    QTreeWidgetItem* top = tree->topLevelItem(i);
    QString text = top->text(0);
    if (text.startsWith("Certified by") || text.startsWith("Rev.")) {
      version++;
      continue;
    }
    if (version < 0 || version > 2 || text == "Unsigned Signature Fields") continue;
    categories[version] << text;
    EXPECT_GT(top->childCount(), 0) << "an empty category: " << text.toStdString();
    if (text != "Form Fields Filled In") continue;
    for (const QString& line : ChildTexts(top)) {
      // The name stands between the first two quotation marks: splitting "\"a\" on page 1" at the
      // marks gives an empty part, then a, then the rest, and part 1 is taken.
      std::string name = line.section('"', 1, 1).toStdString();
      // The comparison is limited to the form's text fields, because qpdf's side lists text fields
      // alone and signing fills a signature field too.
      if (name == "a" || name == "b" || name == "c") listed[version].insert(name);
      if (name == "a") filledLine = line;
    }
  }
  EXPECT_EQ(expected, listed);
  EXPECT_TRUE(categories[2].isEmpty()) << categories[2].join("|").toStdString();
  EXPECT_TRUE(
      filledLine.startsWith("\"a\" on page 1, old_val=, new_val=filled later, last filler:"))
      << filledLine.toStdString();
  // A masked field shows neither value.
  e.reader.SetMaskFields(QStringLiteral("[\"a\"]"));
  panel.ReloadSignaturesNaviga(1, 0);
  QTreeWidgetItem* filled = Top(tree, "Form Fields Filled In");
  ASSERT_TRUE(filled);
  QString masked = ChildTexts(filled).filter(QRegularExpression("^\"a\"")).value(0);
  EXPECT_TRUE(masked.startsWith("\"a\" on page 1, old_val=******, new_val=******, last filler:"))
      << masked.toStdString();
  EXPECT_EQ(-1, masked.indexOf("filled later"));
  e.reader.SetMaskFields(QString());
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) panel.grab().save(QString::fromLocal8Bit(keep) + "/signature_panel.png");
}

}  // namespace

namespace {

// Finds a child by the beginning of its text, for rows whose ending varies. A null parent gives
// null, so the call can be chained with Top and checked once.
QTreeWidgetItem* ChildStarting(QTreeWidgetItem* item, const QString& prefix) {
  for (int i = 0; item && i < item->childCount(); i++)
    if (item->child(i)->text(0).startsWith(prefix)) return item->child(i);
  return nullptr;
}

// A cleared signature: its version is still listed, from its own field,
// with icon 8 and only "View Signed Version" on its menu; the field is
// unsigned again.
TEST(SignaturePanel, ClearedVersionFromItsOwnFieldAndMenus) {
  signed_form f("panel_cleared");
  sgsign::env& e = *f.e;
  ASSERT_TRUE(e.doc);
  // The document is marked as initialised, signing is permitted and clearing is not disabled; it
  // is under these settings that the test expects "Clear Signature" on the menu of the newest
  // signature.
  e.doc->SetInitialized(1);
  e.reader.m_bSignPermission = 1;
  e.reader.m_bDisableClearSignature = 0;
  VexoSignatureWidget panel(&e.reader, nullptr);
  // Verified, so that the signer's own newest signature may be cleared.
  panel.LoadSignaturesFromDocument(e.doc, 0, 1);
  QTreeWidget* tree = panel.GetTree();
  QTreeWidgetItem* live = Top(tree, "Rev.2: ");
  ASSERT_TRUE(live);
  QStringList liveMenu = panel.MenuEntriesFor(live);
  EXPECT_TRUE(liveMenu.contains("Show Signature Properties")) << liveMenu.join("|").toStdString();
  EXPECT_TRUE(liveMenu.contains("View Signed Version"));
  // Menus belong to the signature's heading: neither its detail rows nor the heading of unsigned
  // fields offers any entry.
  EXPECT_TRUE(panel.MenuEntriesFor(ChildStarting(live, "Signature field")).isEmpty());
  EXPECT_TRUE(panel.MenuEntriesFor(Top(tree, "Unsigned")).isEmpty());
  // Properties go through the properties dialog of the handler.
  int shown = 0;
  // The runner takes the place of the modal dialog and counts the calls, as a real dialog would
  // wait for a person. It refers to the local counter and is therefore removed right after the
  // menu entry has run.
  SG_SetSignaturePropertiesRunner([&shown](CSG_SignatureField*, CSG_Module*) { shown++; });
  panel.RunMenuEntry(live, "Show Signature Properties");
  SG_SetSignaturePropertiesRunner(nullptr);
  EXPECT_EQ(1, shown);
  // The newest signature is the signer's own: it can be cleared.
  ASSERT_TRUE(liveMenu.contains("Clear Signature"));
  // The asker fills in the reason and returns 1 to go on, in place of the question that the
  // command would otherwise put to the user.
  SG_SetClearReasonAsker([](vx_wstring& reason) {
    reason = L"wrong";
    return 1;
  });
  panel.RunMenuEntry(live, "Clear Signature");
  SG_SetClearReasonAsker(nullptr);
  e.Settle();
  panel.ReloadSignaturesNaviga(0, 0);
  // The row is looked up again after the reload instead of using the pointer from before. Its
  // number has stayed Rev.2, although its field is now listed among the unsigned ones.
  QTreeWidgetItem* removed = Top(tree, "Rev.2: ");
  ASSERT_TRUE(removed) << TopTexts(tree).join("|").toStdString();
  EXPECT_EQ(8, IconNumber(removed));
  EXPECT_TRUE(ChildTexts(removed).contains("Field: \"s2\" on page 1"))
      << ChildTexts(removed).join("|").toStdString();
  EXPECT_FALSE(ChildTexts(removed).contains("Signature not yet verified"));
  EXPECT_EQ(QStringList() << "View Signed Version", panel.MenuEntriesFor(removed));
  EXPECT_TRUE(ChildTexts(Top(tree, "Unsigned")).contains("\"s2\" on page 1"));
}

// A file in the signature panel, shown, every signature verified.
struct verified_panel {
  // The order of the two members matters: the panel is built with a pointer to the reader inside
  // the first one, and since members are destroyed in reverse order it is gone before that reader
  // is.
  sgsign::env e;
  VexoSignatureWidget panel;
  explicit verified_panel(const std::string& path) : e(path), panel(&e.reader, nullptr) {
    panel.resize(420, 700);
    panel.show();
    // A file that did not open leaves the panel empty; tests assert the document before they read
    // any row. The verification goes through the button, as a user would start it.
    if (!e.doc) return;
    panel.LoadSignaturesFromDocument(e.doc, 0, 0);
    panel.GetToolbar()->m_pVerifyAll->click();
  }
};

// An update after the last signature gives the filled field "a" (object
// 6) a face that draws another text and keeps its value: after Verify All every signature's
// row shows the altered picture and says so, none says "not modified", and
// the changes after the last version name the field.
TEST(SignaturePanel, SwappedFaceReadsAltered) {
  const std::string path = vxtest::ScratchDir() + "/panel_swapped.pdf";
  {
    // The signed form lives in a block of its own, so its document is closed again before the
    // updated file is opened. The same pattern recurs in the tests below.
    signed_form f("panel_swapped_in");
    ASSERT_TRUE(f.e->doc);
    const std::string face = "BT /Helv 10 Tf 0 g 2 6 Td (Mallory) Tj ET";
    // In the script's operations "new" adds an object and "@1" names the first one added, here the
    // face that the field's /AP is then set to. The stream's length is computed from the text, 41
    // bytes, because a wrong one would make the object unreadable. The face draws a name while the
    // field's value remains "filled later".
    Sh("python3 " +
       ShellQuote(std::string(VX_SOURCE_DIR) + "/tests/reader/modules/Signature/sg_increment.py") +
       " " + ShellQuote(f.e->current_path()) + " " + ShellQuote(path) +
       " new \"<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] /Resources << /Font << /Helv 3 "
       "0 R >> >> /Length " +
       std::to_string(face.size()) + " >>\nstream\n" + face +
       "\nendstream\" setkey 6 /AP \"<< /N @1 0 R >>\"");
  }
  verified_panel shown(path);
  sgsign::env& e = shown.e;
  ASSERT_TRUE(e.doc);
  VexoSignatureWidget& panel = shown.panel;
  QTreeWidget* tree = panel.GetTree();
  QStringList tops = TopTexts(tree).filter(QRegularExpression("^(Certified by|Rev\\.)"));
  ASSERT_EQ(3, tops.size()) << TopTexts(tree).join("|").toStdString();
  // The rows are gathered at every depth, since the sentence looked for may stand below a child.
  // The function calls itself, and a std::function captured by reference gives the lambda a name
  // to do so.
  std::function<void(QTreeWidgetItem*, QStringList&)> all = [&](QTreeWidgetItem* item,
                                                                QStringList& out) {
    for (int k = 0; k < item->childCount(); k++) {
      out << item->child(k)->text(0);
      all(item->child(k), out);
    }
  };
  for (const QString& text : tops) {
    SCOPED_TRACE(text.toStdString());
    QTreeWidgetItem* top = Top(tree, text);
    ASSERT_TRUE(top);
    QStringList lines;
    all(top, lines);
    // The change came after the last signature, and yet the two earlier signatures are expected to
    // show the invalid icon as well, the certification among them.
    EXPECT_EQ(6, IconNumber(top)) << lines.join("|").toStdString();
    EXPECT_FALSE(lines.filter("altered or corrupted").isEmpty()) << lines.join("|").toStdString();
    EXPECT_TRUE(lines.filter("not been modified").isEmpty()) << lines.join("|").toStdString();
  }
  QTreeWidgetItem* changed = Top(tree, "Form Fields With Property Changes");
  ASSERT_TRUE(changed) << TopTexts(tree).join("|").toStdString();
  // "a" had no face when it was signed: the new one is judged as a face of
  // its value, and is not one.
  EXPECT_TRUE(
      ChildTexts(changed).contains("\"a\" on page 1: the appearance does not show the value"))
      << ChildTexts(changed).join("|").toStdString();
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) panel.grab().save(QString::fromLocal8Bit(keep) + "/panel_swapped_face.png");
}

// Only the document information written again after the last signature:
// the history after that version lists it under "Other Changes" rather
// than showing nothing.
TEST(SignaturePanel, BookkeepingListedAsOtherChanges) {
  const std::string path = vxtest::ScratchDir() + "/panel_info.pdf";
  {
    signed_form f("panel_info_in");
    ASSERT_TRUE(f.e->doc);
    // The update adds a new information dictionary and points the trailer at it. No page, field or
    // signature is touched, so no other category of changes has anything to say about it.
    Sh("python3 " +
       ShellQuote(std::string(VX_SOURCE_DIR) + "/tests/reader/modules/Signature/sg_increment.py") +
       " " + ShellQuote(f.e->current_path()) + " " + ShellQuote(path) +
       " new \"<< /Producer (another tool) >>\" info \"@1 0 R\"");
  }
  sgsign::env e(path);
  ASSERT_TRUE(e.doc);
  VexoSignatureWidget panel(&e.reader, nullptr);
  panel.LoadSignaturesFromDocument(e.doc, 0, 0);
  panel.GetToolbar()->m_pVerifyAll->click();
  QTreeWidget* tree = panel.GetTree();
  QTreeWidgetItem* other = Top(tree, "Other Changes");
  ASSERT_TRUE(other) << TopTexts(tree).join("|").toStdString();
  EXPECT_EQ(1, ChildTexts(other).filter(QRegularExpression("^objects .* written again$")).size())
      << ChildTexts(other).join("|").toStdString();
}

// The panel inside a reader window: the navigation button shows it, a
// version opens in a maximised frame of its own (reused when open), and
// the tip strips say what each document is.
TEST(SignaturePanel, WindowOpensVersionsAndFillsTips) {
  std::string path;
  {
    signed_form f("panel_window");
    ASSERT_TRUE(f.e->doc);
    // The name holds a space on purpose: it has to pass through the shell when copied, and it
    // comes back in the window title of the opened version.
    path = vxtest::ScratchDir() + "/signed form.pdf";
    Sh("cp " + ShellQuote(f.e->current_path()) + " " + ShellQuote(path));
  }
  // The signature module is installed before the window and its reader exist, so the document
  // opened below already has it.
  SG_InstallModule();
  vexofix::app_scope app;
  vexofix::shown_window s;
  VexoPDFViewer* frame = s.Open(path);
  ASSERT_TRUE(frame);
  CRF_Document* doc = s.Doc();
  // Prompting is switched on and the tips are worked out again by hand, so the strip is read in a
  // known state instead of depending on when the window would have updated it.
  s.window->SetAutoPrompt(1);
  doc->UpdateDocumentTips();
  vexoDocumentTip* tip = frame->GetTipBar();
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ("At least one signature requires validating.There are some form fields needed to fill.",
            tip->Text().toStdString());
  EXPECT_TRUE(tip->m_pSignaturePanel->isVisible());
  EXPECT_TRUE(tip->m_pHighlightField->isVisible());
  EXPECT_FALSE(tip->m_pBackMainFile->isVisible());
  EXPECT_EQ(Pixels(QPixmap(":/VexoReader/Resources/signature/signature_uncheck.png")),
            Pixels(tip->Image()));
  // The strip's button opens the panel.
  tip->m_pSignaturePanel->click();
  vexofix::Flush();
  VexoSignatureWidget* panel = frame->GetSignatureWidget();
  ASSERT_TRUE(panel);
  EXPECT_EQ(5, frame->GetNavigateMode());
  QStringList tops = TopTexts(panel->GetTree());
  ASSERT_EQ(4, tops.size()) << tops.join("|").toStdString();
  QTreeWidgetItem* view = ChildStarting(Top(panel->GetTree(), "Rev.1: "), "Click to view this");
  ASSERT_TRUE(view);
  // The number of open documents is taken just before the click, and the checks below are relative
  // to it: one more after the first click, and still one more after the second.
  int documents = s.window->CountDocuments();
  panel->on_signatureTreeWidget_itemClicked(view, 0);
  vexofix::Flush();
  VexoPDFViewer* versionFrame = s.window->GetActivePDFViewer();
  ASSERT_TRUE(versionFrame);
  ASSERT_NE(frame, versionFrame);
  CRF_Document* version = versionFrame->GetDocument();
  EXPECT_TRUE(version->IsSignedVersion());
  EXPECT_EQ(documents + 1, s.window->CountDocuments());
  QMdiSubWindow* sub = nullptr;
  // The frame may sit several widgets deep in its window, so the parents are walked upwards until
  // one is an MDI subwindow. The loop ends without a result at the top, which the assertion below
  // catches.
  for (QWidget* w = versionFrame; w && !sub; w = w->parentWidget())
    sub = qobject_cast<QMdiSubWindow*>(w);
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ("signed form.pdf - Signed by Signer", sub->windowTitle().toStdString());
  version->UpdateDocumentTips();
  EXPECT_EQ("This is a signature version document.At least one signature requires validating.",
            versionFrame->GetTipBar()->Text().toStdString());
  EXPECT_TRUE(versionFrame->GetTipBar()->m_pBackMainFile->isVisible());
  // The same version again: the open frame comes forward.
  s.window->SetDocumentActive(doc);
  vexofix::Flush();
  panel->on_signatureTreeWidget_itemClicked(view, 0);
  vexofix::Flush();
  EXPECT_EQ(documents + 1, s.window->CountDocuments());
  EXPECT_EQ(versionFrame, s.window->GetActivePDFViewer());
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) s.window->grab().save(QString::fromLocal8Bit(keep) + "/window_version.png");
}

}  // namespace

namespace {

// A picture drawn by hand: dark strokes on a clear ground.
QImage Handwriting() {
  // A new QImage has undefined pixels, so it is filled before anything is drawn. The transparent
  // ground matters to the test that uses it, which follows the picture with its opacity through
  // the file.
  QImage picture(240, 120, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(10, 20, 120), 9));
  painter.drawLine(20, 100, 110, 15);
  painter.drawLine(110, 15, 220, 100);
  painter.drawEllipse(QPoint(120, 70), 30, 22);
  return picture;
}

struct dialog_case {
  const char* name;
  // Three states are told apart: a null pointer asks for a handwritten picture, an empty string
  // for no reason at all, and other text is typed in.
  const wchar_t* reason;  // null: handwritten
  bool verify;
};

TEST(SignatureDialog, VerdictSignerReasonAndStamp) {
  const dialog_case cases[] = {{"typed reason, not verified", L"Approved by me", false},
                               {"no reason, verified", L"", true},
                               {"handwritten reason", nullptr, true}};
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file name is put together from the case, dlg_tu, dlg_tv and dlg_hv for the three rows,
    // so that no row opens a form that another row has signed.
    std::string base = sgtest::Fixture(
        std::string("dlg_") + (c.reason ? "t" : "h") + (c.verify ? "v" : "u") + ".pdf", "form");
    sgsign::env e(base);
    ASSERT_TRUE(e.doc);
    SG_CommandUI ui;
    // Plays the signing dialog: it unlocks the first seal, hands it over in the request and fills
    // in reason and style. Returning 0 stands for a cancelled dialog, and the signing below then
    // fails its assertion. The handler refers to the environment and case of this round, so each
    // round installs its own.
    ui.runDialog = [&e, &c](SG_DialogKind, SG_VALUEPARAM* request, CSG_Module*) {
      CRF_Seal* seal = e.reader.GetSealStore()->GetSeal(0);
      if (!seal || !seal->AquireCertByPass("secret")) return 0;
      request->pSeal = seal;
      request->bSealAcquired = 1;
      request->wsReason = vx_wstring(c.reason ? c.reason : L"");
      if (!c.reason) request->SetReasonPicture(Handwriting(), 150, 150);
      RF_SignatureStyle style;
      style.wsSigner = L"Signer";
      style.wsReason = request->wsReason;
      request->SetStyle(style, QImage());
      return 1;
    };
    ui.messageBox = [](QMessageBox::Icon, const QString&, const QString&,
                       QMessageBox::StandardButtons) { return int(QMessageBox::Yes); };
    SG_SetCommandUI(ui);
    ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("sig")));
    e.Settle();
    CSG_SignatureField* field = e.sig("sig");
    ASSERT_TRUE(field && field->IsSigned());
    // One case leaves the signature unverified on purpose. Until it is verified the dialog must
    // show icon 2 twice, keep the certificate button off and name the signer without the mail
    // address.
    if (c.verify) SG_Verify(field->GetSignature(), e.module(), 0);
    SG_SignaturePropertiesDlg dialog(field, e.module(), nullptr);
    if (!c.verify) {
      EXPECT_EQ("The integrity of the document that was signed has not yet been verified.",
                dialog.modifyDetailLabel->text().toStdString());
      EXPECT_EQ(Pixels(SG_GetDefaultIcon(2)),
                Pixels(dialog.signatueMarkLabel->pixmap(Qt::ReturnByValue)));
      EXPECT_EQ(Pixels(SG_GetDefaultIcon(2)),
                Pixels(dialog.modifyMarkLabel->pixmap(Qt::ReturnByValue)));
      EXPECT_FALSE(dialog.certButton->isEnabled());
      EXPECT_EQ("Signer", dialog.approverLineEdit->text().toStdString());
    } else {
      EXPECT_TRUE(dialog.certButton->isEnabled());
      EXPECT_EQ("Signer <signer@example.org>", dialog.approverLineEdit->text().toStdString());
      EXPECT_FALSE(dialog.signatureValidLabel->text().isEmpty());
    }
    EXPECT_EQ("Not available", dialog.timeStampAuthorityLineText->text().toStdString());
    EXPECT_FALSE(dialog.timeStampCertButton->isEnabled());
    if (c.reason) {
      // An empty reason is not shown as an empty box but as "Not available". Typed and empty
      // reasons end here, since what follows compares pictures.
      EXPECT_EQ(*c.reason ? QString::fromWCharArray(c.reason) : QStringLiteral("Not available"),
                dialog.reasonTextEdit->toPlainText());
      continue;
    }
    // The picture in the reason box is the one in the file, scaled.
    QImage shown = dialog.ReasonImage();
    ASSERT_FALSE(shown.isNull());
    // The picture is scaled to fit the box with 10 pixels to spare in each direction, so that it
    // can be seen without scroll bars.
    EXPECT_LE(shown.width(), dialog.reasonTextEdit->width() - 10);
    EXPECT_LE(shown.height(), dialog.reasonTextEdit->height() - 10);
    std::string dir = vxtest::ScratchDir();
    // The shown picture has transparent parts, so it is laid on white in a format without opacity,
    // and the picture from the file is treated alike below. The painter is a temporary that ends
    // with its statement, so the drawing is complete before the file is saved.
    QImage flat(shown.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, shown);
    flat.save(QString::fromStdString(dir + "/ours.png"));
    std::string path = e.current_path();
    // The signed file's pictures are pulled out with an outside tool. The listing at the end makes
    // the command fail when none was written.
    Sh("cd " + ShellQuote(dir) + " && pdfimages -all " + ShellQuote(path) + " img && ls img-*");
    std::string list = Sh("pdfimages -list " + ShellQuote(path));
    std::string files = Sh("cd " + ShellQuote(dir) + " && ls img-* | sort");
    std::vector<std::string> images = sgtest::Lines(files);
    ASSERT_GE(images.size(), 1u) << list;
    // The picture and, when listed, its soft mask: made opaque on white.
    std::string theirs = dir + "/theirs.png";
    std::string in = ShellQuote(dir + "/" + images[0]);
    // PDF stores opacity as a picture of its own, the soft mask, listed after the picture it
    // belongs to. When there is one it is joined back in as opacity before the result is laid on
    // white; otherwise the colour of the hidden parts would show.
    if (images.size() >= 2 && list.find("smask") != std::string::npos)
      Sh("convert " + in + " " + ShellQuote(dir + "/" + images[1]) +
         " -alpha off -compose CopyOpacity -composite -compose over -background white -flatten " +
         ShellQuote(theirs));
    else
      Sh("convert " + in + " -background white -flatten " + ShellQuote(theirs));
    // The exclamation mark makes ImageMagick scale to exactly this size, whatever the proportions,
    // because compare needs two pictures of equal size.
    std::string size = std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + "!";
    std::string out;
    // compare exits with a non-zero status when pictures differ, which is expected here, so Sh
    // would be the wrong way to run it. It prints the count on the error stream, hence the
    // redirection into the captured output.
    vxtest::RunCommand("compare -metric AE -fuzz 20% " + ShellQuote(dir + "/ours.png") + " \\( " +
                           ShellQuote(theirs) + " -resize " + size + " \\) null: 2>&1",
                       &out);
    if (const char* keep = getenv("VX_SCREENSHOT_DIR"))
      if (*keep) Sh("cp -r " + ShellQuote(dir) + " " + ShellQuote(std::string(keep) + "/reason"));
    double differing = atof(out.c_str());
    // Two scalers do not agree on every edge pixel. Colours within 20 percent count as equal, and
    // fewer than 3 in 100 pixels may differ beyond that: for a picture of 200 by 100 the limit is
    // 600.
    EXPECT_LT(differing, 0.03 * shown.width() * shown.height()) << out << list;
  }
  SG_SetCommandUI(SG_CommandUI());
}

}  // namespace

namespace {

// The seal picture of the private extension, shown unscaled: equal, pixel
// for pixel, to the PNG that openssl's parser finds in the extension.
TEST(CertDialog, SealPictureIsTheExtensionsPng) {
  std::string dir = vxtest::ScratchDir();
  // The PNG's bytes are turned into one line of hexadecimal digits and given to openssl as the raw
  // value of the extension, so the certificate carries the picture itself with no further
  // wrapping.
  Sh("cd " + ShellQuote(dir) +
     " && convert -size 60x30 xc:red -fill blue -draw 'circle 30,15 30,5' PNG32:seal.png"
     " && openssl req -x509 -newkey rsa:2048 -nodes -keyout k.pem -out c.pem -days 3 "
     "-subj /CN=Seal -addext \"2.16.840.1.559017.1.2=DER:$(xxd -p seal.png | tr -d '\\n')\" "
     "2>/dev/null");
  // The way back, without the reader's code: in the parser's output the value stands on the line
  // after the extension's identifier, and its hexadecimal dump is cut out and turned into bytes
  // again.
  Sh("cd " + ShellQuote(dir) +
     " && openssl asn1parse -in c.pem | grep -A1 ':2.16.840.1.559017.1.2' | tail -1 | "
     "sed 's/.*HEX DUMP\\]://' | xxd -r -p > cut.png");
  CRF_CertStore store;
  store.Create();
  X509* cert = Load(store, dir + "/c.pem");
  ASSERT_TRUE(cert);
  CRF_Reader reader;
  SG_CertPropertiesDlg dialog(&reader, cert, nullptr);
  QPixmap shown = dialog.sealMaskLabel->pixmap(Qt::ReturnByValue);
  ASSERT_FALSE(shown.isNull());
  shown.toImage().save(QString::fromStdString(dir + "/ours.png"));
  std::string out;
  vxtest::RunCommand("compare -metric AE " + ShellQuote(dir + "/ours.png") + " " +
                         ShellQuote(dir + "/cut.png") + " null: 2>&1",
                     &out);
  // The first word of the output is the count of differing pixels, and it must be exactly 0. No
  // tolerance is given, because the label shows the picture unscaled. Cutting at the first blank
  // or newline drops whatever compare prints after the count.
  EXPECT_EQ("0", out.substr(0, out.find_first_of(" \n")));
}

}  // namespace

namespace {

// Measures elapsed time rather than processor time, so work done in child processes is included:
// 1,500,000,000 nanoseconds give 1.5.
double Seconds(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return timer.nsecsElapsed() / 1e9;
}

// On demand (--gtest_also_run_disabled_tests): the panel with Verify All
// on a 20 MB form with ten signatures beside pdfsig, and the source data of
// a 1,000-field form beside xmllint --c14n of it; the ratios are printed.
TEST(PanelBenchmark, DISABLED_VerifyAllAndSourceData) {
  std::string base =
      sgtest::Fixture("bench_base.pdf", "form --sigs s1,s2,s3,s4,s5,s6,s7,s8,s9 --textnames a,b,c");
  std::string padded = vxtest::ScratchDir() + "/bench20.pdf";
  // A 20 MB stream object appended as an incremental update.
  std::string script = vxtest::ScratchDir() + "/pad.py";
  // The padding is random so that it cannot be compressed away. It takes the number given by the
  // old /Size, the new /Size is one higher, and /Prev leads to the old cross-reference table. It
  // is added before the signatures are made, so each of the ten covers the 20 MB and both
  // verifiers have to digest them every time.
  vxtest::WriteFile(script,
                    "import os,re,sys\n"
                    "d=open(sys.argv[1],'rb').read()\n"
                    "n=int(re.findall(rb'/Size (\\d+)',d)[-1])\n"
                    "x=int(re.findall(rb'startxref\\s+(\\d+)',d)[-1])\n"
                    "root=re.findall(rb'/Root (\\d+ \\d+ R)',d)[-1]\n"
                    "body=os.urandom(20*1024*1024)\n"
                    "o=len(d)\n"
                    "d+=b'%d 0 obj\\n<< /Length %d >>\\nstream\\n' % (n,len(body))+body+"
                    "b'\\nendstream\\nendobj\\n'\n"
                    "s=len(d)\n"
                    "d+=b'xref\\n%d 1\\n%010d 00000 n \\ntrailer\\n<< /Size %d /Root %s /Prev %d >>"
                    "\\nstartxref\\n%d\\n%%%%EOF\\n' % (n,o,n+1,root,x,s)\n"
                    "open(sys.argv[2],'wb').write(d)\n");
  Sh("python3 " + ShellQuote(script) + " " + ShellQuote(base) + " " + ShellQuote(padded));
  sgsign::env e(padded);
  ASSERT_TRUE(e.doc);
  e.pick.visible = 0;
  // The certification is the first of the ten signatures, and the loop below adds the other nine
  // on the fields s1 to s9.
  ASSERT_EQ(1, e.module()->AddCertifySignature(e.page_view(0), pdf_rect(0, 0, 0, 0)));
  e.Settle();
  for (int i = 1; i <= 9; i++) {
    ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0),
                                                     e.sig(("s" + std::to_string(i)).c_str())));
    e.Settle();
  }
  std::string path = e.current_path();
  VexoSignatureWidget panel(&e.reader, nullptr);
  double ours = Seconds([&]() { panel.onVerifyAllSignatureClicked(); });
  // pdfsig's exit status is of no interest to the timing, so it is turned into success. The time
  // includes starting the shell and the program, which the panel's time has no counterpart for.
  double theirs = Seconds([&]() { Sh("pdfsig " + ShellQuote(path) + " >/dev/null 2>&1 || true"); });
  printf("verify all: panel %.3f s, pdfsig %.3f s, ratio %.2f (%d rows)\n", ours, theirs,
         ours / theirs, panel.GetTree()->topLevelItemCount());

  std::string big = sgtest::Fixture("bench_big.pdf", "bigform 1000");
  sgsign::env b(big);
  ASSERT_TRUE(b.doc);
  vx_string xml;
  double build = Seconds([&]() { xml = RF_SDGetSourceData(b.doc); });
  std::string file = vxtest::ScratchDir() + "/big.xml";
  vxtest::WriteFile(file, std::string(xml.c_str(), xml.GetLength()));
  double c14n = Seconds([&]() { Sh("xmllint --c14n " + ShellQuote(file) + " >/dev/null"); });
  printf("source data: build %.3f s, xmllint --c14n %.3f s, ratio %.2f (%d bytes)\n", build, c14n,
         build / c14n, xml.GetLength());
}

}  // namespace

namespace {

// Builds one change from its page, kind and two values. The page counts from 0 here and from 1 in
// the lines shown, so page 2 reads "on page 3".
_SG_ModifiedState Change(int page, const char* type, const wchar_t* oldVal, const wchar_t* newVal) {
  _SG_ModifiedState state;
  state.page_index = page;
  state.type = type;
  state.old_val = oldVal;
  state.new_val = newVal;
  return state;
}

// The summary's lines: filled fields oldest record first (those without a
// record first), masked values hidden both ways, annotations by Subtype.
TEST(ChangeSummary, FilledOrderMaskingAndAnnots) {
  std::string path = sgtest::Fixture("summary.pdf", "form --nosig --textnames zeta,alpha,mid");
  sgsign::env e(path);
  ASSERT_TRUE(e.doc);
  e.reader.SetMaskFields(QStringLiteral("[\"mid\"]"));
  // The map sorts by name: alpha, mid, norecord, zeta. The records are added in yet another order,
  // so the expected one, norecord, zeta, alpha, mid, can come from the dates alone. The field
  // "norecord" is in neither the form nor the records and shows how a line looks without them.
  std::map<std::wstring, _SG_ModifiedState> filled = {
      {L"alpha", Change(0, "", L"", L"1")},
      {L"mid", Change(0, "", L"old secret", L"new secret")},
      {L"zeta", Change(1, "", L"x", L"y")},
      {L"norecord", Change(0, "", L"", L"q")}};
  CRF_ModifyRecords records(true);
  struct rec {
    const wchar_t* name;
    const char* date;
    const wchar_t* user;
  } recs[] = {{L"alpha", "D:20260102000000", L"Ann"},
              {L"zeta", "D:20250101000000", L"Zed"},
              {L"mid", "D:20260301000000", L"Mo"}};
  for (const rec& r : recs) {
    CRF_ModifyRecord record;
    record.m_wsName = r.name;
    record.m_wsOldVal = L"";
    // The records' values differ from those in the map. The expected lines show the map's values,
    // so a record contributes the filler and the time and nothing else.
    record.m_wsNewVal = L"v";
    record.m_sModifyDate = r.date;
    record.m_wsUserName = r.user;
    records.AddModifyRecord(record);
  }
  QTreeWidgetItem root;
  AddFieldsForFilled(&e.reader, e.doc, &root, filled, &records);
  QStringList lines = ChildTexts(&root);
  QStringList expected = {
      "\"norecord\" on page 1, old_val=, new_val=q, last filler:, last filled time:",
      "\"zeta\" on page 2, old_val=x, new_val=y, last filler:Zed, last filled "
      "time:D:20250101000000",
      "\"alpha\" on page 1, old_val=, new_val=1, last filler:Ann, last filled "
      "time:D:20260102000000",
      "\"mid\" on page 1, old_val=******, new_val=******, last filler:Mo, last filled "
      "time:D:20260301000000"};
  EXPECT_EQ(expected, lines);
  // Lines of fields with a widget go to it; the one without does nothing.
  EXPECT_EQ(5, root.child(1)->data(0, Qt::UserRole).toMap().value("action").toInt());
  EXPECT_TRUE(root.child(0)->data(0, Qt::UserRole).toMap().isEmpty());
  // Tool tips are escaped rich text: markup in values shows as written.
  EXPECT_TRUE(root.child(1)->data(0, Qt::ToolTipRole).toString().startsWith("<qt>&quot;zeta"));

  QTreeWidgetItem annots;
  // Annotations keep the order in which they were passed and are not sorted by page, as page 3
  // before page 1 shows.
  AddAnnots(&annots, {Change(2, "Square", L"", L""), Change(0, "Ink", L"", L"")});
  EXPECT_EQ((QStringList{"\"Square\" on page 3", "\"Ink\" on page 1"}), ChildTexts(&annots));
  QTreeWidgetItem files;
  AddAttachments(&files, {vx_wstring(L"b.txt"), vx_wstring(L"a <x>.pdf")});
  EXPECT_EQ((QStringList{"b.txt", "a <x>.pdf"}), ChildTexts(&files));
}

// Without a certification the same approvals count from 1.
TEST(SignaturePanel, ApprovalsOnlyNumberFromOne) {
  std::string base = sgtest::Fixture("panel_approvals.pdf", "form --sigs s1,s2");
  sgsign::env e(base);
  ASSERT_TRUE(e.doc);
  // Nothing here depends on how the signatures look, so they are made invisible. The three fields
  // are signed in the order sig, s1, s2, and the numbering has to follow that order.
  e.pick.visible = 0;
  for (const char* name : {"sig", "s1", "s2"}) {
    ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig(name)));
    e.Settle();
  }
  VexoSignatureWidget panel(&e.reader, nullptr);
  panel.LoadSignaturesFromDocument(e.doc, 0, 0);
  // The whole list is compared, which also shows that the heading for unsigned fields is left out
  // once no field remains unsigned.
  EXPECT_EQ((QStringList{"Rev.1: Signed by Signer", "Rev.2: Signed by Signer",
                         "Rev.3: Signed by Signer"}),
            TopTexts(panel.GetTree()));
  QTreeWidgetItem* first = panel.GetTree()->topLevelItem(0);
  EXPECT_TRUE(ChildTexts(first).contains("Signature field: \"sig\" on page 1"))
      << ChildTexts(first).join("|").toStdString();
}

// Signatures verified as the file opened (the reader's automatic check)
// show what changed after each at once, as Verify All does; a signer
// whose certificate has no e-mail address reads without "<>", before and
// after Verify All.
TEST(SignaturePanel, FirstVerificationListsChangesAndNoEmptyAddress) {
  // A signer of the test root without an address, as the only seal.
  const sgsign::pki& p = sgsign::Pki();
  const std::string seals = vxtest::ScratchDir() + "/no_address_seals";
  // The new key is certified by the test root with the same extensions file as its other
  // certificates, but with a subject that has no mail address. The key file and the certificate
  // lie side by side under one name in a folder of their own, so this seal is the only one to
  // choose from.
  Sh("set -e; mkdir -p " + ShellQuote(seals) + "; cd " + ShellQuote(p.dir) +
     "; openssl req -newkey rsa:2048 -nodes -keyout plain.key -out plain.csr "
     "-subj '/CN=Sample Investigator' 2>/dev/null;"
     "openssl x509 -req -in plain.csr -CA root.pem -CAkey root.key -CAcreateserial "
     "-out plain.pem -days 20 -extfile ext.cnf 2>/dev/null;"
     "openssl pkcs12 -export -inkey plain.key -in plain.pem -certfile root.pem -out " +
     ShellQuote(seals + "/Sample Investigator.pfx") + " -passout pass:secret; cp plain.pem " +
     ShellQuote(seals + "/Sample Investigator.cer"));
  std::string base = sgtest::Fixture("panel_no_address.pdf", "form --sigs s1,s2");
  sgsign::env e(base);
  ASSERT_TRUE(e.doc);
  // The folder is changed before the first signature, so both signatures are made with the new
  // seal.
  e.reader.GetSealStore()->SetSealFolder(QString::fromStdString(seals));
  e.pick.visible = 0;
  ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("s1")));
  e.Settle();
  CRF_InterForm* form = RF_GetInterForm(e.doc);
  pdf_form_field* field = form ? form->GetPDFInterForm()->GetField(0, W("a")) : nullptr;
  ASSERT_TRUE(field);
  field->SetFieldValue(W("filled later"));
  e.doc->SetModified(1, 1);
  ASSERT_EQ(1, e.module()->AddSignSignatureByField(e.page_view(0), e.sig("s2")));
  e.Settle();
  std::string root = sgsign::FileBytes(p.root);
  e.reader.GetSystemCertStore()->AddLookup(QByteArray(root.data(), (int)root.size()));
  // Both signatures are verified before the panel exists, as happens when a file is opened with
  // automatic checking. The panel then has to show results it did not start itself.
  for (const char* name : {"s1", "s2"}) {
    CSG_SignatureField* sig = e.sig(name);
    ASSERT_TRUE(sig && sig->GetSignature());
    SG_Verify(sig->GetSignature(), e.module(), 1);
  }
  VexoSignatureWidget panel(&e.reader, nullptr);
  panel.resize(420, 700);
  panel.show();
  panel.LoadSignaturesFromDocument(e.doc, 0, 0);
  const QStringList opened = TopTexts(panel.GetTree());
  panel.GetToolbar()->m_pVerifyAll->click();
  const QStringList verified = TopTexts(panel.GetTree());
  // The rows before and after the button are compared as whole lists: pressing it may add nothing
  // that could have been shown at once. That the changes are really in the first list is checked
  // separately, since two lists lacking them would be equal too.
  EXPECT_EQ(verified, opened);
  EXPECT_TRUE(opened.contains("Form Fields Filled In")) << opened.join("|").toStdString();
  for (const QStringList& tops : {opened, verified}) {
    EXPECT_TRUE(tops.contains("Rev.1: Signed by Sample Investigator"))
        << tops.join("|").toStdString();
    EXPECT_TRUE(tops.filter("<").isEmpty()) << tops.join("|").toStdString();
  }
}

}  // namespace

namespace {

// Where a row's icon is drawn in the tree, in the panel's coordinates.
QRect IconRect(QWidget* panel, QTreeWidget* tree, QTreeWidgetItem* item) {
  // Describes the row to the style in the way a view does, so that the style answers where it puts
  // the icon. Text, font and features are filled in because the layout may depend on them, and the
  // icon size falls back to the style's small size when the tree has none set.
  QStyleOptionViewItem option;
  option.initFrom(tree->viewport());
  option.rect = tree->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
  option.icon = item->icon(0);
  option.text = item->text(0);
  option.font = item->font(0);
  int metric = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
  option.decorationSize = tree->iconSize().isValid() ? tree->iconSize() : QSize(metric, metric);
  QRect icon = tree->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree);
  // The style's answer is relative to the tree's viewport, while the grab is made from the panel,
  // so the corner is moved into the panel's coordinates.
  return QRect(tree->viewport()->mapTo(panel, icon.topLeft()), icon.size());
}

// The panel over a file, verified against the test root and shown, so that
// what a person sees of its rows can be grabbed.
struct shown_panel {
  // The panel is declared after the environment and so is destroyed before the reader it points
  // to. It stays null when the file does not open, which tests rule out before they use it.
  sgsign::env e;
  std::unique_ptr<VexoSignatureWidget> panel;
  explicit shown_panel(const std::string& path) : e(path) {
    if (!e.doc) return;
    std::string root = sgsign::FileBytes(sgsign::Pki().root);
    e.reader.GetSystemCertStore()->AddLookup(QByteArray(root.data(), (int)root.size()));
    panel.reset(new VexoSignatureWidget(&e.reader, nullptr));
    panel->resize(520, 640);
    panel->show();
    // The last argument has the signatures verified while loading, so no click is needed. The root
    // was added to the store before, as the verdict on the signer depends on it.
    panel->LoadSignaturesFromDocument(e.doc, 0, 1);
    QApplication::processEvents();
  }
  // The icon of the first revision's heading as the screen shows it.
  QImage RevisionIcon() {
    QTreeWidget* tree = panel->GetTree();
    QTreeWidgetItem* top = Top(tree, "Rev.1: ");
    if (!top) return QImage();
    // A selected row is drawn with a highlight that would colour the grabbed pixels, and a row
    // outside the view would not be in the picture at all. Events are processed after both steps
    // so that the grab sees the settled state.
    tree->clearSelection();
    tree->scrollToItem(top);
    QApplication::processEvents();
    return panel->grab(IconRect(panel.get(), tree, top))
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
  }
};

// The number the next new object of an update on `path` gets.
int NextObject(const std::string& path) {
  // Object numbers run from 0 to /Size less one, so the last /Size is the next free number: "/Size
  // 20" gives 20. The offset of 6 skips the key and its space, and stoi stops at the first
  // character that is not a digit. Without a /Size the result is 0.
  std::string bytes = sgsign::FileBytes(path);
  size_t at = bytes.rfind("/Size ");
  return at == std::string::npos ? 0 : std::stoi(bytes.substr(at + 6));
}

}  // namespace

// An update that rewrites the newest signature's reason and time, keeping
// its byte range and signature: the panel and the properties show what was
// signed, and say the value was written over.
TEST(SignaturePanel, RewrittenReasonShowsTheSignedOne) {
  const std::string path = vxtest::ScratchDir() + "/panel_reason.pdf";
  {
    signed_form f("panel_reason_in");
    ASSERT_TRUE(f.e->doc);
    CSG_SignatureField* s2 = f.e->sig("s2");
    ASSERT_TRUE(s2 && s2->IsSigned());
    // The operations of the update address the signature's value by its object number, so it is
    // read from the open form instead of being fixed in the test.
    const std::string v = std::to_string(s2->GetSignature()->GetDictionary()->GetObjNum());
    // Two keys of the signature's dictionary are overwritten in an appended update. The signed
    // bytes stay in place further up in the file, which is how the panel can still know the reason
    // and time that were signed.
    Sh("python3 " +
       ShellQuote(std::string(VX_SOURCE_DIR) + "/tests/reader/modules/Signature/sg_increment.py") +
       " " + ShellQuote(f.e->current_path()) + " " + ShellQuote(path) + " setkey " + v +
       " /Reason \"(Approved by Mallory)\" setkey " + v + " /M \"(D:20300101000000Z)\"");
  }
  verified_panel shown(path);
  ASSERT_TRUE(shown.e.doc);
  QTreeWidget* tree = shown.panel.GetTree();
  QStringList tops = TopTexts(tree).filter(QRegularExpression("^Rev\\.2: Signed by"));
  ASSERT_EQ(1, tops.size()) << TopTexts(tree).join("|").toStdString();
  QStringList lines = ChildTexts(Top(tree, tops[0]));
  EXPECT_TRUE(lines.contains("Reason: Second")) << lines.join("|").toStdString();
  EXPECT_TRUE(lines.filter("Mallory").isEmpty()) << lines.join("|").toStdString();
  // One line for each overwritten key, so two in all; the next two checks make sure that they are
  // about different keys.
  EXPECT_EQ(2, lines.filter("was changed after signing").size()) << lines.join("|").toStdString();
  EXPECT_FALSE(lines.filter("/Reason was changed").isEmpty()) << lines.join("|").toStdString();
  EXPECT_FALSE(lines.filter("/M was changed").isEmpty()) << lines.join("|").toStdString();
  // The untouched signature before it shows its own reason and no such line.
  QStringList first = ChildTexts(Top(tree, TopTexts(tree).filter("Rev.1: Signed by").value(0)));
  EXPECT_TRUE(first.contains("Reason: First")) << first.join("|").toStdString();
  EXPECT_TRUE(first.filter("was changed after signing").isEmpty()) << first.join("|").toStdString();
  CSG_SignatureField* field = shown.e.sig("s2");
  ASSERT_TRUE(field);
  SG_SignaturePropertiesDlg dialog(field, shown.e.module(), nullptr);
  QString reason = dialog.reasonTextEdit->toPlainText();
  EXPECT_TRUE(reason.startsWith("Second")) << reason.toStdString();
  EXPECT_TRUE(reason.contains("changed after signing")) << reason.toStdString();
  // The date box must keep to the signed time: the year 2030 occurs only in the overwritten value.
  EXPECT_FALSE(dialog.dateLineEdit->text().contains("2030"))
      << dialog.dateLineEdit->text().toStdString();
  const char* keep = getenv("VX_SCREENSHOT_DIR");
  if (keep && *keep) shown.panel.grab().save(QString::fromLocal8Bit(keep) + "/panel_reason.png");
}

// A signature that a later update removed together with the catalog and
// pages it signed, or whose signed revision a later update shows otherwise
// (a field's face rewritten while the document information names it, or
// swapped for another with its value kept, the signature's value copied
// over new page content): the
// panel gives it the invalid mark and says why, the screen shows the mark a
// tampered signature gets, and the document does not read as all valid.
TEST(SignaturePanel, SignatureRemovedByAnUpdateReadsInvalid) {
  const sgsign::pki& p = sgsign::Pki();
  std::string script = vxtest::TestSource("reader/modules/Signature/sg_increment.py");
  // Writes an updated copy of a file and returns its path, so that updates can be chained from one
  // variant to the next. The operations are passed on as they are, and their arguments have to be
  // quoted by the caller.
  auto update = [&](const std::string& in, const std::string& name, const std::string& ops) {
    std::string out = vxtest::ScratchDir() + "/" + name;
    Sh("python3 " + ShellQuote(script) + " " + ShellQuote(in) + " " + ShellQuote(out) + " " + ops);
    return out;
  };
  const std::string sign = "sign 9 key=" + ShellQuote(p.dir + "/signer.key") +
                           " cert=" + ShellQuote(p.dir + "/signer.pem") +
                           " chain=" + ShellQuote(p.root);
  std::string base = sgtest::Fixture("panel_swapped.in.pdf", "form");
  std::string signedPath = update(base, "panel_swapped.signed.pdf", sign);
  // Three new objects refer to each other by their order: @1 is the page tree, @2 its page and @3
  // the catalog that becomes the root. The new catalog has no form, so the signature field can no
  // longer be reached although its bytes are still in the file.
  std::string swapped = update(
      signedPath, "panel_swapped.pdf",
      "new " + ShellQuote("<< /Type /Pages /Kids [@2 0 R] /Count 1 >>") + " new " +
          ShellQuote("<< /Type /Page /Parent @1 0 R /MediaBox [0 0 300 300] >>") + " new " +
          ShellQuote("<< /Type /Catalog /Pages @1 0 R >>") + " root " + ShellQuote("@3 0 R"));
  std::string tampered = update(base, "panel_tampered.pdf", sign + " tamper=1");
  // Field "a" with a face of its own, signed on "sig".
  auto stream = [](const std::string& data) {
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 80 20] /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  std::string faced =
      update(base, "panel_faced.form.pdf",
             "new " + ShellQuote(stream("0 g 0 0 4 4 re f")) + " setkey 6 /AP " +
                 ShellQuote("<< /N @1 0 R >>") + " setkey 6 /V " + ShellQuote("(Alice)"));
  // That update added a single object, the face, so its number is one below the next free one.
  std::string face = std::to_string(NextObject(faced) - 1);
  std::string facedSigned = update(faced, "panel_faced.pdf", sign);
  // The face object itself is replaced under its own number, and the new information dictionary
  // refers to it. The reference must not make the change pass for mere bookkeeping of the document
  // information.
  std::string rewritten =
      update(facedSigned, "panel_rewritten.pdf",
             "set " + face + " " + ShellQuote(stream("1 0 0 rg 0 0 80 20 re f")) + " new " +
                 ShellQuote("<< /Producer (x) /Face " + face + " 0 R >>") + " info " +
                 ShellQuote("@1 0 R"));
  // The field's face swapped for another, its value kept.
  std::string swappedFace = update(facedSigned, "panel_swapped_face.pdf",
                                   "new " + ShellQuote(stream("1 0 0 rg 0 0 80 20 re f")) +
                                       " setkey 6 /AP " + ShellQuote("<< /N @1 0 R >>"));
  // The signature's value copied to a new object, over new page content.
  std::string value = std::to_string(NextObject(base));
  std::string copied =
      update(signedPath, "panel_copied.pdf",
             "copy " + value + " setkey 9 /V " + ShellQuote("@1 0 R") + " stream 4 " +
                 ShellQuote("BT /F1 12 Tf 20 200 Td (Other) Tj ET"));
  // The marks to compare with: a signature whose signed bytes changed, and
  // one over an untouched file.
  QImage invalidMark = shown_panel(tampered).RevisionIcon();
  QImage validMark = shown_panel(signedPath).RevisionIcon();
  ASSERT_FALSE(invalidMark.isNull());
  ASSERT_FALSE(invalidMark == validMark);
  // The three outcomes a row can expect: still valid, removed from the document, or present but
  // with its signed content shown otherwise. The last two share the icon and differ in the reason
  // given.
  enum class kind { valid, removed, altered };
  struct row {
    const char* name;
    std::string path;
    kind k;
  } rows[] = {{"signed", signedPath, kind::valid},
              {"catalog replaced", swapped, kind::removed},
              {"face rewritten, Info names it", rewritten, kind::altered},
              {"value copied, page content changed", copied, kind::altered},
              {"face swapped, value kept", swappedFace, kind::altered}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    shown_panel shown(r.path);
    ASSERT_TRUE(shown.e.doc);
    sgsign::env& e = shown.e;
    VexoSignatureWidget& panel = *shown.panel;
    QTreeWidget* tree = panel.GetTree();
    QTreeWidgetItem* top = Top(tree, "Rev.1: ");
    ASSERT_TRUE(top) << TopTexts(tree).join("|").toStdString();
    // The row that gives the reason for an invalid verdict. It has to be there in the removed and
    // altered cases and absent for the valid signature.
    QTreeWidgetItem* why = ChildStarting(top, "Signature is INVALID");
    CSG_Signatures* signatures = CSG_Signatures::GetSignatures(e.doc, e.module());
    ASSERT_TRUE(signatures);
    int problem = 0;
    if (r.k == kind::removed) {
      EXPECT_EQ(6, IconNumber(top));
      ASSERT_TRUE(why) << ChildTexts(top).join("|").toStdString();
      EXPECT_EQ("Signature is INVALID: a later update removed it from the document",
                why->text(0).toStdString());
      // No signed field is left: the collection once read "all valid".
      EXPECT_EQ(0, signatures->CountSignedSignatures());
      EXPECT_EQ(0, signatures->IsAllVerified(problem));
    } else if (r.k == kind::altered) {
      EXPECT_EQ(6, IconNumber(top));
      ASSERT_TRUE(why) << ChildTexts(top).join("|").toStdString();
      // In the altered case the explanation is in the rows below the verdict, whereas a removed
      // signature has it in the verdict's own text.
      QStringList lines = ChildTexts(why);
      EXPECT_TRUE(lines.contains(
          "The document has been altered or corrupted since the Signature was applied."))
          << lines.join("|").toStdString();
      EXPECT_FALSE(lines.join("|").contains("not been modified")) << lines.join("|").toStdString();
      EXPECT_EQ(0, signatures->IsAllVerified(problem));
    } else {
      EXPECT_FALSE(why) << ChildTexts(top).join("|").toStdString();
    }
    // What the screen shows: the tampered signature's mark, or the valid one.
    QImage mark = shown.RevisionIcon();
    if (r.k == kind::valid) {
      EXPECT_TRUE(mark == validMark);
    } else {
      EXPECT_TRUE(mark == invalidMark);
      EXPECT_FALSE(mark == validMark);
    }
    const char* keep = getenv("VX_SCREENSHOT_DIR");
    if (keep && *keep)
      panel.grab().save(QString::fromLocal8Bit(keep) + "/signature_panel_" +
                        QString::number((int)r.k) + ".png");
  }
}

// A signature that names no signer (its Contents no signed data at all, or
// signed data with an empty set of signers) is verified by nobody: the
// panel never says "The Signer is verified!", its heading does not pass the
// value's own name off as a verified signer, and the screen shows the mark
// a tampered signature gets; a sound signature of the same lab reads
// verified. The details also say what the verdict rests on: a SHA-1
// digest (accepted) and a signer's key too weak to be.
TEST(SignaturePanel, NoSignerIsNeverVerified) {
  std::string dir = vxtest::TestSource("reader/modules/Signature");
  std::string lab = vxtest::ScratchDir() + "/panel_cms_lab";
  Sh("rm -rf " + ShellQuote(lab) + " && mkdir -p " + ShellQuote(lab) + " && python3 " +
     ShellQuote(dir + "/sg_cms_cases.py") + " pki " + ShellQuote(lab) + " 9");
  std::string base = sgtest::Fixture("panel_nosigner.in.pdf", "form");
  // Makes a signed form for one named case. The command that produces the signature data is quoted
  // for the shell that will run it, and then once more as a single argument of the update script.
  // The value also gets a /Name, a claim that anyone could write and that the heading must mark as
  // such.
  auto make = [&](const std::string& name) {
    std::string out = vxtest::ScratchDir() + "/panel_cms_" + name + ".pdf";
    std::string cms =
        "python3 " + ShellQuote(dir + "/sg_cms_cases.py") + " sign " + ShellQuote(lab) + " " + name;
    Sh("python3 " + ShellQuote(dir + "/sg_increment.py") + " " + ShellQuote(base) + " " +
       ShellQuote(out) + " sign 9 " + ShellQuote("cms=" + cms) +
       " vkeys=" + ShellQuote("/Name (Claimed Name)"));
    return out;
  };
  // The rows are copied out as plain texts and a picture, so the panel and its document can be
  // closed before the results are compared. An icon of -1 means that no Rev.1 row was found.
  struct seen {
    QStringList heading, lines;
    int icon = -1;
    QImage mark;
  };
  auto show = [&](const std::string& path) {
    seen s;
    sgsign::env e(path);
    if (!e.doc) return s;
    std::string trust = sgsign::FileBytes(lab + "/trust.pem");
    e.reader.GetSystemCertStore()->AddLookup(QByteArray(trust.data(), (int)trust.size()));
    VexoSignatureWidget panel(&e.reader, nullptr);
    panel.resize(520, 640);
    panel.show();
    panel.LoadSignaturesFromDocument(e.doc, 0, 1);
    QApplication::processEvents();
    QTreeWidget* tree = panel.GetTree();
    s.heading = TopTexts(tree);
    QTreeWidgetItem* top = Top(tree, "Rev.1: ");
    if (!top) return s;
    s.icon = IconNumber(top);
    // The texts below each child are collected first and the children themselves afterwards, so a
    // sentence is found at either depth; their order carries no meaning.
    for (int i = 0; i < top->childCount(); ++i) s.lines << ChildTexts(top->child(i));
    s.lines << ChildTexts(top);
    tree->clearSelection();
    tree->scrollToItem(top);
    QApplication::processEvents();
    s.mark =
        panel.grab(IconRect(&panel, tree, top)).toImage().convertToFormat(QImage::Format_ARGB32);
    const char* keep = getenv("VX_SCREENSHOT_DIR");
    if (keep && *keep)
      panel.grab().save(QString::fromLocal8Bit(keep) + "/panel_" +
                        QFileInfo(QString::fromStdString(path)).baseName() + ".png");
    return s;
  };
  // The sound signature comes first as a control: it shows that the lab's certificates are trusted
  // here, so a missing verification further down is due to the signature itself.
  seen sound = show(make("good"));
  ASSERT_FALSE(sound.mark.isNull());
  EXPECT_TRUE(sound.lines.contains("The Signer is verified!"))
      << sound.lines.join("|").toStdString();
  EXPECT_EQ((QStringList{"Rev.1: Signed by good <good@example.org>"}), sound.heading);
  // The mark of a signature whose signed bytes do not verify.
  seen broken = show(make("two_bad_good"));
  ASSERT_FALSE(broken.mark.isNull());
  // The two marks must differ before either can serve as a reference for the cases without a
  // signer.
  ASSERT_FALSE(broken.mark == sound.mark);
  seen sha1 = show(make("sha1"));
  EXPECT_TRUE(sha1.lines.contains("The Signer is verified!")) << sha1.lines.join("|").toStdString();
  // The older digest is reported and still accepted, so the signer reads as verified here, while
  // the short RSA key below turns the verdict on the identity to invalid.
  EXPECT_TRUE(sha1.lines.join("|").contains("SHA-1 digest: it is still accepted"))
      << sha1.lines.join("|").toStdString();
  seen weak = show(make("rsa1024"));
  EXPECT_TRUE(weak.lines.contains("The Signer's identity is invalid."))
      << weak.lines.join("|").toStdString();
  EXPECT_TRUE(weak.lines.join("|").contains("too weak (RSA, 1024 bits)"))
      << weak.lines.join("|").toStdString();
  for (const char* name : {"not_cms", "empty"}) {
    SCOPED_TRACE(name);
    seen s = show(make(name));
    ASSERT_FALSE(s.mark.isNull());
    EXPECT_FALSE(s.lines.join("|").contains("The Signer is verified!"))
        << s.lines.join("|").toStdString();
    EXPECT_TRUE(s.lines.contains("The signature names no signer that could be verified."))
        << s.lines.join("|").toStdString();
    // The name from the value may be shown, since nothing better is known, but the heading has to
    // say that it was not verified. With the whole list compared, no second row can claim
    // otherwise.
    EXPECT_EQ((QStringList{"Rev.1: Signed by Claimed Name (not verified)"}), s.heading);
    EXPECT_EQ(6, s.icon);
    EXPECT_TRUE(s.mark == broken.mark);
  }
}
