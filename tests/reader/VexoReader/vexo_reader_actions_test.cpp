// The reader window's actions, menus and tool bar offscreen: the action
// list against the data definition in tests/data/reader, the command
// names, the tool bar in and out of client mode with its separators, the
// enabling for the active document, the zoom and page boxes, the checks
// of the tool-bar refresh and the recent files of the File menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cmath>
#include <map>

#include "VexoReaderActions.h"
#include "VexoReaderIcons.h"
#include "vexo_window_fixture.h"

namespace {

using namespace vexofix;

// Qt's warnings while a window is made (unmatched slots among them).
std::vector<std::string> g_Warnings;
// Qt takes a plain function pointer as its message handler, so this cannot be a lambda that
// captures a local list; the texts go to g_Warnings instead. A test has to clear that list before
// it installs the handler, or it would see an earlier test's messages.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  // Debug and info output is dropped, so only warnings and worse can fail a test that expects the
  // list to be empty.
  if (type != QtDebugMsg && type != QtInfoMsg) g_Warnings.push_back(text.toStdString());
}

// The resource picture an icon shows, by comparing images, or "theme
// NAME" for an icon theme's picture; empty: none.
std::string IconName(const QIcon& icon) {
  // An action without an icon gives an empty icon column in the table, which is a different answer
  // from the "?" at the end, where there is an icon but no resource matches it.
  if (icon.isNull()) return "";
  if (!icon.name().isEmpty()) return "theme " + icon.name().toStdString();
  // QImage's comparison needs equal formats as well as equal pixels. Both sides are therefore
  // brought to ARGB32, since a pixmap may hand back another format, such as the premultiplied one.
  const QImage shown = icon.pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
  const QString root = QStringLiteral(":/VexoReader/Resources/");
  // No filter is set, so the walk also yields directories. They have no picture, and the null
  // check in the loop passes over them.
  QDirIterator it(root, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    // Drawn at the size shown, as the action's icon is: a picture larger
    // than 24 pixels is scaled the same way.
    const QImage image = QIcon(file).pixmap(24, 24).toImage();
    // The first match ends the search, so of two resources with identical pixels the one met first
    // is named. Cutting off the root leaves a path relative to Resources, which is the form the
    // definition file has to use.
    if (!image.isNull() && image.convertToFormat(QImage::Format_ARGB32) == shown)
      return file.mid(root.size()).toStdString();
  }
  // A picture that matches no resource shows up as "?" in the table, so the difference is visible
  // in the diff instead of looking like a missing icon.
  return "?";
}

// Writes a list of actions as one line, with spaces between the entries, so that a whole menu can
// be compared in a single check. A sub-menu is written by its title, and an action without an
// object name by its text in brackets, as with "[Exit]" or "[25%]".
std::string Names(const QList<QAction*>& actions, bool visibleOnly = false) {
  std::string out;
  for (QAction* a : actions) {
    if (visibleOnly && !a->isVisible()) continue;
    if (!out.empty()) out += " ";
    // The order of these tests matters. A separator or a sub-menu entry is recognised before its
    // object name is looked at, so it reads as "|" or as its title even if it has a name.
    if (a->isSeparator())
      out += "|";
    else if (a->menu())
      out += a->menu()->title().toStdString();
    else if (!a->objectName().isEmpty())
      out += a->objectName().toStdString();
    else
      out += "[" + a->text().toStdString() + "]";
  }
  return out;
}

// Names for the compound items of the tool bar.
std::string ToolBarNames(VexoReader* w, bool visibleOnly) {
  // The bar is written in its own order. With visibleOnly the hidden entries drop out, separators
  // included, which lets a test see what the tidying of separators left.
  std::string out;
  for (QAction* a : w->GetToolBar()->actions()) {
    if (visibleOnly && !a->isVisible()) continue;
    std::string n = a->isSeparator() ? "|" : a->objectName().toStdString();
    // The four compound items are known by identity with the action registered under their command
    // name, not by their object name. The bracketed name replaces whatever was read from the
    // action.
    if (a == w->GetCommandItem("annot_button")) n = "[annot]";
    if (a == w->GetCommandItem("pagemode_button")) n = "[display]";
    if (a == w->GetCommandItem("pagenumber_edit")) n = "[page]";
    if (a == w->GetCommandItem("zoom_combox")) n = "[zoom]";
    // This comes last because it catches anything still without a name. A new unnamed item on the
    // bar would also read as "[spacer]" until it gets a line of its own above.
    if (n.empty()) n = "[spacer]";
    out += (out.empty() ? "" : " ") + n;
  }
  return out;
}

// Builds one window and compares it with the definition in three steps: the actions through a text
// table and diff, the command names through lookups, and the menus through the lines that Names()
// writes. A new action, menu entry or command has to be entered in the definition file, in the
// counts and in the menu table alike.
TEST(VexoReaderActions, ActionsMenusAndNamesFollowTheDefinition) {
  pdfopen::context_scope ctx;
  g_Warnings.clear();
  // The collecting handler is in place only while the window is constructed, and the previous one
  // returns straight afterwards. Messages from the later checks therefore do not count against the
  // window.
  QtMessageHandler old = qInstallMessageHandler(CollectWarnings);
  std::unique_ptr<recording_window> w(new recording_window);
  qInstallMessageHandler(old);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(g_Warnings.empty()) << g_Warnings.front();

  // Each action as a line of the definition's table, compared with diff.
  std::map<QAction*, std::string> commands;
  // The mapping runs from command name to action and is turned round here. If two names led to the
  // same action, the later one in the mapping's order would be the one shown in the table.
  for (auto it = w->getActionMapping().begin(); it != w->getActionMapping().end(); ++it)
    commands[it.value()] = it.key().toStdString();
  // One known member identifies each action group. An action in some fourth group is written as
  // "?" below and so shows in the diff.
  QActionGroup* display = w->GetAction("actionPageDisplay_SinglePage")->actionGroup();
  QActionGroup* tool = w->GetAction("actionSelectZoom_HandTool")->actionGroup();
  QActionGroup* zoom = w->GetAction("actionSelectZoom_FitWidth")->actionGroup();
  std::string ours =
      "# The reader window's actions in creation order:\n"
      "# object name|text|tool tip|icon|checkable|group|command name\n"
      "# An action without a tool tip shows its text as one.\n";
  for (QAction* a : w->GetActions()) {
    const QActionGroup* g = a->actionGroup();
    // The fields follow the column order given in the header above. An action that no command name
    // reaches gets an empty last field, because commands[a] adds an empty string for it.
    ours += a->objectName().toStdString() + "|" + a->text().toStdString() + "|" +
            a->toolTip().toStdString() + "|" + IconName(a->icon()) + "|" +
            (a->isCheckable() ? "yes" : "no") + "|" +
            (!g             ? ""
             : g == display ? "display"
             : g == tool    ? "tool"
             : g == zoom    ? "zoom"
                            : "?") +
            "|" + commands[a] + "\n";
    // The actions of this list are expected to start without a shortcut and unchecked. Neither
    // fact is a column of the table, so both are checked here.
    EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
    EXPECT_FALSE(a->isChecked()) << a->objectName().toStdString();
  }
  const std::string file = vxtest::ScratchDir() + "/actions.txt";
  ASSERT_TRUE(vxtest::WriteFile(file, ours));
  std::string diff;
  // The definition is diff's first file, so in the failure message "-" marks what the definition
  // wants and "+" what the window has. diff returns 0 only for identical files, so the order of
  // creation counts too.
  const int code = vxtest::RunCommand(
      "diff -u " + vxtest::ShellQuote(vxtest::DataDir() + "/reader/reader_actions.txt") + " " +
          vxtest::ShellQuote(file),
      &diff);
  EXPECT_EQ(code, 0) << diff;
  // The two counts differ on purpose: 64 names can reach at most 64 of the 72 actions, so at least
  // eight lines of the table end with an empty command name.
  EXPECT_EQ(w->GetActions().size(), 72);
  EXPECT_EQ(w->getActionMapping().size(), 64);
  // Names are case-sensitive; an unknown one changes nothing.
  EXPECT_TRUE(w->IsCommandVisible("save"));
  for (const char* bad :
       {"Save", "SAVE", "save ", "", "on_actionFile_Save_triggered", "actionFile_Save"}) {
    // A refused name must fail in both calls. The list has wrong case, a trailing blank, the empty
    // name, a slot's name and an action's object name, so a lookup that trimmed, ignored case or
    // accepted object names would be caught.
    EXPECT_FALSE(w->IsCommandVisible(bad)) << bad;
    EXPECT_FALSE(w->SetCommandVisible(bad, false)) << bad;
  }
  // Each refused call above asked to hide something. The Save action must still be visible after
  // them, which shows that a near miss such as "SAVE" did not reach it.
  EXPECT_TRUE(w->GetAction("actionFile_Save")->isVisible());

  // The menus, their entries and separators.
  QMenuBar* bar = w->menuBar();
  EXPECT_EQ(Names(bar->actions()), "File View Tools Advanced Help");
  struct menu_case {
    const char* title;
    const char* entries;
  } menus[] = {
      // The recent files come after a separator of their own.
      {"File",
       "actionFile_Open actionFile_Save actionFile_SaveAs actionFile_Close | actionFile_Print "
       "actionFile_Email | actionFile_Properties | | actionRecentFile_1 actionRecentFile_2 "
       "actionRecentFile_3 actionRecentFile_4 actionRecentFile_5 | [Exit]"},
      {"View",
       "Page Navigation | Zoom Page Display Rotate View actionSplitView | "
       "actionPageDisplay_FullScreen | actionView_Rulers"},
      {"Page Navigation",
       "actionPageNavigation_FirstPage actionPageNavigation_PreviousPage "
       "actionPageNavigation_NextPage actionPageNavigation_LastPage actionPageNavigation_GotoPage "
       "| actionPageNavigation_PreviousView actionPageNavigation_NextView"},
      {"Zoom",
       "actionSelectZoom_ZoomTo | actionSelectZoom_ActualSize actionSelectZoom_FitPage "
       "actionSelectZoom_FitWidth actionSelectZoom_FitHeight"},
      {"Page Display",
       "actionPageDisplay_SinglePage actionPageDisplay_SinglePageContinuous "
       "actionPageDisplay_TwoUp actionPageDisplay_TwoUpContinuous"},
      {"Rotate View", "actionPageDisplay_RotateClockwise actionPageDisplay_RotateCounterclockwise"},
      {"Tools",
       "actionSelectZoom_HandTool actionSelectZoom_SelectTool actionObjectView | "
       "actionSelectZoom_SnapshotTool actionSelectZoom_LoupeTool actionSignature_Sign "
       "actionSignature_Review actionSignature_Certify actionSignatureSetting | "
       "actionFile_Search actionFind_FindText"},
      {"Advanced",
       "actionExportAllText actionExportAllVersions actionExportTextPDF actionExportFormData "
       "actionExportModifyRecords actionClearAllSignatures actionButtonTest"},
      {"Help", "actionHelp_About"},
  };
  std::map<std::string, QMenu*> byTitle;
  // The search is recursive, so sub-menus are found as well as the top ones. The title is the key,
  // so of two menus with one title only the last found would be kept; a new menu that repeats a
  // title in this table would upset the lookup.
  for (QMenu* m : w->findChildren<QMenu*>()) byTitle[m->title().toStdString()] = m;
  int frameMenus = 0;
  for (const menu_case& c : menus) {
    SCOPED_TRACE(c.title);
    // Looking up a missing title adds a null pointer to the map, and the assertion after it stops
    // the test before that pointer is used.
    QMenu* m = byTitle[c.title];
    ASSERT_TRUE(m);
    EXPECT_EQ(Names(m->actions()), c.entries);
    if (m->objectName() == "FrameMenu") frameMenus++;
  }
  // The table has nine menus. Eight carry the object name "FrameMenu", and the ninth, Advanced, is
  // named "menu".
  EXPECT_EQ(frameMenus, 8);
  EXPECT_EQ(byTitle["Advanced"]->objectName().toStdString(), "menu");
  // The sub-menus of View are its children; the top menus the bar's.
  EXPECT_EQ(byTitle["Zoom"]->parent(), byTitle["View"]);
  EXPECT_EQ(byTitle["Tools"]->parent(), bar);
  // The percentages have no object name and so appear by their text. This menu is not the Zoom
  // sub-menu of View: it has the fixed steps, and it lists the fit actions in another order, with
  // the page fit last.
  EXPECT_EQ(Names(w->GetZoomMenu()->actions()),
            "[25%] [50%] [75%] [100%] [125%] [150%] [200%] [400%] actionSelectZoom_ActualSize "
            "actionSelectZoom_FitWidth actionSelectZoom_FitHeight actionSelectZoom_FitPage");
  // The button's menu starts with the continuous single page, unlike the Page Display menu, and
  // ends with the split view, which stands directly in the View menu.
  EXPECT_EQ(Names(w->GetPageDisplayButton()->menu()->actions()),
            "actionPageDisplay_SinglePageContinuous actionPageDisplay_SinglePage "
            "actionPageDisplay_TwoUp actionPageDisplay_TwoUpContinuous actionSplitView");
  EXPECT_EQ(Names(w->GetAnnotToolButton()->menu()->actions()),
            "actionAnnotTool_Caret actionAnnotTool_Replace actionAnnotTool_Strikeout "
            "actionAnnotTool_Underline actionAnnotTool_Highlight actionAnnotTool_Textbox "
            "actionAnnotTool_Callout actionAnnotTool_Line actionAnnotTool_Arrow "
            "actionAnnotTool_Ink actionAnnotSetting");
  EXPECT_EQ(w->objectName().toStdString(), "vexoReader");
  EXPECT_EQ(w->windowTitle().toStdString(), "Tabrix VexoReader");
  // The Escape action reaches no widget; Exit has the platform's Quit keys.
  EXPECT_TRUE(w->GetEscAction()->associatedWidgets().isEmpty());
  // The Quit keys differ between platforms, so the expectation is asked of Qt and not written out
  // as a fixed key.
  EXPECT_EQ(w->GetExitAction()->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
}

// The complete bar in its order outside client mode, with hidden entries and separators included.
// It is compared with visibleOnly off, so hiding or showing a command does not alter it, but
// adding, moving or removing an item does.
const char kToolBarOrder[] =
    "actionBackToMain actionFile_Open actionFile_SaveAs actionFile_Save [annot] | "
    "actionNavigate_Dictionary actionSignature_Panel actionFile_Print | "
    "actionPageDisplay_FullScreen [display] actionPageNavigation_PreviousPage "
    "actionPageNavigation_NextPage [page] | actionSelectZoom_SelectTool actionSelectZoom_HandTool "
    "actionHandwriting actionCameraOCR | actionSelectZoom_ZoomOut actionSelectZoom_ZoomIn [zoom] | "
    "actionAnnotTool_Mark actionObjectView actionFieldCheck actionSignature_Sign "
    "actionSignature_Review actionSignature_Certify actionSignature_Seal actionHelp_About | "
    "actionExternalCustom actionExternalBack";

// The same bar is looked at twice, each time with a fresh window in its own block, so the client
// mode of the second part cannot reach the first.
TEST(VexoReaderToolBar, OutsideAndInClientMode) {
  {
    shown_window s;
    recording_window* w = s.window.get();
    EXPECT_EQ(ToolBarNames(w, false), kToolBarOrder);
    for (const char* name : {"zoom_combox", "pagemode_button", "pagenumber_edit", "annot_button"}) {
      EXPECT_TRUE(w->IsCommandVisible(name)) << name;
      // IsCommandVisible answers for the command, while the widget's isVisible also needs the
      // widget to be on a shown window. Checking both catches an item that counts as visible but
      // does not appear.
      EXPECT_TRUE(w->GetToolBar()->widgetForAction(w->GetCommandItem(name))->isVisible()) << name;
    }
    for (const char* name :
         {"external_custom", "external_back", "dict_panel", "tool_field_check", "about"})
      EXPECT_FALSE(w->IsCommandVisible(name)) << name;
    // The separator before the hidden external entries went.
    const std::string shown = ToolBarNames(w, true);
    // " actionSignature_Seal" is 21 characters long with its leading blank, so this compares the
    // very end of the line. A separator left standing after the seal entry would make the line end
    // in "|" and fail.
    EXPECT_EQ(shown.substr(shown.size() - 21), " actionSignature_Seal") << shown;
  }
  {
    app_scope app;
    // The mode is set before the window is made, so the window is constructed with it already on.
    // The window is also made wide, because a QToolBar that is too narrow moves surplus buttons
    // behind its extension arrow, and those would be missing from the count below.
    CRF_App::Get()->m_bClientMode = 1;
    shown_window s(1400, 600);
    recording_window* w = s.window.get();
    EXPECT_EQ(ToolBarNames(w, true),
              "[spacer] actionBackToMain actionFile_Save | actionSignature_Panel | "
              "actionPageDisplay_FullScreen | actionSelectZoom_SelectTool "
              "actionSelectZoom_HandTool | actionAnnotTool_Mark actionSignature_Review "
              "actionSignature_Certify [spacer]");
    // What is on the screen: nine buttons between the spacers.
    int buttons = 0;
    // The starting values lie beyond both ends, so the first button replaces them: left begins
    // above any real coordinate and right at 0.
    int left = 1 << 30, right = 0;
    for (QAction* a : w->GetToolBar()->actions()) {
      QWidget* widget = w->GetToolBar()->widgetForAction(a);
      if (!widget || !widget->isVisible() || a->isSeparator()) continue;
      // Only tool buttons are measured. The spacers are visible widgets too, and counting them
      // would stretch the range to the whole width of the bar.
      if (qobject_cast<QToolButton*>(widget)) {
        buttons++;
        left = std::min(left, widget->x());
        right = std::max(right, widget->x() + widget->width());
      }
    }
    EXPECT_EQ(buttons, 9);
    // Kept for a person to look at (run under xvfb-run with the xcb platform
    // to see it as on a screen).
    const char* keep = getenv("VX_SCREENSHOT_DIR");
    // Nothing is written unless the variable is set and not empty, so an ordinary run leaves no
    // picture behind.
    if (keep && *keep) w->grab().save(QString(keep) + "/vexo-reader-client-mode.png");
    // Centred: the spacers share the room left and right alike.
    const int bar = w->GetToolBar()->width();
    // Compares the room left of the first button with the room right of the last. On a bar 1400
    // wide, buttons from 500 to 900 leave 500 on each side; the 24 pixels allow for margins and
    // for separators.
    EXPECT_NEAR(left, bar - right, 24) << left << " " << right << " " << bar;
  }
}

// Separator cases: entries written as names, "|" a separator, "-x" a
// hidden entry, "_" an untexted (widget) entry; the result lists the
// visible entries.
// The tool bar shows the icon theme's pictures where the theme has them:
// each themed button's picture is the theme's, not the program's own
// drawing behind it (which pictures.resources checks is no stand-in), and
// most of them stand on the tool bar.
TEST(VexoReaderToolBar, ButtonsShowThemePictures) {
  pdfopen::context_scope ctx;
  shown_window s(1200, 300);
  QToolBar* bar = s.window->GetToolBar();
  ASSERT_TRUE(bar);
  int themed = 0;
  int count = 0;
  const VexoActionInfo* table = VexoActionTable(&count);
  for (int i = 0; i < count; i++) {
    // Only actions with both a drawing of their own and a theme name are compared. Others have
    // nothing to prefer one picture over.
    if (!table[i].icon || !VexoThemeIconName(table[i].name)) continue;
    QAction* a = s.window->GetAction(table[i].name);
    SCOPED_TRACE(table[i].name);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->icon().name().toStdString(), VexoThemeIconName(table[i].name));
    const QImage own =
        QImage(QStringLiteral(":/VexoReader/Resources/") + QLatin1String(table[i].icon))
            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(own.isNull());
    const QImage shown = a->icon().pixmap(24, 24).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(shown.isNull());
    EXPECT_NE(shown, own);
    QWidget* button = bar->widgetForAction(a);
    // The picture checks above run for each themed action, on the bar or not. Only those with a
    // visible button on the bar go into the count, which the final check wants to be at least ten.
    if (!button || !button->isVisible()) continue;
    themed++;
  }
  EXPECT_GE(themed, 10);
}

// Two rules are easy to break here. An entry without text does not count as something to separate,
// so "_ | b c" loses its separator, and in "a | b | _ -d" the second one goes although "_" stays
// visible. Hidden entries do not count either: in "a | -b | c" nothing shows between the two
// separators, and both are expected to go, the remaining one because only the last entry follows
// it.
TEST(VexoReaderToolBar, SeparatorTidying) {
  struct tidy_case {
    const char* entries;
    const char* visible;
  } cases[] = {
      // The trailing pass starts at the next-to-last entry: a separator
      // there goes even with a visible entry behind it.
      {"a | b | c", "a | b c"},
      {"a | b | c d", "a | b | c d"},
      {"a | | b c", "a | b c"},
      {"a | -b | c", "a c"},
      {"a | -b | -c | d e", "a | d e"},
      {"a | -b -c | d e", "a | d e"},
      {"-a | b | c d", "b | c d"},
      {"_ | b c", "_ b c"},
      {"_ -a | b | c d", "_ b | c d"},
      // The last entry itself is never looked at.
      {"a | b |", "a | b |"},
      {"a | b | -c", "a | b"},
      {"a | b | -c -d", "a | b"},
      {"a | b | _ -d", "a | b _"},
      {"a", "a"},
      {"|", ""},
  };
  for (const tidy_case& c : cases) {
    SCOPED_TRACE(c.entries);
    // The owner is made anew for each case and deletes its actions at the end of the loop body, so
    // no case sees the separators of another.
    QObject owner;
    QList<QAction*> actions;
    for (const QString& word : QString(c.entries).split(' ', Qt::SkipEmptyParts)) {
      QAction* a = new QAction(&owner);
      if (word == "|")
        a->setSeparator(true);
      else if (word == "_")
        a->setObjectName("_");
      else if (word.startsWith('-'))
        a->setText(word.mid(1)), a->setVisible(false);
      else
        a->setText(word);
      actions.append(a);
    }
    // The call returns nothing that is used here. Its result is the visibility it sets on the
    // actions themselves, which the loop below reads back in the same notation as the input.
    VexoTidySeparators(actions);
    std::string shown;
    for (QAction* a : actions) {
      if (!a->isVisible()) continue;
      shown += (shown.empty() ? "" : " ") + (a->isSeparator()      ? std::string("|")
                                             : a->text().isEmpty() ? std::string("_")
                                                                   : a->text().toStdString());
    }
    EXPECT_EQ(shown, c.visible);
  }

  // In the window: hiding the entries around the page-display item leaves
  // it the only thing between two separators; hiding it strands one.
  shown_window s;
  recording_window* w = s.window.get();
  for (const char* name : {"fullscreen", "previous_page", "next_page", "pagenumber_edit"})
    ASSERT_TRUE(w->SetCommandVisible(name, false));
  // This line is kept for the comparison at the end. With the four neighbours hidden, the display
  // item is the only visible entry of its group.
  const std::string before = ToolBarNames(w, true);
  EXPECT_NE(before.find("actionFile_Print | [display] | actionSelectZoom_SelectTool"),
            std::string::npos)
      << before;
  EXPECT_TRUE(w->SetCommandVisible("pagemode_button", false));
  EXPECT_FALSE(w->IsCommandVisible("pagemode_button"));
  const std::string after = ToolBarNames(w, true);
  EXPECT_NE(after.find("actionFile_Print | actionSelectZoom_SelectTool"), std::string::npos)
      << after;
  // Showing the item again must also bring back the separator that vanished with it. Tidying that
  // could only hide separators, without first showing the ones hidden earlier, would pass the
  // checks above and fail the next one.
  EXPECT_TRUE(w->SetCommandVisible("pagemode_button", true));
  EXPECT_EQ(ToolBarNames(w, true), before);
}

std::string ThreePages() { return docfix::WriteDoc("three.pdf", {"", "", ""}, {}); }

// TriggerTool only arranges for the command to run, so each call is followed by Flush() before its
// effect is checked. Without that the checks would still see the old state.
TEST(VexoReaderCommands, TriggerAndCurrentTool) {
  shown_window s;
  recording_window* w = s.window.get();
  EXPECT_EQ(w->GetCurrentTool(), QString());
  QAction* sign = w->GetAction("actionSignature_Sign");
  EXPECT_TRUE(w->TriggerTool("tool_sign"));
  EXPECT_FALSE(sign->isChecked());  // not yet: on the next turn
  Flush();
  EXPECT_TRUE(sign->isChecked());
  // Choosing a tool that is already current must leave it checked. A plain toggle of the checkable
  // action would switch it off here.
  EXPECT_TRUE(w->TriggerTool("tool_sign"));
  Flush();
  EXPECT_TRUE(sign->isChecked());
  EXPECT_TRUE(w->TriggerTool("tool_hand"));
  Flush();
  EXPECT_FALSE(sign->isChecked());
  // Unknown or wrongly cased names do nothing.
  std::vector<bool> checked;
  // TriggerTool returns true for unknown names as well, so its result does not tell whether a
  // command exists. The check marks before and after, and the list of prompts, show that nothing
  // happened.
  for (QAction* a : w->GetActions()) checked.push_back(a->isChecked());
  for (const char* bad : {"Tool_Sign", "nothing", "on_actionFile_Open_triggered", ""})
    EXPECT_TRUE(w->TriggerTool(bad));
  Flush();
  std::vector<bool> after;
  for (QAction* a : w->GetActions()) after.push_back(a->isChecked());
  EXPECT_EQ(after, checked);
  EXPECT_TRUE(w->asked.empty());

  VexoPDFViewer* f = s.Open(ThreePages());
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->IsViewSplitted());
  // The same command switches the split on and then off again, so both directions are checked
  // through the view and not through the action's mark.
  w->TriggerTool("split_view");
  Flush();
  EXPECT_TRUE(f->IsViewSplitted());
  w->TriggerTool("split_view");
  Flush();
  EXPECT_FALSE(f->IsViewSplitted());
  w->TriggerTool("next_page");
  Flush();
  // Page indexes count from 0, so one step on from the first page gives 1.
  EXPECT_EQ(f->GetCurrentPDFView()->GetCurrentPageIndex(), 1);

  w->SetCurrentTool("tool_select");
  EXPECT_EQ(w->GetCurrentTool(), QString("tool_select"));
  // A name without a tool behind it leaves the current tool in place; it does not clear it.
  w->SetCurrentTool("no_such_tool");
  EXPECT_EQ(w->GetCurrentTool(), QString("tool_select"));
}

// Enabled states for the active document; "+" enabled, "-" disabled.
TEST(VexoReaderEnabling, FollowsTheDocumentAndTheReaderSwitches) {
  // The position in this list is the position in each states string below, so an action added here
  // needs a character in each row. In "+++-+++++++-+" the fourth character is the first-page
  // action, disabled because the document stands on its first page already, and the twelfth is the
  // way back to a main document.
  const char* const probe[] = {"actionFile_Open",
                               "actionFile_Save",
                               "actionFile_Print",
                               "actionPageNavigation_FirstPage",
                               "actionPageNavigation_NextPage",
                               "actionSelectZoom_FitWidth",
                               "actionAnnotTool_Line",
                               "actionAnnotTool_Ink",
                               "actionAnnotTool_Mark",
                               "actionSignature_Sign",
                               "actionSignature_Seal",
                               "actionBackToMain",
                               "actionAnnotSetting"};
  struct row {
    const char* name;
    bool document;
    // A plain function pointer, so the lambdas in the rows capture nothing and get the window and
    // the document as arguments. In the permission rows the number is a mask and not a bit's
    // index: ~32u sets all bits but the one worth 32, which costs the Line, Ink, Mark and Sign
    // actions, while ~4u costs only Print.
    void (*setup)(VexoReader*, CRF_Document*);
    const char* states;
  } rows[] = {
      {"no document", false, nullptr, "+---------+-+"},
      {"a document", true, nullptr, "+++-+++++++-+"},
      {"read-only mode", true, [](VexoReader* r, CRF_Document*) { r->SetReadOnlyMode(1); },
       "+++-++----+-+"},
      {"mark-only mode", true,
       [](VexoReader* r, CRF_Document*) {
         r->m_bFillPermission = r->m_bSignPermission = r->m_bAnnotatePermission = 0;
         r->m_bMarkPermission = 1;
       },
       "+++-++--+-+-+"},
      {"not initialised", true, [](VexoReader*, CRF_Document* d) { d->SetInitialized(0); },
       "++--++--+-+-+"},
      {"no bit 32", true, [](VexoReader*, CRF_Document* d) { d->SetPermissions(~32u); },
       "+++-++----+-+"},
      {"no bit 4", true, [](VexoReader*, CRF_Document* d) { d->SetPermissions(~4u); },
       "++--+++++++-+"},
      {"a child document", true, [](VexoReader*, CRF_Document* d) { d->SetParentDocument(d); },
       "+++-+++++++++"},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.name);
    // Each row gets a window of its own, since the setups change switches of the window and of the
    // document that would otherwise carry over to the next row.
    shown_window s;
    recording_window* w = s.window.get();
    // The window's print switch is turned on in each row, so a "-" for Print comes from the
    // document or its absence.
    w->m_bPrint = 1;
    CRF_Document* doc = nullptr;
    if (c.document) {
      ASSERT_TRUE(s.Open(ThreePages()));
      doc = s.Doc();
    }
    if (c.setup) c.setup(w, doc);
    // The setups only change switches. The states are read after this call, which applies the
    // rules to them.
    w->enableUI(1);
    std::string states;
    for (const char* name : probe) states += w->GetAction(name)->isEnabled() ? "+" : "-";
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(w->GetAction("actionBackToMain")->isVisible(),
              std::string(c.name) == "a child document");
    EXPECT_EQ(w->GetZoomEdit()->isEnabled(), c.document);
    // Without a document the boxes must show their resting texts and not values left from
    // somewhere else.
    if (!c.document) {
      EXPECT_EQ(w->GetZoomEdit()->text(), QString("100%"));
      EXPECT_EQ(w->GetPageNumberEdit()->text(), QString("0"));
      EXPECT_EQ(w->GetPageCountLabel()->text(), QString("/0"));
    }
    // The child row made the document its own parent, which is enough for it to count as a child.
    // The link is taken back before the window and the document are torn down.
    if (doc) doc->SetParentDocument(nullptr);
    // enableUI(0) leaves nothing of its rules enabled.
    w->enableUI(0);
    // Open and Seal are enabled in all the rows above, even without a document, so they show that
    // the 0 overrides the rules. The annotation settings action stays enabled through this call.
    EXPECT_FALSE(w->GetAction("actionFile_Open")->isEnabled());
    EXPECT_FALSE(w->GetAction("actionSignature_Seal")->isEnabled());
    EXPECT_TRUE(w->GetAction("actionAnnotSetting")->isEnabled());
  }
}

// The slots of the two boxes are called directly after setText(), as if Return had been pressed.
// setText() does not ask the validator, which is how texts that could not be typed still reach the
// slots.
TEST(VexoReaderBoxes, ZoomAndPageNumbers) {
  shown_window s;
  recording_window* w = s.window.get();
  VexoPDFViewer* f = s.Open(ThreePages());
  ASSERT_TRUE(f);
  VexoPDFView* view = f->GetCurrentPDFView();
  struct zoom_case {
    const char* typed;
    double zoom;         // 0: unchanged, with the warning
    const char* checks;  // the zoom entry checked; "custom" the hidden one
  } zooms[] = {
      {"150", 1.5, "150%"},       {"150%", 1.5, "150%"},  {"133.333", 1.33, "custom"},
      {"66.66", 0.667, "custom"}, {"99.96", 1.0, "100%"}, {"abc", 0, nullptr},
      {"", 0, nullptr},           {"nan", 0, nullptr},    {"inf", 0, nullptr},
      {"-inf%", 0, nullptr},      {"1e400", 0, nullptr},  {"150%%", 0, nullptr},
  };
  // The accepted rows agree with rounding to three significant digits: 133.333 becomes 133%, 66.66
  // becomes 66.7%, and 99.96 becomes 100%, which then checks the fixed 100% entry. The tolerance
  // of 1e-4 is tight enough to tell 1.33 from 1.33333.
  for (const zoom_case& c : zooms) {
    SCOPED_TRACE(c.typed);
    // Each case starts from 80%, a value none of the rows asks for, so a refused text can be told
    // from one that was applied.
    view->Zoom(0.8f);
    Flush();
    w->asked.clear();
    w->GetZoomEdit()->setText(c.typed);
    w->on_m_ZoomEditbox_returnPressed();
    Flush();
    // Qt's number parsing accepts "nan" and "inf" as numbers, so a check for parsing errors alone
    // would let them through. They must give the same warning as "abc" and leave the zoom as it
    // was.
    if (c.zoom == 0) {
      EXPECT_EQ(w->asked, (journal{"Prompt|Invalid number"}));
      EXPECT_NEAR(view->GetZoom(), 0.8, 1e-6);
      EXPECT_FALSE(std::isnan(view->GetZoom()));
      continue;
    }
    EXPECT_TRUE(w->asked.empty());
    EXPECT_NEAR(view->GetZoom(), c.zoom, 1e-4);
    QAction* expected = std::string(c.checks) == "custom"
                            ? w->GetCustomZoomAction()
                            : w->GetZoomActions().value(QString(c.checks));
    ASSERT_TRUE(expected);
    EXPECT_TRUE(expected->isChecked());
  }
  // The view ignores a NaN zoom from any caller.
  view->Zoom(1.25f);
  view->Zoom(std::nanf(""));
  EXPECT_NEAR(view->GetZoom(), 1.25, 1e-6);

  // The zoom menu's entries.
  w->GetZoomActions().value("200%")->trigger();
  Flush();
  EXPECT_NEAR(view->GetZoom(), 2.0, 1e-6);
  EXPECT_TRUE(w->GetZoomActions().value("200%")->isChecked());

  struct page_case {
    const char* typed;
    int page;  // -1: refused
  } pages[] = {{"3", 2}, {"1", 0}, {"2", 1}, {"0", -1}, {"4", -1}, {"", -1}, {"99999999999", -1}};
  // The typed number counts from 1 and the index from 0, so "3" leads to index 2. With three
  // pages, "0" and "4" lie just outside the range, and the last text is too large for a 32-bit
  // int.
  for (const page_case& c : pages) {
    SCOPED_TRACE(c.typed);
    const int before = view->GetCurrentPageIndex();
    w->asked.clear();
    w->GetPageNumberEdit()->setText(c.typed);
    w->on_m_PageNumberEdit_returnPressed();
    Flush();
    if (c.page < 0) {
      EXPECT_EQ(w->asked, (journal{"Prompt|Invalid number"}));
      EXPECT_EQ(view->GetCurrentPageIndex(), before);
      // After a refusal the box goes back to the page still shown. Following "2", the refused "0"
      // leaves index 1, and the box reads "2" again.
      EXPECT_EQ(w->GetPageNumberEdit()->text(), QString::number(before + 1));
    } else {
      EXPECT_TRUE(w->asked.empty());
      EXPECT_EQ(view->GetCurrentPageIndex(), c.page);
    }
  }
  // The page box refuses letters.
  w->GetPageNumberEdit()->clear();
  // Key presses do pass through the validator, unlike setText() above, so only the digit stays.
  QTest::keyClicks(w->GetPageNumberEdit(), "a2b");
  EXPECT_EQ(w->GetPageNumberEdit()->text(), QString("2"));

  // The boxes show the view; the page event goes once per page change.
  view->Zoom(1.255f);
  Flush();
  // The list is cleared after the zoom has settled, so only the page change is counted. The last
  // accepted page was index 1, which makes GotoPage(2) a real change; the second UpdateUI() finds
  // the same page and must add no event.
  w->events.clear();
  view->GotoPage(2);
  w->UpdateUI();
  w->UpdateUI();
  EXPECT_EQ(w->GetZoomEdit()->text(), QString("125.5%"));
  EXPECT_EQ(w->GetPageNumberEdit()->text(), QString("3"));
  EXPECT_EQ(w->GetPageCountLabel()->text(), QString("/3"));
  EXPECT_EQ(std::count(w->events.begin(), w->events.end(), "currentPageChanged"), 1);
}

TEST(VexoReaderBoxes, ZoomTexts) {
  struct text_case {
    double zoom;
    const char* text;
  } cases[] = {{1, "100%"}, {0.5, "50%"}, {1.255, "125.5%"}, {0.083, "8.3%"}, {64, "6400%"}};
  // The text has one decimal only where it is needed: 0.083 gives "8.3%", but 0.5 gives "50%" and
  // not "50.0%".
  for (const text_case& c : cases) EXPECT_EQ(VexoZoomText(c.zoom), QString(c.text)) << c.zoom;
}

// Changes the view or the frame directly, then calls the refresh and looks at the checks. The
// actions are not triggered, so a check can only be right if the refresh reads the state of the
// view.
TEST(VexoReaderToolbarsUI, ChecksFollowTheFrame) {
  shown_window s;
  recording_window* w = s.window.get();
  VexoPDFViewer* f = s.Open(ThreePages());
  ASSERT_TRUE(f);
  VexoPDFView* view = f->GetCurrentPDFView();
  struct fit_case {
    int mode;
    const char* action;
  } fits[] = {{RF_ZOOM_ACTUAL, "actionSelectZoom_ActualSize"},
              {RF_ZOOM_FITPAGE, "actionSelectZoom_FitPage"},
              {RF_ZOOM_FITWIDTH, "actionSelectZoom_FitWidth"},
              {RF_ZOOM_FITHEIGHT, "actionSelectZoom_FitHeight"},
              {RF_ZOOM_VALUE, nullptr}};
  for (const fit_case& c : fits) {
    // A free zoom has no fit mode to switch to. 110% is not among the fixed steps of the zoom
    // menu, so the hidden custom entry is the one to be checked.
    if (c.mode == RF_ZOOM_VALUE)
      view->Zoom(1.1f);
    else
      view->SwitchFitMode(c.mode);
    Flush();
    w->OnUpdateToolbarsUI();
    QAction* expected = c.action ? w->GetAction(c.action) : w->GetCustomZoomAction();
    EXPECT_TRUE(expected->isChecked()) << c.mode;
  }
  const char* const modes[] = {"actionPageDisplay_SinglePage",
                               "actionPageDisplay_SinglePageContinuous", "actionPageDisplay_TwoUp",
                               "actionPageDisplay_TwoUpContinuous"};
  // The number is both the layout and the index into modes. The mixed order makes each step a
  // change from the one before, and the button's default action must follow along with the check.
  for (int mode : {2, 0, 3, 1}) {
    view->SwitchLayout(mode);
    Flush();
    w->OnUpdateToolbarsUI();
    EXPECT_TRUE(w->GetAction(modes[mode])->isChecked()) << mode;
    EXPECT_EQ(w->GetPageDisplayButton()->defaultAction(), w->GetAction(modes[mode])) << mode;
  }
  // No current tool: Hand; the select tool: Select. The check is set
  // without its slot, which would make the sign tool current.
  {
    // The blocker lives only to the closing brace. The refresh after it must be able to send the
    // actions' signals as usual.
    QSignalBlocker quiet(w->GetAction("actionSignature_Sign"));
    w->GetAction("actionSignature_Sign")->setChecked(true);
  }
  w->OnUpdateToolbarsUI();
  EXPECT_TRUE(w->GetAction("actionSelectZoom_HandTool")->isChecked());
  w->SetCurrentTool("tool_select");
  w->OnUpdateToolbarsUI();
  EXPECT_TRUE(w->GetAction("actionSelectZoom_SelectTool")->isChecked());
  // The split is set on the frame itself, so the action knows nothing of it until the refresh
  // runs; the same holds for taking it back.
  f->SetViewSplitted(1);
  w->OnUpdateToolbarsUI();
  EXPECT_TRUE(w->GetAction("actionSplitView")->isChecked());
  f->SetViewSplitted(0);
  w->OnUpdateToolbarsUI();
  EXPECT_FALSE(w->GetAction("actionSplitView")->isChecked());
}

// A tool of a given name that does nothing.
class named_tool : public IRF_ToolHandler {
 public:
  // The name is all that the test needs from a tool, since the refresh picks the action to check
  // by the current tool's name.
  explicit named_tool(const char* name) : m_Name(name) {}
  vx_string GetName() const override { return m_Name; }

 private:
  vx_string m_Name;
};

TEST(VexoReaderToolbarsUI, CurrentToolNamesPickTheirActions) {
  shown_window s;
  recording_window* w = s.window.get();
  ASSERT_TRUE(s.Open(ThreePages()));
  CRF_Document* doc = s.Doc();
  struct tool_case {
    const char* tool;
    const char* action;  // null: the check stays where it was
  } tools[] = {{"tool_snapshot", "actionSelectZoom_SnapshotTool"},
               {"tool_select", "actionSelectZoom_SelectTool"},
               {"tool_object_view", "actionObjectView"},
               {"tool_sign", "actionSignature_Sign"},
               {"tool_review", "actionSignature_Review"},
               {"tool_certify", "actionSignature_Certify"},
               {"tool_line", "actionAnnotTool_Line"},
               {"tool_arrow", "actionAnnotTool_Arrow"},
               {"tool_square", "actionAnnotTool_Square"},
               {"tool_circle", "actionAnnotTool_Circle"},
               {"tool_textbox", "actionAnnotTool_Textbox"},
               {"tool_callout", "actionAnnotTool_Callout"},
               {"tool_mark", "actionAnnotTool_Mark"},
               {"tool_caret", "actionAnnotTool_Caret"},
               {"tool_replace", "actionAnnotTool_Replace"},
               {"tool_strikeout", "actionAnnotTool_Strikeout"},
               {"tool_underline", "actionAnnotTool_Underline"},
               {"tool_highlight", "actionAnnotTool_Highlight"},
               {"tool_ink", "actionAnnotTool_Ink"},
               {"tool_field_check", "actionFieldCheck"},
               // The loupe and hand have no tool of their own; others map to nothing.
               {"tool_loupe", nullptr},
               {"Tool_Select", nullptr},
               {"tool_handwriting", nullptr}};
  for (const tool_case& c : tools) {
    SCOPED_TRACE(c.tool);
    // SetCurrentTool() ignores a name that has no tool, so a tool is registered under the row's
    // name first. That includes names such as "Tool_Select", which can then be current without
    // matching any action.
    doc->RegisterToolHandler(new named_tool(c.tool));
    // The loupe is the known starting point. A row with an action must move the check away from
    // it, and a row with null must leave it there. The tool is set only afterwards, and the
    // assertion makes sure that the row's tool is the current one when the refresh runs.
    w->GetAction("actionSelectZoom_LoupeTool")->setChecked(true);
    w->SetCurrentTool(c.tool);
    ASSERT_EQ(w->GetCurrentTool(), QString(c.tool));
    w->OnUpdateToolbarsUI();
    const char* checked = c.action ? c.action : "actionSelectZoom_LoupeTool";
    EXPECT_TRUE(w->GetAction(checked)->isChecked());
  }
}

TEST(VexoReaderRecentFiles, FiveShownFromTheStoredList) {
  const QString folder = QString::fromStdString(vxtest::ScratchDir());
  // Both formats are redirected to the scratch folder before any settings object is made here, so
  // that on platforms where Qt honours these paths the test works on its own list and not on the
  // user's.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  struct recent_case {
    QStringList stored;
    const char* texts;  // the visible entries' texts
    bool separator;
  } cases[] = {
      {{"/d/a.pdf", "/d/b.pdf", "/d/c.pdf", "/d/e.pdf", "/d/f.pdf", "/d/g.pdf", "/d/h.pdf"},
       "&1 a.pdf,&2 b.pdf,&3 c.pdf,&4 e.pdf,&5 f.pdf",
       true},
      {{"/d/a.pdf", "/e/R&D.pdf"}, "&1 a.pdf,&2 R&&D.pdf", true},
      {{}, "", false},
  };
  pdfopen::context_scope ctx;
  for (const recent_case& c : cases) {
    SCOPED_TRACE(c.texts);
    {
      // The settings object ends with this block, before the window is made, so the list is stored
      // by the time the window looks for it.
      QSettings settings(QStringLiteral("TESVAR"), QStringLiteral("Reader"));
      settings.setValue(QStringLiteral("recentFileList"), c.stored);
    }
    // The window is made anew for each case and is not shown. That is enough, because an action's
    // visibility is its own flag and does not depend on the window being on the screen.
    recording_window w;
    QStringList shown;
    int hidden = 0;
    for (QAction* a : w.GetRecentFileActions()) {
      if (a->isVisible())
        shown << a->text();
      else
        hidden++;
    }
    // Seven stored files give only the first five, in the stored order. The texts carry the file
    // name without its folder, a number with "&" as its key, and a doubled "&" for one in the
    // name.
    EXPECT_EQ(shown.join(","), QString(c.texts));
    // There are five entries in all whatever is stored; the unused ones are hidden and not
    // removed. With an empty list all five are hidden, and their separator with them.
    EXPECT_EQ(hidden, 5 - shown.size());
    EXPECT_EQ(w.GetRecentFilesSeparator()->isVisible(), c.separator);
    if (!c.stored.isEmpty()) {
      // The text has lost the folder, so the entry's data must hold the full path for the file to
      // be found again.
      EXPECT_EQ(w.GetRecentFileActions()[0]->data().toString(), c.stored[0]);
    }
  }
  // "R&D.pdf" shows its "&" (the "&&" reads as one), and the entry's
  // mnemonic stays its number.
  QSettings(QStringLiteral("TESVAR"), QStringLiteral("Reader")).remove("recentFileList");
}

}  // namespace
