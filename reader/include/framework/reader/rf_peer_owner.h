// Who owns the other end of a loop-back TCP connection, so that a local
// server can tell a program of its own user from another user's. The
// kernel is asked for the one socket by its addresses (sock_diag), at a
// cost that does not grow with the number of sockets; where it cannot be
// asked, its tables of every TCP socket (/proc/net/tcp and tcp6) are read.
#ifndef RF_PEER_OWNER_H
#define RF_PEER_OWNER_H

#include <QByteArray>
#include <QHostAddress>

class IRF_PeerOwner {
 public:
  virtual ~IRF_PeerOwner() {}
  // The uid owning the socket whose own end is `from`:`fromPort` and whose
  // other end is `to`:`toPort`; false when no such socket is listed.
  virtual bool OwnerOf(const QHostAddress& from, quint16 fromPort, const QHostAddress& to,
                       quint16 toPort, uint* uid) = 0;
};

// The lookup in use: the kernel's tables unless a test installed another
// (not owned; null restores the kernel's).
IRF_PeerOwner* RF_GetPeerOwner();
void RF_SetPeerOwner(IRF_PeerOwner* owner);

// The same lookup in the text of one table (the format of /proc/net/tcp or
// /proc/net/tcp6); IPv4 addresses mapped into IPv6 match their IPv4 form.
bool RF_FindSocketOwner(const QByteArray& table, const QHostAddress& from, quint16 fromPort,
                        const QHostAddress& to, quint16 toPort, uint* uid);

#endif  // RF_PEER_OWNER_H
