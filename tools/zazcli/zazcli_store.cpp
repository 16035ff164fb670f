// zazcli store OPERATION ARG...: one operation of the offline store, with
// dictionaries and lists printed as JSON. A JSON argument is the text
// itself, or "@FILE" for a file's content.
#include <json/json.h>

#include <stdio.h>

#include <functional>
#include <map>
#include <string>

#include <QDir>
#include <QFile>

#include "framework/base/rf_file.h"
#include "framework/base/rf_json.h"
#include "framework/reader/rf_app.h"
#include "zaz/store/zaz_store.h"
#include "zazcli_store.h"

namespace {

// "@list.json" gives the content of list.json, other text its own UTF-8 bytes. The two cannot
// clash for JSON, as no JSON text starts with "@". A file that cannot be opened gives empty bytes,
// the same as an empty file.
QByteArray Arg(const QString& arg) {
  if (!arg.startsWith(QLatin1Char('@'))) return arg.toUtf8();
  QFile file(arg.mid(1));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Text that does not parse, or that is not an object, gives an empty dictionary without a message:
// "[1]" and "{}" look the same to the operation.
ZAZ_Dict DictArg(const QString& arg) {
  ZAZ_Dict dict;
  Json::Value root;
  if (ZAZ_ParseJson(Arg(arg), root) && root.isObject()) RF_JsonObjToDict(root, dict);
  return dict;
}

// The root is made an object from the start, as a default Json::Value is null and an empty
// dictionary would lose its braces.
QByteArray DictJson(const ZAZ_Dict& dict) {
  Json::Value root(Json::objectValue);
  RF_DictToJsonObj(dict, root);
  return ZAZ_WriteJson(root);
}

// Keeps the order of the list. Both the root and each element get their type up front, so an empty
// list is an array and an empty entry an object.
QByteArray ListJson(const ZAZ_DictList& list) {
  Json::Value root(Json::arrayValue);
  for (const ZAZ_Dict& dict : list) {
    Json::Value element(Json::objectValue);
    RF_DictToJsonObj(dict, element);
    root.append(element);
  }
  return ZAZ_WriteJson(root);
}

// Writes exactly the bytes given and adds no newline of its own.
void Print(const QByteArray& bytes) { fwrite(bytes.constData(), 1, bytes.size(), stdout); }
// The value is not escaped, so one that contains a newline spreads over several lines.
void Line(const QString& name, const QString& value) {
  printf("%s=%s\n", name.toUtf8().constData(), value.toUtf8().constData());
}

// Like the table rows of the server operations, but `run` prints its own output and its return
// value becomes the exit status. The count is checked before the call, so `run` can index its
// arguments freely.
struct StoreOp {
  int args;
  const char* usage;
  std::function<int(const QStringList&)> run;
};

// Builds the table of store operations. The functions run later, after ZazcliStore has created the
// application, so nothing here may call the store while the table is being filled.
std::map<std::string, StoreOp> StoreOperations() {
  std::map<std::string, StoreOp> ops;
  ops["paths"] = {4, "CREATE SERVER USER PROJECT", [](const QStringList& a) {
                    // CREATE comes first, which shifts the others by one: SERVER is a[1] here but
                    // a[0] in the operations below. Text that is not a number reads as 0.
                    const int create = a[0].toInt();
                    Line("data", ZAZ_GetDataPath(create));
                    Line("server", ZAZ_GetServerPath(a[1], create));
                    Line("user", ZAZ_GetUserPath(a[1], a[2], create));
                    Line("project", ZAZ_GetProjectPath(a[1], a[2], a[3], create));
                    Line("forms", ZAZ_GetFormsPath(a[1], a[2], a[3], create));
                    Line("records", ZAZ_GetRecordsPath(a[1], a[2], a[3], create));
                    Line("images", ZAZ_GetImageRecordsPath(a[1], a[2], a[3], create));
                    Line("trial_records", ZAZ_GetTrialRecordsPath(a[1], a[2], a[3], create));
                    return 0;
                  }};
  // Stores a file of the project folder (a list, or a document under
  // forms/ ...) with its side file: the given MD5, or the content's.
  ops["put"] = {6, "SERVER USER PROJECT NAME FILE MD5|-", [](const QStringList& a) {
                  // The project folder is asked for with the create flag set, unlike in
                  // needs-update, which passes 0.
                  const QString folder = ZAZ_GetProjectPath(a[0], a[1], a[2], 1);
                  const QString path = ZAZ_GetCommonPath(folder, a[3], 0);
                  bool ok = false;
                  QFile in(a[4]);
                  const QByteArray bytes =
                      in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
                  // With "-" the sum is taken from the bytes just read. A given one is passed on
                  // without comparing it with the content, so the two may differ.
                  const QString md5 = a[5] == QLatin1String("-") ? ZAZ_GetMd5(bytes) : a[5];
                  // An empty path stops the update from being tried. The path is printed either
                  // way, so a failure shows which file was meant.
                  ok = !path.isEmpty() && ZAZ_UpdateFile(path, bytes, md5);
                  Line("path", path);
                  return ok ? 0 : 1;
                }};
  ops["needs-update"] = {5, "SERVER USER PROJECT NAME MD5", [](const QStringList& a) {
                           const QString path =
                               ZAZ_GetCommonPath(ZAZ_GetProjectPath(a[0], a[1], a[2], 0), a[3], 0);
                           // Exit status 1 means that there is no path to ask about. The answer
                           // itself is the printed "needed" value, and both answers exit with 0.
                           if (path.isEmpty()) return 1;
                           Line("needed", ZAZ_IsUpdateNeeded(path, a[4]) ? "1" : "0");
                           return 0;
                         }};
  ops["remember"] = {4, "SERVER USER PASSWORD TYPE", [](const QStringList& a) {
                       return ZAZ_SetUserPasswordByStore(a[0], a[1], a[2], a[3].toInt()) ? 0 : 1;
                     }};
  ops["recall"] = {2, "SERVER USER", [](const QStringList& a) {
                     // Stays -1 in the output if the call sets no type. The exit status is 0
                     // either way, so a caller has to look at the printed values.
                     int type = -1;
                     Line("password", ZAZ_GetUserPasswordByStore(a[0], a[1], type));
                     Line("user_type", QString::number(type));
                     return 0;
                   }};
  ops["user-name"] = {2, "SERVER USER", [](const QStringList& a) {
                        Line("real_name", ZAZ_GetUserName(a[0], a[1]));
                        return 0;
                      }};
  // The operations with a JSON argument work on the text they are given rather than on a server,
  // user and project, so a saved list can be passed as "@FILE".
  ops["projects"] = {1, "JSON", [](const QStringList& a) {
                       Print(ListJson(ZAZ_GetProjectList(Arg(a[0]))));
                       return 0;
                     }};
  ops["project"] = {2, "JSON ID", [](const QStringList& a) {
                      Print(DictJson(ZAZ_GetProject(Arg(a[0]), a[1])));
                      return 0;
                    }};
  ops["centers"] = {2, "JSON ID", [](const QStringList& a) {
                      Print(ListJson(ZAZ_GetProjectCenterList(Arg(a[0]), a[1])));
                      return 0;
                    }};
  ops["trial-groups"] = {2, "JSON ID", [](const QStringList& a) {
                           // The groups are plain texts rather than dictionaries, so ListJson does
                           // not fit and the array is built here. JsonCpp holds its strings as
                           // UTF-8.
                           Json::Value out(Json::arrayValue);
                           for (const QString& g : ZAZ_GetProjectTrialGroupList(Arg(a[0]), a[1]))
                             out.append(g.toUtf8().toStdString());
                           Print(ZAZ_WriteJson(out));
                           return 0;
                         }};
  ops["forms"] = {1, "JSON", [](const QStringList& a) {
                    Print(ListJson(ZAZ_GetFormList(Arg(a[0]))));
                    return 0;
                  }};
  ops["form"] = {5, "SERVER USER PROJECT CODE VERSION", [](const QStringList& a) {
                   Print(DictJson(ZAZ_GetForm(a[0], a[1], a[2], a[3], a[4])));
                   return 0;
                 }};
  ops["dvp"] = {1, "JSON", [](const QStringList& a) {
                  Print(ListJson(ZAZ_CheckFetchDVPList(Arg(a[0]))));
                  return 0;
                }};
  ops["subjects"] = {5, "JSON ONLY_MODIFIED FILTER TC_ID TRIAL_GROUP", [](const QStringList& a) {
                       // The flags are read as numbers: 1 switches one on, while the word "true"
                       // is not a number, reads as 0 and leaves it off.
                       Print(ListJson(ZAZ_GetSubjectList(Arg(a[0]), a[1].toInt() != 0,
                                                         a[2].toInt() != 0, a[3], a[4])));
                       return 0;
                     }};
  ops["subject"] = {4, "SERVER USER PROJECT DM_ID", [](const QStringList& a) {
                      Print(DictJson(ZAZ_GetSubject(a[0], a[1], a[2], a[3])));
                      return 0;
                    }};
  ops["sync-subjects"] = {2, "JSON CONTEXT", [](const QStringList& a) {
                            const QByteArray out = ZAZ_SyncSubjectByEnv(Arg(a[0]), DictArg(a[1]));
                            Print(out);
                            // Empty output is the only sign of failure the call gives here, and it
                            // becomes exit status 1.
                            return out.isEmpty() ? 1 : 0;
                          }};
  ops["file-params"] = {5, "PROJECT CENTRE TRIAL_GROUP SUBJECT RECORD", [](const QStringList& a) {
                          ZAZ_Dict record = DictArg(a[4]);
                          const QMap<QString, QString> params = ZAZ_MakeFileParams(
                              DictArg(a[0]), DictArg(a[1]), a[2], DictArg(a[3]), record);
                          // The result maps text to text, so it is turned into a JSON object here
                          // instead of going through DictJson, which takes a ZAZ_Dict.
                          Json::Value out(Json::objectValue);
                          for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                            out[it.key().toStdString()] = it.value().toUtf8().toStdString();
                          Print(ZAZ_WriteJson(out));
                          return 0;
                        }};
  ops["global-data"] = {
      5, "PROJECT CENTRE TRIAL_GROUP SUBJECT RECORD", [](const QStringList& a) {
        ZAZ_Dict record = DictArg(a[4]);
        Print(ZAZ_MakeGlobalDataJson(DictArg(a[0]), DictArg(a[1]), a[2], DictArg(a[3]), record));
        return 0;
      }};
  // Records: SERVER USER PROJECT first; an entry printed as JSON, "null"
  // and exit 1 when the operation gave none.
  auto entry = [](const ZAZ_Dict& e) {
    // An empty dictionary stands for "no entry", which is why it is not printed as an empty
    // object.
    Print(e.isEmpty() ? QByteArray("null\n") : DictJson(e));
    return e.isEmpty() ? 1 : 0;
  };
  // `entry` is captured by value here and below: the stored functions outlive this local, and a
  // reference to it would dangle once the table is returned.
  ops["add-record"] = {7, "SERVER USER PROJECT TC_ID FORM TRIAL_CONTENT SUBJECT",
                       [entry](const QStringList& a) {
                         return entry(ZAZ_AddRecordByFormParams(
                             a[0], a[1], a[2], a[3], DictArg(a[4]), DictArg(a[5]), DictArg(a[6])));
                       }};
  ops["update-record"] = {
      5, "SERVER USER PROJECT RECORD COMPLETED", [entry](const QStringList& a) {
        // COMPLETED is a number too; anything but 0 means completed.
        return entry(ZAZ_UpdateRecord(a[0], a[1], a[2], DictArg(a[3]), a[4].toInt() != 0));
      }};
  ops["clear-record"] = {4, "SERVER USER PROJECT RECORD", [entry](const QStringList& a) {
                           return entry(ZAZ_ClearRecordModified(a[0], a[1], a[2], DictArg(a[3])));
                         }};
  // Prints nothing and exits with 0 in each case, so the exit status does not tell whether there
  // was such a record. The same goes for remove-trial and remove-image.
  ops["remove-record"] = {4, "SERVER USER PROJECT RECORD", [](const QStringList& a) {
                            ZAZ_RemoveRecord(a[0], a[1], a[2], DictArg(a[3]));
                            return 0;
                          }};
  ops["records"] = {2, "JSON ONLY_MODIFIED", [](const QStringList& a) {
                      // Records have a JSON writer of their own in the store, which is used here
                      // in place of ListJson; images are handled the same way below.
                      Print(ZAZ_GetRecordListJson(ZAZ_GetRecordList(Arg(a[0]), a[1].toInt() != 0)));
                      return 0;
                    }};
  ops["trial-contents"] = {1, "JSON", [](const QStringList& a) {
                             Print(ListJson(ZAZ_GetTrialContentList(Arg(a[0]))));
                             return 0;
                           }};
  ops["trial-key"] = {1, "TRIAL_CONTENT", [](const QStringList& a) {
                        Line("key", ZAZ_GetTrialContentKey(DictArg(a[0])));
                        return 0;
                      }};
  ops["trial-record"] = {
      5, "SERVER USER PROJECT TRIAL_CONTENT SUBJECT", [entry](const QStringList& a) {
        return entry(
            ZAZ_GetTrialRecordByTrialContent(a[0], a[1], a[2], DictArg(a[3]), DictArg(a[4])));
      }};
  using TrialAdd = ZAZ_Dict (*)(const QString&, const QString&, const QString&, const QString&,
                                const ZAZ_Dict&, const ZAZ_Dict&);
  // Three operations that take the same arguments and differ only in the function called. A
  // function added here must have exactly the TrialAdd signature.
  const std::pair<const char*, TrialAdd> adds[] = {{"check-add-trial", ZAZ_CheckAddTrialRecord},
                                                   {"append-trial", ZAZ_AppendTrialRecord},
                                                   {"redo-trial", ZAZ_RedoTrialRecord}};
  for (const auto& add : adds) {
    // The pointer is copied out because `add` refers into a local array that is gone by the time
    // the operation runs.
    TrialAdd run = add.second;
    ops[add.first] = {6, "SERVER USER PROJECT TC_ID TRIAL_CONTENT SUBJECT",
                      [entry, run](const QStringList& a) {
                        return entry(run(a[0], a[1], a[2], a[3], DictArg(a[4]), DictArg(a[5])));
                      }};
  }
  ops["update-trial"] = {
      5, "SERVER USER PROJECT RECORD COMPLETED", [entry](const QStringList& a) {
        return entry(ZAZ_UpdateTrialRecord(a[0], a[1], a[2], DictArg(a[3]), a[4].toInt() != 0));
      }};
  ops["clear-trial"] = {
      4, "SERVER USER PROJECT RECORD", [entry](const QStringList& a) {
        return entry(ZAZ_ClearTrialRecordModified(a[0], a[1], a[2], DictArg(a[3])));
      }};
  ops["remove-trial"] = {4, "SERVER USER PROJECT RECORD", [](const QStringList& a) {
                           ZAZ_RemoveTrialRecord(a[0], a[1], a[2], DictArg(a[3]));
                           return 0;
                         }};
  ops["work-filled"] = {
      5, "SERVER USER PROJECT DM_ID CONTENT", [](const QStringList& a) {
        // The answer is in the printed value: "filled=0" also exits with 0.
        Line("filled", ZAZ_IsWorkContentFilled(a[0], a[1], a[2], a[3], DictArg(a[4])) ? "1" : "0");
        return 0;
      }};
  ops["add-image"] = {
      7, "SERVER USER PROJECT TC_ID SUBJECT TRIAL_RECORD IMAGE", [entry](const QStringList& a) {
        // The last argument goes to the store as it stands. It does not pass through Arg, so a
        // leading "@" there does not read a file.
        return entry(
            ZAZ_AddImageRecord(a[0], a[1], a[2], a[3], DictArg(a[4]), DictArg(a[5]), a[6]));
      }};
  ops["images"] = {4, "JSON SUBJECT TRIAL_RECORD ONLY_MODIFIED", [](const QStringList& a) {
                     // The subject and the trial record are dictionaries, so text that is no JSON
                     // object reaches the list call as an empty one.
                     Print(ZAZ_GetImageRecordListJson(ZAZ_GetImageRecordList(
                         Arg(a[0]), DictArg(a[1]), DictArg(a[2]), a[3].toInt() != 0)));
                     return 0;
                   }};
  ops["update-image"] = {4, "SERVER USER PROJECT IMAGE_RECORD", [entry](const QStringList& a) {
                           return entry(ZAZ_UpdateImageRecord(a[0], a[1], a[2], DictArg(a[3])));
                         }};
  ops["clear-image"] = {
      4, "SERVER USER PROJECT IMAGE_RECORD", [entry](const QStringList& a) {
        return entry(ZAZ_ClearImageRecordModified(a[0], a[1], a[2], DictArg(a[3])));
      }};
  ops["remove-image"] = {4, "SERVER USER PROJECT IMAGE_RECORD", [](const QStringList& a) {
                           ZAZ_RemoveImageRecord(a[0], a[1], a[2], DictArg(a[3]));
                           return 0;
                         }};
  return ops;
}

}  // namespace

// Looks the operation up, runs it inside an application object of its own and returns the exit
// status. `args` starts with the operation's name, as main has already taken off the word "store".
int ZazcliStore(const QStringList& args, const QString& appFolder) {
  std::map<std::string, StoreOp> ops = StoreOperations();
  // An empty list is treated as an unknown name, so args[0] is not read when it does not exist.
  auto op = args.isEmpty() ? ops.end() : ops.find(args[0].toStdString());
  // One word is the name: "form S U P C V" has six, which leaves the five that form wants. The
  // lookup is tested first, since op->second must not be read at the end of the map.
  if (op == ops.end() || args.size() - 1 != op->second.args) {
    fprintf(stderr, "usage: zazcli [--app-folder DIR] store OPERATION ARG...\noperations:\n");
    for (const auto& o : ops) fprintf(stderr, "  %s %s\n", o.first.c_str(), o.second.usage);
    // Returns before the application is created, so there is nothing to destroy.
    return 2;
  }
  QString folder = appFolder;
  CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), folder);
  // The application makes its data folder; the store never does.
  const QString appData = RF_GetAppDataDir();
  // Must come after Create, as the folder is asked of the running application, and before the
  // operation that may write into it. mkpath makes missing parents too and accepts a folder that
  // already exists.
  if (!appData.isEmpty()) QDir().mkpath(appData);
  // The name is taken off, so a[0] in the functions above is the first argument after it.
  const int result = op->second.run(args.mid(1));
  // Sends the buffered output out before the application is taken down.
  fflush(stdout);
  CRF_App::Destroy();
  // 0 or 1 from the operation, passed on by main as the exit status. Unlike the server operations,
  // no "result=" line is printed.
  return result;
}
