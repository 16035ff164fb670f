// A page-facing reader object with a form open, the reader log, a script
// runtime that records what it is asked to run, and the qpdf readings of a
// saved file.
#ifndef TESTS_READER_VEXOREADER_VEXO_ACTIVEX_FIXTURE_H
#define TESTS_READER_VEXOREADER_VEXO_ACTIVEX_FIXTURE_H

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "VexoReaderActiveX.h"
#include "framework/document/rf_jsruntime.h"
#include "vexo_window_fixture.h"

namespace vexoax {

using namespace vexofix;

inline std::string LogText() {
  QFile file(CRF_App::Get()->GetLogDir() + QStringLiteral("/log.txt"));
  if (!file.open(QIODevice::ReadOnly)) return std::string();
  return file.readAll().toStdString();
}

inline size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// The log written since the mark.
struct log_mark {
  log_mark() : start(LogText().size()) {}
  std::string Since() const {
    std::string all = LogText();
    return all.size() > start ? all.substr(start) : std::string();
  }
  size_t start;
};

// Every script run is recorded; runs report "ok".
struct recording_context : IRF_JSContext {
  explicit recording_context(std::vector<std::string>* runs) : runs(runs) {}
  bool RunScript(const vx_wstring& script, vx_wstring& info) override {
    runs->push_back(RF_VXWS2QString(script.c_str()).toStdString());
    info = L"ok";
    return true;
  }
  std::vector<std::string>* runs;
};

struct recording_runtime : IRF_JSRuntime {
  explicit recording_runtime(std::vector<std::string>* runs) : context(runs) {}
  IRF_JSContext* NewContext() override { return &context; }
  void ReleaseContext(IRF_JSContext*) override {}
  recording_context context;
};

struct recording_factory : IRF_JSRuntimeFactory {
  IRF_JSRuntime* NewJSRuntime(CRF_Document*) override { return new recording_runtime(&runs); }
  void DeleteJSRuntime(IRF_JSRuntime* runtime) override { delete runtime; }
  void Release() override {}
  std::vector<std::string> runs;
};

struct facade_scope {
  // The facade serves a web page: its frames close without asking.
  facade_scope() : facade(new VexoReaderActiveX(false, nullptr)) {
    CRF_App::Get()->m_bClientMode = 1;
  }
  ~facade_scope() {
    facade.reset();
    if (factory_installed) CRF_App::Get()->SetJSRuntimeFactory(nullptr);
  }
  // Scripts of documents opened afterwards go to `factory`.
  void RecordScripts() {
    CRF_App::Get()->SetJSRuntimeFactory(&factory);
    factory_installed = true;
  }
  bool Open(const std::string& path) {
    bool ok = facade->OpenFile(QString::fromStdString(path));
    Flush();
    return ok;
  }
  VexoReader* Reader() const { return facade->GetReader(); }
  CRF_Document* Doc() const { return Reader()->GetCurrentDocument(); }
  app_scope app;
  pdfopen::context_scope ctx;
  recording_factory factory;
  bool factory_installed = false;
  std::unique_ptr<VexoReaderActiveX> facade;
};

// The fields of a saved file as qpdf reads them: full name to value.
inline std::map<std::string, std::string> QpdfFieldValues(const std::string& path) {
  std::string out;
  std::map<std::string, std::string> values;
  if (vxtest::RunCommand(
          "qpdf --json --json-key=acroform " + vxtest::ShellQuote(path) + " 2>/dev/null", &out) !=
          0 &&
      out.empty())
    return values;
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  for (const QJsonValue& f : root["acroform"].toObject()["fields"].toArray()) {
    QJsonObject field = f.toObject();
    QString value = field["value"].isString() ? field["value"].toString() : QString();
    if (value.startsWith(QLatin1String("u:"))) value = value.mid(2);
    values[field["fullname"].toString().toStdString()] = value.toStdString();
  }
  return values;
}

// The object of that number as qpdf reads it (its "value" member).
inline QJsonObject QpdfObject(const std::string& path, int objnum) {
  std::string out;
  vxtest::RunCommand("qpdf --json --json-key=qpdf " + vxtest::ShellQuote(path) + " 2>/dev/null",
                     &out);
  QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  QJsonObject objects = root["qpdf"].toArray().at(1).toObject();
  return objects[QStringLiteral("obj:%1 0 R").arg(objnum)].toObject()["value"].toObject();
}

}  // namespace vexoax

#endif  // TESTS_READER_VEXOREADER_VEXO_ACTIVEX_FIXTURE_H
