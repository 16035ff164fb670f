// Places held for services of layers that are not built yet: the
// data-specification and dictionary configurations and the seal store.
// Each offers just the calls the reader makes of it; the real classes
// replace them.
#ifndef RF_STAND_INS_H
#define RF_STAND_INS_H

#include "framework/rf_docmodel.h"

class CRF_Reader;

class CRF_DataSpecConfig {
 public:
  static CRF_DataSpecConfig* Create() { return new CRF_DataSpecConfig(); }
  // Forgets every data specification and script.
  void Clear() { ++m_nClears; }
  int CountClears() const { return m_nClears; }

 private:
  int m_nClears = 0;
};

class CRF_DictConfig {
 public:
  CRF_DictConfig() { ++s_nLive; }
  ~CRF_DictConfig() { --s_nLive; }
  // Configurations alive in the process, for leak checks.
  static int CountLive() { return s_nLive; }

 private:
  static int s_nLive;
};

class CRF_SealStore {
 public:
  static CRF_SealStore* Create(CRF_Reader* reader) { return new CRF_SealStore(reader); }
  void RefreshSeals() { ++m_nRefreshes; }
  // Forgets every cached seal and token password.
  void ClearAllPasswordsCache() { ++m_nPasswordClears; }
  int CountRefreshes() const { return m_nRefreshes; }
  int CountPasswordClears() const { return m_nPasswordClears; }

 private:
  explicit CRF_SealStore(CRF_Reader* reader) : m_pReader(reader) {}
  CRF_Reader* m_pReader;
  int m_nRefreshes = 0;
  int m_nPasswordClears = 0;
};

#endif  // RF_STAND_INS_H
