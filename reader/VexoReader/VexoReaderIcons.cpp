#include "VexoReaderIcons.h"

#include <QStringList>
#include <cstring>

#include "ZazAboutDialog.h"

namespace {

// Freedesktop names first; the drawing names are the ones Breeze and other
// complete themes carry. Seals, signatures and marks keep the
// application's own pictures, and so do zooming in and out: Breeze draws
// them as a dashed selection with an arrow, which reads as a selection tool.
const struct {
  const char* action;
  const char* theme;
} kThemeNames[] = {
    {"actionFile_Open", "document-open"},
    {"actionFile_Save", "document-save"},
    {"actionFile_SaveAs", "document-save-as"},
    {"actionFile_Print", "document-print"},
    {"actionFile_Email", "mail-send"},
    {"actionPageNavigation_FirstPage", "go-first"},
    {"actionPageNavigation_PreviousPage", "go-previous"},
    {"actionPageNavigation_NextPage", "go-next"},
    {"actionPageNavigation_LastPage", "go-last"},
    {"actionPageNavigation_PreviousView", "go-previous-view"},
    {"actionPageNavigation_NextView", "go-next-view"},
    {"actionPageDisplay_FullScreen", "view-fullscreen"},
    {"actionPageDisplay_SinglePage", "view-pages-single"},
    {"actionPageDisplay_SinglePageContinuous", "view-pages-continuous"},
    {"actionPageDisplay_TwoUp", "view-pages-facing"},
    {"actionPageDisplay_RotateClockwise", "object-rotate-right"},
    {"actionPageDisplay_RotateCounterclockwise", "object-rotate-left"},
    {"actionSplitView", "view-split-left-right"},
    {"actionSelectZoom_SelectTool", "edit-select"},
    {"actionSelectZoom_HandTool", "transform-browse"},
    {"actionSelectZoom_ActualSize", "zoom-original"},
    {"actionSelectZoom_FitWidth", "zoom-fit-width"},
    {"actionSelectZoom_FitHeight", "zoom-fit-height"},
    {"actionSelectZoom_FitPage", "zoom-fit-best"},
    {"actionSelectZoom_SnapshotTool", "camera-photo"},
    {"actionHelp_About", "help-about"},
    {"actionAnnotTool_Line", "draw-line"},
    {"actionAnnotTool_Arrow", "draw-arrow"},
    {"actionAnnotTool_Square", "draw-rectangle"},
    {"actionAnnotTool_Circle", "draw-ellipse"},
    {"actionAnnotTool_Textbox", "draw-text"},
    {"actionAnnotTool_Callout", "insert-text"},
    {"actionAnnotTool_Underline", "format-text-underline"},
    {"actionAnnotTool_Strikeout", "format-text-strikethrough"},
    {"actionAnnotTool_Replace", "edit-find-replace"},
    {"actionAnnotTool_Highlight", "draw-highlight"},
    {"actionAnnotTool_Ink", "draw-freehand"},
    {"actionHandwriting", "draw-calligraphic"},
    {"actionCameraOCR", "camera-photo"},
    {"actionObjectView", "view-list-tree"},
    {"actionFieldCheck", "checkmark"},
};

// Once per process: the desktop's own theme stays first; names it lacks
// come from Breeze under /usr/share/icons, where its Debian package puts it.
void UseIconThemes() {
  static bool done = false;
  if (done) return;
  done = true;
  QStringList paths = QIcon::themeSearchPaths();
  const QString shared = QStringLiteral("/usr/share/icons");
  if (!paths.contains(shared)) paths << shared;
  QIcon::setThemeSearchPaths(paths);
  // Without a desktop (a bare X server, offscreen) there is no theme at all.
  if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("breeze"));
  QIcon::setFallbackThemeName(QStringLiteral("breeze"));
  QStringList fallback = QIcon::fallbackSearchPaths();
  if (!fallback.contains(shared)) QIcon::setFallbackSearchPaths(fallback << shared);
  VexoAddCreditsEntry(
      QStringLiteral("Breeze icons"),
      QStringLiteral("<p>Copyright 2014 Uri Herrera and the KDE Visual Design Group.</p>"
                     "<p>Used under the GNU Lesser General Public License, version 3 or later, "
                     "from the Debian package breeze-icon-theme (the tool bar's pictures "
                     "where the desktop's icon theme has none).</p>"));
}

}  // namespace

const char* VexoThemeIconName(const char* action) {
  if (!action) return nullptr;
  for (const auto& entry : kThemeNames)
    if (strcmp(entry.action, action) == 0) return entry.theme;
  return nullptr;
}

QIcon VexoActionIcon(const char* action, const QString& resource) {
  QIcon own;
  if (!resource.isEmpty()) own.addFile(resource, QSize(), QIcon::Normal, QIcon::Off);
  const char* name = VexoThemeIconName(action);
  if (!name) return own;
  UseIconThemes();
  return QIcon::fromTheme(QString::fromLatin1(name), own);
}
