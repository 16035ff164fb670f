// The reader window's fixed set of actions as data: object name, source
// text, tool tip, icon, checkability, exclusive group and the command name
// the page uses for it; and the small pure helpers of the tool bar and the
// two tool-bar boxes, kept apart so that they can be checked on their own.
#ifndef VEXO_READER_ACTIONS_H
#define VEXO_READER_ACTIONS_H

#include <QList>
#include <QString>

class QAction;

enum VexoActionGroup : int {
  VEXO_GROUP_NONE = 0,
  VEXO_GROUP_DISPLAY,
  VEXO_GROUP_TOOL,
  VEXO_GROUP_ZOOM
};

struct VexoActionInfo {
  const char* name;  // object name; its slot is on_<name>_triggered or _toggled
  const char* text;  // source text, translated in the "vexoReader" context
  const char* tip;   // null: the text; "": no tool tip
  const char* icon;  // under :/VexoReader/Resources/; null: none
  bool checkable;
  int group;            // VexoActionGroup; the members' order is InitActionGroups'
  const char* command;  // the page's name for it; null: none
};

// The 72 actions in their order of creation.
const VexoActionInfo* VexoActionTable(int* count);
// The page's names of the four compound tool-bar items.
extern const char* const kVexoZoomItemName;
extern const char* const kVexoPageModeItemName;
extern const char* const kVexoPageNumberItemName;
extern const char* const kVexoAnnotItemName;

// Hides the separators that no longer divide visible entries, in the tool
// bar's order: runs of separators collapse to the first, a separator with
// no visible texted action before it goes, and so does one with none
// between it and the next-to-last action.
void VexoTidySeparators(const QList<QAction*>& actions);

// The zoom box's text for a zoom factor: one decimal at most, "%" after.
QString VexoZoomText(double zoom);
// Reads the zoom box: a finite percentage with one optional trailing "%",
// rounded to an integer from 100 up and to one decimal below. False for
// anything else (letters, empty, NaN, infinities, overflow).
bool VexoParseZoomPercent(const QString& text, double* percent);
// The zoom menu's entry text for a percentage ("150%"), as the box
// compares it with the entries.
QString VexoZoomEntryText(double percent);
// The page box: a decimal page number from 1 to `count`; false otherwise.
bool VexoParsePageNumber(const QString& text, int count, int* page);

#endif  // VEXO_READER_ACTIONS_H
