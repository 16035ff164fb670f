// What a script holds stays alive. A generated table: every getter and
// method of the reader's script classes (their own member tables) that
// hands a script a reader object, reached from every object a script finds
// by name; for each, a Calculate event of its own keeps only the returned
// object, collects the garbage in full, then reads every property and calls
// every method of it (and of the reader objects those hand out in turn).
// Each event runs in a vxjs child, so that a use after free shows as the
// sanitizer's report of that row. Then objects kept past their document's
// close, and the pairs the event hands out going once nothing holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "js_form_scripts.h"
#include "test_support.h"

namespace {

using jsform::FormScripts;
using jsform::Sh;

// The reader's classes and their members, as the script's table; the names
// a script finds the static objects by.
std::string ClassTable() {
  int count = 0;
  const JS_Registration* steps = JS_GetRegistrations(&count);
  std::string out = "{";
  bool first = true;
  for (int i = 0; i < count; i++) {
    if (!steps[i].init || steps[i].kind < 0) continue;
    std::string names[2];
    JSPropertySpec* props = nullptr;
    JSMethodSpec* methods = nullptr;
    int size = 0;
    if (steps[i].props) steps[i].props(props, size);
    for (int p = 0; p < size; p++)
      names[0] += (p ? ",\"" : "\"") + jstest::U8(props[p].pName) + "\"";
    size = 0;
    if (steps[i].methods) steps[i].methods(methods, size);
    for (int m = 0; m < size; m++)
      names[1] += (m ? ",\"" : "\"") + jstest::U8(methods[m].pName) + "\"";
    out += std::string(first ? "" : ",") + "\"" + jstest::U8(steps[i].name) + "\":{\"props\":[" +
           names[0] + "],\"methods\":[" + names[1] + "]}";
    first = false;
  }
  return out + "}";
}

// The walk. PATH null: the members of the named objects that hand out
// reader objects, one "path=" line each. Otherwise: produce that path's
// object keeping nothing else, collect the garbage in full, then read every
// property and call every method of it; each member that hands out reader
// objects in turn gives a "path=" line with a "key=" line saying which
// kind of step it is, for the caller to walk on.
const char kWalk[] = R"JS(
var ARGS = [[], ['t'], ['person'], [0]];
function classOf(o) {
  if (o === null || typeof o !== 'object') return '';
  var own;
  try { own = new Set(Object.getOwnPropertyNames(o)); } catch (e) { return ''; }
  var best = '', most = 0;
  for (var c in TABLE) {
    var names = TABLE[c].props.concat(TABLE[c].methods);
    if (names.length <= most) continue;
    if (names.every(function (n) { return own.has(n); })) { best = c; most = names.length; }
  }
  return best;
}
// Where a value's reader objects are: [null] for the value itself, else
// the indices of the first elements of an array that are.
function places(v) {
  if (classOf(v)) return [null];
  var out = [];
  if (Array.isArray(v)) for (var i = 0; i < v.length && i < 3; i++) if (classOf(v[i])) out.push(i);
  return out;
}
function root(name) { return name === 'this' ? this : globalThis[name]; }
function step(v, s) {
  if (s.get !== undefined) return v[s.get];
  if (s.call !== undefined) return v[s.call].apply(v, ARGS[s.args]);
  return v[s.elem];
}
// Only the last value of the path lives when this returns.
function produce(path) {
  var v = root(path[0]);
  for (var i = 1; i < path.length; i++) v = step(v, path[i]);
  return v;
}
var functions = new Set(), objects = 0, calls = 0;
// Each member of `o`, read or called; `found` sees what it handed out.
function members(o, cls, found) {
  var t = TABLE[cls];
  t.props.forEach(function (p) {
    functions.add(cls + '.' + p);
    calls++;
    try { found({get: p}, o[p]); } catch (e) {}
  });
  t.methods.forEach(function (m) {
    functions.add(cls + '.' + m);
    for (var a = 0; a < ARGS.length; a++) {
      calls++;
      try { found({call: m, args: a}, o[m].apply(o, ARGS[a])); } catch (e) {}
    }
  });
}
function visit(path) {
  var kept = produce(path);
  gc(); gc();
  var at = places(kept);
  for (var n = 0; n < at.length; n++) {
    var o = at[n] === null ? kept : kept[at[n]], cls = classOf(o);
    var base = at[n] === null ? path : path.concat([{elem: at[n]}]);
    objects++;
    members(o, cls, function (s, r) {
      if (!places(r).length) return;
      app.log('path=' + JSON.stringify(base.concat([s])));
      app.log('key=' + cls + '.' + (s.get !== undefined ? s.get : s.call));
    });
  }
}
if (PATH === null) {
  ROOTS.forEach(function (name) {
    var o = root(name), cls = classOf(o);
    if (!cls) return;
    members(o, cls, function (s, r) {
      if (places(r).length) app.log('path=' + JSON.stringify([name, s]));
    });
  });
} else {
  visit(PATH);
  functions.forEach(function (f) { app.log('fn=' + f); });
  app.log('counts=' + objects + ',' + calls);
}
)JS";

struct child_run {
  int status = -1;
  std::string out, errors;
};

// The walk in a Calculate event of field t, with gc() and a time limit that
// a sanitized walk stays inside.
child_run RunWalk(const std::string& form, const std::string& path) {
  static const std::vector<std::string> kRoots = {"this",   "app",     "event",  "util",
                                                  "color",  "console", "global", "AJAX",
                                                  "border", "display", "font",   "highlight"};
  std::string roots = "[";
  for (size_t i = 0; i < kRoots.size(); i++) roots += (i ? ",\"" : "\"") + kRoots[i] + "\"";
  roots += "]";
  const std::string dir = vxtest::ScratchDir();
  const std::string script = dir + "/walk.js", errors = dir + "/walk.err";
  vxtest::WriteFile(script, "var TABLE = " + ClassTable() + ";\nvar ROOTS = " + roots +
                                ";\nvar PATH = " + path + ";\n" + kWalk);
  child_run run;
  run.status = vxtest::RunCommand(std::string(VX_VXJS) +
                                      " -g -e Calculate -f t -s app.javascript.job.timelimit=900 " +
                                      Sh(form) + " " + Sh(script) + " 2>" + Sh(errors),
                                  &run.out);
  vxtest::ReadFile(errors, &run.errors);
  return run;
}

std::vector<std::string> Lines(const std::string& out, const std::string& mark) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  const std::string prefix = "event=javascriptLog:" + mark;
  while (std::getline(in, line))
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

bool Sanitized(const std::string& errors) {
  return errors.find("ERROR: AddressSanitizer") == std::string::npos &&
         errors.find("runtime error:") == std::string::npos;
}

TEST(ReaderObjectTable, EveryReturnedObjectOutlivesAFullCollection) {
  const std::string form = jsform::WriteForm("own.pdf");
  child_run listed = RunWalk(form, "null");
  ASSERT_EQ(0, listed.status) << listed.out << listed.errors.substr(0, 3000);
  const std::vector<std::string> paths = Lines(listed.out, "path=");
  // The roads the issue names are among them.
  std::set<std::string> known(paths.begin(), paths.end());
  for (const char* road :
       {R"(["event",{"get":"target"}])", R"(["event",{"get":"source"}])",
        R"(["this",{"call":"getField","args":1}])", R"(["app",{"get":"activeDocs"}])"})
    EXPECT_EQ(1u, known.count(road)) << road << " is not among " << listed.out;
  // Each path in a document of its own (a member visited before may have
  // removed a field), breadth first, three steps deep, each member once
  // beyond each road from a named object.
  std::set<std::string> functions, keys;
  struct walk_step {
    std::string path, road;
    int depth;
  };
  std::vector<walk_step> queue;
  for (const std::string& path : paths) queue.push_back({path, path, 1});
  long objects = 0, calls = 0;
  for (size_t next = 0; next < queue.size(); next++) {
    const walk_step here = queue[next];
    const std::string& path = here.path;
    SCOPED_TRACE(path);
    child_run run = RunWalk(form, path);
    EXPECT_EQ(0, run.status) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
    EXPECT_TRUE(Sanitized(run.errors)) << run.errors.substr(0, 6000);
    // A walk that ended early (the sanitizer's abort) says so above; the
    // other roads still run.
    const std::vector<std::string> counts = Lines(run.out, "counts=");
    long o = 0, c = 0;
    EXPECT_EQ(1u, counts.size()) << run.out;
    if (counts.size() != 1 || sscanf(counts[0].c_str(), "%ld,%ld", &o, &c) != 2) continue;
    EXPECT_GT(o, 0) << run.out;
    objects += o;
    calls += c;
    for (const std::string& f : Lines(run.out, "fn=")) functions.insert(f);
    const std::vector<std::string> found = Lines(run.out, "path="), kinds = Lines(run.out, "key=");
    ASSERT_EQ(found.size(), kinds.size());
    for (size_t i = 0; i < found.size() && here.depth < 3; i++)
      if (keys.insert(here.road + kinds[i]).second)
        queue.push_back({found[i], here.road, here.depth + 1});
  }
  // Field and Document members are all reached: a Field's `doc` leads on.
  for (const char* member :
       {"Field.doc", "Field.getArray", "Document.getField", "Document.numPages"})
    EXPECT_EQ(1u, functions.count(member)) << member;
  printf("%zu paths walked; %ld objects reached, %zu functions, %ld calls\n", queue.size(), objects,
         functions.size(), calls);
}

// The issue's script, and the everyday calculation through event.target,
// each in a real Calculate event where only the engine's own collection
// runs.
TEST(ReaderObjectTable, ACalculateScriptKeepsItsTargetAcrossCollections) {
  const std::string form = jsform::WriteForm("calc.pdf");
  const struct {
    const char* name;
    const char* script;
    const char* logged;
  } rows[] = {
      {"the issue's script",
       "var t = event.target; for (var i = 0; i < 300; i++) new Array(1e5).fill(i); "
       "app.log('doc=' + t.doc.numPages);",
       "doc=3"},
      {"colour, display and value, then getArray",
       "var t = event.target; t.fillColor = color.red; t.display = display.visible; "
       "t.value = '21.5'; for (var i = 0; i < 300; i++) new Array(1e5).fill(i); "
       "app.log('names=' + t.getArray().map(function (f) { return f.name; }).join());",
       "names=t"},
      {"the source, kept alone",
       "var s = event.source; for (var i = 0; i < 300; i++) new Array(1e5).fill(i); "
       "app.log('source=' + typeof s.doc + ',' + s.name);",
       "source=object,undefined"},
      {"a target kept in a closure",
       "var f = (function (t) { return function () { return t.doc.numPages; }; })(event.target); "
       "for (var i = 0; i < 300; i++) new Array(1e5).fill(i); app.log('pages=' + f());",
       "pages=3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = vxtest::ScratchDir();
    vxtest::WriteFile(dir + "/calc.js", row.script);
    std::string out;
    int status = vxtest::RunCommand(std::string(VX_VXJS) + " -e Calculate -f t " + Sh(form) + " " +
                                        Sh(dir + "/calc.js") + " 2>" + Sh(dir + "/calc.err"),
                                    &out);
    std::string errors;
    vxtest::ReadFile(dir + "/calc.err", &errors);
    EXPECT_EQ(0, status) << out << errors.substr(0, 3000);
    EXPECT_TRUE(Sanitized(errors)) << errors.substr(0, 6000);
    EXPECT_NE(std::string::npos, out.find(std::string("event=javascriptLog:") + row.logged + "\n"))
        << out;
  }
}

// Fields and pages a script takes out while the reader works with them:
// a form whose field t removes itself when it is formatted.
std::string RemovingForm() {
  const std::string w = "/Type /Annot /Subtype /Widget /FT /Tx /P 3 0 R ";
  const std::vector<std::string> o = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) "
      ">> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R] >>",
      "<< " + w +
          "/T (t) /Rect [10 10 60 20] /AA << /F << /S /JavaScript /JS (try { removeField\\('t'\\); "
          "app.log\\('format removed'\\); } catch \\(e\\) { app.log\\('format: ' + e.message\\); "
          "}) >> >> >>",
      "<< " + w + "/T (u) /Rect [10 30 60 40] >>",
  };
  const std::string path = vxtest::ScratchDir() + "/removing.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf(o, "/Root 1 0 R").data);
  return path;
}

// While the reader formats, calculates or validates a field (or a member
// sets a value), a script that removes a field or a page would free the
// widgets the reader goes on with: it is refused and hears why; outside
// them removal works as before.
TEST(ReaderObjectTable, NothingIsRemovedUnderTheReadersFeet) {
  const std::string form = RemovingForm();
  const char kRefused[] = "nothing is removed while a field event or another member runs";
  const struct {
    const char* name;
    const char* event;
    const char* script;
    std::vector<std::string> logged;
  } rows[] = {
      {"a value set, whose format script removes its field",
       "External",
       "getField('t').value = 'x'; app.log('t=' + (getField('t') !== null));",
       {std::string("format: removeField: ") + kRefused, "t=true"}},
      {"removeField in a Calculate event",
       "Calculate",
       "try { removeField('u'); } catch (e) { app.log(e.message); } "
       "app.log('u=' + (getField('u') !== null));",
       {std::string("removeField: ") + kRefused, "u=true"}},
      {"deletePages in a Validate event",
       "Validate",
       "try { deletePages(0); } catch (e) { app.log(e.message); } app.log('pages=' + numPages);",
       {std::string("deletePages: ") + kRefused, "pages=1"}},
      {"removeField outside a field event",
       "External",
       "removeField('u'); app.log('u=' + (getField('u') !== null));",
       {"u=false"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string dir = vxtest::ScratchDir();
    vxtest::WriteFile(dir + "/rm.js", row.script);
    std::string out, errors;
    vxtest::RunCommand(std::string(VX_VXJS) + " -e " + row.event + " -f t " + Sh(form) + " " +
                           Sh(dir + "/rm.js") + " 2>" + Sh(dir + "/rm.err"),
                       &out);
    vxtest::ReadFile(dir + "/rm.err", &errors);
    EXPECT_TRUE(Sanitized(errors)) << errors.substr(0, 6000);
    for (const std::string& line : row.logged)
      EXPECT_NE(std::string::npos, out.find("event=javascriptLog:" + line + "\n")) << out;
  }
}

// A PDF literal string of `text`.
std::string PdfLiteral(const std::string& text) {
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

// Fields t1 and t2; t1's format script sets up RIZIVA as a page would, t1
// may validate and t2 calculate with the scripts given.
std::string AnsweringForm(const std::string& validate, const std::string& calculate) {
  const std::string w = "/Type /Annot /Subtype /Widget /FT /Tx /P 3 0 R ";
  const std::string riziva =
      "if (typeof RIZIVA != 'object') globalThis.RIZIVA = { result: undefined, "
      "__reset: function () { this.result = { ret_val: null }; } };";
  std::string t1 = "<< " + w + "/T (t1) /Rect [10 10 60 20] /AA << /F << /S /JavaScript /JS " +
                   PdfLiteral(riziva) + " >> ";
  if (!validate.empty()) t1 += "/V << /S /JavaScript /JS " + PdfLiteral(validate) + " >> ";
  t1 += ">> >>";
  std::string t2 = "<< " + w + "/T (t2) /Rect [10 30 60 40] ";
  if (!calculate.empty())
    t2 += "/AA << /C << /S /JavaScript /JS " + PdfLiteral(calculate) + " >> >> ";
  t2 += ">>";
  const std::vector<std::string> o = {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R] /DA (/Helv 0 Tf 0 g) "
      ">> >>",
      "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R 5 0 R] >>", t1, t2};
  const std::string path = vxtest::ScratchDir() + "/answering.pdf";
  vxtest::WriteFile(path, pdfopen::BuildPdf(o, "/Root 1 0 R").data);
  return path;
}

// A calculate or validate script's answer (RIZIVA.result.ret_val) is read
// while its event still runs: a getter, toString or valueOf on it is script
// code of that event, and what it removes is refused as in the event
// itself. Two edits through the form layer, then the saved file holds both
// fields with the answers the scripts gave.
TEST(ReaderObjectTable, AnAnswerIsReadInsideItsEvent) {
  const std::string kRefused = "removeField: nothing is removed while a field event";
  const struct {
    const char* name;
    const char* validate;
    const char* calculate;
    const char* fields;  // the saved file's fields and values
    bool logged;         // the refusal reaches the log uncaught
  } rows[] = {
      {"a getter on the answer removes its own field", "",
       "var D = this, n = event.target.name; "
       "RIZIVA.result = { get ret_val() { D.removeField(n); return 'late'; } };",
       "t1=8,t2=null", true},
      {"a getter that catches the refusal still answers", "",
       "var D = this, n = event.target.name; RIZIVA.result = { get ret_val() { "
       "try { D.removeField(n); } catch (e) {} return 'late'; } };",
       "t1=8,t2=late", false},
      {"toString removes the field being edited", "",
       "var D = this; RIZIVA.result = { ret_val: { toString: function () { "
       "try { D.removeField('t1'); } catch (e) {} return 'late'; } } };",
       "t1=8,t2=late", false},
      {"valueOf of a number-like answer removes the other field", "",
       "var D = this; RIZIVA.result = { ret_val: { toString: undefined, valueOf: function () { "
       "try { D.removeField('t1'); } catch (e) {} return 42; } } };",
       "t1=8,t2=42", false},
      {"a validate answer's getter removes its field",
       "var D = this; RIZIVA.result = { get ret_val() { D.removeField('t1'); return true; } };", "",
       "t1=8,t2=null", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string form = AnsweringForm(row.validate, row.calculate);
    const std::string dir = vxtest::ScratchDir();
    const std::string saved = dir + "/saved.pdf";
    std::string out, errors;
    int status =
        vxtest::RunCommand(std::string(VX_VXFORM) + " " + Sh(form) + " set t1 7 set t1 8 save " +
                               Sh(saved) + " >" + Sh(dir + "/out") + " 2>" + Sh(dir + "/err"),
                           &out);
    vxtest::ReadFile(dir + "/err", &errors);
    vxtest::ReadFile(dir + "/out", &out);
    EXPECT_EQ(0, status) << errors.substr(0, 6000);
    EXPECT_TRUE(Sanitized(errors)) << errors.substr(0, 6000);
    if (row.logged) {
      EXPECT_NE(std::string::npos, (out + errors).find(kRefused)) << out << errors.substr(0, 3000);
    }
    std::string fields;
    vxtest::RunCommand("qpdf --json=1 --json-key=acroform " + Sh(saved) +
                           " | jq -r '[.acroform.fields[] | .fullname + \"=\" + "
                           "(.value | tostring)] | join(\",\")'",
                       &fields);
    while (!fields.empty() && fields.back() == '\n') fields.pop_back();
    EXPECT_EQ(row.fields, fields);
  }
}

class ClosedDocuments : public FormScripts {};

// A Document object of another document, and a Field got through it, kept
// after that document closed: every member refuses with an error that says
// why, and none reaches the freed document.
TEST_F(ClosedDocuments, ObjectsKeptPastTheirDocumentRefuseEveryMember) {
  CRF_Document* own = Open("own.pdf");
  CRF_Document* other = Open("other.pdf");
  m_pReader->SetCurrentDocumentIndex(m_pReader->GetDocumentIndex(other));
  EXPECT_EQ("other.pdf,t", Eval(own,
                                "var keptDoc = app.activeDocs[0]; "
                                "var keptField = keptDoc.getField('t');",
                                "keptDoc.documentFileName + ',' + keptField.name"));
  m_pReader->SetCurrentDocumentIndex(-1);
  m_Opened.erase(std::find(m_Opened.begin(), m_Opened.end(), other));
  CRF_Document::CloseDocument(m_pReader.get(), other);
  {
    v8::Locker locker(Runtime(own)->GetIsolate());
    Runtime(own)->GetIsolate()->LowMemoryNotification();
  }
  const std::string table = ClassTable();
  const std::string answer = Eval(own, "var TABLE = " + table + R"JS(;
    var out = [];
    [['Document', keptDoc], ['Field', keptField]].forEach(function (pair) {
      var cls = pair[0], o = pair[1], t = TABLE[cls], refused = 0, other = [];
      function one(name, f) {
        try { f(); other.push(name); } catch (e) {
          if (String(e.message).indexOf('is closed') >= 0) refused++; else other.push(name + ':' + e);
        }
      }
      t.props.forEach(function (p) { one(p, function () { return o[p]; }); });
      t.methods.forEach(function (m) { one(m, function () { return o[m]('t'); }); });
      var total = t.props.length + t.methods.length;
      out.push(cls + (total > 0 && refused === total ? ' refused all' : ' answered ' + other.join()));
    });
  )JS",
                                  "out.join(';')");
  EXPECT_EQ("Document refused all;Field refused all", answer);
  // The script's own document answers as before.
  EXPECT_EQ("3,t", Eval(own, "numPages + ',' + getField('t').name"));
}

// The pairs each read of event.target and event.source makes go once no
// script reaches them: holding the Document keeps nothing past its Field.
TEST_F(ClosedDocuments, EventPairsGoOnceNothingReachesThem) {
  CRF_Document* doc = Open("pairs.pdf");
  Eval(doc, "0");
  const int live = CJS_Object::GetLiveCount();
  EXPECT_EQ("20000", Eval(doc,
                          "var n = 0; for (var i = 0; i < 10000; i++) "
                          "if (event.target.doc && event.source.doc) n += 2;",
                          "n"));
  EXPECT_EQ("object", Eval(doc, "var kept = event.target;", "typeof kept.doc"));
  CJS_Runtime* runtime = Runtime(doc);
  {
    v8::Locker locker(runtime->GetIsolate());
    runtime->GetIsolate()->LowMemoryNotification();
  }
  // The kept Field and its Document, nothing else.
  EXPECT_EQ(live + 2, CJS_Object::GetLiveCount());
  EXPECT_EQ("true", Eval(doc, "kept = undefined;", "true"));
  {
    v8::Locker locker(runtime->GetIsolate());
    runtime->GetIsolate()->LowMemoryNotification();
  }
  EXPECT_EQ(live, CJS_Object::GetLiveCount());
}

}  // namespace
