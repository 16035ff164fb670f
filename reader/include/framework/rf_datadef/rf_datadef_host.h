// What updates of the DataSpec configuration ask of the reader that holds
// it (the reader core implements it).
#ifndef RF_DATADEF_HOST_H
#define RF_DATADEF_HOST_H

class CRF_DataSpecConfig;

// The holder of the configuration that updates apply to (the reader).
class IRF_DataSpecHost {
 public:
  virtual ~IRF_DataSpecHost() {}
  virtual CRF_DataSpecConfig* GetDataSpecConfig() const = 0;
};

#endif  // RF_DATADEF_HOST_H
