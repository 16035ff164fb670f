// What the network's blocking server calls ask of the reader that stands
// above them (the reader core implements it).
#ifndef RF_NETWORK_HOST_H
#define RF_NETWORK_HOST_H

#include <QString>

#include "framework/rf_datadef/rf_datadef_host.h"

class QObject;

// What the blocking server calls hand their results to (the reader): the
// data for scripts and the DataSpec configuration, applied on the thread of
// its GUI context.
class IRF_NetworkHost : public virtual IRF_DataSpecHost {
 public:
  virtual QObject* GetGuiContext() const = 0;
  virtual void SetGlobalDataJson(const QString& json) = 0;
  virtual void SetSubjectDataJson(const QString& json) = 0;
  virtual void SetSASDataJson(const QString& json) = 0;
};

#endif  // RF_NETWORK_HOST_H
