// The Qt application object that also keeps the client to one instance per
// user: a second start finds the first through a local socket, hands it its
// last argument and ends; the first brings its window to the front.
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
  // The window raised when another start connects.
  void SetActivationWindow(QWidget* window) { m_pWindow = window; }
  QWidget* GetActivationWindow() const { return m_pWindow; }
  // The socket name: the fixed base and the user id, so that users of one
  // machine never meet (the socket file is also readable by its owner only).
  static QString ServerName();
  // The path of the listening socket; empty when this instance does not listen.
  QString ServerPath() const;

 private slots:
  void newLocalConnection();

 private:
  void initLocalConnection();
  void newLocalServer();

  bool m_bRunning;
  QLocalServer* m_pLocalServer;
  QString m_ServerName;
  QPointer<QWidget> m_pWindow;
};

#endif  // RF_SINGLETON_APP_H
