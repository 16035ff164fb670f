// The SQLite connection of one database file (the auto-save records). One
// Qt connection per file: a second engine for the same file shares it.
#ifndef RF_SQLITE_ENGINE_H
#define RF_SQLITE_ENGINE_H

#include <QSqlDatabase>
#include <QString>

class CRF_SqliteEngine {
 public:
  // Opens the file, creating it when missing; IsOpen tells whether it worked.
  explicit CRF_SqliteEngine(const QString& path);
  // Closes the connection when no other engine uses it.
  ~CRF_SqliteEngine();

  bool IsOpen() const;
  const QString& GetPath() const { return m_Path; }
  QSqlDatabase GetDatabase() const;

 private:
  CRF_SqliteEngine(const CRF_SqliteEngine&) = delete;
  CRF_SqliteEngine& operator=(const CRF_SqliteEngine&) = delete;

  QString m_Path;
  QString m_ConnectionName;
};

#endif  // RF_SQLITE_ENGINE_H
