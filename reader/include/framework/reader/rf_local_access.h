// Who may talk to the client's local WebSocket servers (the web channel and
// the relay): they listen on the loop-back address only, a browser must come
// from the trial's site, any other program must show the session token, and
// either must run as the client's own user.
#ifndef RF_LOCAL_ACCESS_H
#define RF_LOCAL_ACCESS_H

#include <QByteArray>
#include <QString>
#include <QUrl>

class QHostAddress;
class QWebSocket;

class CRF_LocalAccess {
 public:
  // Makes a fresh random token and writes it, readable by the owner only, to
  // TokenPath(). False when the file could not be written (no program can
  // then connect, browsers of the allowed origin still can).
  static bool CreateSessionToken();
  static QString TokenPath();
  static QString GetSessionToken();
  // The origin a browser client must come from ("scheme://host[:port]"),
  // taken from the shell's `server` address; empty allows no browser.
  static void SetAllowedOrigin(const QUrl& server);
  static QString GetAllowedOrigin();
  static QString OriginOf(const QUrl& url);
  // Equal texts, compared in time that does not depend on where they differ.
  static bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);
  // The decision for a new connection: a browser (with an Origin header)
  // from the allowed origin, or a client without Origin carrying ?token=.
  static bool IsAllowed(const QString& origin, const QUrl& requestUrl);
  // True when the connection's other end is a socket of this process's
  // user (an Origin header or a token proves nothing about who sent it).
  static bool IsSameUser(QWebSocket* socket);
  // The same for the connection from `peer`:`peerPort` to `local`:`localPort`
  // (known from the accept on, before any byte of it is read).
  static bool IsSameUser(const QHostAddress& peer, quint16 peerPort, const QHostAddress& local,
                         quint16 localPort);
  // Checks the socket; a refused one is closed with the policy-violation
  // code (1008) and false comes back.
  static bool Admit(QWebSocket* socket);
};

#endif  // RF_LOCAL_ACCESS_H
