#include "framework/reader/rf_peer_owner.h"

#include <errno.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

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

// The address in the form the kernel keeps for `family`: 4 bytes for
// AF_INET, 16 (an IPv4 one mapped) for AF_INET6. False when it has none.
bool AddressBytes(const QHostAddress& address, int family, quint8 bytes[16]) {
  memset(bytes, 0, 16);
  bool isV4 = false;
  quint32 v4 = address.toIPv4Address(&isV4);
  if (family == AF_INET) {
    if (!isV4) return false;
    v4 = qToBigEndian(v4);
    memcpy(bytes, &v4, 4);
    return true;
  }
  if (isV4) {
    bytes[10] = bytes[11] = 0xFF;
    v4 = qToBigEndian(v4);
    memcpy(bytes + 12, &v4, 4);
    return true;
  }
  if (address.protocol() != QAbstractSocket::IPv6Protocol) return false;
  Q_IPV6ADDR v6 = address.toIPv6Address();
  memcpy(bytes, v6.c, 16);
  return true;
}

enum class Lookup { Found, Absent, Unavailable };

// Asks the kernel (sock_diag) for the one TCP socket of `family` with
// this local and remote end: a lookup by the connection's addresses, so
// its cost does not grow with the number of sockets.
Lookup AskKernel(int family, const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                 quint16 toPort, uint* uid) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message;
  memset(&message, 0, sizeof(message));
  quint8 src[16], dst[16];
  if (!AddressBytes(from, family, src) || !AddressBytes(to, family, dst)) return Lookup::Absent;
  message.header.nlmsg_len = sizeof(message);
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST;
  message.request.sdiag_family = static_cast<quint8>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0u;
  message.request.id.idiag_sport = qToBigEndian(fromPort);
  message.request.id.idiag_dport = qToBigEndian(toPort);
  memcpy(message.request.id.idiag_src, src, 16);
  memcpy(message.request.id.idiag_dst, dst, 16);
  message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

  int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (fd < 0) return Lookup::Unavailable;
  timeval wait = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
  sockaddr_nl kernel;
  memset(&kernel, 0, sizeof(kernel));
  kernel.nl_family = AF_NETLINK;
  Lookup result = Lookup::Unavailable;
  if (sendto(fd, &message, sizeof(message), 0, reinterpret_cast<sockaddr*>(&kernel),
             sizeof(kernel)) == static_cast<ssize_t>(sizeof(message))) {
    alignas(nlmsghdr) char buffer[8192];
    ssize_t got = recv(fd, buffer, sizeof(buffer), 0);
    if (got > 0) {
      int left = static_cast<int>(got);
      // NLMSG_OK compares the header's unsigned length with the int the
      // netlink interface counts in; the macro checks the sign itself.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
      for (nlmsghdr* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left);
           h = NLMSG_NEXT(h, left)) {
#pragma GCC diagnostic pop
        if (h->nlmsg_type == NLMSG_ERROR) {
          const nlmsgerr* error = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
          // No such socket; any other refusal leaves the tables to ask.
          result = (error->error == -ENOENT) ? Lookup::Absent : Lookup::Unavailable;
          break;
        }
        if (h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
          const inet_diag_msg* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
          if (found->id.idiag_sport == message.request.id.idiag_sport &&
              found->id.idiag_dport == message.request.id.idiag_dport &&
              memcmp(found->id.idiag_src, src, family == AF_INET ? 4 : 16) == 0 &&
              memcmp(found->id.idiag_dst, dst, family == AF_INET ? 4 : 16) == 0) {
            *uid = found->idiag_uid;
            result = Lookup::Found;
          } else {
            result = Lookup::Absent;
          }
          break;
        }
      }
    }
  }
  close(fd);
  return result;
}

class CRF_KernelPeerOwner : public IRF_PeerOwner {
 public:
  bool OwnerOf(const QHostAddress& from, quint16 fromPort, const QHostAddress& to, quint16 toPort,
               uint* uid) override {
    // The socket may be an IPv4 one or an IPv6 one on the mapped address.
    bool asked = true;
    for (int family : {AF_INET, AF_INET6}) {
      Lookup found = AskKernel(family, from, fromPort, to, toPort, uid);
      if (found == Lookup::Found) return true;
      if (found == Lookup::Unavailable) asked = false;
    }
    if (asked) return false;
    // Without the kernel's lookup (an old or restricted kernel): its
    // tables, read whole.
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
