// One record's clinical variables in memory: the global data (flat named
// texts), the subjects (one flat set each) and the SAS data (domain ->
// record -> item -> field), filled from JSON and given back as JSON, with
// lookups by variable path and the not-applicable / may-stay-empty /
// missing tests of a SAS field. Bad input is skipped, nothing is reported.
#ifndef RF_GLOBALVARSET_H
#define RF_GLOBALVARSET_H

#include <json/value.h>

#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "vx/vx_string.h"

// A SAS item of the index: "record", "visit" and "sequence".
typedef QMap<QString, QString> CRF_SASItem;

// Orders by record, then visit, then sequence, each read as a base-10
// integer (anything else reads as 0), so record "9" comes before "10".
bool sas_item_compare(const CRF_SASItem& a, const CRF_SASItem& b);

// True when an element of `list` equals `text` (case-sensitive).
bool RF_StringList_Exist(const QStringList& list, const QString& text);

class CRF_GlobalVarSet {
 public:
  typedef QMap<QString, QVariant> FieldMap;  // field name -> QString or QStringList
  typedef QMap<QString, FieldMap> ItemMap;   // item key ("visit_sequence") -> fields
  typedef QMap<QString, ItemMap> RecordMap;  // record key -> items
  typedef QMap<QString, RecordMap> SASTree;  // domain -> records

  CRF_GlobalVarSet();
  ~CRF_GlobalVarSet();
  CRF_GlobalVarSet(const CRF_GlobalVarSet&) = delete;
  CRF_GlobalVarSet& operator=(const CRF_GlobalVarSet&) = delete;

  static CRF_GlobalVarSet* Create();
  // An object with "global_data", "subject_data" and "sas_data"; null for a
  // null or empty text, text that does not parse or a root that is not an
  // object. `length` -1: zero-terminated.
  static CRF_GlobalVarSet* LoadFromJson(const char* text, int length);

  void SetGlobalData(const Json::Value& value);
  void SetSubjectData(const Json::Value& value);
  void SetSASData(const Json::Value& value);
  // Empty text or text that does not parse: nothing changes.
  void SetGlobalDataJson(const QString& json);
  void SetSubjectDataJson(const QString& json);
  void SetSASDataJson(const QString& json);
  QString GetGlobalDataJson() const;
  QString GetSubjectDataJson() const;
  QString GetSASDataJson() const;
  void ClearGlobalData();
  void ClearSubjectData();
  void ClearSASData();

  void SetGlobalVar(const QString& name, const QString& value);
  // A name not present is added with an empty text.
  QString GetGlobalVar(const QString& name);

  const QMap<QString, QString>& GlobalData() const { return m_GlobalData; }
  const QVector<QMap<QString, QString>>& SubjectData() const { return m_SubjectData; }
  const SASTree& SASData() const { return m_SASTree; }
  const QMap<QString, QList<CRF_SASItem>>& SASItemIndex() const { return m_SASIndex; }

  // Path: "NAME" (global data), "DOMAIN/FIELD" or "DOMAIN/VISIT/SEQ/FIELD".
  // Where record, visit or sequence are not given they come from the global
  // variables file_RecordIndex, file_VISITNUM and file_SequenceIndex (read
  // through GetGlobalVar, so they are added when absent); domain "DM"
  // always reads record "0". Outputs are written only on success.
  bool __FindGlobalVar(const QString& path, QString& value);
  bool __FindGlobalVarInGlobalData(const QString& name, QString& value) const;
  bool __FindGlobalVarInSASData(const QString& domain, const QString& record, const QString& visit,
                                const QString& sequence, const QString& field, QString& value);
  bool __IsFieldNAInSASData(const QString& domain, const QString& record, const QString& visit,
                            const QString& sequence, const QString& field);
  bool __IsFieldAllowEmptyInSASData(const QString& domain, const QString& record,
                                    const QString& visit, const QString& sequence,
                                    const QString& field);
  bool __IsFieldMissingInSASData(const QString& domain, const QString& record, const QString& visit,
                                 const QString& sequence, const QString& field);

  bool FindGlobalVar(const vx_wstring& path, vx_wstring& value);
  bool FindGlobalVarInGlobalData(const vx_wstring& name, vx_wstring& value);
  bool FindGlobalVarInSASData(const vx_wstring& domain, const vx_wstring& record,
                              const vx_wstring& visit, const vx_wstring& sequence,
                              const vx_wstring& field, vx_wstring& value);
  bool IsFieldNAInSASData(const vx_wstring& domain, const vx_wstring& record,
                          const vx_wstring& visit, const vx_wstring& sequence,
                          const vx_wstring& field);
  bool IsFieldAllowEmptyInSASData(const vx_wstring& domain, const vx_wstring& record,
                                  const vx_wstring& visit, const vx_wstring& sequence,
                                  const vx_wstring& field);
  bool IsFieldMissingInSASData(const vx_wstring& domain, const vx_wstring& record,
                               const vx_wstring& visit, const vx_wstring& sequence,
                               const vx_wstring& field);

 private:
  // The item's fields, or null when domain, record or item is not there.
  const FieldMap* ResolveItem(const QString& domain, const QString& record, const QString& visit,
                              const QString& sequence, const QString& field);

  QRecursiveMutex m_Lock;
  QMap<QString, QString> m_GlobalData;
  QVector<QMap<QString, QString>> m_SubjectData;
  SASTree m_SASTree;
  QMap<QString, QList<CRF_SASItem>> m_SASIndex;
};

#endif  // RF_GLOBALVARSET_H
