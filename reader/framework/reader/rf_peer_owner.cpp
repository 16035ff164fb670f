#include "framework/reader/rf_peer_owner.h"

#include <string.h>

#include <QFile>
#include <QList>
#include <QtEndian>

namespace {

// One end as the kernel prints it: the address as 32-bit words in the
// machine's order ("0100007F" for 127.0.0.1 on x86), ":", the port in hex.
bool ParseEnd(const QByteArray& text, QHostAddress* address, quint16* port) {
  int colon = text.indexOf(':');
  if (colon != 8 && colon != 32) return false;
  bool ok = false;
  uint value = text.mid(colon + 1).toUInt(&ok, 16);
  if (!ok || value > 0xFFFF) return false;
  *port = static_cast<quint16>(value);
  quint8 bytes[16];
  for (int word = 0; word < colon / 8; ++word) {
    quint32 w = text.mid(word * 8, 8).toUInt(&ok, 16);
    if (!ok) return false;
    memcpy(bytes + word * 4, &w, 4);
  }
  if (colon == 8) {
    quint32 v4;
    memcpy(&v4, bytes, 4);
    *address = QHostAddress(qFromBigEndian(v4));
  } else {
    *address = QHostAddress(bytes);
  }
  return true;
}

class CRF_KernelPeerOwner : public IRF_PeerOwner {
 public:
  bool OwnerOf(const QHostAddress& from, quint16 fromPort, const QHostAddress& to, quint16 toPort,
               uint* uid) override {
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
      QFile file(QString::fromLatin1(path));
      // The files are generated as they are read: size() is 0, read all.
      if (!file.open(QIODevice::ReadOnly)) continue;
      if (RF_FindSocketOwner(file.readAll(), from, fromPort, to, toPort, uid)) return true;
    }
    return false;
  }
};

CRF_KernelPeerOwner g_KernelOwner;
IRF_PeerOwner* g_pOwner = nullptr;

}  // namespace

IRF_PeerOwner* RF_GetPeerOwner() { return g_pOwner ? g_pOwner : &g_KernelOwner; }

void RF_SetPeerOwner(IRF_PeerOwner* owner) { g_pOwner = owner; }

bool RF_FindSocketOwner(const QByteArray& table, const QHostAddress& from, quint16 fromPort,
                        const QHostAddress& to, quint16 toPort, uint* uid) {
  const QList<QByteArray> lines = table.split('\n');
  for (const QByteArray& line : lines) {
    // "sl local rem st tx:rx tr:when retrnsmt uid ..."; the header fails
    // to parse and is passed over.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 8) continue;
    QHostAddress local, remote;
    quint16 localPort = 0, remotePort = 0;
    if (!ParseEnd(fields.at(1), &local, &localPort) ||
        !ParseEnd(fields.at(2), &remote, &remotePort))
      continue;
    if (localPort != fromPort || remotePort != toPort ||
        !local.isEqual(from, QHostAddress::ConvertV4MappedToIPv4) ||
        !remote.isEqual(to, QHostAddress::ConvertV4MappedToIPv4))
      continue;
    bool ok = false;
    uint owner = fields.at(7).toUInt(&ok);
    if (!ok) continue;
    *uid = owner;
    return true;
  }
  return false;
}
