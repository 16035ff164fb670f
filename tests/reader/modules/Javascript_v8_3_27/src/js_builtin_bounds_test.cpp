// Builtins that make an array, object or text in proportion to their input
// in one native call: past a bound drawn from the document's heap limit
// each is a RangeError the script catches, the reader lives on and the run
// ends normally; ordinary calls answer as before. Each huge case runs in a
// child process of its own (vxjs), since the engine would abort the whole
// process without the bound.
#include <gtest/gtest.h>

#include <string>

#include "js_form_fixture.h"
#include "test_support.h"

namespace {

// One row of the huge table: a label and the JavaScript that must be refused. The inputs sit just
// past the limits: 1.4e8 is 140,000,000, while 2^27 is 134,217,728. Rows that build up their size
// do the same sum: flat joins 150 arrays of 1e6 into 1.5e8 elements, and concat joins three of 5e7
// into 1.5e8.
struct bounded_case {
  // Used only as the trace label of a failure, so it may hold any text; it never enters the
  // script.
  const char* name;
  // Pasted between parentheses inside a log call, so it has to be a single expression. A row that
  // needs variables or a loop wraps them in a function it calls at once.
  const char* expression;
};

// Each huge enough to abort the engine (its arrays hold at most 2^27
// elements, or its heap runs out inside the call) at the default limits.
const bounded_case kHugeCases[] = {
    {"match with a global pattern", "'x'.repeat(1.4e8).match(/x/g)"},
    {"match with a pattern text", "'x'.repeat(1.4e8).match(new RegExp('x', 'g'))"},
    {"matchAll spread", "[...'x'.repeat(1.4e8).matchAll(/x/g)].length"},
    {"replace with a global pattern", "'x'.repeat(1.4e8).replace(/x/g, 'yy').length"},
    {"replace with a function",
     "'x'.repeat(1.4e8).replace(/x/g, function () { return ''; }).length"},
    {"replaceAll of a text", "'x'.repeat(1.4e8).replaceAll('x', 'yy').length"},
    {"replaceAll of nothing", "'x'.repeat(1.4e8).replaceAll('', '-').length"},
    {"JSON.parse of a huge array", "JSON.parse('[' + '0,'.repeat(1.4e8) + '0]').length"},
    {"Array.from of a text", "Array.from('x'.repeat(1.4e8)).length"},
    {"Array.from of an array-like", "Array.from({length: 1.4e8}).length"},
    {"Array.from of a typed array", "Array.from(new Uint8Array(1.4e8)).length"},
    {"Object.keys of a text", "Object.keys('x'.repeat(1.4e8)).length"},
    {"Object.entries of a typed array", "Object.entries(new Uint8Array(1.4e8)).length"},
    {"Object.values of a text", "Object.values('x'.repeat(1.4e8)).length"},
    {"Object.getOwnPropertyNames of a typed array",
     "Object.getOwnPropertyNames(new Uint8Array(1.4e8)).length"},
    {"Reflect.ownKeys of a text", "Reflect.ownKeys(new String('x'.repeat(1.4e8))).length"},
    {"Object.assign of a text", "Object.keys(Object.assign({}, 'x'.repeat(1.4e8))).length"},
    {"join of a huge length", "new Array(1.4e9).join().length"},
    {"join of an array-like", "Array.prototype.join.call({length: 1.4e9}, '').length"},
    {"toLocaleString of a huge length", "new Array(1.4e9).toLocaleString().length"},
    {"join of a typed array", "new Uint8Array(1.4e8).join().length"},
    {"flat into a huge array",
     "(function () { var a = new Array(1e6).fill(1), b = [];"
     " for (var i = 0; i < 150; i++) b.push(a); return b.flat().length; })()"},
    {"slice of a typed array", "Array.prototype.slice.call(new Uint8Array(1.4e8)).length"},
    {"sort of an array-like", "Array.prototype.sort.call({length: 1.4e9}).length"},
    {"concat into a huge array",
     "(function () { var a = new Array(5e7); return a.concat(a, a).length; })()"},
};

// Writes the text to a script file named after `name`, runs it on the form in a vxjs child and
// hands back everything the child printed, with the exit status in `*status`. Only the job's time
// limit is set on the command line; the heap limit, from which the bounds are drawn, stays at its
// default. A job stopped for time would never log the answer a test looks for, hence the 120.
std::string RunScript(const std::string& form, const std::string& name, const std::string& text,
                      int* status) {
  std::string script = vxtest::ScratchDir() + "/" + name + ".js";
  vxtest::WriteFile(script, text);
  // The child's error stream is merged into this text, so a failed expectation can show an
  // engine's last words beside the log lines.
  std::string out;
  *status = vxtest::RunCommand(std::string(VX_VXJS) + " -s app.javascript.job.timelimit=120 " +
                                   jsform::Sh(form) + " " + jsform::Sh(script) + " 2>&1",
                               &out);
  return out;
}

// Each row has to pass four checks: the child exits with 0, a RangeError was caught, its message
// is the reader's own, and the script ran on afterwards. They are EXPECTs, so one failing row does
// not keep the later ones from running.
TEST(BuiltinBounds, EachHugeResultIsARangeErrorTheScriptCatches) {
  const std::string form = jsform::WriteForm("bounds.pdf");
  // Numbers the script files, case0.js, case1.js and so on, so that no row shares a path with
  // another.
  int n = 0;
  for (const bounded_case& row : kHugeCases) {
    // The expectations below print only the child's output; this names the row they belong to.
    SCOPED_TRACE(row.name);
    // After the refusal the script goes on: the process lives to log it.
    std::string text = std::string("try { app.log('answer=' + (") + row.expression +
                       ")); } catch (e) { app.log('answer=' + e.name + ': ' + e.message); }\n"
                       "app.log('after=' + [1, 2].join('+'));\n";
    int status = -1;
    std::string out = RunScript(form, "case" + std::to_string(n++), text, &status);
    // An abort of the engine gives 133 or 134.
    EXPECT_EQ(0, status) << out.substr(0, 2000);
    // No newline is matched at the end because the message follows on the same line. An expression
    // that returned would log its value after "answer=" and miss this text.
    EXPECT_NE(std::string::npos, out.find("event=javascriptLog:answer=RangeError: "))
        << out.substr(0, 2000);
    // The error's name alone would not prove the bound: the engine throws RangeErrors of its own,
    // for instance for a text that would be too long. These words tell the two apart.
    EXPECT_NE(std::string::npos, out.find("would hold more than")) << out.substr(0, 2000);
    // This line is logged outside the try, and it calls join, itself a bounded builtin, on two
    // elements: after a refusal a small call must still answer.
    EXPECT_NE(std::string::npos, out.find("event=javascriptLog:after=1+2\n"))
        << out.substr(0, 2000);
  }
}

// What the bounded builtins answer below their bounds: the engine's own
// answers, names and lengths.
TEST(BuiltinBounds, OrdinaryCallsAnswerAsTheEngineDoes) {
  const std::string form = jsform::WriteForm("ordinary.pdf");
  const struct {
    // Pasted into a single-quoted script text and also used to find the row's line, so it may hold
    // no apostrophe or backslash, and it should be unique in the table.
    const char* name;
    // Escapes pass through C++ first: `\\d` here reaches the script as `\d`.
    const char* expression;
    // The value as text concatenation shows it, so an array reads as its elements with commas: the
    // mapped Array.from gives "0,2,4". The flat row expects 4 because one level is opened and the
    // hole dropped, leaving 1, 2, [3, [4]] and 5.
    const char* answer;
  } rows[] = {
      {"match", "'a1b22'.match(/\\d+/g).join('|')", "1|22"},
      {"match without a global flag", "'a1b2'.match(/\\d/).index", "1"},
      {"match of a text", "'a.b'.match('.').index", "0"},
      {"no match", "String('abc'.match(/z/g))", "null"},
      {"match of empty matches", "'ab'.match(/x*/g).length", "3"},
      {"match of astral characters", "'\\u{1F600}\\u{1F601}'.match(/./gu).length", "2"},
      {"a sticky match", "'aab'.match(/a/gy).length", "2"},
      {"matchAll", "[...'a1b2'.matchAll(/\\d/g)].map(function (m) { return m.index; }).join()",
       "1,3"},
      {"matchAll without a global flag",
       "(function () { try { 'a'.matchAll(/a/); } catch (e) { return e.name; } })()", "TypeError"},
      {"replace", "'aXbX'.replace(/X/g, '-')", "a-b-"},
      {"replace with captures", "'2026-12-17'.replace(/(\\d+)-(\\d+)-(\\d+)/g, '$3.$2.$1')",
       "17.12.2026"},
      {"replace with a function", "'ab'.replace(/./g, function (c, i) { return c + i; })", "a0b1"},
      {"replace of the first", "'aa'.replace(/a/, 'b')", "ba"},
      {"replace of a text", "'aa'.replace('a', 'b')", "ba"},
      {"replaceAll", "'a.a.a'.replaceAll('.', '$&$&')", "a..a..a"},
      {"replaceAll with a pattern", "'abab'.replaceAll(/b/g, 'c')", "acac"},
      {"replaceAll with a non-global pattern",
       "(function () { try { 'a'.replaceAll(/a/, 'b'); } catch (e) { return e.name; } })()",
       "TypeError"},
      {"JSON.parse", "JSON.parse('[1,{\"a\":[2]}]')[1].a[0]", "2"},
      {"JSON.parse with a reviver",
       "JSON.parse('{\"a\":1,\"b\":2}', function (k, v) { return k === 'a' ? undefined : v; }).b",
       "2"},
      {"JSON.parse of bad text",
       "(function () { try { JSON.parse('{'); } catch (e) { return e.name; } })()", "SyntaxError"},
      {"Array.from of a text", "Array.from('a\\u{1F600}').length", "2"},
      {"Array.from with a map", "Array.from({length: 3}, function (v, i) { return i * 2; })",
       "0,2,4"},
      {"Array.from of a set", "Array.from(new Set([1, 1, 2])).join()", "1,2"},
      {"Array.from of a generator", "Array.from((function* () { yield 1; yield 2; })()).join()",
       "1,2"},
      {"Array.from for a subclass",
       "(function () { class A extends Array {} return A.from([1]) instanceof A; })()", "true"},
      {"Array.from of null",
       "(function () { try { Array.from(null); } catch (e) { return e.name; } })()", "TypeError"},
      {"Object.keys", "Object.keys({a: 1, b: 2}).join()", "a,b"},
      {"Object.keys of a text", "Object.keys('ab').join()", "0,1"},
      {"Object.entries", "JSON.stringify(Object.entries({a: 1}))", "[[\"a\",1]]"},
      {"Object.values", "Object.values({a: 1, b: 'x'}).join()", "1,x"},
      {"Reflect.ownKeys", "Reflect.ownKeys({a: 1, [Symbol.iterator]: 2}).length", "2"},
      {"Object.assign", "JSON.stringify(Object.assign({}, {a: 1}, 'xy', null))",
       "{\"0\":\"x\",\"1\":\"y\",\"a\":1}"},
      {"join", "[1, [2, 3], null, 'a'].join('-')", "1-2,3--a"},
      {"join of a sparse array", "new Array(4).join('x')", "xxx"},
      {"toString", "String([1, 2])", "1,2"},
      {"join of a typed array", "new Uint8Array([1, 2]).join('-')", "1-2"},
      {"toLocaleString", "[1, 'a'].toLocaleString()", "1,a"},
      {"concat", "[1].concat([2, [3]], 4).length", "4"},
      {"concat of spreadable objects",
       "[].concat({length: 2, 0: 'a', 1: 'b', [Symbol.isConcatSpreadable]: true}).join()", "a,b"},
      {"flat", "[1, [2, [3, [4]]], , 5].flat().length", "4"},
      {"flat to any depth", "[1, [2, [3, [4]]]].flat(Infinity).join()", "1,2,3,4"},
      {"flat of an array-like", "Array.prototype.flat.call({length: 2, 0: [1, 2], 1: 3}).join()",
       "1,2,3"},
      {"slice", "[1, 2, 3, 4].slice(1, -1).join()", "2,3"},
      {"slice of a typed array", "Array.prototype.slice.call(new Uint8Array([5, 6, 7]), -2).join()",
       "6,7"},
      {"slice of arguments",
       "(function () { return [].slice.call(arguments, 1).join(); })(1, 2, 3)", "2,3"},
      {"sort", "[3, 1, 10, 2].sort().join()", "1,10,2,3"},
      {"sort with a comparison", "[3, 1, 10, 2].sort(function (a, b) { return a - b; }).join()",
       "1,2,3,10"},
      {"names and lengths",
       "[JSON.parse.name, JSON.parse.length, Array.from.name, Array.from.length, [].slice.length, "
       "Object.keys.name, Object.assign.length, [].join.name, [].concat.length, "
       "RegExp.prototype[Symbol.replace].name, RegExp.prototype[Symbol.replace].length, "
       "''.replaceAll.length, RegExp.prototype[Symbol.match].name].join()",
       "parse,2,from,1,2,keys,2,join,1,[Symbol.replace],2,2,[Symbol.match]"},
      {"no new own properties", "Object.keys(Array.prototype).length + Object.keys(JSON).length",
       "0"},
  };
  // All rows share one script and one child. Each has its own try, so a throw is logged under that
  // row's name and the next row still runs; a syntax error in any expression would lose them all.
  std::string text;
  for (const auto& row : rows)
    text += std::string("try { app.log('") + row.name + "=' + (" + row.expression +
            ")); } catch (e) { app.log('" + row.name + "=' + e.name + ': ' + e.message); }\n";
  int status = -1;
  std::string out = RunScript(form, "ordinary", text, &status);
  // A zero status does not show that the rows answered, since a caught error also ends the run
  // normally; the loop below checks each answer.
  EXPECT_EQ(0, status) << out.substr(0, 3000);
  for (const auto& row : rows) {
    // Both ends are pinned. The marker before the name keeps "match" from being found in the line
    // of "no match", and the newline keeps an expected "1" from matching "12".
    std::string line = std::string("event=javascriptLog:") + row.name + "=" + row.answer + "\n";
    EXPECT_NE(std::string::npos, out.find(line)) << line << out.substr(0, 3000);
  }
}

}  // namespace
