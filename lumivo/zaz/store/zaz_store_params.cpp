// What the store hands a form: its file parameters and its global data.
#include <json/json.h>

#include <cstdlib>

#include "zaz/store/zaz_store.h"

namespace {

enum Source : int { kProject, kCentre, kGroup, kSubject, kRecord };
enum Conversion : int { kText, kClock, kSixtieths };

struct Member {
  const char* name;
  Source source;
  const char* key;
  Conversion conversion;
};

const Member kGlobalData[] = {
    {"dm_AD", kSubject, "AD", kText},
    {"dm_ADDRESS", kSubject, "address", kText},
    {"dm_AGE", kSubject, "AGE", kText},
    {"dm_AgreementDate", kSubject, "agreement_date", kText},
    {"dm_AgreementTime", kSubject, "agreement_time", kText},
    {"dm_BMI", kSubject, "BMI", kText},
    {"dm_BRTHDAT", kSubject, "BRTHDAT", kText},
    {"dm_COMPDAT", kSubject, "complete_date", kText},
    {"dm_COMPSTUS", kSubject, "COMPSTUS", kText},
    {"dm_DosingGroup", kSubject, "gcp_dosing_group_name", kText},
    {"dm_DosingPeriod", kRecord, "period_name", kText},
    {"dm_DosingTime", kSubject, "gcp_dosing_time", kText},
    {"dm_DosingType", kSubject, "gcp_dosing_type", kText},
    {"dm_ETHNIC", kSubject, "ETHNIC", kText},
    {"dm_ETHNICOTH", kSubject, "ETHNICOTH", kText},
    {"dm_FILTERSTUS", kSubject, "filter_abnormal", kText},
    {"dm_HXID", kSubject, "HXID", kText},
    {"dm_ID", kSubject, "id_card", kText},
    {"dm_MARRIAGE", kSubject, "MARRIAGE", kText},
    {"dm_NAME", kSubject, "NAME", kText},
    {"dm_PATIENTNO", kSubject, "PATIENTNO", kText},
    {"dm_PHONE", kSubject, "phone", kText},
    {"dm_PeriodIndex", kRecord, "period", kText},
    {"dm_SEX", kSubject, "SEX", kText},
    {"dm_SUBINI", kSubject, "SUBJID", kText},
    {"dm_SUBJIN", kSubject, "SUBJIN", kText},
    {"dm_SUBSCID", kSubject, "FILTERID", kText},
    {"dm_TrialGroup", kGroup, "", kText},
    {"dm_VISITNAME", kRecord, "VISITNAME", kText},
    {"dm_VISITNUM", kRecord, "VISITNUM", kText},
    {"dm_VOCATION", kSubject, "VOCATION", kText},
    {"file_BatchIndex", kRecord, "batch_index", kText},
    {"file_DosingPeriod", kRecord, "period_name", kText},
    {"file_DosingSequence", kRecord, "sequence_name", kText},
    {"file_PeriodIndex", kRecord, "period", kText},
    {"file_RecordIndex", kRecord, "gcp_record_type", kText},
    {"file_RecordType", kRecord, "gcp_record_type", kText},
    {"file_SequenceIndex", kRecord, "sequence", kText},
    {"file_SequenceTime", kRecord, "time_spot", kClock},
    {"file_TimeWindow", kRecord, "time_window", kSixtieths},
    {"file_VISITNAME", kRecord, "VISITNAME", kText},
    {"file_VISITNUM", kRecord, "VISITNUM", kText},
    {"prj_AgreementVer", kProject, "agreement_version", kText},
    {"prj_CENTID", kCentre, "CENTID", kText},
    {"prj_CENTNAME", kCentre, "CENTNAME", kText},
    {"prj_INVID", kProject, "INVID", kText},
    {"prj_PLANID", kProject, "PLANID", kText},
    {"prj_PLANVER", kProject, "PLANVER", kText},
    {"prj_PLANVERDAT", kProject, "PLANVERDAT", kText},
    {"prj_SITEID", kProject, "SITEID", kText},
    {"prj_SPONSOR", kProject, "SPONSOR", kText},
    {"prj_STUDNAME", kProject, "STUDNAME", kText},
    {"prj_STUDYID", kProject, "STUDYID", kText},
};

const Member kFileParams[] = {
    {"project_id", kProject, "project_id", kText},
    {"dm_id", kRecord, "dm_id", kText},
    {"ps_id", kRecord, "ps_id", kText},
    {"taid", kRecord, "taid", kText},
    {"STUDNAME", kProject, "STUDNAME", kText},
    {"STUDYID", kProject, "STUDYID", kText},
    {"PLANID", kProject, "PLANID", kText},
    {"CENTID", kCentre, "CENTID", kText},
    {"CENTNAME", kCentre, "CENTNAME", kText},
    {"SITEID", kProject, "SITEID", kText},
    {"FILTERID", kSubject, "FILTERID", kText},
    {"random_number", kSubject, "random_number", kText},
    {"SUBJID", kSubject, "SUBJID", kText},
    {"VISITNUM", kRecord, "VISITNUM", kText},
    {"VISITNAME", kRecord, "VISITNAME", kText},
    {"form_type", kRecord, "gcp_form_type", kText},
    {"record_type", kRecord, "gcp_record_type", kText},
    {"record_ext", kRecord, "gcp_record_ext", kText},
    {"period", kRecord, "period", kText},
    {"period_name", kRecord, "period_name", kText},
    {"sequence", kRecord, "sequence", kText},
    {"sequence_name", kRecord, "sequence_name", kText},
    {"centralized_sampling", kRecord, "centralized_sampling", kText},
};

struct Sources {
  const ZAZ_Dict& project;
  const ZAZ_Dict& centre;
  const QString& group;
  const ZAZ_Dict& subject;
  ZAZ_Dict& record;
};

QVariant ValueOf(const Member& m, Sources& s) {
  const QString key = QLatin1String(m.key);
  switch (m.source) {
    case kProject:
      return s.project.value(key);
    case kCentre:
      return s.centre.value(key);
    case kGroup:
      return s.group;
    case kSubject:
      return s.subject.value(key);
    case kRecord:
      return s.record[key];  // a missing key is added, empty, as callers expect
  }
  return QVariant();
}

QString Convert(const QVariant& value, Conversion conversion) {
  if (conversion == kText) return value.toString();
  const int n = value.toInt();
  if (conversion == kSixtieths) return QString::number(n / 60);
  // A negative time keeps one sign in front: -61 is "-01:01".
  const int magnitude = std::abs(n);
  return QString::asprintf("%s%02d:%02d", n < 0 ? "-" : "", magnitude / 60, magnitude % 60);
}

}  // namespace

QMap<QString, QString> ZAZ_MakeFileParams(const ZAZ_Dict& project, const ZAZ_Dict& centre,
                                          const QString& trialGroup, const ZAZ_Dict& subject,
                                          ZAZ_Dict& trialRecord) {
  Sources s{project, centre, trialGroup, subject, trialRecord};
  QMap<QString, QString> out;
  for (const Member& m : kFileParams)
    out.insert(QLatin1String(m.name), Convert(ValueOf(m, s), m.conversion));
  return out;
}

QByteArray ZAZ_MakeGlobalDataJson(const ZAZ_Dict& project, const ZAZ_Dict& centre,
                                  const QString& trialGroup, const ZAZ_Dict& subject,
                                  ZAZ_Dict& trialRecord) {
  Sources s{project, centre, trialGroup, subject, trialRecord};
  Json::Value root(Json::objectValue);
  for (const Member& m : kGlobalData)
    root[m.name] = Convert(ValueOf(m, s), m.conversion).toUtf8().toStdString();
  return ZAZ_WriteJson(root);
}
