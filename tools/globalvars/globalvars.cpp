// globalvars: a clinical variable set loaded from a JSON file, printed back
// and looked up by path, for comparing with other JSON tools.
//   globalvars load FILE [--dump] [--find PATH]...
// --dump prints {"global_data", "subject_data", "sas_data"} as the set holds
// them; --find prints "PATH<TAB>VALUE", or "PATH<TAB>" and "not found" on
// standard error (exit 1 when any path was not found). Exit 2: bad use or
// a file that does not load.
#include <json/json.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "framework/base/rf_json.h"
#include "framework/rf_datadef/rf_globalvarset.h"

namespace {

int Usage() {
  fprintf(stderr, "usage: globalvars load FILE [--dump] [--find PATH]...\n");
  return 2;
}

Json::Value Parse(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  Json::CharReaderBuilder builder;
  Json::Value out;
  RF_ParseJson(builder, bytes.constData(), bytes.constData() + bytes.size(), out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || strcmp(argv[1], "load") != 0) return Usage();
  bool dump = false;
  std::vector<QString> paths;
  for (int i = 3; i < argc; i++) {
    if (strcmp(argv[i], "--dump") == 0) {
      dump = true;
    } else if (strcmp(argv[i], "--find") == 0 && i + 1 < argc) {
      paths.push_back(QString::fromLocal8Bit(argv[++i]));
    } else {
      return Usage();
    }
  }
  QFile file(QString::fromLocal8Bit(argv[2]));
  if (!file.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "globalvars: cannot read %s\n", argv[2]);
    return 2;
  }
  const QByteArray bytes = file.readAll();
  std::unique_ptr<CRF_GlobalVarSet> set(
      bytes.isEmpty() ? nullptr : CRF_GlobalVarSet::LoadFromJson(bytes.constData(), bytes.size()));
  if (!set) {
    fprintf(stderr, "globalvars: %s is not a variable set (a JSON object)\n", argv[2]);
    return 2;
  }
  if (dump) {
    Json::Value root(Json::objectValue);
    root["global_data"] = Parse(set->GetGlobalDataJson());
    root["subject_data"] = Parse(set->GetSubjectDataJson());
    root["sas_data"] = Parse(set->GetSASDataJson());
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    printf("%s\n", Json::writeString(writer, root).c_str());
  }
  int rc = 0;
  for (const QString& path : paths) {
    QString value;
    const QByteArray name = path.toUtf8();
    if (set->__FindGlobalVar(path, value)) {
      printf("%s\t%s\n", name.constData(), value.toUtf8().constData());
    } else {
      printf("%s\t\n", name.constData());
      fprintf(stderr, "globalvars: %s not found\n", name.constData());
      rc = 1;
    }
  }
  return rc;
}
