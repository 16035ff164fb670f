// zazcli: runs one operation of the ZAZ REST client, for trying it against a
// server and for timing it beside other HTTP clients.
//
//   zazcli [options] BASE_URL OPERATION ARGUMENT...
//
// Options:
//   --allow-plain-http  let the password and tokens travel over plain http
//   --timeout MS        the network time-out (default 15000)
//   --upload-timeout MS the upload time-out (default 30000)
//   --out FILE          where a fetched file or list goes (default: stdout)
//   --out2 FILE         the second list of trial-records (wc_status_list)
//   --name NAME         the file name of an upload (default: the file's)
//   --app-folder DIR    the application folder (log, settings, ca/server.pem);
//                       default: a temporary one
//
//   zazcli [--app-folder DIR] store OPERATION ARG...
// runs one operation of the offline store (see zazcli_store.cpp).
//
// A password given as "-" is read from the first line of standard input.
// Text outputs are printed as "name=value" lines; the result code goes to
// standard error as "result=N". Exit status 0 when the result is 0.
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <iostream>
#include <map>
#include <string>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "zaz/zaz_client.h"
#include "zazcli_store.h"

namespace {

// What one operation takes in and gives back. main fills base, args and uploadName; the operation
// fills the rest, and main prints or writes it afterwards.
struct Context {
  QString base;
  QStringList args;
  QByteArray out;
  QByteArray out2;
  // Tells that the operation produces a body at all, so that an empty list still reaches its file.
  // It is set before the call, and main looks at the result code as well.
  bool outWritten = false;
  bool out2Written = false;
  QString uploadName;
  QStringList lines;
};

// The flag tells an empty file from one that could not be opened, since both give empty bytes.
QByteArray ReadFileArg(const QString& path, bool& ok) {
  QFile file(path);
  ok = file.open(QIODevice::ReadOnly);
  return ok ? file.readAll() : QByteArray();
}

// Reading from standard input keeps the password out of the process list. The line comes without
// its newline, and input that has already ended gives an empty password.
QString Password(const QString& arg) {
  if (arg != QLatin1String("-")) return arg;
  std::string line;
  std::getline(std::cin, line);
  return QString::fromStdString(line);
}

// One row of the operation table. main compares `args` with the number of arguments given before
// it calls `run`, so the functions index c.args without checking.
struct Operation {
  int args;
  const char* usage;
  std::function<int(Context&)> run;
};

// The common part of the uploads whose arguments are a token, a project, a JSON text and a file,
// in that order. A file that cannot be read ends here with 1, before any request.
int Upload(Context& c, int (*op)(QThread*, QNetworkAccessManager*, const QString&, const QString&,
                                 const QString&, const QString&, const QString&, const QByteArray&,
                                 int&, QString&)) {
  // Mapped rather than read: the upload reads the bytes in place, and a
  // large file then costs no buffer of its size.
  QFile file(c.args[3]);
  bool ok = file.open(QIODevice::ReadOnly);
  const qint64 size = ok ? file.size() : 0;
  // An empty file cannot be mapped, and QByteArray gets its size as an int, so sizes outside 1 to
  // INT_MAX take the reading path below, as does a mapping that fails.
  uchar* mapped = size > 0 && size <= INT_MAX ? file.map(0, size) : nullptr;
  // fromRawData copies nothing: the bytes belong to the mapping, which lasts as long as `file`.
  // `file` is declared first and so destroyed last, after `data`. The fallback opens the file anew
  // and sets `ok` again.
  QByteArray data = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
                                                     static_cast<int>(size))
                           : ReadFileArg(c.args[3], ok);
  if (!ok) {
    fprintf(stderr, "zazcli: cannot read %s\n", c.args[3].toLocal8Bit().constData());
    return 1;
  }
  // Without --name the last part of the path is used: /tmp/scan.pdf is sent as scan.pdf.
  QString name = c.uploadName.isEmpty() ? QFileInfo(c.args[3]).fileName() : c.uploadName;
  int code = 0;
  QString message;
  int result =
      op(nullptr, nullptr, c.base, c.args[0], c.args[1], c.args[2], name, data, code, message);
  // Added whatever the result is, so a refused upload still shows its code and message.
  c.lines << QStringLiteral("code=%1").arg(code) << QStringLiteral("message=") + message;
  return result;
}

// Builds the table from operation name to function. Nothing in the client is called while it is
// built, so main can make it before the application object exists and look names up first.
std::map<std::string, Operation> Operations() {
  using B = QByteArray;
  std::map<std::string, Operation> ops;
  ops["audit"] = {7, "TOKEN ACCOUNT_ID KIND PROJECT_ID ACTION_KEY ACTION DESCRIPTION",
                  [](Context& c) {
                    const QStringList& a = c.args;
                    // A KIND that is not a number reads as 0.
                    return ZAZ_AddAuditLog(nullptr, nullptr, c.base, a[0], a[1], a[2].toInt(), a[3],
                                           a[4], a[5], a[6]);
                  }};
  ops["ocr"] = {2, "IMAGE_JSON FILE", [](Context& c) {
                  bool ok = false;
                  QByteArray data = ReadFileArg(c.args[1], ok);
                  if (!ok) return 1;
                  QString name =
                      c.uploadName.isEmpty() ? QFileInfo(c.args[1]).fileName() : c.uploadName;
                  QString text, html, message;
                  QMap<QString, QVariant> fields;
                  int result = ZAZ_OCRImageFile(nullptr, nullptr, c.base, c.args[0], name, data,
                                                text, fields, html, message);
                  c.lines << QStringLiteral("text=") + text;
                  // The two-text form of arg fills both places in one pass, so a key or value that
                  // itself contains "%1" or "%2" comes out as it is. QMap iterates in key order,
                  // which keeps the lines in a stable order.
                  for (auto it = fields.constBegin(); it != fields.constEnd(); ++it)
                    c.lines << QStringLiteral("field.%1=%2").arg(it.key(), it.value().toString());
                  c.lines << QStringLiteral("html=") + html << QStringLiteral("message=") + message;
                  return result;
                }};
  ops["login"] = {2, "ACCOUNT PASSWORD|-", [](Context& c) {
                    QString token, message;
                    int kind = 0;
                    // Password runs inside the operation, so standard input is not touched until
                    // the argument count has been accepted.
                    int result = ZAZ_FetchToken(nullptr, nullptr, c.base, c.args[0],
                                                Password(c.args[1]), token, kind, message);
                    c.lines << QStringLiteral("token=") + token
                            << QStringLiteral("kind=%1").arg(kind)
                            << QStringLiteral("message=") + message;
                    return result;
                  }};
  ops["user"] = {3, "TOKEN ACCOUNT_ID KIND", [](Context& c) {
                   c.outWritten = true;
                   return ZAZ_FetchUser(nullptr, nullptr, c.base, c.args[0], c.args[1],
                                        c.args[2].toInt(), c.out);
                 }};
  ops["logout"] = {1, "TOKEN",
                   [](Context& c) { return ZAZ_Logout(nullptr, nullptr, c.base, c.args[0]); }};
  ops["synctime"] = {1, "TOKEN",
                     [](Context& c) { return ZAZ_SyncTime(nullptr, nullptr, c.base, c.args[0]); }};
  ops["checktime"] = {1, "TOKEN", [](Context& c) {
                        // Printed even when the call fails, hence the defined start value.
                        long difference = 0;
                        int result = ZAZ_CheckTime(nullptr, nullptr, c.base, c.args[0], difference);
                        c.lines << QStringLiteral("difference=%1").arg(difference);
                        return result;
                      }};
  // Fetches with a token and up to three texts into `out`.
  auto fetch = [&ops](const char* name, int args, const char* usage,
                      std::function<int(Context&, B&)> call) {
    // `call` is copied into the stored function, because the table outlives this helper and its
    // parameters. `ops` is held by reference, but used only while the table is being built.
    ops[name] = {args, usage, [call](Context& c) {
                   c.outWritten = true;
                   return call(c, c.out);
                 }};
  };
  // The count, the usage text and the indexes into c.args have to agree: with a count of 1 only
  // c.args[0] exists.
  fetch("ca-cert", 1, "TOKEN",
        [](Context& c, B& o) { return ZAZ_FetchCACert(nullptr, nullptr, c.base, c.args[0], o); });
  fetch("public-cert", 2, "TOKEN USER_ID", [](Context& c, B& o) {
    return ZAZ_FetchUserPublicCert(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("private-cert", 2, "TOKEN USER_ID", [](Context& c, B& o) {
    return ZAZ_FetchUserPrivateCert(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("form-js", 1, "TOKEN",
        [](Context& c, B& o) { return ZAZ_FetchQVFormJS(nullptr, nullptr, c.base, c.args[0], o); });
  fetch("projects", 1, "TOKEN", [](Context& c, B& o) {
    return ZAZ_FetchProjectList(nullptr, nullptr, c.base, c.args[0], o);
  });
  fetch("project-js", 3, "TOKEN USER_ID PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectJavascript(nullptr, nullptr, c.base, c.args[0], c.args[1], c.args[2], o);
  });
  fetch("data-spec", 2, "TOKEN PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectDataSpec(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("dict", 2, "TOKEN PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectDict(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("forms", 2, "TOKEN PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectForms(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("trial-contents", 2, "TOKEN PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectTrialContents(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("subjects", 2, "TOKEN PROJECT_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectSubjects(nullptr, nullptr, c.base, c.args[0], c.args[1], o);
  });
  fetch("form-file", 4, "TOKEN USER_ID PROJECT_ID FORM_FILE_ID", [](Context& c, B& o) {
    return ZAZ_FetchProjectFormFile(nullptr, nullptr, c.base, c.args[0], c.args[1], c.args[2],
                                    c.args[3], o);
  });
  fetch("trial-record-file", 4, "TOKEN USER_ID PROJECT_ID TAID", [](Context& c, B& o) {
    // The client function takes a whole record, so the id from the command line is wrapped in one
    // that has this single entry.
    QMap<QString, QVariant> record{{QStringLiteral("taid"), c.args[3]}};
    return ZAZ_FetchProjectTrialRecordFile(nullptr, nullptr, c.base, c.args[0], c.args[1],
                                           c.args[2], record, o);
  });
  ops["trial-records"] = {2, "TOKEN PROJECT_ID", [](Context& c) {
                            // Two bodies from one call. The second is dropped by main unless
                            // --out2 names a file, while the first falls back to standard output.
                            c.outWritten = c.out2Written = true;
                            return ZAZ_FetchProjectTrialRecords(nullptr, nullptr, c.base, c.args[0],
                                                                c.args[1], c.out, c.out2);
                          }};
  ops["upload-subject"] = {3, "TOKEN PROJECT_ID SUBJECT_JSON", [](Context& c) {
                             return ZAZ_UploadProjectSubject(nullptr, nullptr, c.base, c.args[0],
                                                             c.args[1], c.args[2]);
                           }};
  // The client functions passed to Upload must match its pointer type exactly; one with other
  // parameters needs its own lambda, as upload-subject has.
  ops["upload-trial-record"] = {4, "TOKEN PROJECT_ID TRIAL_RECORD_JSON FILE", [](Context& c) {
                                  return Upload(c, ZAZ_UploadProjectTrialRecordFile);
                                }};
  ops["upload-record"] = {4, "TOKEN PROJECT_ID RECORD_JSON FILE",
                          [](Context& c) { return Upload(c, ZAZ_UploadProjectRecordFile); }};
  ops["upload-image-record"] = {4, "TOKEN PROJECT_ID IMAGE_RECORD_JSON FILE", [](Context& c) {
                                  return Upload(c, ZAZ_UploadProjectImageRecordFile);
                                }};
  return ops;
}

// Goes to standard error, so a script reading standard output never takes it for data. The map is
// sorted, so the operations come out in alphabetical order.
void Usage(const std::map<std::string, Operation>& ops) {
  fprintf(stderr,
          "usage: zazcli [--allow-plain-http] [--timeout MS] [--upload-timeout MS] [--out FILE]\n"
          "              [--out2 FILE] [--name NAME] [--app-folder DIR] BASE_URL OPERATION ARG...\n"
          "operations:\n");
  for (const auto& op : ops) fprintf(stderr, "  %s %s\n", op.first.c_str(), op.second.usage);
}

// An empty path means standard output. The length is passed explicitly, so bodies with zero bytes
// come out whole.
bool WriteOutput(const QString& path, const QByteArray& data) {
  if (path.isEmpty()) {
    fwrite(data.constData(), 1, static_cast<size_t>(data.size()), stdout);
    return true;
  }
  QFile file(path);
  // Opening truncates an existing file. A short write counts as failure, as does a file that
  // cannot be opened.
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::map<std::string, Operation> ops = Operations();
  bool allowPlain = false;
  int timeout = 0, uploadTimeout = 0;
  QString outPath, out2Path, name, appFolder;
  QStringList rest;
  QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // An option given last, without its value, is not recognised as one and becomes the start of
    // `rest`: "zazcli --out" leaves one word there and ends in the usage text.
    bool hasValue = i + 1 < args.size();
    if (arg == QLatin1String("--allow-plain-http")) {
      allowPlain = true;
    } else if (arg == QLatin1String("--timeout") && hasValue) {
      timeout = args[++i].toInt();
    } else if (arg == QLatin1String("--upload-timeout") && hasValue) {
      uploadTimeout = args[++i].toInt();
    } else if (arg == QLatin1String("--out") && hasValue) {
      outPath = args[++i];
    } else if (arg == QLatin1String("--out2") && hasValue) {
      out2Path = args[++i];
    } else if (arg == QLatin1String("--name") && hasValue) {
      name = args[++i];
    } else if (arg == QLatin1String("--app-folder") && hasValue) {
      appFolder = args[++i];
    } else {
      // The first word that is no known option ends the options; what follows is passed on
      // untouched, even if it starts with "--".
      rest = args.mid(i);
      break;
    }
  }
  // Branches off before the application is created, because ZazcliStore creates and destroys its
  // own. The temporary folder goes when this block ends, so without --app-folder nothing is kept
  // from one run to the next.
  if (!rest.isEmpty() && rest[0] == QLatin1String("store")) {
    QTemporaryDir temporary;
    return ZazcliStore(rest.mid(1), appFolder.isEmpty() ? temporary.path() : appFolder);
  }
  if (rest.size() < 2) {
    Usage(ops);
    return 2;
  }
  auto op = ops.find(rest[1].toStdString());
  // Two words are the server and the operation: "URL login NAME -" has four, which leaves the two
  // that login wants.
  if (op == ops.end() || rest.size() - 2 != op->second.args) {
    Usage(ops);
    return 2;
  }
  // Lives until main returns, so the folder is still there when the application is destroyed.
  QTemporaryDir temporary;
  if (appFolder.isEmpty()) appFolder = temporary.path();
  CRF_App* application =
      CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), appFolder);
  // Zero means the option was not given or was not a number; the application's own value then
  // stands.
  if (timeout > 0) application->m_nNetworkTimeout = timeout;
  if (uploadTimeout > 0) application->m_nUploadTimeout = uploadTimeout;
  // For this run only; the settings file keeps what it had.
  int savedAllow = application->GetSetting()->GetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, 0);
  // Without the option the saved setting still counts, so the flag can allow plain http but not
  // forbid it.
  application->GetSetting()->SetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, allowPlain ? 1 : savedAllow);

  Context context;
  context.base = rest[0];
  context.args = rest.mid(2);
  context.uploadName = name;
  int result = op->second.run(context);
  application->GetSetting()->SetBoolean(ZAZ_ALLOW_PLAIN_HTTP_KEY, savedAllow);
  // Printed for failures too, since the message is most useful then.
  for (const QString& line : context.lines) printf("%s\n", line.toUtf8().constData());
  fflush(stdout);
  bool written = true;
  // A failed fetch does not open the file, so an earlier one at that path keeps its contents.
  if (result == 0 && context.outWritten) written = WriteOutput(outPath, context.out);
  // WriteOutput stands first in the condition so that the second file is written even when the
  // first could not be.
  if (result == 0 && context.out2Written && !out2Path.isEmpty())
    written = WriteOutput(out2Path, context.out2) && written;
  fprintf(stderr, "result=%d\n", result);
  CRF_App::Destroy();
  if (!written) {
    fprintf(stderr, "zazcli: cannot write the output\n");
    return 1;
  }
  // Reduced to 0 or 1 because an exit status keeps only its low 8 bits on Unix: a result of 256
  // would otherwise look like success. The full number is in the "result=" line.
  return result == 0 ? 0 : 1;
}
