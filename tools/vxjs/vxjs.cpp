// vxjs: runs a form script in a document as the reader would, for checking
// what scripts do to a file with outside tools.
//
//   vxjs [-e EVENT] [-f FIELD] [-v VALUE] [-u URL] [-o OUT.pdf] [-m] [-j] [-g] [-s KEY=VALUE]...
//        IN.pdf SCRIPT.js
//
// EVENT is one of External (the default), Open, Keystroke, Validate,
// Calculate, Format, Focus, Blur, MouseUp, MouseDown; FIELD names the
// event's target field and VALUE its value. URL is taken as the address
// the document came from (scripts may send requests to its origin).
// Prints "rc=0|1", "value=..." and "info=..." after the run, and every page
// event the run fired as "event=NAME[:ARG,...]". With -o the input is
// copied to OUT.pdf, the script runs on the copy, and the copy is saved
// incrementally with its modification records. -m adds "rss_kib=" (the
// process's resident memory after the run, the engine's garbage collected),
// "peak_kib=" (the most it held until then) and "live_objects=" (script
// objects still bound). Each -s sets one application setting for this run
// only ("app.javascript.heap.limit=64"); the user's settings file keeps its
// own. With -j the script is a series of jobs, each ended by a line
// "//--job": each runs as an external job of its own (its own time limit,
// as the reader runs one event after another) and prints
// "job=N:ran" or "job=N:failed:INFO" as it ends; the event options apply
// to none of them. With -g the script finds a function gc() that collects
// the engine's garbage at once, in full, for checking what a script's
// objects keep alive. Output is written line by line, so that a caller
// reading it sees each line when it happens. Exit status 0 when the script ran, 1
// when it failed or the file could not be read or saved, 2 for a wrong
// command line.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "Javascript_v8_3_27/src/JS_Module.h"
#include "Javascript_v8_3_27/src/JS_Object.h"
#include "Javascript_v8_3_27/src/JS_Runtime.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_setting.h"
#include "framework/document/rf_docmodel.h"
#include "framework/document/rf_jsruntime.h"
#include "framework/document/rf_modrecords.h"
#include "framework/form/rf_form_host.h"
#include "framework/form/rf_interform.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_reader.h"
#include "pdf/pdf_interform.h"
#include "vx/vx_memory.h"

namespace {

class print_reader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    if (quiet) return;
    QString line = QStringLiteral("event=") + event;
    if (!arguments.isEmpty()) line += QLatin1Char(':') + arguments.join(QLatin1Char(','));
    printf("%s\n", line.toUtf8().constData());
  }
  // Set once the script has run: the save's own events are not the
  // script's.
  bool quiet = false;
};

int Usage() {
  fprintf(stderr,
          "usage: vxjs [-e EVENT] [-f FIELD] [-v VALUE] [-u URL] [-o OUT.pdf] [-m] [-j] [-g] "
          "[-s KEY=VALUE]... IN.pdf SCRIPT.js\n");
  return 2;
}

// A "/proc/self/status" entry in KiB: "VmRSS:" now, "VmHWM:" the peak.
long StatusKiB(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  int length = static_cast<int>(strlen(key));
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key)) return line.mid(length).trimmed().split(' ').value(0).toLong();
  return -1;
}

vx_wstring W(const std::string& text) { return vx_wstring::FromUTF8(text.c_str()); }

// gc() in the document's context: a full collection, weak callbacks
// included, while the script runs.
void InstallCollect(CJS_Runtime* runtime) {
  v8::Isolate* isolate = runtime->GetIsolate();
  v8::Locker locker(isolate);
  v8::Isolate::Scope isolateScope(isolate);
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = runtime->NewJSContext();
  if (context.IsEmpty()) return;
  v8::Context::Scope contextScope(context);
  v8::Local<v8::Function> collect;
  if (!v8::Function::New(context, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
         info.GetIsolate()->LowMemoryNotification();
       }).ToLocal(&collect))
    return;
  context->Global()
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, "gc"), collect)
      .FromMaybe(false);
}

// Puts the event into the context; false for an unknown name.
bool StartEvent(IRF_JSContext* context, const std::string& event, CRF_Document* doc,
                pdf_form_field* field, vx_wstring* value, vx_wstring* change, bool* rc) {
  if (event == "External") {
    context->OnExternal_Exec();
  } else if (event == "Open") {
    context->OnDoc_Open(doc, vx_wstring());
  } else if (event == "Keystroke") {
    static int selStart = 0, selEnd = 0;
    context->OnField_Keystroke(change, vx_wstring(), false, false, &selEnd, &selStart, false, field,
                               value, true, false, rc);
  } else if (event == "Validate") {
    context->OnField_Validate(change, vx_wstring(), false, false, false, field, value, rc);
  } else if (event == "Calculate") {
    context->OnField_Calculate(nullptr, field, value, rc);
  } else if (event == "Format") {
    context->OnField_Format(field, value);
  } else if (event == "Focus") {
    context->OnField_Focus(false, false, field, value);
  } else if (event == "Blur") {
    context->OnField_Blur(false, false, field, value);
  } else if (event == "MouseUp") {
    context->OnField_MouseUp(false, false, field, value);
  } else if (event == "MouseDown") {
    context->OnField_MouseDown(false, false, field);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string event = "External", fieldName, value, url, out;
  bool memory = false, jobs = false, collect = false;
  std::vector<std::pair<std::string, std::string>> settings;
  int opt;
  while ((opt = getopt(argc, argv, "e:f:v:u:o:mjgs:")) != -1) {
    switch (opt) {
      case 'g':
        collect = true;
        break;
      case 'j':
        jobs = true;
        break;
      case 'e':
        event = optarg;
        break;
      case 'f':
        fieldName = optarg;
        break;
      case 'v':
        value = optarg;
        break;
      case 'u':
        url = optarg;
        break;
      case 'o':
        out = optarg;
        break;
      case 'm':
        memory = true;
        break;
      case 's': {
        std::string pair = optarg;
        size_t equals = pair.find('=');
        if (equals == std::string::npos || pair.compare(0, 4, "app.") != 0) return Usage();
        settings.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        break;
      }
      default:
        return Usage();
    }
  }
  if (argc - optind != 2) return Usage();
  std::string in = argv[optind], scriptPath = argv[optind + 1];
  setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication qapp(argc, argv);
  QFile scriptFile(QString::fromLocal8Bit(scriptPath.c_str()));
  if (!scriptFile.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "vxjs: cannot read %s\n", scriptPath.c_str());
    return 1;
  }
  // Every byte: a NUL inside a string literal is part of the script (the
  // QByteArray overload of fromUtf8 would stop there).
  const QByteArray bytes = scriptFile.readAll();
  vx_wstring script = RF_QString2VXWS(QString::fromUtf8(bytes.constData(), bytes.size()));
  std::string target = in;
  if (!out.empty()) {
    QFile::remove(QString::fromLocal8Bit(out.c_str()));
    if (!QFile::copy(QString::fromLocal8Bit(in.c_str()), QString::fromLocal8Bit(out.c_str()))) {
      fprintf(stderr, "vxjs: cannot write %s\n", out.c_str());
      return 1;
    }
    target = out;
  }
  QTemporaryDir folder;
  QString appFolder = folder.path();
  CRF_App* app = CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), appFolder);
  // For this run only: the user's settings file is never written with them.
  for (const auto& setting : settings)
    app->GetSetting()->SetRunValue(setting.first.c_str(),
                                   vx_wstring::FromUTF8(setting.second.c_str()));
  // The application object brings the engine's library context.
  JS_InstallModule();
  RF_InstallFormLayerFactory();
  int status = 0;
  {
    print_reader reader;
    // Known to the application, so that a fatal engine error keeps the
    // document's unsaved changes.
    app->SetCurrentReader(&reader);
    CRF_Document* doc = CRF_Document::ParseFile(&reader, W(target).c_str(), RF_OPEN_LOCAL);
    if (!doc) {
      fprintf(stderr, "vxjs: %s does not open as a PDF file\n", in.c_str());
      status = 1;
    } else {
      reader.SetCurrentDocumentIndex(reader.GetDocumentIndex(doc));
      doc->SetInitialized(1);
      if (!url.empty()) doc->m_wsSourceURL = W(url);
      CRF_InterForm* form = RF_GetInterForm(doc, 1);
      pdf_form_field* field = nullptr;
      if (!fieldName.empty() && form) field = form->GetField(W(fieldName));
      if (!fieldName.empty() && !field) {
        fprintf(stderr, "vxjs: no field %s\n", fieldName.c_str());
        status = 1;
      }
      IRF_JSRuntime* runtime = status ? nullptr : doc->GetJSRuntime();
      if (!status && !runtime) {
        fprintf(stderr, "vxjs: the document has no script runtime\n");
        status = 1;
      }
      if (runtime && collect) InstallCollect(static_cast<CJS_Runtime*>(runtime));
      if (runtime && jobs) {
        const QStringList pieces =
            RF_VXWS2QString(script.c_str()).split(QStringLiteral("\n//--job\n"));
        bool ran = true;
        for (int i = 0; i < pieces.size(); i++) {
          IRF_JSContext* context = runtime->NewContext();
          context->OnExternal_Exec();
          vx_wstring info;
          bool ok = context->RunScript(RF_QString2VXWS(pieces[i]), info);
          runtime->ReleaseContext(context);
          if (ok)
            printf("job=%d:ran\n", i);
          else
            printf("job=%d:failed:%s\n", i, info.UTF8Encode().c_str());
          ran = ran && ok;
        }
        reader.quiet = true;
        if (!ran) status = 1;
      } else if (runtime) {
        IRF_JSContext* context = runtime->NewContext();
        vx_wstring eventValue = W(value), change, info;
        bool rc = true;
        if (!StartEvent(context, event, doc, field, &eventValue, &change, &rc)) {
          runtime->ReleaseContext(context);
          CRF_Document::CloseDocument(&reader, doc);
          app->RemoveReader(&reader);
          CRF_App::Destroy();
          return Usage();
        }
        bool ran = context->RunScript(script, info);
        runtime->ReleaseContext(context);
        reader.quiet = true;
        printf("rc=%d\nvalue=%s\ninfo=%s\n", rc ? 1 : 0, eventValue.UTF8Encode().c_str(),
               info.UTF8Encode().c_str());
        if (memory) {
          v8::Isolate* isolate = static_cast<CJS_Runtime*>(runtime)->GetIsolate();
          {
            v8::Locker locker(isolate);
            isolate->LowMemoryNotification();
          }
          printf("rss_kib=%ld\npeak_kib=%ld\nlive_objects=%d\n", StatusKiB("VmRSS:"),
                 StatusKiB("VmHWM:"), CJS_Object::GetLiveCount());
        }
        if (!ran) status = 1;
        // Records still pending count as a change: `dirty = false` clears
        // the mark only.
        bool changed = doc->IsModified() || doc->GetModifyRecords().GetCount() > 0;
        if (!out.empty() && changed && !doc->Save(nullptr, 0)) {
          fprintf(stderr, "vxjs: %s could not be saved\n", out.c_str());
          status = 1;
        }
      }
      CRF_Document::CloseDocument(&reader, doc);
    }
    app->RemoveReader(&reader);
  }
  CRF_App::Destroy();
  return status;
}
