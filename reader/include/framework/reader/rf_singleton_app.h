// The Qt application object that also keeps the client to one instance per
// user: a second start finds the first through a local socket, hands it its
// last argument and ends; the first brings its window to the front. When the
// socket can neither be reached nor listened on, guardError() says why: the
// caller must not run unguarded then, or two clients would fight over their
// ports.
#ifndef RF_SINGLETON_APP_H
#define RF_SINGLETON_APP_H

#include <QApplication>
#include <QPointer>
#include <QString>

class QLocalServer;

class SingletonApplication : public QApplication {
  Q_OBJECT
 public:
  // `multipleInstances` true skips the check (and the listening socket).
  SingletonApplication(bool multipleInstances, int& argc, char** argv);
  ~SingletonApplication() override;

  // True when another instance of this user answered.
  bool isRunning() const { return m_bRunning; }
  // Why this instance could not set up its guard; empty when it listens, when
  // another instance answered, or when several instances are allowed.
  QString guardError() const { return m_GuardError; }
  // The window raised when another start connects.
  void SetActivationWindow(QWidget* window) { m_pWindow = window; }
  QWidget* GetActivationWindow() const { return m_pWindow; }
  // The socket name: the fixed base and the user id, so that users of one
  // machine never meet (the socket file is also readable by its owner only).
  // Its folder: RF_InstanceSocketPlaceHere.
  static QString ServerName();
  // The path of the listening socket; empty when this instance does not listen.
  QString ServerPath() const;

 private slots:
  void newLocalConnection();

 private:
  void initLocalConnection();
  // Hands the last argument to a running instance; false when none answers.
  bool handOver();
  void newLocalServer();

  bool m_bRunning;
  QLocalServer* m_pLocalServer;
  QString m_ServerName;  // the socket's full path once placed
  QString m_GuardError;
  QPointer<QWidget> m_pWindow;
};

#endif  // RF_SINGLETON_APP_H
