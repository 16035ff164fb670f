// Reader framework figures: log lines per second from one and from eight
// threads, loading and saving a settings file of 1,000 keys, and JSON <->
// variant conversion of a 10 MB document, with jq on the same file beside
// it (whole jq processes: startup alone, parse only, parse and print).
#include <benchmark/benchmark.h>
#include <json/json.h>
#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <mutex>
#include <string>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QVariant>

#include "bench_check.h"
#include "framework/base/rf_json.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"

namespace {

QTemporaryDir& BenchDir() {
  static QTemporaryDir dir;
  return dir;
}

std::string BenchPath(const char* name) {
  return QDir(BenchDir().path()).filePath(QString::fromLatin1(name)).toStdString();
}

// ---------------------------------------------------------------- logging

void DiscardQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Each line also goes to the Qt debug output; here that echo is dropped so
// the figure is the file append under the lock, which is what the threads
// contend for.
void BM_RF_LogLines(benchmark::State& state) {
  static std::once_flag once;
  std::call_once(once, [] {
    qInstallMessageHandler(DiscardQtMessages);
    QString folder = BenchDir().path() + QStringLiteral("/log");
    QDir().mkpath(folder);
    RF_LogSetFolders(folder, folder);
  });
  if (state.thread_index() == 0) QFile::remove(BenchDir().path() + QStringLiteral("/log/log.txt"));
  int n = 0;
  for (auto _ : state) {
    RF_Log(RF_LOG_READER, "OpenURL(%s) thread=%d line=%d", "https://example.test/form.pdf",
           state.thread_index(), ++n);
  }
  // Every line reached the file: the first thread's last one is there.
  if (state.thread_index() == 0) {
    QFile log(BenchDir().path() + QStringLiteral("/log/log.txt"));
    const QByteArray last = QStringLiteral("thread=0 line=%1\r\n").arg(n).toUtf8();
    bench_check::Require(state, log.open(QIODevice::ReadOnly) && log.readAll().contains(last),
                         "the last line is not in the log file");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RF_LogLines)->Threads(1)->Threads(8)->UseRealTime();

// --------------------------------------------------------------- settings

const char* const kSettingsFile = "config.xml";

// 1,000 keys in 20 sections of 50, with strings, integers, floats,
// booleans and colours.
void MakeSettingsFile() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::string path = BenchPath(kSettingsFile);
    CRF_Setting setting(vx_string(path.c_str()));
    for (int i = 0; i < 1000; ++i) {
      std::string key = "app.section" + std::to_string(i / 50) + ".key" + std::to_string(i);
      switch (i % 5) {
        case 0:
          setting.SetUnicodeString(key.c_str(), L"\x5b8b\x4f53 value & <text>");
          break;
        case 1:
          setting.SetInteger(key.c_str(), i * 37);
          break;
        case 2:
          setting.SetFloat(key.c_str(), i / 7.0f);
          break;
        case 3:
          setting.SetBoolean(key.c_str(), i & 1);
          break;
        default:
          setting.SetColor(key.c_str(), 0x00ff00u + static_cast<unsigned>(i));
          break;
      }
    }
    setting.Save(0);
  });
}

void BM_RF_SettingsLoad(benchmark::State& state) {
  MakeSettingsFile();
  vx_string path(BenchPath(kSettingsFile).c_str());
  bench_check check(state);
  for (auto _ : state) {
    CRF_Setting* setting = CRF_Setting::CreateFromFile(path);
    if (!setting) {
      state.SkipWithError("the settings file did not load");
      break;
    }
    check.Add(setting->GetInteger("app.section19.key996", 0));
    state.PauseTiming();
    delete setting;  // writes the file back: not part of loading
    state.ResumeTiming();
  }
  check.Expect(996 * 37, "value of the last integer key");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RF_SettingsLoad)->Unit(benchmark::kMicrosecond);

void BM_RF_SettingsSave(benchmark::State& state) {
  MakeSettingsFile();
  std::unique_ptr<CRF_Setting> setting(
      CRF_Setting::CreateFromFile(vx_string(BenchPath(kSettingsFile).c_str())));
  if (!setting) {
    state.SkipWithError("the settings file did not load");
    return;
  }
  bench_check check(state);
  for (auto _ : state) {
    if (!setting->Save(0)) {
      state.SkipWithError("the settings file was not written");
      break;
    }
    check.Add(QFileInfo(QString::fromStdString(BenchPath(kSettingsFile))).size());
  }
  check.ExpectSame("bytes in the settings file");
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_RF_SettingsSave)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------------- JSON

// An array of subject records, about 10 MB of compact text, with wide
// integers, reals, escapes, non-ASCII text, nulls and nesting.
const std::string& JsonText() {
  static const std::string text = [] {
    std::string out = "[";
    for (int i = 0; out.size() < 10 * 1000 * 1000; ++i) {
      if (i) out += ',';
      out += "{\"id\":" + std::to_string(9007199254740993LL + i) + ",\"seq\":" + std::to_string(i) +
             ",\"subject\":\"S-" + std::to_string(100000 + i) + "\",\"visit\":\"Visit " +
             std::to_string(i % 12) +
             " \\u2014 caf\xC3\xA9 \\\"baseline\\\"\",\"weight\":" + std::to_string(40 + i % 60) +
             ".25,\"ok\":" + (i % 3 ? "true" : "false") +
             ",\"note\":null,\"values\":[1,2,3.5,\"x\",-" + std::to_string(i) +
             "],\"meta\":{\"site\":" + std::to_string(i % 40) + ",\"centre\":\"C" +
             std::to_string(i % 9) + "\",\"tags\":[\"a\",\"b\"]}}";
    }
    out += "]";
    return out;
  }();
  return text;
}

const std::string& JsonFile() {
  static const std::string path = [] {
    std::string p = BenchPath("doc.json");
    FILE* f = fopen(p.c_str(), "wb");
    if (f) {
      fwrite(JsonText().data(), 1, JsonText().size(), f);
      fclose(f);
    }
    return p;
  }();
  return path;
}

bool ParseJson(const std::string& text, Json::Value* out) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), out, &errors);
}

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

void SetJsonBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(JsonText().size()));
}

// Text -> JSON value (the JSON library's parser).
void BM_RF_JsonParse(benchmark::State& state) {
  JsonText();  // made once, outside the timing
  bench_check check(state);
  for (auto _ : state) {
    Json::Value value;
    if (!ParseJson(JsonText(), &value)) state.SkipWithError("the document did not parse");
    check.Add(value.size());
  }
  check.ExpectSame("records");
  SetJsonBytes(state);
}
BENCHMARK(BM_RF_JsonParse)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// JSON value -> variant list.
void BM_RF_JsonToVariant(benchmark::State& state) {
  Json::Value value;
  ParseJson(JsonText(), &value);
  bench_check check(state);
  for (auto _ : state) {
    QList<QVariant> list;
    RF_JsonObjToList(value, list);
    check.Add(list.size());
  }
  check.Expect(value.size(), "records");
  SetJsonBytes(state);
}
BENCHMARK(BM_RF_JsonToVariant)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// Variant list -> JSON value.
void BM_RF_VariantToJson(benchmark::State& state) {
  Json::Value value;
  ParseJson(JsonText(), &value);
  QList<QVariant> list;
  RF_JsonObjToList(value, list);
  bench_check check(state);
  for (auto _ : state) {
    Json::Value out;
    RF_ListToJsonObj(list, out);
    check.Add(out.size());
  }
  check.Expect(value.size(), "records");
  SetJsonBytes(state);
}
BENCHMARK(BM_RF_VariantToJson)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// File -> variant: what jq's parse-only run does.
void BM_RF_JsonFileToVariant(benchmark::State& state) {
  const std::string& path = JsonFile();
  JsonText();
  bench_check check(state);
  for (auto _ : state) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("the document file did not open");
      break;
    }
    QByteArray bytes = file.readAll();
    Json::Value value;
    if (!ParseJson(std::string(bytes.constData(), size_t(bytes.size())), &value))
      state.SkipWithError("the document did not parse");
    QList<QVariant> list;
    RF_JsonObjToList(value, list);
    check.Add(list.size());
  }
  check.ExpectSame("records");
  SetJsonBytes(state);
}
BENCHMARK(BM_RF_JsonFileToVariant)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// File -> variant -> compact text: what jq's parse-and-print run does.
void BM_RF_JsonFileRoundTrip(benchmark::State& state) {
  const std::string& path = JsonFile();
  JsonText();
  bench_check check(state);
  for (auto _ : state) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
      state.SkipWithError("the document file did not open");
      break;
    }
    QByteArray bytes = file.readAll();
    Json::Value value;
    ParseJson(std::string(bytes.constData(), size_t(bytes.size())), &value);
    QList<QVariant> list;
    RF_JsonObjToList(value, list);
    Json::Value back;
    RF_ListToJsonObj(list, back);
    std::string text = WriteJson(back);
    check.Add(text.size());
  }
  check.ExpectSame("bytes written");
  SetJsonBytes(state);
}
BENCHMARK(BM_RF_JsonFileRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

// jq as a whole process on the same file; its time is wall-clock time.
// range(0): 0 startup only, 1 parse only, 2 parse and print compact text.
void BM_Jq_Process(benchmark::State& state) {
  if (system("command -v jq > /dev/null 2>&1") != 0) {
    state.SkipWithError("jq is not installed");
    return;
  }
  std::string file = JsonFile();
  JsonText();
  std::string command;
  switch (state.range(0)) {
    case 0:
      command = "jq -n empty";
      break;
    case 1:
      command = "jq empty '" + file + "'";
      break;
    default:
      command = "jq -c . '" + file + "' > /dev/null";
      break;
  }
  bench_check check(state);
  for (auto _ : state) {
    if (system(command.c_str()) != 0) {
      state.SkipWithError("jq failed");
      break;
    }
    check.Add(1);
  }
  // jq's exit status is its result here (its output goes nowhere).
  check.Expect(1, "jq runs");
  if (state.range(0) != 0) SetJsonBytes(state);
}
BENCHMARK(BM_Jq_Process)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

}  // namespace
