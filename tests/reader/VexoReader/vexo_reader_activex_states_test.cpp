// The page's field state methods: N/A, void and read-only marks through the
// form layer with their guards and log lines, read back by qpdf after a save
// and by the reader after reopening.
#include <gtest/gtest.h>

#include "../modules/Signature/sg_sign_env.h"
#include "Signature/SG_Module.h"
#include "VexoPDFViewer.h"
#include "framework/form/rf_interform.h"
#include "vexo_activex_fixture.h"

namespace {

using namespace vexoax;

// Makes a text field that is its own widget, 90 units wide and 8 high: Field("AE", 80) gives /Rect
// [5 80 95 88]. The name goes unescaped into a PDF literal string, so keep parentheses and
// backslashes out of it; extra must be whole dictionary entries such as "/Ff 1".
std::string Field(const std::string& name, int y, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 95 " + std::to_string(y + 8) + "] " + extra + " >>";
}

// The fields become objects 4, 5 and so on in list order, so two of them give "4 0 R 5 0 R ". The
// same references go to the page and to the AcroForm, which makes each field both a widget on the
// page and a member of the form.
std::string FormOf(const std::string& file, const std::vector<std::string>& fields) {
  std::string refs;
  for (size_t i = 0; i < fields.size(); i++) refs += std::to_string(4 + i) + " 0 R ";
  return docfix::WriteDoc(file, {refs}, fields, "/AcroForm << /Fields [" + refs + "] >>",
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// The FieldStates entry of a saved file for a field, as qpdf reads it.
QJsonObject QpdfFieldState(const std::string& path, const std::string& name) {
  std::string out;
  // Error output is dropped, and output that does not parse turns into empty objects all the way
  // down. An empty result therefore means either no entry or no readable file, and a caller should
  // also check a field that has one.
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  QJsonArray qpdf = root["qpdf"].toArray();
  // In qpdf's JSON the second array element maps object keys to objects, and the trailer sits in
  // that same map.
  QJsonObject trailer = qpdf.at(1).toObject()["trailer"].toObject()["value"].toObject();
  QJsonObject objects = qpdf.at(1).toObject();
  // Follows one reference: the string "12 0 R" is looked up as "obj:12 0 R" and its value is
  // taken. Anything else is treated as a direct dictionary, so both ways of storing an entry work.
  auto resolve = [&](const QJsonValue& v) {
    if (v.isString() && v.toString().endsWith(QLatin1String(" R")))
      return objects[QStringLiteral("obj:") + v.toString()].toObject()["value"].toObject();
    return v.toObject();
  };
  QJsonObject info = resolve(trailer["/Info"]);
  QJsonObject states = resolve(info["/FieldStates"]);
  std::string md5;
  // States are keyed by the MD5 of the field name in hex. printf %s adds no line feed, which would
  // change the hash, and cut drops the file name column that md5sum prints.
  vxtest::RunCommand("printf %s " + vxtest::ShellQuote(name) + " | md5sum | cut -c1-32", &md5);
  while (!md5.empty() && (md5.back() == '\n' || md5.back() == ' ')) md5.pop_back();
  // qpdf writes PDF names with their leading slash. The entry itself is not resolved, so it has to
  // be a direct dictionary.
  return states[QString::fromStdString("/" + md5)].toObject();
}

TEST(VexoReaderActiveXStates, FieldMarksGoThroughTheFormAndMarkTheDocument) {
  facade_scope s;
  // RO starts with bit 1 of /Ff set, which is the read-only flag, so its first row can clear the
  // flag and the next can set it again.
  ASSERT_TRUE(s.Open(FormOf("marks.pdf", {Field("AE", 80), Field("RO", 60, "/Ff 1")})));
  enum op : int { kNA, kVoid, kReadOnly };
  struct row {
    op what;
    const char* field;
    bool on;
    bool state_after;
    bool modified;
    const char* log;
  };
  // The rows share one document and build on each other, so their order matters: the second
  // repeats the first and must leave the document unmodified. A call on an unknown field changes
  // nothing but is still logged.
  const std::vector<row> rows = {
      {kNA, "AE", true, true, true, "SetFieldNA(AE, true, not done)"},
      {kNA, "AE", true, true, false, "SetFieldNA(AE, true, not done)"},  // already N/A
      {kNA, "nosuch", true, false, false, "SetFieldNA(nosuch, true, not done)"},
      {kVoid, "AE", true, true, true, "SetFieldVoid(AE, true, not done)"},
      {kVoid, "AE", false, false, true, "SetFieldVoid(AE, false, not done)"},
      {kReadOnly, "RO", false, false, true, "SetFieldReadOnly(RO, false)"},
      {kReadOnly, "RO", true, true, true, "SetFieldReadOnly(RO, true)"},
      {kReadOnly, "nosuch", true, false, false, "SetFieldReadOnly(nosuch, true)"},
  };
  const QString reason = QStringLiteral("not done");
  for (const row& r : rows) {
    // Without this reset the change made by the first row would still show in the second, which
    // expects no modification.
    s.Doc()->SetModified(0, 0);
    // Taken anew for each row, because the first two rows log the same text and a count over the
    // whole log would give 2.
    log_mark mark;
    const QString name = QString::fromLatin1(r.field);
    bool state = false;
    switch (r.what) {
      case kNA:
        s.facade->SetFieldNA(name, r.on, reason);
        state = s.facade->IsFieldNA(name);
        break;
      case kVoid:
        s.facade->SetFieldVoid(name, r.on, reason);
        state = s.facade->IsFieldVoid(name);
        break;
      case kReadOnly:
        s.facade->SetFieldReadOnly(name, r.on);
        state = s.facade->IsFieldReadOnly(name);
        break;
    }
    EXPECT_EQ(state, r.state_after) << r.log;
    EXPECT_EQ(s.Doc()->IsModified() != 0, r.modified) << r.log;
    EXPECT_EQ(Count(mark.Since(), r.log), 1u) << r.log;
  }
  // N/A and read-only are marks, not locks; no signature here covers AE.
  EXPECT_FALSE(s.facade->IsFieldLocked(QStringLiteral("AE")));

  // The editing guard: a read-only reader changes no state.
  s.facade->put_ReadOnly(true);
  // Each call asks for the opposite of the current state, so one that got through would flip a
  // check below. AE is still N/A here because setting and clearing void in the rows left that mark
  // alone.
  s.facade->SetFieldNA(QStringLiteral("AE"), false, reason);
  s.facade->SetFieldVoid(QStringLiteral("AE"), true, reason);
  s.facade->SetFieldReadOnly(QStringLiteral("RO"), false);
  EXPECT_TRUE(s.facade->IsFieldNA(QStringLiteral("AE")));
  EXPECT_FALSE(s.facade->IsFieldVoid(QStringLiteral("AE")));
  EXPECT_TRUE(s.facade->IsFieldReadOnly(QStringLiteral("RO")));
  s.facade->put_ReadOnly(false);
}

TEST(VexoReaderActiveXStates, NAMarkIsStoredInTheFile) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("md5sum");
  facade_scope s;
  const std::string path = FormOf("na_saved.pdf", {Field("AE", 80), Field("SUBJ", 60)});
  ASSERT_TRUE(s.Open(path));
  s.facade->SetFieldNA(QStringLiteral("AE"), true, QStringLiteral("not done"));
  // The null name saves back to the path the document was opened from, which is where qpdf and the
  // second Open look.
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " >/dev/null 2>&1"), 0);
  QJsonObject state = QpdfFieldState(path, "AE");
  EXPECT_EQ(state["/NA"].toBool(), true);
  // qpdf puts "u:" before text strings in its JSON; the stored reason is just "not done".
  EXPECT_EQ(state["/NAReason"].toString().toStdString(), "u:not done");
  // The AE checks above have shown that the lookup works on this file, so empty here means that
  // SUBJ has no entry.
  EXPECT_TRUE(QpdfFieldState(path, "SUBJ").isEmpty());

  ASSERT_TRUE(s.facade->CloseFile());
  EXPECT_FALSE(s.facade->IsFieldNA(QStringLiteral("AE")));  // no document
  ASSERT_TRUE(s.Open(path));
  // The document was closed in between, so this mark can only come from the file.
  EXPECT_TRUE(s.facade->IsFieldNA(QStringLiteral("AE")));
  EXPECT_FALSE(s.facade->IsFieldNA(QStringLiteral("SUBJ")));
  EXPECT_FALSE(s.facade->IsFieldVoid(QStringLiteral("AE")));
}

// A signed-looking signature value locking the listed fields.
std::string LockingValue(const std::string& signer, const std::string& user,
                         const std::string& fields) {
  // The byte range and contents are fixed filler, so the value cannot verify; only its descriptive
  // entries matter here. /Include locks just the listed fields, given as PDF strings such as "(a)
  // (b)". The user id also makes the user name: u1 gives "Name of u1".
  return "<< /Type /Sig /Filter /Adobe.PPKLite /SubFilter /adbe.pkcs7.detached "
         "/ByteRange [0 10 20 30] /Contents <3082010A> /Name (" +
         signer +
         ") /M (D:20260102030405+01'00') /Reference [<< /Type /SigRef /TransformMethod "
         "/FieldMDP /TransformParams << /Type /TransformParams /Action /Include /Fields [" +
         fields + "] /V /1.2 >> >>] /Tabrix << /UserID (" + user + ") /UserName (Name of " + user +
         ") /SerialNumber (0A1B) >> >>";
}

// value is the object number of the signature dictionary, so the caller must keep it in step with
// that dictionary's place in the object list.
std::string SigField(const std::string& name, int y, int value) {
  return "<< /Type /Annot /Subtype /Widget /FT /Sig /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 95 " + std::to_string(y + 8) + "] /V " + std::to_string(value) +
         " 0 R >>";
}

TEST(VexoReaderActiveXStates, LockInfoNamesTheFirstLock) {
  SG_InstallModule();
  facade_scope s;
  // Objects 4 a, 5 b, 6 c, 7 s1 (value 9, locks a and b), 8 s2 (value 10,
  // locks a).
  std::string refs = "4 0 R 5 0 R 6 0 R 7 0 R 8 0 R";
  // Seven objects follow from number 4, which puts the two signature values at 9 and 10. Only the
  // first five are fields and appear in refs. Adding a field before the values shifts them, and
  // the numbers passed to SigField must follow.
  const std::string path = docfix::WriteDoc(
      "locks.pdf", {refs},
      {Field("a", 80), Field("b", 70), Field("c", 60), SigField("s1", 40, 9),
       SigField("s2", 30, 10), LockingValue("Signer One", "u1", "(a) (b)"),
       LockingValue("Signer Two", "u2", "(a)")},
      "/AcroForm << /Fields [" + refs + "] /SigFlags 3 >>", "/Root 1 0 R /Info << >>");
  ASSERT_TRUE(s.Open(path));
  struct row {
    const char* field;
    const char* signField;  // empty: no lock
  };
  // Field a is locked by both signatures and must report s1, the first; b is locked by s1 alone.
  // An empty name is treated like an unknown one: no lock, but a log line.
  const std::vector<row> rows = {{"a", "s1"}, {"b", "s1"}, {"c", ""}, {"nosuch", ""}, {"", ""}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.field);
    log_mark mark;
    const QString info = s.facade->GetFieldLockInfo(QString::fromLatin1(r.field));
    EXPECT_EQ(Count(mark.Since(), std::string("GetFieldLockInfo(") + r.field + ")"), 1u);
    EXPECT_EQ(std::string(r.signField).empty() ? false : true,
              s.facade->IsFieldLocked(QString::fromLatin1(r.field)));
    if (!*r.signField) {
      EXPECT_EQ(QString(), info);
      continue;
    }
    // Indented, keys in order, a line feed at the end.
    EXPECT_TRUE(info.startsWith(QLatin1String("{\n   \"lock_fields\" : "))) << info.toStdString();
    EXPECT_TRUE(info.endsWith(QLatin1String("}\n")));
    QJsonObject json = QJsonDocument::fromJson(info.toUtf8()).object();
    // QJsonObject returns its keys sorted, so this proves the exact set of keys; the order in the
    // text is checked only by the prefix test above.
    EXPECT_EQ(QStringList({"lock_fields", "serial_number", "sign_date", "sign_field", "signer",
                           "user_id", "user_name"}),
              json.keys());
    EXPECT_EQ(json["sign_field"].toString(), QString::fromLatin1(r.signField));
    EXPECT_EQ(json["signer"].toString(), QStringLiteral("Signer One"));
    EXPECT_EQ(json["user_id"].toString(), QStringLiteral("u1"));
    EXPECT_EQ(json["user_name"].toString(), QStringLiteral("Name of u1"));
    EXPECT_EQ(json["serial_number"].toString(), QStringLiteral("0A1B"));
    // The PDF date D:20260102030405+01'00' keeps its own offset and is not converted to local
    // time.
    EXPECT_EQ(json["sign_date"].toString(), QStringLiteral("2026-01-02 03:04:05+01:00"));
    const QString locked = json["lock_fields"].toString();
    // The info lists every field of the lock, not only the one asked for; the separator is left
    // open.
    EXPECT_TRUE(locked.contains(QLatin1Char('a')) && locked.contains(QLatin1Char('b')))
        << locked.toStdString();
  }
  // A locked field keeps its read-only flag whatever the page asks.
  const bool before = s.facade->IsFieldReadOnly(QStringLiteral("a"));
  // Asking for the opposite of the current flag makes the check work whichever way the field
  // starts.
  s.facade->SetFieldReadOnly(QStringLiteral("a"), !before);
  EXPECT_EQ(before, s.facade->IsFieldReadOnly(QStringLiteral("a")));
  ASSERT_TRUE(s.facade->CloseFile());
  EXPECT_EQ(QString(), s.facade->GetFieldLockInfo(QStringLiteral("a")));
}

// The page declares a file N/A with the user's seal: the password and the
// placement stay out of the log, refusals are false, and the signed file
// passes pdfsig.
TEST(VexoReaderActiveXStates, FileNAThroughThePage) {
  VX_REQUIRE_TOOL("pdfsig");
  SG_InstallModule();
  facade_scope s;
  const sgsign::pki& pki = sgsign::Pki();
  const std::string path = FormOf("file_na.pdf", {Field("AE", 80)});
  // Nothing open: false, and the log line without secrets.
  {
    log_mark mark;
    EXPECT_FALSE(s.facade->SetFileNAEx(true, QStringLiteral("not done"), QStringLiteral("secret"),
                                       QStringLiteral("{\"x\": 100, \"visible\": true}")));
    EXPECT_EQ(Count(mark.Since(), "SetFileNAEx(true, not done, ###, ###)"), 1u);
    EXPECT_EQ(Count(mark.Since(), "secret"), 0u);
    EXPECT_EQ(Count(mark.Since(), "visible"), 0u);
  }
  ASSERT_TRUE(s.Open(path));
  s.Reader()->GetSealStore()->SetSealFolder(QString::fromStdString(pki.seals));
  s.Reader()->SetSealSources(RF_SEALS_LOCAL);
  // Client mode: the user is the seal's owner.
  s.facade->put_UserName(QStringLiteral("Signer"));
  std::vector<std::string> events;
  QObject::connect(s.facade.get(), &VexoReaderActiveX::signatureFinished,
                   [&](QString) { events.push_back("signatureFinished"); });
  struct row {
    const char* what;
    bool isVoid, on;
    const char* password;
    bool result, na, isVoidAfter;
  };
  // The order matters, as each row starts from the state the last one left. A refusal keeps that
  // state: repeating N/A returns false, yet the file stays N/A.
  const std::vector<row> rows = {
      {"wrong password", false, true, "wrong", false, false, false},
      {"withdraw what is not there", false, false, "secret", false, false, false},
      {"declare N/A", false, true, "secret", true, true, false},
      {"again", false, true, "secret", false, true, false},
      {"withdraw", false, false, "secret", true, false, false},
      {"void", true, true, "secret", true, false, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    log_mark mark;
    const QString reason = QStringLiteral("reason");
    const QString password = QString::fromLatin1(r.password);
    bool result = r.isVoid ? s.facade->SetFileVoid(r.on, reason, password)
                           : s.facade->SetFileNA(r.on, reason, password);
    Flush();
    EXPECT_EQ(r.result, result);
    EXPECT_EQ(r.na, s.facade->IsFileNA());
    EXPECT_EQ(r.isVoidAfter, s.facade->IsFileVoid());
    // Holds for the wrong password too. The passwords must not occur in the reason or in other
    // logged text, or this count would fail.
    EXPECT_EQ(Count(mark.Since(), r.password), 0u);
    // The third row, for example, expects "SetFileNA(true, reason, ###)". Refused calls are logged
    // in the same form.
    EXPECT_EQ(Count(mark.Since(), std::string(r.isVoid ? "SetFileVoid(" : "SetFileNA(") +
                                      (r.on ? "true" : "false") + ", reason, ###)"),
              1u);
  }
  // One event for each row that returned true: declare, withdraw and void. The refusals send none.
  EXPECT_EQ(3u, events.size());
  // Each signed copy took its predecessor's frame: one frame, on the
  // current document (a frame left behind kept a deleted document).
  const QList<VexoMdiSubWindow*> frames = s.Reader()->findChildren<VexoMdiSubWindow*>();
  ASSERT_EQ(1, frames.size());
  ASSERT_TRUE(frames[0]->GetFrame());
  EXPECT_EQ(s.Doc(), frames[0]->GetFrame()->GetDocument());
  // The path is taken from the current document, since signing moves the reader on to a signed
  // copy.
  const std::string signedPath = RF_VXWS2QString(s.Doc()->GetFilePath().c_str()).toStdString();
  std::string out;
  vxtest::RunCommand("pdfsig -nssdir sql:" + vxtest::ShellQuote(pki.dir + "/nss") + " " +
                         vxtest::ShellQuote(signedPath) + " 2>&1",
                     &out);
  // Withdrawing adds a signature instead of removing one, so three successful rows leave three,
  // and the earlier ones must still verify after the later ones were added.
  EXPECT_EQ(Count(out, "Signature is Valid."), 3u) << out;
  // The signed copies go to no server here: closing asks nothing.
  s.Doc()->m_bNoPromptOnClose = true;
}

}  // namespace
