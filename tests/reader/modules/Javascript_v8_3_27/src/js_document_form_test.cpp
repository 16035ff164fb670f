// The Document methods that reach the form: reset, removal, calculation,
// submission to a stand-in server, the mail hook, the permission bits
// each asks for, and the members that never touch a file.
#include <gtest/gtest.h>
#include <string.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

#include "framework/base/rf_convert.h"
#include "js_form_scripts.h"
#include "js_widget_form.h"
#include "zaz_stand_in.h"

namespace {

using jsform::FormScripts;
using jsform::Out;
using jsform::Sh;

// Fixture for tests on the widget form; its helpers work through files that outside tools can read
// too.
class DocumentForm : public FormScripts {
 protected:
  CRF_Document* OpenWidgets(const std::string& name) {
    return OpenPath(jsform::WriteWidgetForm(name));
  }
  // The /T names of an FDF body as qpdf reads it, sorted.
  static std::string FdfNames(const QByteArray& body) {
    std::string path = vxtest::ScratchDir() + "/body.fdf";
    vxtest::WriteFile(path, body.toStdString());
    // The search takes /T at any depth and cuts off qpdf's "u:" mark. A result of "p.a" therefore
    // means the FDF holds the full name in one /T; nested entries would come out as "a" and "p".
    return Out("qpdf --json=2 --json-key=qpdf " + Sh(path) +
               " 2>/dev/null | jq -r '[.. | objects | select(has(\"/T\")) | .[\"/T\"] | "
               "ltrimstr(\"u:\")] | sort | join(\",\")'");
  }
};

// Arguments that name no field (a number, an empty list, an unknown name) reset nothing and leave
// the document unmarked, while a call without arguments resets the whole form. A parent name
// reaches its children, and a repeated name is accepted.
TEST_F(DocumentForm, ResetFormGivesTheDefaults) {
  CRF_Document* doc = OpenWidgets("reset.pdf");
  struct row {
    const char* script;
    const char* values;  // t, p.a, p.b, cb after the script
    bool modified;
  } rows[] = {
      {"resetForm(5)", "7,A,B,/Off", false},
      {"resetForm([])", "7,A,B,/Off", false},
      {"resetForm('nothing')", "7,A,B,/Off", false},
      {"resetForm('p')", "7,,,/Off", true},
      {"resetForm(['t', 't', 'p.a'])", ",,B,/Off", true},
      {"resetForm()", ",,,/Yes", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.script);
    Eval(doc, "getField('t').value = '7'; getField('p.a').value = 'A'; getField('p.b').value = 'B'",
         "0");
    // Object 7 is the check box cb. Its V is written straight into the dictionary, away from the
    // default /Yes, so that a reset shows in the fourth value.
    doc->GetPDFDocument()->GetIndirectObject(7)->GetDict()->SetAtName("V", "Off");
    // Setting the values may mark the document; clearing the mark here lets IsModified() below
    // speak for the reset alone.
    doc->SetModified(0, 0);
    EXPECT_EQ("undefined", Eval(doc, r.script));
    EXPECT_EQ(r.values, Eval(doc,
                             "[getField('t').value, getField('p.a').value, "
                             "getField('p.b').value].join()") +
                            "," + Entry(doc, 7, "V"));
    EXPECT_EQ(r.modified ? 1 : 0, doc->IsModified());
  }
}

// One suitable bit is enough for a method: reset passes with 0x08, 0x20 or 0x100, removal with
// 0x08 or 0x20, mail with 0x200.
TEST_F(DocumentForm, PermissionBitsOfEachMethod) {
  struct row {
    unsigned bits;
    bool reset, calculate, remove, mail;
  } rows[] = {
      {0, false, false, false, false},
      {0x100, true, true, false, false},
      // The form layer runs no pass without a fill bit (0x20, 0x100).
      {0x20, true, true, true, false},
      {0x08, true, false, true, false},
      {0x200, false, false, false, true},
      {0x128 | 0x200, true, true, true, true},
  };
  int n = 0;
  for (const row& r : rows) {
    SCOPED_TRACE(r.bits);
    // Each row gets a new file, since a row that removes p.C would spoil the next one.
    CRF_Document* doc = OpenWidgets("permissions" + std::to_string(n++) + ".pdf");
    Run(doc, jstest::RizivaStandIn());
    CRF_InterForm* form = RF_GetInterForm(doc, 1);
    // This script is the probe for calculateNow(): seen turns true when a calculation pass reaches
    // the field far.
    form->SetEmbeddedFieldJS(form->GetField(vx_wstring(L"far")), pdf_aaction::Calculate,
                             L"seen = true;");
    // The value is set natively and before SetPermissions(), so p.a holds "A" even in rows whose
    // bits forbid changes.
    form->GetField(vx_wstring(L"p.a"))->SetFieldValue(L"A", 0);
    doc->SetPermissions(r.bits);
    m_pReader->mails.clear();
    // The four calls share one script, so a refused call must return quietly: an exception would
    // keep the later ones from running. seen starts as false here, after the setup, and stays a
    // global for the checks below.
    Eval(doc,
         "var seen = false; resetForm('p.a'); calculateNow(); removeField('p.C'); "
         "mailForm(false)",
         "0");
    EXPECT_EQ(r.reset ? "" : "A", Eval(doc, "getField('p.a').value"));
    EXPECT_EQ(r.calculate ? "true" : "false", Eval(doc, "seen"));
    EXPECT_EQ(r.remove ? "null" : "object", Eval(doc, "getField('p.C') && 'object'"));
    EXPECT_EQ(r.mail ? 1 : 0, m_pReader->mails.size());
  }
}

// A removed field leaves the form with its widgets: nothing points at a
// widget that is on no page, and the file stays sound.
TEST_F(DocumentForm, RemoveFieldTakesWidgetsAndEmptyFields) {
  CRF_Document* doc = Open("remove.pdf");
  doc->SetModified(0, 0);
  EXPECT_EQ("undefined", Eval(doc, "removeField()"));
  EXPECT_EQ(0, doc->IsModified());
  // The names by index follow the removal (the form keeps its field list
  // between calls).
  const char* listing =
      "(function () { var out = []; for (var i = 0; i < numFields; i++) "
      "out.push(getNthFieldName(i)); return out.join(); })()";
  // Commas at both ends let the first and last names match as ",name," too, and keep "w" from
  // matching inside a longer name.
  std::string before = "," + Eval(doc, listing) + ",";
  for (const char* gone : {",w,", ",person.age,"}) {
    size_t at = before.find(gone);
    ASSERT_NE(std::string::npos, at) << before;
    // One comma stays behind as the separator: ",a,w,b," loses the two characters ",w" and becomes
    // ",a,b,".
    before.erase(at, strlen(gone) - 1);
  }
  // String() is needed because join() turns null into an empty text. person.name must survive the
  // removal of its sibling.
  EXPECT_EQ("null,null,Ann", Eval(doc, "removeField('w'); removeField('person.age')",
                                  "[String(getField('w')), String(getField('person.age')), "
                                  "getField('person.name').value].join()"));
  EXPECT_EQ(before.substr(1, before.size() - 2), Eval(doc, listing));
  EXPECT_EQ(1, doc->IsModified());
  ASSERT_TRUE(doc->Save(nullptr, 0));
  const std::string& path = m_Paths.back();
  EXPECT_EQ(0, vxtest::RunCommand("qpdf --check " + Sh(path) + " >/dev/null"));
  std::string names = Out("qpdf --json=1 --json-key=acroform " + Sh(path) +
                          " | jq -r '[.acroform.fields[].fullname] | unique | join(\",\")'");
  EXPECT_EQ(std::string::npos, names.find("person.age")) << names;
  EXPECT_EQ(std::string::npos, names.find(",w,")) << names;
  EXPECT_NE(std::string::npos, names.find("person.name")) << names;
  // Every widget the form still lists is on a page.
  EXPECT_EQ("0", Out("qpdf --json=1 --json-key=acroform " + Sh(path) +
                     " | jq -r '[.acroform.fields[] | select(.pageposfrom1 < 1)] | length'"));
  // qpdf lists an entry per widget, so two removed fields can lower the count by three. The
  // reference is a freshly written form that no script has touched.
  EXPECT_EQ(Out("qpdf --json=1 --json-key=acroform " + Sh(jsform::WriteForm("remove_in.pdf")) +
                " | jq -r '.acroform.fields | length - 3'"),
            Out("qpdf --json=1 --json-key=acroform " + Sh(path) +
                " | jq -r '.acroform.fields | length'"));
}

TEST_F(DocumentForm, SubmitFormSendsTheChosenFields) {
  // Both servers offer the same path, so the origin alone tells them apart.
  nettest::StandIn server, other;
  QJsonObject routes{{"/submit", QJsonObject{{"body", ""}}}};
  ASSERT_TRUE(server.Start(QJsonObject{{"routes", routes}}));
  ASSERT_TRUE(other.Start(QJsonObject{{"routes", routes}}));
  CRF_Document* doc = OpenWidgets("submit.pdf");
  doc->m_wsSourceURL = RF_QString2VXWS(server.Url(QStringLiteral("/form.pdf")));
  std::string url = "'" + server.Url(QStringLiteral("/submit")).toStdString() + "'";
  // With p.a filled and p.b and p.C empty, the rows show whether empty fields are sent: 'p' stands
  // for p.a alone by default, but for all three when the third argument is true.
  Eval(doc, "getField('p.a').value = 'A'", "0");
  struct row {
    std::string script;
    const char* names;  // empty: nothing sent
  } rows[] = {
      {"submitForm()", ""},
      // No list: the whole form, fields with a value.
      {"submitForm(" + url + ")", "cmb,far,p.a,p3,t"},
      {"submitForm({cURL: " + url + ", bFDF: true, aFields: ['p', 't']})", "p.a,t"},
      {"submitForm(" + url + ", true, true, ['p'])", "p.C,p.a,p.b"},
      {"submitForm(" + url + ", true, false, [])", "cmb,far,p.a,p3,t"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.script);
    // The server's list still holds the requests of earlier rows, so a row is judged by the
    // increase.
    int before = server.Requests().size();
    EXPECT_EQ("undefined", Eval(doc, r.script));
    QList<QJsonObject> requests = server.Requests();
    if (!*r.names) {
      EXPECT_EQ(before, requests.size());
      continue;
    }
    ASSERT_EQ(before + 1, requests.size());
    QByteArray body =
        QByteArray::fromBase64(requests.last().value("body_b64").toString().toLatin1());
    EXPECT_TRUE(body.startsWith("%FDF-")) << body.left(20).toStdString();
    EXPECT_EQ(r.names, FdfNames(body));
  }
  // Another origin gets nothing.
  Eval(doc, "submitForm('" + other.Url(QStringLiteral("/submit")).toStdString() + "')", "0");
  EXPECT_EQ(0, other.Requests().size());
}

// The hook's list holds the file path at 0, the address and text arguments at 1 to 5, the first
// argument as 0 or 1 at 6 and the file's first bytes at 7. The hook's answer does not change what
// the script gets back.
TEST_F(DocumentForm, MailRequestsReachTheHookOnce) {
  CRF_Document* doc = OpenWidgets("mail.pdf");
  for (bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    m_pReader->mails.clear();
    m_pReader->mailAnswer = answer;
    EXPECT_EQ("undefined", Eval(doc, "mailForm()"));
    ASSERT_EQ(1, m_pReader->mails.size());
    QStringList call = m_pReader->mails.first();
    // The FDF was there while the hook ran, private, and is gone after.
    EXPECT_EQ("%FDF-", call.value(7).toStdString());
    EXPECT_FALSE(QFile::exists(call.first()));
    EXPECT_EQ(",,,,,1", call.mid(1, 6).join(",").toStdString());
    // The folder outlives its file; for a missing folder QFileInfo would report no permissions and
    // the comparison would fail.
    QFileInfo folder(QFileInfo(call.first()).absolutePath());
    EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner,
              folder.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                      QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther));
  }
  m_pReader->mails.clear();
  Eval(doc, "mailForm(0, 'a@x', 'c', 'b', 's', 'm')", "0");
  EXPECT_EQ("a@x,c,b,s,m,0", m_pReader->mails.value(0).mid(1, 6).join(",").toStdString());
  m_pReader->mails.clear();
  // Arguments left out of the object arrive as the text "undefined" and the flag as 0, whereas
  // mailForm() without arguments passes empty texts and 1.
  Eval(doc, "mailDoc({cTo: 'a@x'})", "0");
  ASSERT_EQ(1, m_pReader->mails.size());
  QStringList call = m_pReader->mails.first();
  EXPECT_EQ(doc->GetFilePath().c_str(), RF_QString2VXWS(call.first()));
  EXPECT_EQ("a@x,undefined,undefined,undefined,undefined,0",
            call.mid(1, 6).join(",").toStdString());
}

TEST_F(DocumentForm, MembersThatTouchNoFile) {
  CRF_Document* doc = OpenWidgets("inert.pdf");
  // The calls that take a path all get this one. It is removed first, so that a file left by an
  // earlier run cannot fail the last check.
  std::string marker = vxtest::ScratchDir() + "/written.fdf";
  QFile::remove(QString::fromStdString(marker));
  struct row {
    std::string expr;
    const char* answer;
  } rows[] = {
      {"exportAsFDF({cPath: '" + marker + "'})", "undefined"},
      {"exportAsXFDF(false, '" + marker + "')", "undefined"},
      {"saveAs('" + marker + "')", "undefined"},
      {"importAnFDF('" + marker + "')", "undefined"},
      {"createDataObject('a', 'b')", "undefined"},
      {"getURL('http://127.0.0.1:1/')", "undefined"},
      {"getAnnots()", "null"},
      {"getAnnot3D()", "null"},
      {"getAnnots3D()", "8"},
      {"addField('n', 'text', 0, [0, 0, 1, 1])", "undefined"},
      {"print()", "undefined"},
      {"closeDoc()", "undefined"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  EXPECT_FALSE(QFile::exists(QString::fromStdString(marker)));
}

}  // namespace
