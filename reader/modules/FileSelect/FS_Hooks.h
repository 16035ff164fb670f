// What the file-select handler asks of the desktop: the open and save
// dialogs, the context menu's choice, whether to open an extracted file,
// the program that opens it, and messages. Tests install their own.
#ifndef FS_HOOKS_H
#define FS_HOOKS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class CRF_Reader;

struct FS_Hooks {
  // A chosen path, or empty when cancelled.
  std::function<QString(CRF_Reader*, const QString& title, const QString& filter)> openFile;
  std::function<QString(CRF_Reader*, const QString& title, const QString& proposed,
                        const QString& filter)>
      saveFile;
  // The chosen entry of the context menu among `entries` (shown in this
  // order), or empty.
  std::function<QString(CRF_Reader*, const QStringList& entries)> chooseMenu;
  // Whether to open the extracted copy of `name`.
  std::function<bool(CRF_Reader*, const QString& name)> confirmOpen;
  // Opens a local file with the desktop's program; false when it cannot.
  std::function<bool(const QString& path)> openExternal;
  std::function<void(CRF_Reader*, const QString& text)> notice;
};

// The desktop's own: file dialogs, a pop-up menu at the cursor, a
// question box, the desktop services, a warning box.
FS_Hooks FS_DesktopHooks();
// Replaces the hooks of every handler made afterwards and of those alive.
void FS_SetHooks(const FS_Hooks& hooks);
const FS_Hooks& FS_GetHooks();

// Whether the desktop would run the file rather than show it (programs,
// scripts, desktop entries), by its content (`head`, its first bytes) and
// its name. Such files are never handed to the desktop.
bool FS_WouldRun(const QString& path, const QByteArray& head);

#endif  // FS_HOOKS_H
