// The shell's own pictures and its style sheet, compiled into the program.
#ifndef LUMIVO_RESOURCES_H
#define LUMIVO_RESOURCES_H

#include <QIcon>
#include <QString>

// Registers the shell's resource file (the library is static, so nothing
// registers it on its own); safe to call more than once.
void LV_InitResources();
// A picture of the shell by its file name (":/Lumivo/Resources/<name>"),
// made once and kept for the process's life.
QIcon LV_Icon(const char* name);
// The application style sheet: the text of the resource up to its first
// zero byte; empty when the resource cannot be read.
QString LV_StyleSheet();

#endif  // LUMIVO_RESOURCES_H
