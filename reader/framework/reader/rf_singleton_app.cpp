#include "framework/reader/rf_singleton_app.h"

#include <unistd.h>

#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>
#include <QWidget>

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
  QLocalSocket socket;
  socket.connectToServer(m_ServerName, QIODevice::ReadWrite);
  if (socket.waitForConnected(500)) {
    m_bRunning = true;
    QStringList args = arguments();
    QString message = args.size() >= 2 ? args.last() : QString();
    QTextStream stream(&socket);
    stream << message;
    stream.flush();
    socket.waitForBytesWritten(30000);
    socket.close();
    return;
  }
  newLocalServer();
}

void SingletonApplication::newLocalServer() {
  m_pLocalServer = new QLocalServer(this);
  // Only this user may connect: another user's start must not raise (or
  // hand arguments to) this user's window.
  m_pLocalServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(m_pLocalServer, &QLocalServer::newConnection, this,
          &SingletonApplication::newLocalConnection);
  if (m_pLocalServer->listen(m_ServerName)) return;
  if (m_pLocalServer->serverError() == QAbstractSocket::AddressInUseError) {
    // Nobody answered above, so the name is a left-over of a crashed run.
    QLocalServer::removeServer(m_ServerName);
    if (m_pLocalServer->listen(m_ServerName)) return;
  }
  qDebug() << "SingletonApplication: cannot listen:" << m_pLocalServer->errorString();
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
