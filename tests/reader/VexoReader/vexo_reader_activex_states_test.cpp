// The page's field state methods: N/A, void and read-only marks through the
// form layer with their guards and log lines, read back by qpdf after a save
// and by the reader after reopening.
#include <gtest/gtest.h>

#include "framework/form/rf_interform.h"
#include "vexo_activex_fixture.h"

namespace {

using namespace vexoax;

std::string Field(const std::string& name, int y, const std::string& extra = "") {
  return "<< /Type /Annot /Subtype /Widget /FT /Tx /T (" + name + ") /Rect [5 " +
         std::to_string(y) + " 95 " + std::to_string(y + 8) + "] " + extra + " >>";
}

std::string FormOf(const std::string& file, const std::vector<std::string>& fields) {
  std::string refs;
  for (size_t i = 0; i < fields.size(); i++) refs += std::to_string(4 + i) + " 0 R ";
  return docfix::WriteDoc(file, {refs}, fields, "/AcroForm << /Fields [" + refs + "] >>",
                          "/Root 1 0 R /Info << /Producer (test) >>");
}

// The FieldStates entry of a saved file for a field, as qpdf reads it.
QJsonObject QpdfFieldState(const std::string& path, const std::string& name) {
  std::string out;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  QJsonArray qpdf = root["qpdf"].toArray();
  QJsonObject trailer = qpdf.at(1).toObject()["trailer"].toObject()["value"].toObject();
  QJsonObject objects = qpdf.at(1).toObject();
  auto resolve = [&](const QJsonValue& v) {
    if (v.isString() && v.toString().endsWith(QLatin1String(" R")))
      return objects[QStringLiteral("obj:") + v.toString()].toObject()["value"].toObject();
    return v.toObject();
  };
  QJsonObject info = resolve(trailer["/Info"]);
  QJsonObject states = resolve(info["/FieldStates"]);
  std::string md5;
  vxtest::RunCommand("printf %s " + vxtest::ShellQuote(name) + " | md5sum | cut -c1-32", &md5);
  while (!md5.empty() && (md5.back() == '\n' || md5.back() == ' ')) md5.pop_back();
  return states[QString::fromStdString("/" + md5)].toObject();
}

TEST(VexoReaderActiveXStates, FieldMarksGoThroughTheFormAndMarkTheDocument) {
  facade_scope s;
  ASSERT_TRUE(s.Open(FormOf("marks.pdf", {Field("AE", 80), Field("RO", 60, "/Ff 1")})));
  enum op { kNA, kVoid, kReadOnly };
  struct row {
    op what;
    const char* field;
    bool on;
    bool state_after;
    bool modified;
    const char* log;
  };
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
    s.Doc()->SetModified(0, 0);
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
  EXPECT_FALSE(s.facade->IsFieldLocked(QStringLiteral("AE")));

  // The editing guard: a read-only reader changes no state.
  s.facade->put_ReadOnly(true);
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
  ASSERT_TRUE(s.Doc()->Save(nullptr, 1));
  EXPECT_EQ(vxtest::RunCommand("qpdf --check " + vxtest::ShellQuote(path) + " >/dev/null 2>&1"), 0);
  QJsonObject state = QpdfFieldState(path, "AE");
  EXPECT_EQ(state["/NA"].toBool(), true);
  EXPECT_EQ(state["/NAReason"].toString().toStdString(), "u:not done");
  EXPECT_TRUE(QpdfFieldState(path, "SUBJ").isEmpty());

  ASSERT_TRUE(s.facade->CloseFile());
  EXPECT_FALSE(s.facade->IsFieldNA(QStringLiteral("AE")));  // no document
  ASSERT_TRUE(s.Open(path));
  EXPECT_TRUE(s.facade->IsFieldNA(QStringLiteral("AE")));
  EXPECT_FALSE(s.facade->IsFieldNA(QStringLiteral("SUBJ")));
  EXPECT_FALSE(s.facade->IsFieldVoid(QStringLiteral("AE")));
}

}  // namespace
