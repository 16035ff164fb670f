#include "framework/reader/rf_singleton_app.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDebug>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QWidget>

#include "framework/reader/rf_instance_socket.h"

SingletonApplication::SingletonApplication(bool multipleInstances, int& argc, char** argv)
    : QApplication(argc, argv),
      m_bRunning(false),
      m_pLocalServer(nullptr),
      m_ServerName(ServerName()) {
  if (!multipleInstances) initLocalConnection();
}

SingletonApplication::~SingletonApplication() = default;

QString SingletonApplication::ServerName() {
  return QStringLiteral("qv_zaz_client-%1").arg(static_cast<qulonglong>(getuid()));
}

QString SingletonApplication::ServerPath() const {
  return m_pLocalServer && m_pLocalServer->isListening() ? m_pLocalServer->fullServerName()
                                                         : QString();
}

void SingletonApplication::initLocalConnection() {
  m_bRunning = false;
  RF_InstanceSocketPlace place = RF_InstanceSocketPlaceHere(m_ServerName);
  if (place.path.isEmpty()) {
    m_GuardError = place.error;
    return;
  }
  m_ServerName = place.path;
  // Starts at the same moment take turns: otherwise both could miss each
  // other and listen, the later one putting its socket over the earlier's.
  int lock = open(QFile::encodeName(m_ServerName + QStringLiteral(".lock")).constData(),
                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  while (lock >= 0 && flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (!handOver()) newLocalServer();
  if (lock >= 0) close(lock);
}

bool SingletonApplication::handOver() {
  QLocalSocket socket;
  socket.connectToServer(m_ServerName, QIODevice::ReadWrite);
  if (!socket.waitForConnected(500)) return false;
  m_bRunning = true;
  QStringList args = arguments();
  QString message = args.size() >= 2 ? args.last() : QString();
  QTextStream stream(&socket);
  stream << message;
  stream.flush();
  socket.waitForBytesWritten(30000);
  socket.close();
  return true;
}

void SingletonApplication::newLocalServer() {
  m_pLocalServer = new QLocalServer(this);
  // Only this user may connect: another user's start must not raise (or
  // hand arguments to) this user's window.
  m_pLocalServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_pLocalServer, &QLocalServer::newConnection, this,
          &SingletonApplication::newLocalConnection);
  if (!m_pLocalServer->listen(m_ServerName) &&
      m_pLocalServer->serverError() == QAbstractSocket::AddressInUseError) {
    // A start at the same moment may have just taken the name: ask once more
    // before treating it as the left-over of a crashed run.
    if (handOver()) return;
    QLocalServer::removeServer(m_ServerName);
    m_pLocalServer->listen(m_ServerName);
  }
  if (m_pLocalServer->isListening()) {
    qDebug().noquote() << "SingletonApplication: listening on" << m_ServerName;
    return;
  }
  m_GuardError =
      QStringLiteral("cannot listen on %1: %2").arg(m_ServerName, m_pLocalServer->errorString());
  delete m_pLocalServer;
  m_pLocalServer = nullptr;
}

void SingletonApplication::newLocalConnection() {
  QLocalSocket* socket = m_pLocalServer->nextPendingConnection();
  if (!socket) return;
  socket->waitForReadyRead(1000);
  delete socket;
  if (!m_pWindow) return;
  m_pWindow->raise();
  m_pWindow->activateWindow();
  m_pWindow->setWindowState((m_pWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  m_pWindow->show();
}
#include "framework/reader/moc_rf_singleton_app.cpp"
