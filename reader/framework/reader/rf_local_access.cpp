/*
 * Decides which WebSocket connections may drive the client. A connection that names an origin must
 * come from the allowed site, one without must carry the session token, and both must belong to
 * the user running this process. The token and the allowed origin are shared under one lock; while
 * either is unset, the connections that depend on it are refused.
 */
#include "framework/reader/rf_local_access.h"

#include <mutex>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include "framework/base/rf_file.h"
#include "framework/reader/rf_peer_owner.h"

namespace {
std::mutex g_AccessLock;
QByteArray g_Token;
QString g_AllowedOrigin;
}  // namespace

QString CRF_LocalAccess::TokenPath() {
  return RF_GetAppDataDir() + QStringLiteral("/session_token");
}

// Eight random 32-bit words become 64 hex digits, which pass through a URL query unchanged. The
// token in memory is replaced first, so a false return concerns the file only: the new token
// already counts in IsAllowed.
bool CRF_LocalAccess::CreateSessionToken() {
  quint32 words[8];
  QRandomGenerator::system()->fillRange(words);
  QByteArray token = QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
  {
    std::lock_guard<std::mutex> lock(g_AccessLock);
    g_Token = token;
  }
  QString path = TokenPath();
  QDir().mkpath(QFileInfo(path).absolutePath());
  // NewOnly fails on an existing file, so the previous token file has to go first.
  QFile::remove(path);
  QFile file(path);
  // The permissions are set before the token is written, so it is never
  // readable by others, not even for a moment.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    file.close();
    QFile::remove(path);
    return false;
  }
  bool written = file.write(token) == token.size();
  file.close();
  return written;
}

QString CRF_LocalAccess::GetSessionToken() {
  std::lock_guard<std::mutex> lock(g_AccessLock);
  return QString::fromLatin1(g_Token);
}

// Gives equal origins equal text: https with port 443 and https with no port (-1) come out the
// same, while port 8443 is kept. Path and query are dropped, and a URL without a host gives an
// empty string.
QString CRF_LocalAccess::OriginOf(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return QString();
  QString origin = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
  int port = url.port();
  bool defaultPort = (url.scheme() == QLatin1String("http") && port == 80) ||
                     (url.scheme() == QLatin1String("https") && port == 443);
  if (port >= 0 && !defaultPort) origin += QLatin1Char(':') + QString::number(port);
  return origin;
}

void CRF_LocalAccess::SetAllowedOrigin(const QUrl& server) {
  std::lock_guard<std::mutex> lock(g_AccessLock);
  g_AllowedOrigin = OriginOf(server);
}

QString CRF_LocalAccess::GetAllowedOrigin() {
  std::lock_guard<std::mutex> lock(g_AccessLock);
  return g_AllowedOrigin;
}

// Goes through all bytes even after a difference, so the time taken does not tell how much of the
// token matched.
bool CRF_LocalAccess::ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (int i = 0; i < a.size(); ++i)
    diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

bool CRF_LocalAccess::IsAllowed(const QString& origin, const QUrl& requestUrl) {
  // The lock is not recursive: calling GetSessionToken or GetAllowedOrigin from here would
  // deadlock, hence the direct reads.
  std::lock_guard<std::mutex> lock(g_AccessLock);
  // A token does not help a connection that names an origin. The test for an empty allowed origin
  // matters because an unparsable origin also becomes empty and would otherwise match.
  if (!origin.isEmpty()) {
    // A browser page: only the trial's own site may drive the client.
    return !g_AllowedOrigin.isEmpty() && OriginOf(QUrl(origin)) == g_AllowedOrigin;
  }
  if (g_Token.isEmpty()) return false;
  QByteArray given = QUrlQuery(requestUrl).queryItemValue(QStringLiteral("token")).toLatin1();
  return ConstantTimeEquals(given, g_Token);
}

bool CRF_LocalAccess::IsSameUser(QWebSocket* socket) {
  return IsSameUser(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                    socket->localPort());
}

bool CRF_LocalAccess::IsSameUser(const QHostAddress& peer, quint16 peerPort,
                                 const QHostAddress& local, quint16 localPort) {
  uint uid = 0;
  // A socket the tables do not list (gone already, or not a TCP one) is
  // refused like another user's.
  if (!RF_GetPeerOwner()->OwnerOf(peer, peerPort, local, localPort, &uid)) return false;
  return uid == static_cast<uint>(geteuid());
}

// On refusal the socket is closed but not deleted; that is left to the caller.
bool CRF_LocalAccess::Admit(QWebSocket* socket) {
  if (IsAllowed(socket->origin(), socket->requestUrl()) && IsSameUser(socket)) return true;
  socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not allowed"));
  return false;
}
