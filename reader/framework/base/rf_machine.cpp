// The machine's identity: its name and system. Apart from the file
// helpers, and the network interfaces apart again (rf_system_info.cpp), so
// that a program using these does not load the network library.
#include <sys/utsname.h>

#include <chrono>
#include <mutex>

#include <QSysInfo>

#include "framework/base/rf_file.h"

QString RF_GetMachineName() {
  // Every modification record carries the name, a calculation writes one
  // per field: a name read less than a second ago is as current as a new
  // read, which costs a system call.
  static std::mutex lock;
  static QString name;
  static std::chrono::steady_clock::time_point read;
  static bool known = false;
  std::lock_guard<std::mutex> hold(lock);
  auto now = std::chrono::steady_clock::now();
  if (!known || now - read >= std::chrono::seconds(1)) {
    name = QSysInfo::machineHostName();
    read = now;
    known = true;
  }
  return name;
}

QString RF_GetSystemVersion() { return QStringLiteral("Apple"); }

QString RF_GetUserName() { return QStringLiteral("Unknown"); }

QString RF_GetCpuID() {
  unsigned int words[2] = {0, 0};
  return QStringLiteral("%1%2")
      .arg(words[0], 8, 16, QLatin1Char('0'))
      .arg(words[1], 8, 16, QLatin1Char('0'))
      .toUpper();
}

QString RF_GetVolumeSerial() {
  struct utsname name;
  if (uname(&name) != 0) return QString();
  return QString::fromUtf8(name.machine);
}

QString RF_GetProductVersion(void*) { return QString(); }
