// The reader's calls to its server, installed by the application when it is
// made. The reader reaches the network client only through them, so that a
// program that opens and signs documents without an application does not
// load the network library. Null before any application exists; the calls
// themselves fail while none does.
#ifndef RF_SERVER_CALLS_H
#define RF_SERVER_CALLS_H

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include "framework/network/rf_network.h"

class IRF_NetworkHost;
class pdf_datetime;

struct RF_ServerCalls {
  RF_NetworkLimits (*getLimits)();
  bool (*postData)(const QString& url, const QByteArray& body, const QByteArray& contentType,
                   QByteArray& reply);
  int (*getServerTime)(IRF_NetworkHost* reader, const wchar_t* url, pdf_datetime& out);
  QList<QMap<QString, QVariant>> (*getFormClassList)(IRF_NetworkHost* reader, const wchar_t* url);
};

const RF_ServerCalls* RF_GetServerCalls();
void RF_SetServerCalls(const RF_ServerCalls* calls);

#endif  // RF_SERVER_CALLS_H
