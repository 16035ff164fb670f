// V8 from libnode beside Qt WebEngine (Chromium's own V8) in one process: a
// web page runs its script while two isolates run theirs, the two libraries
// export no V8 symbol in common, and ICU answers as node does.
#include "Javascript_v8_3_27/js_engine.h"

#include <libplatform/libplatform.h>
#include <v8.h>

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWebEngineView>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "test_paths.h"

namespace {

// The standard output of a command; a command that fails fails the test.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// One isolate with one context, as a document will have.
class Isolate {
 public:
  Isolate() {
    allocator_.reset(v8::ArrayBuffer::Allocator::NewDefaultAllocator());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    isolate_ = v8::Isolate::New(params);
    v8::Locker locker(isolate_);
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope handles(isolate_);
    context_.Reset(isolate_, v8::Context::New(isolate_));
  }
  ~Isolate() {
    context_.Reset();
    isolate_->Dispose();
  }
  // The script's value as a string, or "error: ..." when it throws.
  std::string Eval(const std::string& source) {
    v8::Locker locker(isolate_);
    v8::Isolate::Scope isolate_scope(isolate_);
    v8::HandleScope handles(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    v8::TryCatch try_catch(isolate_);
    v8::Local<v8::String> text = v8::String::NewFromUtf8(isolate_, source.c_str()).ToLocalChecked();
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!v8::Script::Compile(context, text).ToLocal(&script) ||
        !script->Run(context).ToLocal(&result)) {
      v8::String::Utf8Value message(isolate_, try_catch.Exception());
      return std::string("error: ") + (*message ? *message : "?");
    }
    v8::String::Utf8Value value(isolate_, result);
    return *value ? *value : "";
  }

 private:
  std::unique_ptr<v8::ArrayBuffer::Allocator> allocator_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
};

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

TEST(JsCoexist, WebPageAndTwoIsolatesRunTogether) {
  JS_Initial();
  ASSERT_TRUE(JS_EngineStarted());

  QWebEngineView view;
  view.resize(320, 200);
  bool loaded = false, load_ok = false;
  QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) {
    loaded = true;
    load_ok = ok;
  });
  // The page's script computes a sum and paints the page with a colour only
  // it can have produced.
  view.setHtml(
      "<html><body style='margin:0'><div id='box' style='width:100%;height:200px'></div>"
      "<script>var s=0;for(var i=1;i<=100;i++)s+=i;"
      "document.getElementById('box').style.background='rgb(0,'+(s%256)+',255)';"
      "document.title='sum '+s;</script></body></html>");
  view.show();

  // Two documents' isolates run on a worker thread while the page loads.
  std::string first_set, second_reads, first_reads, second_sum;
  std::thread worker([&] {
    Isolate first, second;
    first_set = first.Eval("globalThis.marker = 'first'; marker");
    second_reads = second.Eval("typeof marker");
    first_reads = first.Eval("marker");
    second_sum = second.Eval("var s=0;for(var i=1;i<=100;i++)s+=i; String(s)");
  });

  QElapsedTimer timer;
  timer.start();
  while (!loaded && timer.elapsed() < 30000) QApplication::processEvents(QEventLoop::AllEvents, 50);
  worker.join();
  ASSERT_TRUE(loaded) << "the page did not load in 30 s";
  ASSERT_TRUE(load_ok);
  EXPECT_EQ(first_set, "first");
  EXPECT_EQ(second_reads, "undefined");
  EXPECT_EQ(first_reads, "first");
  EXPECT_EQ(second_sum, "5050");

  // The page's title shows its script ran; wait for the title and a paint.
  timer.restart();
  while (view.title() != "sum 5050" && timer.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(view.title(), "sum 5050");
  QImage shot;
  QColor centre;
  timer.restart();
  do {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    shot = view.grab().toImage();
    centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
  } while (centre != QColor(0, 5050 % 256, 255) && timer.elapsed() < 10000);
  EXPECT_EQ(centre, QColor(0, 5050 % 256, 255));
  QString dir = QString::fromLocal8Bit(qgetenv("VX_SCREENSHOT_DIR"));
  if (dir.isEmpty()) dir = QDir::tempPath();
  QDir().mkpath(dir);
  EXPECT_TRUE(shot.save(dir + "/js_coexist_webview.png"));

  // The isolates still work after the page has run.
  Isolate third;
  EXPECT_EQ(third.Eval("typeof marker"), "undefined");
}

// Chromium's V8 inside Qt WebEngine must stay hidden: a V8 symbol exported by
// both libraries could bind libnode's callers to Chromium's code. Names are
// compared mangled; anything in namespace v8 (functions, data, vtables, type
// info, function-local statics) counts.
TEST(JsCoexist, NoV8SymbolExportedByBothLibraries) {
  const std::regex in_v8("^_Z(T[VIST]|Z)?N[VKrO]*2v8");
  auto v8_symbols = [&](const char* path) {
    std::set<std::string> names;
    std::string out = RunCommand(std::string("nm -D --defined-only '") + path + "'");
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      std::string line = out.substr(start, end - start);
      start = end + 1;
      size_t space = line.rfind(' ');
      std::string name = space == std::string::npos ? line : line.substr(space + 1);
      name = name.substr(0, name.find('@'));  // drop the symbol version
      if (std::regex_search(name, in_v8)) names.insert(name);
    }
    return names;
  };
  std::set<std::string> node = v8_symbols(VX_LIBNODE_LIB);
  std::set<std::string> qt = v8_symbols(VX_QTWEBENGINECORE_LIB);
  // libnode is V8's home: an empty list would mean the scan is broken.
  ASSERT_GT(node.size(), 1000u);
  std::string both;
  for (const std::string& name : qt)
    if (node.count(name)) both += name + "\n";
  EXPECT_EQ(both, "");
}

// libnode's V8 uses the system ICU: locale formatting and collation answer
// as node does.
TEST(JsCoexist, IcuAnswersAsNode) {
  JS_Initial();
  Isolate isolate;
  const char* cases[] = {
      "(1234.5).toLocaleString('de-DE')",
      "'\xC3\xA4'.localeCompare('z')",
      "new Intl.DateTimeFormat('fr-FR', {timeZone: 'UTC'}).format(new Date(0))",
  };
  for (const char* source : cases) {
    std::string ours = isolate.Eval(source);
    std::string node = Trim(RunCommand(std::string("node -p \"") + source + "\""));
    EXPECT_EQ(ours, node) << source;
  }
  EXPECT_EQ(isolate.Eval("(1234.5).toLocaleString('de-DE')"), "1.234,5");
  EXPECT_EQ(isolate.Eval("'\xC3\xA4'.localeCompare('z')"), "-1");
}

}  // namespace

int main(int argc, char** argv) {
  // WebEngine on a virtual display: no GPU, and as root no sandbox (Chromium
  // refuses to start a sandbox as root).
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          geteuid() == 0 ? "--disable-gpu --no-sandbox" : "--disable-gpu");
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
