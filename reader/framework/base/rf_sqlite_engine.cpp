#include "framework/base/rf_sqlite_engine.h"

#include <mutex>

#include <QFileInfo>
#include <QHash>

namespace {

// Engines per connection, so that the last one to go closes it.
std::mutex g_usersLock;
QHash<QString, int> g_users;

QString ConnectionNameOf(const QString& path) {
  return QStringLiteral("rf_sqlite:") + QFileInfo(path).absoluteFilePath();
}

}  // namespace

CRF_SqliteEngine::CRF_SqliteEngine(const QString& path)
    : m_Path(path), m_ConnectionName(ConnectionNameOf(path)) {
  std::lock_guard<std::mutex> lock(g_usersLock);
  if (!QSqlDatabase::contains(m_ConnectionName)) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_ConnectionName);
    db.setDatabaseName(path);
    db.open();
  }
  ++g_users[m_ConnectionName];
}

CRF_SqliteEngine::~CRF_SqliteEngine() {
  std::lock_guard<std::mutex> lock(g_usersLock);
  if (--g_users[m_ConnectionName] > 0) return;
  g_users.remove(m_ConnectionName);
  {
    QSqlDatabase db = QSqlDatabase::database(m_ConnectionName, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(m_ConnectionName);
}

bool CRF_SqliteEngine::IsOpen() const { return GetDatabase().isOpen(); }

QSqlDatabase CRF_SqliteEngine::GetDatabase() const {
  return QSqlDatabase::database(m_ConnectionName, false);
}
