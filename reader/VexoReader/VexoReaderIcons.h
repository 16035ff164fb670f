// The pictures of the reader window's actions: the desktop's icon theme by
// the standard names, with the Breeze theme installed beside the program
// as the fallback, and the window's own pictures where neither has one.
#ifndef VEXO_READER_ICONS_H
#define VEXO_READER_ICONS_H

#include <QIcon>

// The theme name of the action called `action` ("document-open" for
// "actionFile_Open"); null for the actions that keep their own picture.
const char* VexoThemeIconName(const char* action);
// The action's icon: the theme's picture under its name, else the
// resource picture (":/VexoReader/Resources/..." ; empty path: none).
QIcon VexoActionIcon(const char* action, const QString& resource);

#endif  // VEXO_READER_ICONS_H
