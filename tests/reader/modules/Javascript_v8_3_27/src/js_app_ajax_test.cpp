// app through a reader that keeps what it was asked; AJAX and Tabrix_Ajax
// against the stand-in server beside curl and jq; the Tabrix_ date, time
// and logical-script functions; the constants, with the RE_ texts beside
// node's RegExp.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/Consts.h"
#include "framework/base/rf_setting.h"
#include "framework/rf_datadef/rf_datadef.h"
#include "js_form_scripts.h"
#include "zaz_stand_in.h"

namespace {

using jsform::FormScripts;
using jsform::Out;
using jsform::Sh;
using jstest::U8;

// Stands in for the reader behind app and writes each request down as a line of text, its fields
// parted by bars, so a test can compare a whole call at once.
class spy_reader : public jstest::page_reader {
 public:
  int JS_AppAlert(const wchar_t* message, const wchar_t* title, unsigned int type,
                  unsigned int icon) override {
    // The order is message, title, type, icon, whereas app.alert takes the icon before the type:
    // app.alert('m', 1, 2) is recorded as "m|Alert|2|1".
    alerts.push_back(U8(message) + "|" + U8(title ? title : L"") + "|" + std::to_string(type) +
                     "|" + std::to_string(icon));
    // A fixed answer that the reader picks and the script has to hand back, so a "4" in the alert
    // table shows that the return value came from here.
    return 4;
  }
  bool Mailto(const wchar_t* file, const wchar_t* to, const wchar_t* cc, const wchar_t* bcc,
              const wchar_t* subject, const wchar_t* message, int showUI) override {
    // For the file it records just whether one was given; the other fields appear as their text,
    // with showUI last.
    mails.push_back(std::string(file ? "file" : "") + "|" + U8(to) + "|" + U8(cc) + "|" + U8(bcc) +
                    "|" + U8(subject) + "|" + U8(message) + "|" + std::to_string(showUI));
    return false;
  }
  QString GetLogicalScript(const QString& name) override {
    // Builds a small JSON text from the name, so the test can see both that the name arrived and
    // that the answer came back unchanged. An empty name gives an empty text.
    return name.isEmpty() ? QString() : QStringLiteral("{\"name\":\"") + name + "\"}";
  }
  void SetLogicalScript(const QString& name, const QString& script) override {
    stored.push_back((name + "=" + script).toStdString());
  }
  std::vector<std::string> alerts, mails, stored;
};

class AppScripts : public FormScripts {
 protected:
  void SetUp() override {
    FormScripts::SetUp();
    // Replaces the reader made by the base class, before a test opens its document. The smart
    // pointer owns the new reader and frees the old one; m_pSpy is a plain pointer to the same
    // object and must not be deleted.
    m_pSpy = new spy_reader();
    m_pReader.reset(m_pSpy);
  }
  // The page events fired by the statements, as "name:arg,arg".
  std::vector<std::string> Events(CRF_Document* doc, const std::string& script) {
    // Both lists are cleared together because they run in parallel: entry i of arguments_ belongs
    // to entry i of events, and clearing one alone would shift the pairs.
    m_pSpy->events.clear();
    m_pSpy->arguments_.clear();
    // The script runs as statements, and "0" is merely the expression whose value Eval returns;
    // the events are what counts here.
    Eval(doc, script, "0");
    std::vector<std::string> out;
    for (int i = 0; i < m_pSpy->events.size(); i++) {
      std::string line = m_pSpy->events[i].toStdString();
      // This event tells of a changed document and is not what the statements under test ask for,
      // so it is left out of the comparison.
      if (line == "isModifiedChanged") continue;
      // The colon is written even without arguments, which lets a test tell "javascriptLog:" with
      // an empty text from no event at all.
      line += ":" + m_pSpy->arguments_[i].join(",").toStdString();
      out.push_back(line);
    }
    return out;
  }
  spy_reader* m_pSpy = nullptr;
};

// Checks both ways of calling app.alert, with plain arguments and with one object, together with
// the defaults. No argument at all shows nothing and gives undefined.
TEST_F(AppScripts, AlertTable) {
  CRF_Document* doc = Open("alert.pdf");
  // An empty title depends on the form of the call: in an object it becomes "Alert", but as the
  // fourth plain argument it stays empty. An array with an empty cMsg shows its elements joined by
  // a comma and two blanks, and a fifth argument is ignored.
  struct row {
    const char* script;
    const char* shown;  // "" for no box
    const char* result;
  } rows[] = {
      {"app.alert()", "", "undefined"},
      {"app.alert(true)", "true|Alert|0|0", "4"},
      {"app.alert('m')", "m|Alert|0|0", "4"},
      {"app.alert(5)", "5|Alert|0|0", "4"},
      // A missing cTitle or cMsg counts as empty.
      {"app.alert({cMsg: 'm', nIcon: 1, nType: 2})", "m|Alert|2|1", "4"},
      {"app.alert({cTitle: 'T'})", "|T|0|0", "4"},
      {"app.alert({cMsg: '', cTitle: ''})", "|Alert|0|0", "4"},
      {"(function () { var a = ['x', 'y']; a.cMsg = ''; return app.alert(a); })()",
       "x,  y|Alert|0|0", "4"},
      {"app.alert('m', 1, 2)", "m|Alert|2|1", "4"},
      {"app.alert('m', 1, 2, '')", "m||2|1", "4"},
      {"app.alert(false, 3, 1, 'T', 'more')", "false|T|1|3", "4"},
  };
  for (const row& r : rows) {
    m_pSpy->alerts.clear();
    EXPECT_EQ(r.result, Eval(doc, r.script)) << r.script;
    std::string shown = m_pSpy->alerts.empty() ? "" : m_pSpy->alerts.back();
    EXPECT_EQ(r.shown, shown) << r.script;
    // The list was cleared for this row, so this also catches a call that shows its box twice.
    EXPECT_LE(m_pSpy->alerts.size(), 1u);
  }
  // With script alerts off nothing shows and the answer is 0.
  m_pSpy->m_bJSAlert = 0;
  m_pSpy->alerts.clear();
  // The spy would have answered 4, so the 0 shows that the reader was not asked.
  EXPECT_EQ("0", Eval(doc, "app.alert('m')"));
  EXPECT_TRUE(m_pSpy->alerts.empty());
}

TEST_F(AppScripts, PageEventsBeepAndHooks) {
  CRF_Document* doc = Open("events.pdf");
  using list = std::vector<std::string>;
  // The number of arguments decides, not their value: no argument fires nothing, while an explicit
  // undefined fires the event with an empty text.
  EXPECT_EQ(list{}, Events(doc, "app.log()"));
  EXPECT_EQ(list{"javascriptLog:"}, Events(doc, "app.log(undefined)"));
  EXPECT_EQ(list{"javascriptLog:5"}, Events(doc, "app.log(5)"));
  EXPECT_EQ(list{}, Events(doc, "app.execExternalEvent('a')"));
  // The second argument is turned into text the way JavaScript does it, so an object arrives as
  // [object Object]. With one argument, as above, no event is fired.
  EXPECT_EQ(list{"execExternalEvent:a,[object Object]"},
            Events(doc, "app.execExternalEvent('a', {x: 1})"));
  // The page gets the text as data; the reader runs none of it.
  m_pSpy->alerts.clear();
  EXPECT_EQ(list{"execExternalScript:app.alert(1)"},
            Events(doc, "app.execExternalScript('app.alert(1)')"));
  EXPECT_TRUE(m_pSpy->alerts.empty());
  // beep: the page plays it only when it asked to.
  EXPECT_EQ(list{}, Events(doc, "app.beep(0)"));
  // The same call fired nothing before this flag was set, so the flag alone makes the difference.
  m_pSpy->m_bBrowserPlaySound = 1;
  EXPECT_EQ(list{"playSound:0"}, Events(doc, "app.beep(0)"));
  // An undefined sound counts as 0, but a call without arguments plays nothing, as the last of
  // these lines checks.
  EXPECT_EQ(list{"playSound:0"}, Events(doc, "app.beep(undefined)"));
  EXPECT_EQ(list{"playSound:3"}, Events(doc, "app.beep(3)"));
  EXPECT_EQ(list{}, Events(doc, "app.beep()"));
  // The reader's hooks.
  EXPECT_EQ("", Eval(doc, "app.getLogicalScript('')"));
  EXPECT_EQ("{\"name\":\"AE\"}", Eval(doc, "app.getLogicalScript('AE')"));
  EXPECT_EQ("undefined", Eval(doc, "app.getLogicalScript()"));
  EXPECT_EQ("undefined", Eval(doc, "app.setLogicalScript('n', '{}')"));
  EXPECT_EQ(std::vector<std::string>{"n={}"}, m_pSpy->stored);
  EXPECT_EQ("undefined", Eval(doc, "app.mailMsg(1)"));
  // With a single argument nothing reaches Mailto, whether it is a number or, further down, an
  // object; the count of one mail covers both.
  EXPECT_TRUE(m_pSpy->mails.empty());
  EXPECT_EQ("undefined", Eval(doc, "app.mailMsg(1, 'to@x')"));
  EXPECT_EQ("undefined", Eval(doc, "app.mailMsg({bUI: 0, cTo: 't', cMsg: 'm'})"));
  ASSERT_EQ(1u, m_pSpy->mails.size());  // one object argument is too few
  // The first field is empty because no file was passed, and the final 1 is the showUI value taken
  // from the first argument. Subject, message and copies that were not given arrive as empty
  // texts.
  EXPECT_EQ("|to@x|||||1", m_pSpy->mails[0]);
}

TEST_F(AppScripts, FixedPropertiesAndInertMembers) {
  CRF_Document* doc = Open("fixed.pdf");
  // Most rows assign first and read after the comma in one expression. A fixed property such as
  // app.language then still gives its old answer, while runtimeHighlight takes the 1 and returns
  // it as true. The two timer functions return objects.
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"app.language = 'x', app.language", "ENU"},
      {"app.platform = 'x', app.platform", "WIN"},
      {"app.viewerType", "unknown"},
      {"app.viewerVariation", "Full"},
      {"app.viewerVersion = 1, app.viewerVersion", "8"},
      {"app.formsVersion", "7"},
      {"[typeof app.fullscreen, typeof app.media, typeof app.fs].join()",
       "undefined,undefined,undefined"},
      {"app.runtimeHighlight", "false"},
      {"app.runtimeHighlight = 1, app.runtimeHighlight", "true"},
      {"app.calculate", "true"},
      {"[app.launchURL('http://x'), app.browseForDoc(), app.goBack(), app.newDoc(), "
       "app.execMenuItem('x'), app.response('q')].map(String).join()",
       "undefined,undefined,undefined,undefined,undefined,undefined"},
      {"typeof app.setTimeOut('x', 10000) + typeof app.setInterval('x', 10000)", "objectobject"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
}

// calculate and execPDFScript act on the script's own document, whatever
// document the reader shows.
TEST_F(AppScripts, ActiveDocsCalculateAndExecPDFScript) {
  // Two documents are needed so that the one running the script and the one shown can differ.
  CRF_Document* own = Open("own.pdf");
  CRF_Document* other = Open("other.pdf");
  // An index of -1 means that no document is shown, and then activeDocs is undefined rather than
  // an empty list.
  m_pSpy->SetCurrentDocumentIndex(-1);
  EXPECT_EQ("undefined", Eval(own, "typeof app.activeDocs"));
  m_pSpy->SetCurrentDocumentIndex(m_pSpy->GetDocumentIndex(own));
  EXPECT_EQ("1,true", Eval(own, "app.activeDocs.length + ',' + (app.activeDocs[0] === this)"));
  // The script still runs in own, yet activeDocs now holds the other document: it follows what is
  // shown, not who asks.
  m_pSpy->SetCurrentDocumentIndex(m_pSpy->GetDocumentIndex(other));
  EXPECT_EQ("other.pdf", Eval(own, "app.activeDocs[0].documentFileName"));
  EXPECT_EQ("false", Eval(own, "app.calculate = false", "app.calculate"));
  // The switch changed the form of own alone. The form of other, though it is the document being
  // shown, keeps its setting.
  EXPECT_EQ(0, RF_GetInterForm(own, 1)->m_bCalculate);
  EXPECT_EQ(1, RF_GetInterForm(other, 1)->m_bCalculate);
  // The full answer is "false,true" and the first six characters, "false,", are cut off. If
  // app.calculate had become true, the cut would fall elsewhere and the comparison would fail, so
  // this shows that the bare name calculate and app.calculate are separate.
  EXPECT_EQ("true", Eval(own, "calculate = true", "app.calculate + ',' + calculate")
                        .substr(std::string("false,").size()));
  std::string report = Eval(own, "app.execPDFScript('var ranHere = 1')");
  EXPECT_EQ(U8(JS_MSG_SUCCESS), report);
  // The variable made by the executed text stays as a global of own and, as the next check shows,
  // is not seen in other: each of the two has its own globals.
  EXPECT_EQ("number", Eval(own, "typeof ranHere"));
  EXPECT_EQ("undefined", Eval(other, "typeof ranHere"));
  EXPECT_EQ("undefined", Eval(own, "app.execPDFScript()"));
}

class AjaxScripts : public FormScripts {
 protected:
  void SetUp() override {
    FormScripts::SetUp();
    QJsonObject routes;
    // One member of each JSON kind, with an upper-case name and one outside ASCII, so that both
    // the conversion of values and the order of names can be checked on a single reply.
    routes["/obj"] = QJsonObject{{"json", QJsonObject{{"status", "ok"},
                                                      {"id", 17},
                                                      {"b", true},
                                                      {"n", QJsonValue()},
                                                      {"o", QJsonObject{{"k", QJsonArray{1, 2}}}},
                                                      {"Z", "z"},
                                                      {"\xC3\xA9", "e"}}}};
    routes["/empty"] = QJsonObject{{"json", QJsonObject{}}};
    routes["/arr"] = QJsonObject{{"json", QJsonArray{1, 2}}};
    routes["/null"] = QJsonObject{{"body", "null"}};
    routes["/str"] = QJsonObject{{"body", "\"text\""}};
    routes["/text"] = QJsonObject{{"body", "not json"}};
    routes["/nothing"] = QJsonObject{{"body", ""}};
    routes["/missing"] = QJsonObject{{"status", 404}, {"body", "{}"}};
    // Started before m_Server because the redirect route below needs its address, and the routes
    // are handed over when a server starts.
    ASSERT_TRUE(m_Other.Start(QJsonObject{{"routes", QJsonObject{{"/obj", routes["/obj"]}}}}));
    routes["/redir"] =
        QJsonObject{{"status", 302},
                    {"headers", QJsonObject{{"Location", m_Other.Url(QStringLiteral("/obj"))}}},
                    {"body", ""}};
    ASSERT_TRUE(m_Server.Start(QJsonObject{{"routes", routes}}));
    m_pDoc = Open("ajax.pdf");
    // The source URL gives the document its origin. It must lie on m_Server, or the requests of
    // these tests would be refused before they are sent.
    m_pDoc->m_wsSourceURL = RF_QString2VXWS(m_Server.Url(QStringLiteral("/form.pdf")));
  }
  // Returns the address with its single quotes, ready to be pasted into a script as a string
  // literal.
  std::string Url(const char* path) {
    return "'" + m_Server.Url(QString::fromUtf8(path)).toStdString() + "'";
  }
  // Gives an empty object when nothing has arrived yet; reading a member of that yields an empty
  // value, so the comparison fails instead of the test crashing.
  QJsonObject Last() {
    QList<QJsonObject> requests = m_Server.Requests();
    return requests.isEmpty() ? QJsonObject() : requests.last();
  }
  static std::string Pairs(const QJsonObject& request, const char* key) {
    return QJsonDocument(request.value(QLatin1String(key)).toArray())
        .toJson(QJsonDocument::Compact)
        .toStdString();
  }
  nettest::StandIn m_Server;
  nettest::StandIn m_Other;
  CRF_Document* m_pDoc = nullptr;
};

TEST_F(AjaxScripts, ParametersReachTheServer) {
  EXPECT_EQ("ok", Eval(m_pDoc, "AJAX.get(" + Url("/obj") + ", {b: 'x', a: '1'}).status"));
  QJsonObject request = Last();
  EXPECT_EQ("GET", request.value("method").toString().toStdString());
  // The script named b before a, but the pairs arrive sorted by name.
  EXPECT_EQ("[[\"a\",\"1\"],[\"b\",\"x\"]]", Pairs(request, "query_pairs"));
  Eval(m_pDoc, "AJAX.get(" + Url("/obj") + ")", "0");
  EXPECT_EQ("[]", Pairs(Last(), "query_pairs"));
  // Numbers as their text, empty names left out.
  Eval(m_pDoc, "AJAX.get(" + Url("/obj") + ", {n: 2, '': 'gone'})", "0");
  EXPECT_EQ("[[\"n\",\"2\"]]", Pairs(Last(), "query_pairs"));
  // Reserved characters arrive as curl's --data-urlencode sends them.
  Eval(m_pDoc, "AJAX.get(" + Url("/obj") + ", {k: '& = + % \u00e9', s: 'x?y#z'})", "0");
  // Saved before curl runs, because curl's request goes to the same server and becomes the last
  // one.
  std::string ours = Pairs(Last(), "query_pairs");
  Out("curl -s -o /dev/null -G --data-urlencode " + Sh("k=& = + % \xC3\xA9") +
      " --data-urlencode " + Sh("s=x?y#z") + " " +
      Sh(m_Server.Url(QStringLiteral("/obj")).toStdString()));
  // The comparison with curl checks the encoding; the literal that follows also rules out that
  // both requests lost the same character.
  EXPECT_EQ(Pairs(Last(), "query_pairs"), ours);
  EXPECT_EQ("[[\"k\",\"& = + % \xC3\xA9\"],[\"s\",\"x?y#z\"]]", ours);
  // POST: a form body with its content type.
  Eval(m_pDoc, "AJAX.post(" + Url("/obj") + ", {b: 'x', a: 1})", "0");
  request = Last();
  EXPECT_EQ("POST", request.value("method").toString().toStdString());
  EXPECT_EQ("[[\"a\",\"1\"],[\"b\",\"x\"]]", Pairs(request, "form_pairs"));
  EXPECT_EQ("application/x-www-form-urlencoded",
            request.value("headers").toObject().value("content-type").toString().toStdString());
  // Tabrix_Ajax: exactly "post" posts; "POST" is a GET.
  Eval(m_pDoc, "Tabrix_Ajax({type: 'POST', url: " + Url("/obj") + ", data: {a: 1}})", "0");
  EXPECT_EQ("GET", Last().value("method").toString().toStdString());
  EXPECT_EQ("[[\"a\",\"1\"]]", Pairs(Last(), "query_pairs"));
  Eval(m_pDoc, "Tabrix_Ajax({type: 'post', url: " + Url("/obj") + ", data: {a: 1}})", "0");
  EXPECT_EQ("POST", Last().value("method").toString().toStdString());
  // The three calls after this have no url or no object at all. They return undefined, and the
  // unchanged count shows that nothing was sent.
  int count = m_Server.Requests().size();
  EXPECT_EQ("undefined", Eval(m_pDoc, "Tabrix_Ajax({data: {a: 1}})"));
  EXPECT_EQ("undefined", Eval(m_pDoc, "Tabrix_Ajax(null)"));
  EXPECT_EQ("undefined", Eval(m_pDoc, "Tabrix_Ajax()"));
  EXPECT_EQ(count, m_Server.Requests().size());
}

TEST_F(AjaxScripts, RepliesBecomeObjectsOfTexts) {
  // Two kinds of failure are kept apart: undefined when there is no usable answer (status 404,
  // wrong arguments), and null when the body came but is not a JSON object. An empty object is a
  // proper reply and stays {}. String() turns both failures into texts that can be compared.
  struct row {
    const char* call;
    const char* answer;
  } rows[] = {
      {"String(AJAX.get(URL('/missing')))", "undefined"},
      {"String(AJAX.get(URL('/arr')))", "null"},
      {"String(AJAX.get(URL('/null')))", "null"},
      {"String(AJAX.get(URL('/str')))", "null"},
      {"String(AJAX.get(URL('/text')))", "null"},
      {"String(AJAX.get(URL('/nothing')))", "null"},
      {"JSON.stringify(AJAX.get(URL('/empty')))", "{}"},
      {"String(AJAX.get())", "undefined"},
      {"String(AJAX.get(''))", "undefined"},
      {"String(AJAX.get(URL('/obj'), {}, 3))", "undefined"},
      {"String(Tabrix_Ajax({url: URL('/arr')}))", "null"},
      {"String(Tabrix_Ajax({url: URL('/missing')}))", "undefined"},
  };
  // Defines a helper in the script that puts the server's address before a path, so the rows can
  // stay constant texts.
  std::string prelude =
      "function URL(p) { return '" + m_Server.Url(QString()).toStdString() + "' + p; }";
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(m_pDoc, prelude, r.call)) << r.call;
  // Members in jq -S order, strings as they are, other values as JSON text.
  std::string reply = QJsonDocument(QJsonObject{{"status", "ok"},
                                                {"id", 17},
                                                {"b", true},
                                                {"n", QJsonValue()},
                                                {"o", QJsonObject{{"k", QJsonArray{1, 2}}}},
                                                {"Z", "z"},
                                                {"\xC3\xA9", "e"}})
                          .toJson(QJsonDocument::Compact)
                          .toStdString();
  // With -S jq sorts the names by code point, so Z comes before the lower-case names and the
  // accented one comes last.
  std::string order = Out("echo " + Sh(reply) + " | jq -S -r 'keys | join(\",\")'");
  for (const char* call : {"AJAX.get(URL('/obj'))", "Tabrix_Ajax({url: URL('/obj')})"}) {
    // Puts the names in their own order, the type of each member and five values into one text.
    // The number 17, true and null must all arrive as strings, and the nested object as compact
    // JSON.
    std::string object = std::string("(function () { var r = ") + call +
                         "; return Object.keys(r).join(',') + '|' + Object.keys(r).map(function "
                         "(k) { return typeof r[k]; }).join(',') + '|' + [r.id, r.b, r.n, r.o, "
                         "r.status].join(' '); })()";
    EXPECT_EQ(order +
                  "|string,string,string,string,string,string,string|17 true null "
                  "{\"k\":[1,2]} ok",
              Eval(m_pDoc, prelude, object))
        << call;
  }
}

// Requests reach only the document's own origin or a listed one.
TEST_F(AjaxScripts, OtherOriginsAreRefused) {
  std::string other = "'" + m_Other.Url(QStringLiteral("/obj")).toStdString() + "'";
  EXPECT_EQ("undefined", Eval(m_pDoc, "String(AJAX.get(" + other + "))"));
  EXPECT_EQ("undefined", Eval(m_pDoc, "String(Tabrix_Ajax({url: " + other + "}))"));
  // No redirect off the origin.
  EXPECT_EQ("undefined", Eval(m_pDoc, "String(AJAX.get(" + Url("/redir") + "))"));
  // Nothing arrived at the foreign server, so the two direct calls were stopped before sending and
  // the redirect was not followed.
  EXPECT_EQ(0, m_Other.Requests().size());
  QList<QByteArray> lines = ScriptLogLines();
  int refusals = 0;
  for (const QByteArray& line : lines)
    if (line.contains("AJAX: refused a request to http://127.0.0.1")) {
      refusals++;
      // The log names the origin alone; the path must not appear in it.
      EXPECT_FALSE(line.contains("/obj")) << line.toStdString();
    }
  // Two, for the two direct calls. The redirect began at an allowed address and adds no such line.
  EXPECT_EQ(2, refusals);
  // A document without a source or save URL reaches nothing.
  m_pDoc->m_wsSourceURL.Empty();
  EXPECT_EQ("undefined", Eval(m_pDoc, "String(AJAX.get(" + Url("/obj") + "))"));
  // The save URL is enough to give the document an origin once the source URL is gone.
  m_pDoc->m_wsSURL = RF_QString2VXWS(m_Server.Url(QStringLiteral("/upload")));
  EXPECT_EQ("ok", Eval(m_pDoc, "AJAX.get(" + Url("/obj") + ").status"));
  // The setting lists further origins.
  CRF_Setting* settings = m_pApp->GetSetting();
  ASSERT_NE(nullptr, settings);
  // The list is parted by commas and may contain blanks; the address that matters stands second,
  // so more than the first entry has to be read.
  settings->SetUTF8String("app.script.ajax.origins",
                          ("https://a.example, " + m_Other.Url(QString()).toStdString()).c_str());
  EXPECT_EQ("ok", Eval(m_pDoc, "AJAX.get(" + other + ").status"));
  EXPECT_EQ(1, m_Other.Requests().size());
  // Emptied again so that the foreign origin does not stay allowed in the application's settings.
  settings->SetUTF8String("app.script.ajax.origins", "");
}

TEST_F(AppScripts, TabrixDateTimeAndLogicalScripts) {
  CRF_Document* doc = Open("tabrix.pdf");
  // Python's clock is read before and after the script's, since a single reading could differ by a
  // second. The script's answer has to lie between the two.
  std::string before =
      Out("python3 -c 'import datetime; print(datetime.datetime.now().strftime(\"%Y-%m-%d "
          "%H:%M:%S\"))'");
  std::string ours =
      Eval(doc, "Tabrix_GetCurrentDateString() + ' ' + Tabrix_GetCurrentTimeString()");
  std::string after =
      Out("python3 -c 'import datetime; print(datetime.datetime.now().strftime(\"%Y-%m-%d "
          "%H:%M:%S\"))'");
  // The clock read between the two readings (the same fixed-width form
  // orders as text); a loaded machine can let seconds pass in between.
  EXPECT_TRUE(before <= ours && ours <= after) << before << " / " << ours << " / " << after;
  // Ten characters of date, a blank and eight of time. The comparison as text holds only for this
  // fixed width.
  EXPECT_EQ(19u, ours.size());
  CRF_DataSpecConfig* config = m_pSpy->GetDataSpecConfig();
  ASSERT_NE(nullptr, config);
  config->SetLogicalScriptListJson(QStringLiteral("[{\"name\": \"t\"}]"));
  CRF_LogicalScript* script = config->GetLogicalScript(L"t");
  ASSERT_NE(nullptr, script);
  // The second argument switches the script on or off, so 0 sets m_bForbidden to 1 and 1 sets it
  // back to 0.
  EXPECT_EQ("undefined", Eval(doc, "Tabrix_EnableLogicalJS('t', 0)"));
  EXPECT_EQ(1, script->m_bForbidden);
  // Without the second argument nothing changes; the flag was 1 before and has to be 1 still.
  EXPECT_EQ("undefined", Eval(doc, "Tabrix_EnableLogicalJS('t')"));
  EXPECT_EQ(1, script->m_bForbidden);
  Eval(doc, "Tabrix_EnableLogicalJS('t', 1)", "0");
  EXPECT_EQ(0, script->m_bForbidden);
  // A name that is not in the list is passed over and must not touch the script t.
  Eval(doc, "Tabrix_EnableLogicalJS('nothing', 0)", "0");
  EXPECT_EQ(0, script->m_bForbidden);
  const char* inert[] = {"Tabrix_GetSubjectCount()",
                         "Tabrix_GetSubject(1)",
                         "Tabrix_GetVarValueInGlobalData('x')",
                         "Tabrix_GetVarValueInSASData('a', 'b', 'c', 'd')",
                         "Tabrix_IsFieldNAInSASData('a', 'b', 'c', 'd')",
                         "Tabrix_IsFieldAllowEmptyInSASData('a', 'b', 'c', 'd')",
                         "Tabrix_IsFieldMissingInSASData('a', 'b', 'c', 'd')",
                         "Tabrix_GetVisitInSASData('x')"};
  for (const char* call : inert) EXPECT_EQ("undefined", Eval(doc, call)) << call;
}

TEST_F(AppScripts, ConstantsOfTheTables) {
  CRF_Document* doc = Open("consts.pdf");
  // The tables differ in whether they can be changed: border.s takes the assigned value, while
  // IDS_AM and RE_SSN_COMMIT ignore the assignment and still give their own. The comparison of
  // RE_ZIP_COMMIT with itself checks that each reading returns the same array and not a new copy.
  struct row {
    const char* expr;
    const char* answer;
  } rows[] = {
      {"display.hidden", "1"},
      {"typeof display.hidden", "number"},
      {"font.HelvB", "Helvetica-Bold"},
      {"zoomtype.fitV", "FitVisibleWidth"},
      {"[border.s, highlight.o, position.overlay, scaleHow.anamorphic, scaleWhen.tooSmall, "
       "style.sq].join()",
       "solid,outline,6,1,3,square"},
      {"[Object.keys(border).length, Object.keys(display).length, Object.keys(font).length, "
       "Object.keys(highlight).length, Object.keys(position).length, "
       "Object.keys(scaleHow).length, Object.keys(scaleWhen).length, Object.keys(style).length, "
       "Object.keys(zoomtype).length].join()",
       "5,4,14,4,7,2,4,6,7"},
      {"border.s = 'x', border.s", "x"},
      {"IDS_AM = 'x', IDS_AM", "am"},
      {"IDS_GT_AND_LT",
       "Invalid value: must be greater than or equal to %s and less than or equal to %s."},
      {"IDS_STARTUP_CONSOLE_MSG", "** ^_^ **"},
      {"RE_PHONE_COMMIT.length", "4"},
      {"RE_ZIP_ENTRY[0]", "\\d{0,5}"},
      {"RE_SSN_COMMIT = [], RE_SSN_COMMIT.length", "1"},
      {"RE_ZIP_COMMIT === RE_ZIP_COMMIT", "true"},
  };
  for (const row& r : rows) EXPECT_EQ(r.answer, Eval(doc, r.expr)) << r.expr;
  // Each anchored element accepts and rejects the same samples here and
  // in node.
  const char* samples[] = {"",           "1",           "12345",
                           "1234",       "123456",      "12345-6789",
                           "12345 6789", "12345.6789",  "(555) 123-4567",
                           "555-1234",   "011 44 20",   "011.x",
                           "+1.5",       "-.5",         "1,5",
                           "5.",         "123-45-6789", "12-345",
                           "(12",        "123)4"};
  // The samples contain no quotes or backslashes, so they can be pasted into the script as they
  // are.
  std::string samplesJs = "[";
  for (const char* sample : samples)
    samplesJs += std::string(samplesJs.size() > 1 ? "," : "") + "'" + sample + "'";
  samplesJs += "]";
  int count = 0;
  // Reads the table directly instead of through a script, so that node gets its texts
  // independently of what the engine exposes.
  const CJS_GlobalArrays::entry* entries = CJS_GlobalArrays::Entries(&count);
  std::string arraysJs = "{";
  for (int i = 0; i < count; i++) {
    arraysJs += std::string(i ? "," : "") + U8(entries[i].name) + ": [";
    for (int k = 0; k < entries[i].count; k++) {
      std::string text = U8(entries[i].texts[k]);
      std::string quoted;
      // The text passes through a JavaScript literal, which would turn \d into d; doubling the
      // backslash makes it arrive as it was.
      for (char c : text) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
      arraysJs += std::string(k ? "," : "") + "'" + quoted + "'";
    }
    arraysJs += "]";
  }
  arraysJs += "}";
  // The same test in both engines: node over the table's texts, here over
  // the arrays the script sees.
  std::string test =
      "function run(arrays) { var out = []; for (var name in arrays) "
      "arrays[name].forEach(function (text) { var re = new RegExp('^(?:' + text + ')$'); "
      "out.push(name + ':' + samples.map(function (s) { return re.test(s) ? 1 : 0; "
      "}).join('')); }); return out.sort().join(' '); }";
  // Each text is put in a group between ^ and $, so that an alternative inside it cannot escape
  // the anchors. The results are sorted because the two engines may list the arrays in different
  // order.
  std::string there = Out("node -e " + Sh("var samples = " + samplesJs + "; " + test +
                                          "; console.log(run(" + arraysJs + "))"));
  // Collects the arrays by the RE_ prefix from the names of the global object; getOwnPropertyNames
  // also finds those that are not enumerable, which a for-in loop would pass over.
  std::string here = Eval(doc,
                          "var samples = " + samplesJs + "; " + test +
                              "; var seen = {}; Object.getOwnPropertyNames(this).forEach("
                              "function (n) { if (n.indexOf('RE_') == 0) seen[n] = this[n]; }, "
                              "this);",
                          "run(seen)");
  EXPECT_EQ(there, here);
  // Makes sure that the equal texts above are not both empty.
  EXPECT_NE(std::string::npos, here.find("RE_PHONE_COMMIT:"));
}

}  // namespace
