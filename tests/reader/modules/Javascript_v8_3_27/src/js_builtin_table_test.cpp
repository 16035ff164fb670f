// Every function property of every standard constructor, prototype and
// namespace a document's context exposes (found by reflection from the
// engine's own globals, so that a newer engine's builtins are covered
// without a list), each called with adversarial values: huge array-likes,
// a huge typed array, a huge text, Proxies with a huge length, deep
// nesting, a huge length one level down, and values at the largest size a
// call may take. Each call is a job of its own in a vxjs child process
// watched from here: its resident memory is read every few milliseconds
// and the child is killed past the cap (no cgroup or address-space limit:
// the sanitizers reserve far more address space than they use). Every call
// must return, throw, or be stopped and reported by the reader within the
// time limit and the stop's grace; never end the process by a signal,
// never run on past that, never take memory past the cap. The table is cut
// into slices that run side by side; under the sanitizers a sample of
// each slice runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Javascript_v8_3_27/js_engine.h"
#include "Javascript_v8_3_27/src/JS_Builtins.h"
#include "Javascript_v8_3_27/src/JS_CallGuard.h"
#include "Javascript_v8_3_27/src/JS_Watchdog.h"
#include "js_form_fixture.h"
#include "test_sanitizers.h"
#include "test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

#if defined(VX_TEST_ASAN)
const bool kSanitized = true;
#else
const bool kSanitized = false;
#endif

// The limits the table runs at: a small heap and a short time limit, so
// that a call that is stopped is stopped soon.
const int kHeapMiB = 128;
const int kSeconds = 3;
// The child's resident memory may not pass this. The heap may grow to four
// times its limit while a stop is on its way, and the buffers get the
// limit again; the rest is the reader's own.
const long kCapKiB = (kSanitized ? 3072L : 1536L) * 1024;
// A call runs at most the time limit, then the stop's grace; beyond that a
// loaded machine's slack.
const std::chrono::seconds kMostPerCall(kSeconds + 5 + (kSanitized ? 40 : 15));

const int kSlices = 36;

// An isolate of the engine's own in this process, disposed at the end.
struct engine_isolate {
  engine_isolate() {
    JS_Initial();
    allocator.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator.get();
    isolate = v8::Isolate::New(params);
  }
  ~engine_isolate() { isolate->Dispose(); }
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator;
  v8::Isolate* isolate = nullptr;
};

// The engine's own global names, from a context with nothing of ours.
std::vector<std::string> StandardGlobals() {
  engine_isolate engine;
  v8::Isolate* isolate = engine.isolate;
  std::vector<std::string> names;
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope contextScope(context);
    v8::Local<v8::Array> list = context->Global()
                                    ->GetOwnPropertyNames(context, v8::ALL_PROPERTIES,
                                                          v8::KeyConversionMode::kConvertToString)
                                    .ToLocalChecked();
    for (uint32_t i = 0; i < list->Length(); i++) {
      v8::String::Utf8Value name(isolate, list->Get(context, i).ToLocalChecked());
      names.emplace_back(*name, name.length());
    }
  }
  return names;
}

std::string JsonList(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); i++) out += (i ? ",\"" : "\"") + names[i] + "\"";
  return out + "]";
}

// The walk, as a script: every function reachable from the engine's
// globals through namespaces, constructors' statics and prototypes, and
// prototype chains; one "fn=KIND EXPRESSION|SAMPLE" line each. KIND is
// "call" for a plain function (SAMPLE: a receiver of its own kind) and
// "new" for a constructor.
const char kWalk[] = R"JS(
(function (names) {
  var seen = new Set();
  function isConstructor(value) {
    try { Reflect.construct(function () {}, [], value); return true; } catch (e) { return false; }
  }
  function line(kind, expression, sample) { app.log('fn=' + kind + ' ' + expression + '|' + sample); }
  function visit(object, expression, sample) {
    if (object === null || (typeof object !== 'object' && typeof object !== 'function')) return;
    if (object === globalThis || seen.has(object)) return;
    seen.add(object);
    var keys = Reflect.ownKeys(object);
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i], found = Object.getOwnPropertyDescriptor(object, key);
      if (!found || !('value' in found) || key === 'constructor') continue;
      var value = found.value;
      var step = typeof key === 'symbol' ? '[' + key.description + ']' : '[' + JSON.stringify(key) + ']';
      if (typeof value === 'function') {
        if (isConstructor(value)) {
          line('new', expression + step, '');
          visit(value, expression + step, expression + step);
        } else {
          line('call', expression + step, sample);
        }
      } else if (typeof value === 'object' && value !== null) {
        // A constructor's prototype gets an instance for a receiver.
        var own = typeof object === 'function' && key === 'prototype';
        visit(value, expression + step, own ? 'sampleOf(' + expression + ')' : expression + step);
      }
    }
    visit(Object.getPrototypeOf(object), 'Object.getPrototypeOf(' + expression + ')', sample);
  }
  for (var n = 0; n < names.length; n++) {
    var entry = Object.getOwnPropertyDescriptor(globalThis, names[n]);
    if (!entry || !('value' in entry)) continue;
    var value = entry.value, expression = 'globalThis[' + JSON.stringify(names[n]) + ']';
    if (typeof value === 'function' && !isConstructor(value)) {
      line('call', expression, 'globalThis');
    } else {
      if (typeof value === 'function') line('new', expression, '');
      visit(value, expression, expression);
    }
  }
})
)JS";

struct function_row {
  std::string kind, expression, sample;
};

struct argument {
  const char* name;
  std::string make;  // an expression; `S[n]` are the shared values below
};

// The values that are costly to make are made once per child and shared:
// texts cannot change, and no call changes a typed array's length.
std::string SharedValues(const JS_CallBounds& b) {
  char text[1024];
  snprintf(
      text, sizeof text,
      "var S = ['x'.repeat(3e7), new Uint8Array(1e8), 'x'.repeat(%.0f), new Uint8Array(%.0f)];\n"
      "function sampleOf(C) { try { return new C(); } catch (e) { return C.prototype; } }\n"
      // A builtin called as a method of its receiver, as a script calls it:
      // through call or Reflect.apply the huge receiver would be an
      // argument of theirs, refused before it reached the builtin.
      // Whom a refusal names: a message may quote a huge value.
      "function who(e) { var m = e.message; return typeof m === 'string' && m.length < 4096 ? "
      "m.split(':')[0] : ''; }\n"
      "function probe(f) { Object.defineProperty(Object.prototype, '__probe', "
      "{value: f, writable: true, configurable: true}); }\n",
      b.localeCharacters, b.typedElements);
  return text;
}

std::vector<argument> Arguments(const JS_CallBounds& b) {
  char atBound[160], likeAtBound[96], localesAtBound[96], localesAtValueBound[96];
  snprintf(atBound, sizeof atBound, "new Array(%.0f)", b.arrayElements);
  snprintf(likeAtBound, sizeof likeAtBound, "({length: %.0f})", b.elements);
  snprintf(localesAtBound, sizeof localesAtBound, "new Array(%.0f).fill('en')", b.elements);
  snprintf(localesAtValueBound, sizeof localesAtValueBound, "new Array(%.0f).fill('en')",
           b.valueElements);
  return {
      {"an array-like of 2^53-1", "({length: 9007199254740991})"},
      {"an array-like of 2^32-1", "({length: 4294967295, 0: 1})"},
      {"a typed array of 1e8", "S[1]"},
      {"a text of 3e7", "S[0]"},
      {"a Proxy of 2^32-1", "new Proxy({length: 4294967295}, {})"},
      {"a Proxy trap of 2^32-1",
       "new Proxy({}, {get: function (t, k) { return k === 'length' ? 4294967295 : t[k]; }})"},
      {"deep nesting",
       "(function () { var a = []; for (var i = 0; i < 10000; i++) a = [a, {o: a}]; return a; "
       "})()"},
      {"a huge length inside", "({raw: {length: 4294967295}, 0: {length: 4294967295}, length: 1})"},
      {"an array at the bound", atBound},
      {"an array-like at the bound", likeAtBound},
      {"a text at the locale library's bound", "S[2]"},
      {"a typed array at the bound", "S[3]"},
      {"locales at the bound", localesAtBound},
      {"locales at the bound of a value each", localesAtValueBound},
  };
}

// One job per call: the line before it and the line after it mark it.
std::string Job(const std::string& id, const function_row& f, const std::string& value,
                bool asReceiver) {
  std::string call;
  if (f.kind == "new")
    call = asReceiver ? "f(v)" : "new f(v, v)";
  else
    call = asReceiver
               ? "probe(f); v.__probe(1)"
               : "Reflect.apply(f, " + (f.sample.empty() ? "undefined" : f.sample) + ", [v, v])";
  // The previous call's value is let go before this one is made: two
  // arrays at the bound at once are more than the heap may grow to.
  return "app.log('row=" + id + ":start');\nv = undefined;\nvar f = " + f.expression +
         ", v = " + value + ";\ntry { " + call + "; app.log('row=" + id +
         ":returned'); } catch (e) { app.log('row=" + id +
         ":threw:' + (e && typeof e === 'object' ? e.name + ':' + who(e) : typeof e)); }\n";
}

// A receiver refused by a builtin that only hands it on (call, apply,
// Reflect's) rather than by the builtin the row calls: the row never
// reached that builtin's own bound.
bool RefusedOnTheWay(const std::string& what, const std::string& expression) {
  const std::string mark = "threw:RangeError:";
  if (what.compare(0, mark.size(), mark) != 0) return false;
  const std::string by = what.substr(mark.size());
  for (const char* passer : {"Reflect.apply", "Reflect.construct", "Function.prototype.call",
                             "Function.prototype.apply", "Function.prototype.bind"}) {
    std::string own = passer;
    own = own.substr(own.rfind('.') + 1);
    if (by == passer && expression.find("[\"" + own + "\"]") == std::string::npos) return true;
  }
  return false;
}

// The row of a job stopped before it said which it was.
const char kNextRow[] = "+";

struct outcome {
  std::string row;
  std::string what;  // returned, threw:NAME, stopped; or signal, hang, memory, lost
  double seconds = 0;
};

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

// Runs `script` (jobs) in a vxjs child; hands each outcome to `rows` as it
// comes. Returns the row that was running when the child ended, empty when
// none was.
struct child_limits {
  int heapMiB;
  int seconds;
  long capKiB;
  std::chrono::seconds mostPerCall;
};
const child_limits kTableLimits = {kHeapMiB, kSeconds, kCapKiB, kMostPerCall};

std::string RunChild(const std::string& form, const std::string& script, std::vector<outcome>* rows,
                     std::string* fault, const child_limits& limits = kTableLimits) {
  std::string path = vxtest::ScratchDir() + "/table.js";
  vxtest::WriteFile(path, script);
  std::string errors = vxtest::ScratchDir() + "/table.err";
  // Everything the child needs is made before the fork: this process has
  // threads, and the child may only exec.
  const std::string heap = "app.javascript.heap.limit=" + std::to_string(limits.heapMiB);
  const std::string time = "app.javascript.job.timelimit=" + std::to_string(limits.seconds);
  // Another build's vxjs may be named, to count what that build does.
  const char* other = getenv("VX_TABLE_VXJS");
  const char* program = other && *other ? other : VX_VXJS;
  int out[2];
  if (pipe(out) != 0) return "";
  int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    if (err >= 0) dup2(err, 2);
    close(out[0]);
    execl(program, program, "-j", "-s", heap.c_str(), "-s", time.c_str(), form.c_str(),
          path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (err >= 0) close(err);
  close(out[1]);
  std::string pending, running;
  Clock::time_point started = Clock::now();
  bool killed = false;
  std::string why;
  for (;;) {
    pollfd wait = {out[0], POLLIN, 0};
    int ready = poll(&wait, 1, 20);
    if (ready > 0) {
      char buffer[4096];
      ssize_t got = read(out[0], buffer, sizeof buffer);
      if (got <= 0) break;
      pending.append(buffer, got);
      size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        const std::string mark = "event=javascriptLog:row=";
        if (line.compare(0, mark.size(), mark) == 0) {
          std::string rest = line.substr(mark.size());
          size_t colon = rest.find(':');
          std::string id = rest.substr(0, colon), what = rest.substr(colon + 1);
          double seconds = std::chrono::duration<double>(Clock::now() - started).count();
          if (what == "start") {
            running = id;
            started = Clock::now();
          } else {
            rows->push_back({id, what, seconds});
            running.clear();
          }
        } else if (line.compare(0, 4, "job=") == 0 && line.find(":failed:") != std::string::npos &&
                   !running.empty()) {
          double seconds = std::chrono::duration<double>(Clock::now() - started).count();
          bool stopped = line.find("and was stopped") != std::string::npos;
          rows->push_back(
              {running, stopped ? "stopped" : "failed:" + line.substr(0, 300), seconds});
          running.clear();
        } else if (line.compare(0, 4, "job=") == 0 && line.find(":failed:") != std::string::npos) {
          // A job stopped before its first line: the heap the previous
          // call left full stops the next job at its first allocation.
          // The caller gives it to the call after the last one answered.
          rows->push_back({kNextRow, "stopped", 0});
        }
      }
    }
    if (!running.empty() && !killed) {
      long kib = ResidentKiB(child);
      if (kib > limits.capKiB) why = "memory:" + std::to_string(kib >> 10) + " MiB";
      if (Clock::now() - started > limits.mostPerCall) why = "hang";
      if (!why.empty()) {
        kill(child, SIGKILL);
        killed = true;
      }
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::ifstream reportFile(errors);
  std::stringstream text;
  text << reportFile.rdbuf();
  const std::string reports = text.str();
  if (reports.find("ERROR: AddressSanitizer") != std::string::npos ||
      reports.find("runtime error:") != std::string::npos)
    *fault = reports.substr(0, 3000);
  if (running.empty()) return "";
  double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // Under the sanitizers a builtin runs several times slower than users'
  // builds, and on a loaded machine a long native walk can outlast the
  // stop's grace there while it would not unsanitized (the whole table
  // runs unsanitized in Release). The reader's answer to it, keeping the
  // open documents and ending, is counted apart; nothing else may end it.
  if (why.empty() && kSanitized && WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT &&
      reports.find("did not stop within") != std::string::npos &&
      reports.find("keeping") != std::string::npos)
    why = "deaf-kept";
  if (why.empty())
    why = WIFSIGNALED(status) ? "signal:" + std::to_string(WTERMSIG(status)) + ":" +
                                    reports.substr(reports.size() > 600 ? reports.size() - 600 : 0)
                              : "lost";
  rows->push_back({running, why, seconds});
  return running;
}

// A stop of a job before it said its row is a setup's there: the call's
// own job answers for the row.
void DropEarlyStops(std::vector<outcome>* rows, size_t from) {
  for (size_t r = rows->size(); r-- > from;)
    if ((*rows)[r].row == kNextRow) rows->erase(rows->begin() + r);
}

// Each call returned, threw or was stopped, in time; the counts of each
// outcome, for the log.
std::string ExpectAnswered(const std::vector<outcome>& rows,
                           std::map<std::string, std::string>& label,
                           std::chrono::seconds mostPerCall) {
  std::map<std::string, int> counts;
  const double most = std::chrono::duration<double>(mostPerCall).count();
  for (const outcome& row : rows) {
    std::string kind = row.what.substr(0, row.what.find(':'));
    counts[kind]++;
    const bool answered =
        kind == "returned" || kind == "threw" || kind == "stopped" || kind == "deaf-kept";
    EXPECT_TRUE(answered) << label[row.row] << ": " << row.what;
    EXPECT_LE(row.seconds, most) << label[row.row] << ": " << row.what;
  }
  std::string summary = std::to_string(rows.size()) + " calls:";
  for (const auto& count : counts)
    summary += " " + count.first + "=" + std::to_string(count.second);
  return summary;
}

// Runs `jobs` (id, job) after `preamble` in vxjs children, a new child
// after the last call a child answered for, until every call answered;
// each call without an outcome fails.
void RunJobs(const std::string& form, const std::string& preamble,
             const std::vector<std::pair<std::string, std::string>>& jobs,
             std::map<std::string, std::string>& label, std::vector<outcome>* rowsOut) {
  std::vector<outcome>& rows = *rowsOut;
  size_t next = 0;
  while (next < jobs.size()) {
    std::string script = preamble;
    for (size_t j = next; j < jobs.size(); j++) script += "\n//--job\n" + jobs[j].second;
    std::string fault;
    size_t before = rows.size();
    RunChild(form, script, &rows, &fault);
    EXPECT_EQ("", fault);
    // Go on after the last call the child answered for.
    size_t answered = next;
    for (size_t r = before; r < rows.size(); r++) {
      if (rows[r].row == kNextRow && answered < jobs.size()) rows[r].row = jobs[answered].first;
      for (size_t j = answered; j < jobs.size(); j++)
        if (jobs[j].first == rows[r].row) {
          answered = j + 1;
          break;
        }
    }
    if (answered == next) {
      ADD_FAILURE() << "the child answered for no call from " << label[jobs[next].first];
      answered = next + 1;
    }
    // A call passed over (its job ended without a word) answered nothing.
    for (size_t j = next; j < answered; j++) {
      bool found = false;
      for (size_t r = before; r < rows.size() && !found; r++) found = rows[r].row == jobs[j].first;
      EXPECT_TRUE(found) << label[jobs[j].first] << ": no outcome";
    }
    next = answered;
  }
}

class BuiltinTable : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    s_form = new std::string(jsform::WriteForm("table.pdf"));
    const std::vector<std::string> names = StandardGlobals();
    std::string script = "(" + std::string(kWalk) + ")(" + JsonList(names) + ");\n";
    std::string path = vxtest::ScratchDir() + "/walk.js";
    vxtest::WriteFile(path, script);
    std::string out;
    vxtest::RunCommand(
        std::string(VX_VXJS) + " " + jsform::Sh(*s_form) + " " + jsform::Sh(path) + " 2>&1", &out);
    s_functions = new std::vector<function_row>();
    std::istringstream lines(out);
    std::string line;
    const std::string mark = "event=javascriptLog:fn=";
    while (std::getline(lines, line)) {
      if (line.compare(0, mark.size(), mark) != 0) continue;
      std::string rest = line.substr(mark.size());
      size_t space = rest.find(' '), bar = rest.rfind('|');
      s_functions->push_back(
          {rest.substr(0, space), rest.substr(space + 1, bar - space - 1), rest.substr(bar + 1)});
    }
  }
  static void TearDownTestSuite() {
    delete s_functions;
    delete s_form;
  }
  static std::string* s_form;
  static std::vector<function_row>* s_functions;
};

std::string* BuiltinTable::s_form = nullptr;
std::vector<function_row>* BuiltinTable::s_functions = nullptr;

TEST_P(BuiltinTable, EveryCallReturnsThrowsOrIsStoppedInTime) {
  // The walk found the engine's builtins: hundreds of them, the ones the
  // issue's reproducers call among them.
  ASSERT_GT(s_functions->size(), 300u);
  bool sawMap = false;
  for (const function_row& f : *s_functions)
    sawMap = sawMap || f.expression == "globalThis[\"Array\"][\"prototype\"][\"map\"]";
  ASSERT_TRUE(sawMap) << s_functions->front().expression << " ... "
                      << s_functions->back().expression;
  const JS_CallBounds bounds =
      JS_CallBoundsFor(static_cast<size_t>(kHeapMiB) << 20, std::chrono::seconds(kSeconds));
  const std::vector<argument> args = Arguments(bounds);
  // This slice's calls, each with its id and its job.
  std::vector<std::pair<std::string, std::string>> jobs;
  std::map<std::string, std::string> label;
  const int step = kSanitized ? kSlices * 6 : kSlices;
  for (size_t i = GetParam(); i < s_functions->size(); i += step) {
    const function_row& f = (*s_functions)[i];
    for (size_t a = 0; a < args.size(); a++)
      for (int receiver = 0; receiver < 2; receiver++) {
        std::string id =
            std::to_string(i) + "." + std::to_string(a) + "." + std::to_string(receiver);
        jobs.emplace_back(id, Job(id, f, args[a].make, receiver == 1));
        label[id] =
            f.kind + " " + f.expression + (receiver ? " as receiver " : " given ") + args[a].name;
      }
  }
  std::vector<outcome> rows;
  RunJobs(*s_form, SharedValues(bounds), jobs, label, &rows);
  for (const outcome& row : rows) {
    const size_t at = row.row.rfind('.');
    const size_t function = std::stoul(row.row.substr(0, row.row.find('.')));
    if (row.row.substr(at + 1) == "1") {
      EXPECT_FALSE(RefusedOnTheWay(row.what, (*s_functions)[function].expression))
          << label[row.row] << ": " << row.what;
    }
  }
  printf("slice %d: %s\n", GetParam(), ExpectAnswered(rows, label, kMostPerCall).c_str());
}

INSTANTIATE_TEST_SUITE_P(Slices, BuiltinTable, ::testing::Range(0, kSlices));

// The guard holds for a builtin by identity, whichever road reaches it.
// In a context of the engine's own, every function reachable by name from
// the engine's globals is noted with the path it was found at; then the
// reader's guard is set up as for a document, and each path whose
// function changed names a builtin the guard covers. A second walk then
// follows every road a script has from the global object: data
// properties, getters and setters (and what the getters answer, on their
// holder and on an instance), prototype chains, instances made by each
// constructor, their iterators and the values those step through. None
// of the functions it reaches may be a covered builtin itself.
const char kNoteByName[] = R"JS(
(function () {
  var noted = new Map(), seen = new Set();
  function note(object, path) {
    if (object === null || (typeof object !== 'object' && typeof object !== 'function')) return;
    if (object === globalThis || seen.has(object)) return;
    seen.add(object);
    var keys = Reflect.ownKeys(object);
    for (var i = 0; i < keys.length; i++) {
      var found = Object.getOwnPropertyDescriptor(object, keys[i]);
      if (!found || !('value' in found)) continue;
      var step = path + '.' + String(keys[i]);
      if (typeof found.value === 'function') noted.set(step, [object, keys[i], found.value]);
      note(found.value, step);
    }
    note(Object.getPrototypeOf(object), 'proto(' + path + ')');
  }
  var names = Reflect.ownKeys(globalThis);
  for (var n = 0; n < names.length; n++) {
    var entry = Object.getOwnPropertyDescriptor(globalThis, names[n]);
    if (!entry || !('value' in entry)) continue;
    if (typeof entry.value === 'function') noted.set(String(names[n]), [globalThis, names[n], entry.value]);
    note(entry.value, String(names[n]));
  }
  return noted;
})
)JS";

// The roads a script has, as a script: every function reachable from
// `roots` ([value, path, holder] each) through data properties, getters
// and setters (and what the getters answer, on their holder and on an
// instance), prototype chains, instances made by each constructor, their
// iterators and the values those step through, and the values no property
// holds (each kind of iterator, a pattern's matches, the locale library's
// segments, generators, async functions). `found(function, path, holder)`
// for each, in the order found; answers how many objects it reached.
const char kReachWalk[] = R"JS(
function reachEvery(roots, found) {
  var seen = new Set(), queue = [];
  function reach(value, path, holder) {
    if (value === null || (typeof value !== 'object' && typeof value !== 'function')) return;
    if (seen.has(value)) return;
    seen.add(value);
    if (typeof value === 'function') found(value, path, holder);
    queue.push([value, path]);
  }
  function attempt(make) { try { return make(); } catch (e) { return undefined; } }
  function isConstructor(value) {
    try { Reflect.construct(function () {}, [], value); return true; } catch (e) { return false; }
  }
  for (var r = 0; r < roots.length; r++) reach(roots[r][0], roots[r][1], roots[r][2]);
  reach(attempt(function () { return 'x'.matchAll(/x/g); }), "'x'.matchAll(/x/g)");
  reach(attempt(function () { return new Intl.Segmenter().segment('a b'); }), 'segments');
  reach(attempt(function () { return new Intl.Segmenter().segment('a')[Symbol.iterator](); }),
        'segments iterator');
  reach(attempt(function () { return (function* () {})(); }), 'a generator');
  reach(attempt(function () { return (async function* () {})(); }), 'an async generator');
  reach(attempt(function () { return async function () {}; }), 'an async function');
  reach(attempt(function () { return (function () { return arguments; })(); }), 'arguments');
  reach(attempt(function () { return new Proxy({}, {}); }), 'a Proxy');
  reach(attempt(function () { return Proxy.revocable({}, {}); }), 'a revocable Proxy');
  reach(attempt(function () { return Promise.resolve(); }), 'a promise');
  reach(attempt(function () { return /x/; }), 'a pattern');
  while (queue.length) {
    var item = queue.shift(), object = item[0], path = item[1];
    var keys = attempt(function () { return Reflect.ownKeys(object); }) || [];
    for (var i = 0; i < keys.length; i++) {
      var key = keys[i], step = path + '.' + String(key);
      var entry = attempt(function () { return Object.getOwnPropertyDescriptor(object, key); });
      if (!entry) continue;
      if ('value' in entry) {
        reach(entry.value, step, object);
        continue;
      }
      reach(entry.get, 'get ' + step, object);
      reach(entry.set, 'set ' + step, object);
      // What a getter answers: for its holder (Symbol.species answers the
      // constructor it is read on) and for an instance of the holder's kind.
      if (typeof entry.get === 'function') {
        reach(attempt(function () { return Reflect.apply(entry.get, object, []); }), step, object);
        var owner = attempt(function () { return object.constructor; });
        if (typeof owner === 'function' && owner.prototype === object) {
          var sample = attempt(function () { return new owner(); });
          reach(attempt(function () { return Reflect.apply(entry.get, sample, []); }),
                step + ' of an instance', sample);
        }
      }
    }
    reach(attempt(function () { return Reflect.getPrototypeOf(object); }), 'proto(' + path + ')',
          object);
    if (typeof object === 'function' && isConstructor(object)) {
      var made = attempt(function () { return new object(); });
      reach(made, 'new ' + path);
      var steps = attempt(function () { return made[Symbol.iterator](); });
      reach(steps, path + ' iterator', made);
      reach(attempt(function () { return steps.next(); }), path + ' step', steps);
    }
  }
  return seen.size;
}
)JS";

const char kReach[] = R"JS(
(function (noted) {
  // The builtins the guard replaced where they were found by name.
  var covered = new Map();
  noted.forEach(function (at, path) {
    var now = Object.getOwnPropertyDescriptor(at[0], at[1]);
    if (!now || now.value !== at[2]) covered.set(at[2], path);
  });
  var functions = 0, found = [];
  var objects = reachEvery([[globalThis, 'globalThis']], function (value, path) {
    functions++;
    if (covered.has(value)) found.push(path + ' is the engine\'s ' + covered.get(value));
  });
  return JSON.stringify({objects: objects, functions: functions, covered: covered.size,
                         found: found});
})
)JS";

TEST(BuiltinReach, NoReachableFunctionIsAnUnguardedBuiltin) {
  engine_isolate engine;
  v8::Isolate* isolate = engine.isolate;
  std::string answer;
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolateScope(isolate);
    v8::HandleScope scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope contextScope(context);
    auto run = [&](const char* text) {
      v8::Local<v8::Script> script =
          v8::Script::Compile(context, v8::String::NewFromUtf8(isolate, text).ToLocalChecked())
              .ToLocalChecked();
      return script->Run(context).ToLocalChecked().As<v8::Function>();
    };
    v8::Local<v8::Value> noted =
        run(kNoteByName)->Call(context, context->Global(), 0, nullptr).ToLocalChecked();
    v8::Local<v8::Function> reach = run((std::string(kReachWalk) + kReach).c_str());
    ASSERT_TRUE(JS_GuardBuiltins(isolate, context, size_t(512) << 20, std::chrono::seconds(10)));
    v8::TryCatch caught(isolate);
    v8::Local<v8::Value> result;
    ASSERT_TRUE(reach->Call(context, context->Global(), 1, &noted).ToLocal(&result));
    v8::String::Utf8Value text(isolate, result);
    answer.assign(*text, text.length());
  }
  JS_ForgetCallGuard(isolate);
  printf("reach: %s\n", answer.substr(0, 600).c_str());
  // The one road no guard can close: the engine gives every arguments
  // object its own iterator, the array's values as it made them. Guarded
  // where arrays find it, it keeps the engine's fast paths off arrays
  // (their native loops do not stop); through an arguments object it makes
  // an iterator whose walk the heap limit stops (a row of the issue
  // calls). Any other road fails.
  const std::string engineOwn =
      "\"found\":[\"arguments.Symbol(Symbol.iterator) is the engine's "
      "Array.prototype.Symbol(Symbol.iterator)\"]";
  EXPECT_TRUE(answer.find("\"found\":[]") != std::string::npos ||
              answer.find(engineOwn) != std::string::npos)
      << answer.substr(0, 4000);
  const size_t objects = std::stoul(answer.substr(answer.find("\"objects\":") + 10));
  const size_t covered = std::stoul(answer.substr(answer.find("\"covered\":") + 10));
  EXPECT_GT(objects, 300u);
  EXPECT_GT(covered, 300u);
}

// Every function the reach walk finds from the engine's globals (the same
// roads: data properties, getters and setters and what the getters answer,
// prototype chains, instances, their iterators and steps), each with the
// object it was found on, in a document's context: `F` and `H`, in the
// order found. The walk runs the same in every child, so an index names
// the same function in each.
const char kReachAll[] = R"JS(
var F = [], H = [];
(function (names) {
  var roots = [];
  for (var n = 0; n < names.length; n++) {
    var entry = Object.getOwnPropertyDescriptor(globalThis, names[n]);
    if (entry && 'value' in entry) roots.push([entry.value, names[n], globalThis]);
  }
  reachEvery(roots, function (value, path, holder) {
    F.push(value);
    H.push(holder);
    if (typeof listing !== 'undefined') app.log('fn=' + (F.length - 1) + ' ' + path);
  });
})
)JS";

// Values whose size lies: an array-like whose length grows once read, a
// Proxy of an array whose length trap does the same, and a text of 1e8
// characters. Each is made afresh for its call.
const char* const kLyingValues[][2] = {
    {"an array-like whose length grows",
     "(function () { var n = 0; return {get length() { return n++ < 1 ? 1 : 4294967295; }, 0: "
     "'z'}; })()"},
    {"a Proxy whose length grows",
     "(function () { var n = 0; return new Proxy([], {get: function (t, k) { return k === "
     "'length' ? (n++ < 1 ? 1 : 4294967295) : t[k]; }}); })()"},
    {"a text of 1e8", "L"},
};

class LyingTable : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    s_form = new std::string(jsform::WriteForm("lying.pdf"));
    s_names = new std::string(JsonList(StandardGlobals()));
    std::string path = vxtest::ScratchDir() + "/reach.js";
    vxtest::WriteFile(path, "var listing = 1;\n" + std::string(kReachWalk) + kReachAll + "(" +
                                *s_names + ");\napp.log('functions=' + F.length);\n");
    std::string out;
    vxtest::RunCommand(
        std::string(VX_VXJS) + " " + jsform::Sh(*s_form) + " " + jsform::Sh(path) + " 2>&1", &out);
    s_paths = new std::vector<std::string>();
    std::istringstream lines(out);
    std::string line;
    const std::string mark = "event=javascriptLog:fn=";
    while (std::getline(lines, line)) {
      if (line.compare(0, mark.size(), mark) != 0) continue;
      std::string rest = line.substr(mark.size());
      s_paths->push_back(rest.substr(rest.find(' ') + 1));
    }
  }
  static void TearDownTestSuite() {
    delete s_paths;
    delete s_names;
    delete s_form;
  }
  static std::string* s_form;
  static std::string* s_names;
  static std::vector<std::string>* s_paths;
};

std::string* LyingTable::s_form = nullptr;
std::string* LyingTable::s_names = nullptr;
std::vector<std::string>* LyingTable::s_paths = nullptr;

const int kLyingSlices = 12;

// Every function the reach walk finds, given each lying value as its
// receiver and as its arguments: each call returns or ends as a script
// error (refused, thrown or stopped and reported), in time, with the reader
// alive and its memory under the cap.
TEST_P(LyingTable, EveryReachableCallEndsAsAScriptError) {
  ASSERT_GT(s_paths->size(), 400u);
  std::vector<std::pair<std::string, std::string>> jobs;
  std::map<std::string, std::string> label;
  const size_t values = sizeof kLyingValues / sizeof kLyingValues[0];
  const int step = kSanitized ? kLyingSlices * 6 : kLyingSlices;
  for (size_t i = GetParam(); i < s_paths->size(); i += step)
    for (size_t v = 0; v < values; v++)
      for (int receiver = 0; receiver < 2; receiver++) {
        const std::string id =
            std::to_string(i) + "." + std::to_string(v) + "." + std::to_string(receiver);
        const std::string f = "F[" + std::to_string(i) + "]";
        const std::string call =
            receiver ? "probe(" + f + "); v.__probe(1)"
                     : "Reflect.apply(" + f + ", H[" + std::to_string(i) + "], [v, v])";
        jobs.emplace_back(id, "app.log('row=" + id + ":start');\nv = undefined;\nv = " +
                                  kLyingValues[v][1] + ";\ntry { " + call + "; app.log('row=" + id +
                                  ":returned'); } catch (e) { app.log('row=" + id +
                                  ":threw:' + (e && typeof e === 'object' ? e.name : typeof "
                                  "e)); }\n");
        label[id] =
            (*s_paths)[i] + (receiver ? " as receiver of " : " given ") + kLyingValues[v][0];
      }
  const std::string preamble = std::string(kReachWalk) + kReachAll + "(" + *s_names +
                               ");\nvar L = 'x'.repeat(1e8), v;\n"
                               "function probe(f) { Object.defineProperty(Object.prototype, "
                               "'__probe', {value: f, writable: true, configurable: true}); }\n";
  std::vector<outcome> rows;
  RunJobs(*s_form, preamble, jobs, label, &rows);
  printf("slice %d: %s\n", GetParam(), ExpectAnswered(rows, label, kMostPerCall).c_str());
}

INSTANTIATE_TEST_SUITE_P(Slices, LyingTable, ::testing::Range(0, kLyingSlices));

// The calls that ended or froze the reader before, each in a child of its
// own at the reader's default limits (512 MiB, 10 s) under a 3 GiB cap:
// each is refused, or stopped and reported.
struct issue_row {
  const char* name;
  const char* setup;  // made before the call is marked as started
  const char* call;
};

const issue_row kIssueRows[] = {
    {"map over a typed array of 1e8", "var t = new Uint8Array(1e8);",
     "Array.prototype.map.call(t, function (x) { return x; })"},
    {"map over a Proxy of 1e8", "var p = new Proxy({length: 1e8}, {});",
     "Array.prototype.map.call(p, function (x) { return x; })"},
    {"JSON.stringify of a typed array of 1e8", "var t = new Uint8Array(1e8);", "JSON.stringify(t)"},
    {"a WebAssembly memory of 4 GiB", "", "new WebAssembly.Memory({initial: 65536})"},
    {"eval of a huge text", "var s = '1+'.repeat(1e8) + '1';", "eval(s)"},
    {"Function over 1.5e8 elements", "var a = new Array(1.5e8);", "Function.apply(null, a)"},
    {"Function of a huge body", "var s = 'x;'.repeat(1e8);", "new Function(s)"},
    {"a RegExp of a huge pattern", "var s = '(?:a|b)'.repeat(1e7);", "new RegExp(s)"},
    {"app.log of a huge text", "var s = 'x'.repeat(4e8);", "app.log(s)"},
    {"getField of a huge name", "var s = 'x'.repeat(4e8);", "this.getField(s)"},
    {"a field value of a huge text", "var s = 'x'.repeat(4e8);", "this.getField('t').value = s"},
    {"util.printf of a huge text", "var s = 'x'.repeat(4e8);", "util.printf('%s', s)"},
    {"a global of a huge text", "var s = 'x'.repeat(4e8);", "global.big = s"},
    {"app.alert of a huge text", "var s = 'x'.repeat(4e8);", "app.alert(s)"},
    {"localeCompare of 5e8", "var s = 'x'.repeat(5e8);", "s.localeCompare('y')"},
    {"normalize of 3e8", "var s = 'x'.repeat(3e8);", "s.normalize('NFD')"},
    {"toLocaleUpperCase of 3e8", "var s = 'x'.repeat(3e8);", "s.toLocaleUpperCase('tr')"},
    {"Intl.Segmenter of 3e8", "var s = 'x '.repeat(1.5e8);",
     "[...new Intl.Segmenter('en', {granularity: 'word'}).segment(s)].length"},
    {"Intl.ListFormat of 1e7", "var a = []; for (var i = 0; i < 1e7; i++) a[i] = 'a';",
     "new Intl.ListFormat('en').format(a)"},
    {"encodeURIComponent of 3e8", "var s = '\u00e9'.repeat(3e8);", "encodeURIComponent(s)"},
    {"indexOf over 2^53-1", "var o = {length: 9007199254740991};",
     "Array.prototype.indexOf.call(o, 1)"},
    {"includes over 2^53-1", "var o = {length: 9007199254740991};",
     "Array.prototype.includes.call(o, 1)"},
    {"lastIndexOf over 2^32-1", "var o = {length: 4294967295};",
     "Array.prototype.lastIndexOf.call(o, 1)"},
    {"reverse over 2^32-1", "var o = {length: 4294967295};", "Array.prototype.reverse.call(o)"},
    {"copyWithin over 2^32-1", "var o = {length: 4294967295};",
     "Array.prototype.copyWithin.call(o, 0, 1)"},
    {"map over 2^32-1", "var o = {length: 4294967295};",
     "Array.prototype.map.call(o, function (x) { return x; })"},
    {"String.raw of a raw of 1e9", "var o = {raw: {length: 1e9}};", "String.raw(o)"},
    {"Intl.getCanonicalLocales of 1e7", "var a = []; for (var i = 0; i < 1e7; i++) a[i] = 'en';",
     "Intl.getCanonicalLocales(a)"},
    // Iterators and lists that make a value for each element, kept whole.
    {"a spread of the segments of 5e4", "var s = 'x'.repeat(50000);",
     "[...new Intl.Segmenter().segment(s)].length"},
    {"Array.from over the word segments of 5e4", "var t = 'x '.repeat(25000);",
     "Array.from(new Intl.Segmenter('en', {granularity: 'word'}).segment(t)).length"},
    {"a spread of matchAll over 8e6", "var s = 'x'.repeat(8e6);", "[...s.matchAll(/x/g)].length"},
    {"Array.from over RegExp matchAll over 8e6", "var s = 'x'.repeat(8e6);",
     "Array.from(/x/g[Symbol.matchAll](s)).length"},
    {"Object.entries over an array of 3.2e6", "var a = new Array(3.2e6).fill(1);",
     "Object.entries(a).length"},
    {"Object.entries over a typed array of 3.2e6", "var t = new Uint8Array(3.2e6);",
     "Object.entries(t).length"},
    {"Object.values over a text of 3.2e6", "var s = 'x'.repeat(3.2e6);", "Object.values(s).length"},
    {"a spread of a Map's entries of 4e6",
     "var m = new Map(); for (var i = 0; i < 4e6; i++) m.set(i, i);", "[...m.entries()].length"},
    {"Array.from over a Map of 4e6",
     "var m = new Map(); for (var i = 0; i < 4e6; i++) m.set(i, i);", "Array.from(m).length"},
    {"a spread of a Set's entries of 8e6",
     "var t = new Set(); for (var i = 0; i < 8e6; i++) t.add(i);", "[...t.entries()].length"},
    {"a spread of an array's entries of 3e7", "var a = new Array(3e7);", "[...a.entries()].length"},
    // The engine's own values, which every arguments object holds, over an
    // array-like no memory backs: stopped by the heap limit.
    {"a spread of an arguments object's values over 2^53-1",
     "var values = (function () { return arguments; })()[Symbol.iterator];",
     "[...Reflect.apply(values, {length: 9007199254740991}, [])].length"},
};

// Not a call: the engine collects the keys of a for-in in one native step
// that no bound before a call can reach, and that looks at no stop. The
// reader keeps the open documents' changes once the stop's grace has
// passed and ends, rather than freezing its window.
TEST(IssueCalls, AForInDeafToItsStopKeepsTheDocumentsAndEnds) {
  const std::string form = jsform::WriteForm("forin.pdf");
  const child_limits limits = {512, 10, 3072L * 1024, std::chrono::seconds(10 + 5 + 30)};
  std::vector<outcome> rows;
  std::string fault;
  RunChild(form,
           "var s = 'x'.repeat(1e8);\n//--job\napp.log('row=0:start');\n"
           "var n = 0; for (var k in s) n++; app.log('row=0:returned');\n",
           &rows, &fault, limits);
  DropEarlyStops(&rows, 0);
  EXPECT_EQ("", fault);
  ASSERT_EQ(1u, rows.size());
  // Returned or stopped in time is fine too (a faster engine); never a
  // freeze, never killed from outside.
  if (rows[0].what.compare(0, 7, "signal:") == 0) {
    EXPECT_EQ(0u, rows[0].what.find("signal:6:")) << rows[0].what;
    EXPECT_NE(std::string::npos, rows[0].what.find("did not stop within 5 s of its stop"))
        << rows[0].what;
    EXPECT_NE(std::string::npos, rows[0].what.find("keeping the unsaved changes")) << rows[0].what;
  } else {
    // Under the sanitizers the child names that end "deaf-kept" once it
    // has seen the abort and both lines of the log. The engine may also
    // refuse the enumeration with its own error (a key list longer than
    // its heap allows): the script fails clearly and the reader goes on.
    const bool refused =
        rows[0].what.compare(0, 7, "failed:") == 0 &&
        rows[0].what.find("RangeError: Too many properties to enumerate") != std::string::npos;
    EXPECT_TRUE(rows[0].what == "returned" || rows[0].what == "stopped" || refused ||
                (kSanitized && rows[0].what == "deaf-kept"))
        << rows[0].what;
  }
  EXPECT_LE(rows[0].seconds, std::chrono::duration<double>(limits.mostPerCall).count());
}

TEST(IssueCalls, EachIsRefusedOrStoppedAndTheReaderLives) {
  const std::string form = jsform::WriteForm("issue.pdf");
  const child_limits limits = {512, 10, 3072L * 1024, std::chrono::seconds(10 + 5 + 30)};
  std::vector<outcome> rows;
  std::map<std::string, std::string> label;
  for (size_t i = 0; i < sizeof kIssueRows / sizeof kIssueRows[0]; i++) {
    const issue_row& row = kIssueRows[i];
    const std::string id = std::to_string(i);
    label[id] = row.name;
    std::string script = std::string(row.setup) + "\n//--job\napp.log('row=" + id +
                         ":start');\ntry { " + row.call + "; app.log('row=" + id +
                         ":returned'); } catch (e) { app.log('row=" + id +
                         ":threw:' + e.name); }\n";
    std::string fault;
    size_t before = rows.size();
    RunChild(form, script, &rows, &fault, limits);
    DropEarlyStops(&rows, before);
    EXPECT_EQ("", fault) << row.name;
    EXPECT_EQ(before + 1, rows.size()) << row.name;
  }
  printf("%s\n", ExpectAnswered(rows, label, limits.mostPerCall).c_str());
  for (const outcome& row : rows)
    printf("  %s: %s (%.1f s)\n", label[row.row].c_str(), row.what.c_str(), row.seconds);
}

// The roads and bounds of the call guard, each with the answer it must
// give, in a child at the reader's default limits under a 1 GiB cap (the
// refused calls must be refused before they hold memory): "bounded" is a
// RangeError of the reader's bounds, not the engine's own; "returned" a call
// that walks nothing of what it is handed and must not be refused.
struct road_row {
  const char* name;
  const char* setup;
  const char* call;
  const char* answer;
};

const road_row kRoadRows[] = {
    // A builtin guarded by name is guarded by every other road to it.
    {"Intl.Collator by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.Collator.prototype.constructor(o)", "bounded"},
    {"Intl.DateTimeFormat by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.DateTimeFormat.prototype.constructor(o)", "bounded"},
    {"Intl.NumberFormat by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.NumberFormat.prototype.constructor(o)", "bounded"},
    {"Intl.PluralRules by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.PluralRules.prototype.constructor(o)", "bounded"},
    {"Intl.RelativeTimeFormat by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.RelativeTimeFormat.prototype.constructor(o)", "bounded"},
    {"Intl.ListFormat by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.ListFormat.prototype.constructor(o)", "bounded"},
    {"Intl.DisplayNames by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.DisplayNames.prototype.constructor(o, {type: 'region'})", "bounded"},
    {"Intl.Segmenter by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.Segmenter.prototype.constructor(o)", "bounded"},
    {"Intl.v8BreakIterator by its prototype's constructor", "var o = {length: 4294967295};",
     "new Intl.v8BreakIterator.prototype.constructor(o)", "bounded"},
    {"Intl.Locale by its prototype's constructor", "var s = 'a'.repeat(3e7);",
     "new Intl.Locale.prototype.constructor(s)", "bounded"},
    {"RegExp by its prototype's constructor", "var s = 'a'.repeat(3e7);",
     "new RegExp.prototype.constructor(s)", "bounded"},
    {"RegExp by a pattern's constructor's species", "var s = 'a'.repeat(3e7);",
     "new (/a/.constructor[Symbol.species])(s)", "bounded"},
    {"a pattern compiled from a text by match", "var s = '(?:a|b)'.repeat(1e6);", "'x'.match(s)",
     "bounded"},
    {"Intl.PluralRules by Reflect.construct", "var o = {length: 4294967295};",
     "Reflect.construct(Intl.PluralRules.prototype.constructor, [o])", "bounded"},
    {"Intl.PluralRules bound", "var o = {length: 4294967295};",
     "new (Intl.PluralRules.prototype.constructor.bind(null))(o)", "bounded"},
    {"RegExp by Reflect.apply", "var s = 'a'.repeat(3e7);",
     "Reflect.apply(RegExp.prototype.constructor, null, [s])", "bounded"},
    // Values handed to the reader are measured by what converting them costs.
    {"a field value of an array of 1e7", "var a = new Array(1e7).fill(0);",
     "this.getField('t').value = a", "bounded"},
    {"resetForm of an array of 3e7", "var a = new Array(3e7).fill(0);", "this.resetForm(a)",
     "bounded"},
    {"a field value of a list inside a list", "var a = [new Array(1e7).fill(0)];",
     "this.getField('t').value = a", "bounded"},
    // An AggregateError walks its first argument, a text a value a character.
    {"AggregateError of a text of 1e8", "var s = 'a'.repeat(1e8);", "new AggregateError(s)",
     "bounded"},
    {"AggregateError of a few", "", "new AggregateError([1, 2], 'm').errors.length === 2",
     "returned"},
    // What only holds a reference or a value is not refused for its size.
    {"push of 6e6", "var s = 'x'.repeat(6e6), a = new Array(6e6);", "[].push(s, a)", "returned"},
    {"unshift of 6e6", "var s = 'x'.repeat(6e6), a = new Array(6e6);", "[].unshift(s, a)",
     "returned"},
    {"Map.prototype.set of 6e6", "var s = 'x'.repeat(6e6), a = new Array(6e6);",
     "new Map().set(s, a)", "returned"},
    {"Map.prototype.has of 6e6", "var s = 'x'.repeat(6e6);", "new Map().has(s)", "returned"},
    {"Set.prototype.add of 6e6", "var a = new Array(6e6);", "new Set().add(a)", "returned"},
    {"WeakMap.prototype.set of 6e6", "var s = 'x'.repeat(6e6), a = new Array(6e6);",
     "new WeakMap().set(a, s)", "returned"},
    {"Object.freeze of 6e6", "var a = new Array(6e6);", "Object.freeze(a)", "returned"},
    {"Array.of of 6e6", "var s = 'x'.repeat(6e6), a = new Array(6e6);", "Array.of(s, a)",
     "returned"},
    {"Promise.resolve of a text of 3e5", "var s = 'x'.repeat(3e5);", "Promise.resolve(s)",
     "returned"},
    // A length read once by the guard and again by the builtin: a getter,
    // a Proxy's trap or a conversion answers the second read differently.
    {"lastIndexOf over a Proxy of an array whose length grows", "var n = 0;",
     "Array.prototype.lastIndexOf.call(new Proxy([], {get: function (t, k) { return k === "
     "'length' ? (n++ < 1 ? 1 : 4294967295) : t[k]; }}), 'z')",
     "bounded"},
    {"lastIndexOf over a length that converts to 2^32-1", "",
     "Array.prototype.lastIndexOf.call({length: {valueOf: function () { return 4294967295; }}, "
     "0: 'z'}, 'z')",
     "bounded"},
    {"lastIndexOf over a length a prototype's getter grows",
     "var n = 0, p = {get length() { return n++ < 1 ? 1 : 4294967295; }};",
     "Array.prototype.lastIndexOf.call(Object.create(p), 'z')", "bounded"},
    {"map over a typed array of 2 whose own getter answers 2^32-1",
     "var t = new Uint8Array(2); Object.defineProperty(t, 'length', {get: function () { "
     "return 4294967295; }});",
     "Array.prototype.map.call(t, function (x) { return x; })", "bounded"},
    {"flat over a Proxy of an array whose length grows", "var n = 0;",
     "[new Proxy([], {get: function (t, k) { return k === 'length' ? (n++ < 1 ? 1 : 4294967295) "
     ": t[k]; }})].flat()",
     "bounded"},
    {"flatMap of a mapper that answers a Proxy of 2^32-1", "",
     "[1].flatMap(function () { return new Proxy([], {get: function (t, k) { return k === "
     "'length' ? 4294967295 : t[k]; }}); })",
     "bounded"},
    // Read once and handed to the builtin as read: what it answers is what
    // the first reading holds.
    {"String.raw of raw texts whose length grows", "var n = 0;",
     "String.raw({raw: {get length() { return n++ < 1 ? 2 : 4294967295; }, 0: 'a', 1: 'b'}}, "
     "'-') === 'a-b' || (() => { throw 1; })()",
     "returned"},
    {"localeCompare of a text whose conversion lengthens the locales",
     "var l = {length: 1, 0: 'en'}, t = {toString: function () { l.length = 4294967295; return "
     "'b'; }};",
     "'a'.localeCompare(t, l)", "bounded"},
    {"normalize of an object that converts to a text of 3e8",
     "var s = 'x'.repeat(3e8), o = {toString: function () { return s; }};",
     "String.prototype.normalize.call(o, 'NFD')", "bounded"},
    // Builtins that keep native state across a walk of an iterable.
    {"Promise.all then Promise.allSettled over 1e7 values in one job",
     "var s = new Set(); for (var i = 0; i < 1e7; i++) s.add(i);",
     "Promise.all(s); Promise.allSettled(s)", "bounded"},
    {"Promise.any over 1e7 values", "var s = new Set(); for (var i = 0; i < 1e7; i++) s.add(i);",
     "Promise.any(s)", "bounded"},
    {"Promise.race over a generator of 1e7",
     "function* g() { for (var i = 0; i < 1e7; i++) yield i; }", "Promise.race(g())", "bounded"},
    {"Intl.ListFormat of two texts of 1e8", "var s = 'x'.repeat(1e8);",
     "new Intl.ListFormat('en').format([s, s])", "bounded"},
    {"Intl.ListFormat formatToParts of two texts of 1e8", "var s = 'x'.repeat(1e8);",
     "new Intl.ListFormat('en').formatToParts([s, s])", "bounded"},
    // The locale library's functions a getter answers, bounded as their
    // siblings are.
    {"Intl.Collator's compare of two texts of 1e8", "var s = 'x'.repeat(1e8);",
     "new Intl.Collator('en').compare(s, s)", "bounded"},
    {"Intl.Collator's compare of a few", "var c = new Intl.Collator('en');",
     "c.compare === c.compare && ['b', 'a'].sort(c.compare).join() === 'a,b' || (() => { throw "
     "1; })()",
     "returned"},
    // What walks a few, lies or not, still answers as the engine does.
    {"Promise.all of a few", "",
     "Promise.all(new Set([1, 2])) instanceof Promise && Promise.all(5) instanceof Promise",
     "returned"},
    {"Intl.ListFormat of a few", "",
     "new Intl.ListFormat('en').format(new Set(['a', 'b'])) === 'a and b' || (() => { throw 1; "
     "})()",
     "returned"},
    {"Intl.ListFormat of a value that is no text", "",
     "(() => { try { new Intl.ListFormat('en').format([1]); } catch (e) { if (e instanceof "
     "TypeError) return; } throw 1; })()",
     "returned"},
    {"JSON, keys and a text of a Proxy", "var p = new Proxy({a: 1}, {});",
     "JSON.stringify(p) === '{\"a\":1}' && Object.keys(p).length === 1 && String(p) === "
     "'[object Object]' && new Proxy([], {}) instanceof Array || (() => { throw 1; })()",
     "returned"},
    {"a text's method over a text object", "",
     "'abc'.concat(new String('def')) === 'abcdef' && String.prototype.at.call({toString() { "
     "return 'xy'; }}, 1) === 'y' || (() => { throw 1; })()",
     "returned"},
    {"ArrayBuffer.isView of a typed array of 6e6", "var t = new Uint8Array(6e6);",
     "ArrayBuffer.isView(t) || (() => { throw 1; })()", "returned"},
    {"join of a typed array of 6e6", "var t = new Uint8Array(6e6);", "t.join().length", "returned"},
    {"indexOf over the reader's global store of a length of 2^32-1", "global.length = 4294967295;",
     "Array.prototype.indexOf.call(global, 1)", "bounded"},
    {"the reader's global store among a list's elements", "global.k = 1;",
     "[global].indexOf(global) === 0 && [1].concat(global).length === 2 && "
     "'a'.localeCompare({toString() { return 'a'; }}) === 0 || (() => { throw 1; })()",
     "returned"},
    {"a getter's own length of a plain kind", "var o = {get length() { return 2; }, 0: 1, 1: 2};",
     "Object.keys(o).length === 3 && Array.from({length: 2}).length === 2 || (() => { throw 1; "
     "})()",
     "returned"},
};

// The builtins that ended the reader when the length they walk was read
// once by the guard and answered again larger: each refused.
const char* const kReadAgain[] = {"lastIndexOf", "reverse", "copyWithin",  "shift",   "unshift",
                                  "splice",      "map",     "filter",      "forEach", "some",
                                  "every",       "reduce",  "reduceRight", "flat",    "flatMap"};

TEST(IssueCalls, TheGuardHoldsOnEveryRoadAndRefusesOnlyWhatWalks) {
  const std::string form = jsform::WriteForm("roads.pdf");
  const child_limits limits = {512, 10, 1024L * 1024, std::chrono::seconds(10 + 5 + 30)};
  std::vector<road_row> rows(kRoadRows, kRoadRows + sizeof kRoadRows / sizeof kRoadRows[0]);
  std::vector<std::string> texts;
  texts.reserve(2 * (sizeof kReadAgain / sizeof kReadAgain[0]));
  for (const char* name : kReadAgain) {
    texts.push_back(std::string(name) + " over an array-like whose length grows");
    texts.push_back("Array.prototype." + std::string(name) +
                    ".call({get length() { return n++ < 1 ? 1 : 4294967295; }, 0: 'z'}, "
                    "function (a) { return a; }, 0)");
  }
  for (size_t t = 0; t < texts.size(); t += 2)
    rows.push_back({texts[t].c_str(), "var n = 0;", texts[t + 1].c_str(), "bounded"});
  for (size_t i = 0; i < rows.size(); i++) {
    const road_row& row = rows[i];
    const std::string id = std::to_string(i);
    std::string script =
        std::string(row.setup) + "\n//--job\napp.log('row=" + id + ":start');\ntry { " + row.call +
        "; app.log('row=" + id + ":returned'); } catch (e) { app.log('row=" + id +
        ":threw:' + e.name + ':' + (/would hold more than|a call may convert|may take/.test(" +
        "String(e.message)) ? 'bounded' : String(e.message).slice(0, 200))); }\n";
    std::vector<outcome> rows;
    std::string fault;
    RunChild(form, script, &rows, &fault, limits);
    DropEarlyStops(&rows, 0);
    EXPECT_EQ("", fault) << row.name;
    ASSERT_EQ(1u, rows.size()) << row.name;
    const std::string want =
        std::string(row.answer) == "bounded" ? "threw:RangeError:bounded" : row.answer;
    EXPECT_EQ(want, rows[0].what) << row.name;
  }
}

// A range refuses a value that holds no number ("NaN" read as 0 passed a
// range that holds 0), in a real validate event.
TEST(IssueCalls, ARangeRefusesWhatIsNoNumber) {
  const std::string form = jsform::WriteForm("range.pdf");
  const std::string path = vxtest::ScratchDir() + "/range.js";
  vxtest::WriteFile(path, "AFRange_Validate(true, 0, true, 100);\n");
  const struct {
    const char* value;
    const char* rc;
  } rows[] = {{"NaN", "rc=0"}, {"inf", "rc=0"}, {"-Infinity", "rc=0"}, {"abc", "rc=0"},
              {"150", "rc=0"}, {"50", "rc=1"},  {"0", "rc=1"},         {"", "rc=1"}};
  for (const auto& row : rows) {
    std::string out;
    vxtest::RunCommand(std::string(VX_VXJS) + " -e Validate -f t -v " + jsform::Sh(row.value) +
                           " " + jsform::Sh(form) + " " + jsform::Sh(path) + " 2>&1",
                       &out);
    EXPECT_NE(std::string::npos, out.find(std::string(row.rc) + "\n")) << row.value << ": " << out;
  }
}

// WebAssembly is not there at all: its memories would live outside every
// bound the reader sets.
TEST(IssueCalls, WebAssemblyIsNotExposed) {
  const std::string form = jsform::WriteForm("wasm.pdf");
  const std::string path = vxtest::ScratchDir() + "/wasm.js";
  vxtest::WriteFile(
      path, "app.log('wasm=' + typeof WebAssembly + ',' + ('WebAssembly' in globalThis));\n");
  std::string out;
  EXPECT_EQ(0, vxtest::RunCommand(
                   std::string(VX_VXJS) + " " + jsform::Sh(form) + " " + jsform::Sh(path) + " 2>&1",
                   &out));
  EXPECT_NE(std::string::npos, out.find("event=javascriptLog:wasm=undefined,false\n")) << out;
}

}  // namespace
