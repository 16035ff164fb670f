// Places held for services of layers that are not built yet: the
// DataSpec configuration; the seal store lives in rf_seal.h.
// Each offers just the calls the reader makes of it; the real classes
// replace them.
#ifndef RF_STAND_INS_H
#define RF_STAND_INS_H

#include "framework/rf_docmodel.h"
#include "framework/rf_formconfig.h"
#include "framework/rf_seal.h"

class CRF_Reader;

class CRF_DataSpecConfig {
 public:
  static CRF_DataSpecConfig* Create() { return new CRF_DataSpecConfig(); }
  // Forgets every DataSpec and script.
  void Clear() { ++m_nClears; }
  int CountClears() const { return m_nClears; }

 private:
  int m_nClears = 0;
};

#endif  // RF_STAND_INS_H
