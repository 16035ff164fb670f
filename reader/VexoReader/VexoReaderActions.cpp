/*
 * Holds the reader window's actions as one constant table and supplies stateless helpers for its
 * tool bar. VexoTidySeparators works on live QAction objects and changes nothing but the
 * visibility of separators. The zoom helpers share one format: VexoParseZoomPercent turns typed
 * text into a rounded percentage, VexoZoomEntryText turns such a percentage into menu text, and
 * VexoZoomText starts from a factor, where 1.0 means 100%. Both parsers report bad input by
 * returning false and then leave their output argument untouched.
 */
#include "VexoReaderActions.h"

#include <QAction>
#include <QtGlobal>
#include <cmath>

// Marks the literal for Qt's translation tools and yields it unchanged, so the table holds source
// text; whoever shows it must look up the translation at run time under the same context.
#define T(s) QT_TRANSLATE_NOOP("vexoReader", s)

namespace {

// Short names for the table rows. Each row with D, L or Z is also checkable, but a checkable row
// may carry N, as actionSplitView does, and then belongs to no exclusive group.
const VexoActionGroup N = VEXO_GROUP_NONE, D = VEXO_GROUP_DISPLAY, L = VEXO_GROUP_TOOL,
                      Z = VEXO_GROUP_ZOOM;

// Rows are filled by position: name, text, tip, icon, checkable, group, command. A field inserted
// into VexoActionInfo anywhere but at the end would shift the values of every row after that
// place.
const VexoActionInfo kActions[] = {
    {"actionFile_Open", T("Open"), T("Click to open a PDF file"), "File_Open.png", false, N,
     "open"},
    {"actionFile_Save", T("Save"), nullptr, "File_Save.png", false, N, "save"},
    {"actionFile_SaveAs", T("Save As"), nullptr, "File_SaveAs.png", false, N, "save_as"},
    {"actionFile_Close", T("Close"), "", nullptr, false, N, "close"},
    {"actionFile_Print", T("Print"), T("Click to print the PDF file"), "File_Print.png", false, N,
     "print"},
    {"actionFile_Email", T("Send Email"), "", "File_Email.png", false, N, "email"},
    {"actionFile_Search", T("Search"), T("Click to search for one or more PDF files"), nullptr,
     false, N, "search"},
    {"actionFile_Properties", T("Document Properties"), nullptr, nullptr, false, N, "properties"},
    {"actionPageDisplay_FullScreen", T("Full Screen"), nullptr, "PageDisplay_FullScreen.png", false,
     N, "fullscreen"},
    {"actionPageDisplay_SinglePageContinuous", T("Single Page Continuous"), nullptr,
     "PageDisplay_SinglePageContinuous.png", true, D, "single_page_continuous"},
    {"actionPageDisplay_SinglePage", T("Single Page"), nullptr, "PageDisplay_SinglePage.png", true,
     D, "single_page"},
    {"actionPageDisplay_TwoUp", T("Double Page"), nullptr, "PageDisplay_TwoUp.png", true, D,
     "double_page"},
    {"actionPageDisplay_TwoUpContinuous", T("Double Page Continuous"), nullptr,
     "PageDisplay_TwoUpContinuous.png", true, D, "double_page_continuous"},
    {"actionPageDisplay_RotateCounterclockwise", T("Rotate Left"), nullptr,
     "PageDisplay_RotateCounterclockwise.png", false, N, "counterclockwise"},
    {"actionPageDisplay_RotateClockwise", T("Rotate Right"), nullptr,
     "PageDisplay_RotateClosewise.png", false, N, "clockwise"},
    {"actionPageNavigation_FirstPage", T("First Page"), nullptr, "PageNavigation_FirstPage.png",
     false, N, "first_page"},
    {"actionPageNavigation_PreviousPage", T("Previous Page"), nullptr,
     "PageNavigation_PreviousPage.png", false, N, "previous_page"},
    {"actionPageNavigation_NextPage", T("Next Page"), nullptr, "PageNavigation_NextPage.png", false,
     N, "next_page"},
    {"actionPageNavigation_LastPage", T("Last Page"), nullptr, "PageNavigation_LastPage.png", false,
     N, "last_page"},
    {"actionPageNavigation_PreviousView", T("Previous View"), nullptr,
     "PageNavigation_PreviousView.png", false, N, "previous_view"},
    {"actionPageNavigation_NextView", T("Next View"), nullptr, "PageNavigation_NextView.png", false,
     N, "next_view"},
    {"actionPageNavigation_GotoPage", T("Goto Page"), nullptr, nullptr, false, N, "goto_page"},
    {"actionSelectZoom_SelectTool", T("Select"), T("Select Tool"), "SelectZoom_SelectTool.png",
     true, L, "tool_select"},
    {"actionSelectZoom_HandTool", T("Hand"), T("Hand Tool"), "SelectZoom_HandTool.png", true, L,
     "tool_hand"},
    {"actionSelectZoom_ZoomOut", T("Zoom Out"), nullptr, "SelectZoom_ZoomOut.png", false, N,
     "zoom_out"},
    {"actionSelectZoom_ZoomIn", T("Zoom In"), nullptr, "SelectZoom_ZoomIn.png", false, N,
     "zoom_in"},
    {"actionSelectZoom_ZoomTo", T("Zoom to"), nullptr, nullptr, false, N, "zoom_to"},
    {"actionSelectZoom_ActualSize", T("Actual Size"), nullptr, "SelectZoom_ActualSize.png", true, Z,
     "fit_actual"},
    {"actionSelectZoom_FitWidth", T("Fit Width"), nullptr, "SelectZoom_FitWidth.png", true, Z,
     "fit_width"},
    {"actionSelectZoom_FitHeight", T("Fit Height"), nullptr, "SelectZoom_FitHeight.png", true, Z,
     "fit_height"},
    {"actionSelectZoom_FitPage", T("Fit Page"), nullptr, "SelectZoom_FitPage.png", true, Z,
     "fit_page"},
    {"actionSelectZoom_LoupeTool", T("Loupe"), nullptr, nullptr, true, L, "tool_loupe"},
    {"actionSelectZoom_SnapshotTool", T("Snapshot"), nullptr, "SelectZoom_SnapshotTool.png", true,
     L, "tool_snapshot"},
    {"actionFind_FindText", T("Find Text"), nullptr, nullptr, false, N, "find_text"},
    {"actionView_Rulers", T("Rulers"), nullptr, nullptr, false, N, "rulers"},
    {"actionHelp_About", T("About"), nullptr, "About.png", false, N, "about"},
    {"actionSignature_Sign", T("Sign"), nullptr, "signature/signature_sign.png", true, L,
     "tool_sign"},
    {"actionSignature_Certify", T("Certify"), nullptr, "signature/signature_certify_invisible.png",
     true, L, "tool_certify"},
    {"actionAnnotTool_Line", T("Line"), T("Add line annotation"), "annots/AnnotTool_Line.png", true,
     L, "tool_line"},
    {"actionAnnotTool_Arrow", T("Arrow"), T("Add arrow annotation"), "annots/AnnotTool_Arrow.png",
     true, L, "tool_arrow"},
    {"actionAnnotTool_Square", T("Square"), T("Add square annotation"),
     "annots/AnnotTool_Rectangle.png", true, L, "tool_square"},
    {"actionAnnotTool_Circle", T("Circle"), T("Add circle annotation"),
     "annots/AnnotTool_Circle.png", true, L, "tool_circle"},
    {"actionAnnotTool_Textbox", T("Text Box"), T("Add text box annotation"),
     "annots/AnnotTool_Textbox.png", true, L, "tool_textbox"},
    {"actionAnnotTool_Callout", T("Text Callout"), T("Add text callout annotation"),
     "annots/AnnotTool_Callout.png", true, L, "tool_callout"},
    {"actionAnnotTool_Underline", T("Underline"), T("Add text underline annotation"),
     "annots/annot_underline.png", true, L, "tool_underline"},
    {"actionAnnotTool_Strikeout", T("Strikeout"), T("Add text strikeout annotation"),
     "annots/annot_strikeout.png", true, L, "tool_strikeout"},
    {"actionAnnotTool_Caret", T("Caret"), T("Add caret annotation"), "annots/annot_caret.png", true,
     L, "tool_caret"},
    {"actionAnnotTool_Replace", T("Replace"), T("Add text replace annotation"),
     "annots/annot_replace.png", true, L, "tool_replace"},
    {"actionAnnotTool_Highlight", T("Highlight"), T("Add text highlight annotation"),
     "annots/AnnotTool_Highlight.png", true, L, "tool_highlight"},
    {"actionAnnotSetting", T("Annotation Settings"), nullptr, nullptr, false, N, nullptr},
    {"actionSplitView", T("Split View"), nullptr, "PageDisplay_SplitView.png", true, N,
     "split_view"},
    {"actionSignatureSetting", T("Signature Settings"), nullptr, nullptr, false, N, nullptr},
    {"actionHandwriting", T("Handwrite"), nullptr, "form/form_handwriting.png", true, N,
     "tool_handwriting"},
    {"actionAnnotTool_Ink", T("Ink"), T("Add ink annotation"), "annots/annot_ink.png", true, L,
     "tool_ink"},
    {"actionSignature_Review", T("Review Sign"), nullptr, "signature/review_sign.png", true, L,
     "tool_review"},
    {"actionAnnotTool_Mark", T("Mark"), nullptr, "annots/AnnotTool_Mark.png", true, L, "tool_mark"},
    {"actionNavigate_Dictionary", T("Dictionary"), nullptr, "Navigate_Dictionary.png", true, N,
     "dict_panel"},
    {"actionSignature_Seal", T("Seal"), nullptr, "signature/signature_seal.png", false, N,
     "tool_seal"},
    {"actionSignature_Panel", T("Signature Panel"), nullptr, "Navigate_Signature.png", true, N,
     "signature_panel"},
    {"actionBackToMain", T("Back to Main Document"), nullptr, "BackToMain.png", false, N, nullptr},
    {"actionExportAllVersions", T("Export All Versions"), nullptr, nullptr, false, N,
     "export_all_versions"},
    {"actionExportTextPDF", T("Export Text PDF"), nullptr, nullptr, false, N, "export_text_pdf"},
    {"actionButtonTest", T("Test Button"), nullptr, nullptr, false, N, nullptr},
    {"actionCameraOCR", T("Photograph&Recognition"), nullptr, "tool_ocr.png", false, N, "tool_ocr"},
    {"actionExportFormData", T("Export Form Data"), nullptr, nullptr, false, N, nullptr},
    {"actionExportModifyRecords", T("Export Modification Log"), nullptr, nullptr, false, N,
     nullptr},
    {"actionObjectView", T("View Objects"), nullptr, "object_view.png", true, L,
     "tool_object_view"},
    {"actionExternalBack", T("Back"), nullptr, "ExternalBack.png", false, N, "external_back"},
    {"actionExternalCustom", T("Customize"), nullptr, nullptr, false, N, "external_custom"},
    {"actionClearAllSignatures", T("Clear All Signatures"), nullptr, nullptr, false, N, nullptr},
    {"actionExportAllText", T("Export All Text"), nullptr, nullptr, false, N, nullptr},
    {"actionFieldCheck", T("Field User Check"), nullptr, "tool_field_check.png", true, L,
     "tool_field_check"},
};

}  // namespace

const char* const kVexoZoomItemName = "zoom_combox";
const char* const kVexoPageModeItemName = "pagemode_button";
const char* const kVexoPageNumberItemName = "pagenumber_edit";
const char* const kVexoAnnotItemName = "annot_button";

// The length comes from the array itself, so a new row needs no second change here. The count
// pointer must not be null; the returned array is static, stays valid for the whole run and is not
// the caller's to free.
const VexoActionInfo* VexoActionTable(int* count) {
  *count = int(sizeof(kActions) / sizeof(kActions[0]));
  return kActions;
}

// Works in three passes: collapse runs, then test the leading separator, then the trailing one.
// The later passes look at visible separators, so they rely on the first pass having set them. The
// list must hold no null pointers.
void VexoTidySeparators(const QList<QAction*>& actions) {
  // Runs of separators with only hidden entries between them: the first stays.
  bool last_was_separator = false;
  for (QAction* a : actions) {
    if (a->isSeparator()) {
      // Sets visibility both ways, so a separator hidden by an earlier call comes back once
      // entries around it are shown again. In A, separator, hidden B, separator, C the second
      // separator is hidden, since B does not reset the flag.
      a->setVisible(!last_was_separator);
      last_was_separator = true;
    } else if (a->isVisible()) {
      last_was_separator = false;
    }
  }
  // Untexted entries (the compound items, spacers) are no content here.
  auto content = [](QAction* a) {
    return !a->isSeparator() && a->isVisible() && !a->text().isEmpty();
  };
  bool before = false;
  for (QAction* a : actions) {
    if (a->isSeparator() && a->isVisible()) {
      // With hidden A, separator, B the flag is still false at the separator, so it goes. The scan
      // ends at the first visible separator in either case.
      if (!before) a->setVisible(false);
      break;
    }
    if (content(a)) before = true;
  }
  // The last entry itself is never looked at.
  if (actions.size() < 2) return;
  bool after = false;
  // For A, separator, B, C the scan meets B first and the separator stays; for A, separator, B it
  // meets the separator first and hides it. A separator that is itself the last entry keeps what
  // the first pass gave it.
  for (int i = actions.size() - 2; i >= 0; i--) {
    QAction* a = actions[i];
    if (a->isSeparator() && a->isVisible()) {
      if (!after) a->setVisible(false);
      break;
    }
    if (content(a)) after = true;
  }
}

QString VexoZoomText(double zoom) {
  // For a finite zoom the 'f' format with one decimal puts a point in the text, so the chopping
  // loop stops there and cannot eat zeros of the whole part: 1.0 gives "100.0", "100.", "100" and
  // finally "100%", while 0.335 gives "33.5%".
  QString text = QString::number(zoom * 100, 'f', 1);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text + QLatin1Char('%');
}

// Neither sign nor range is tested here: "0" and "-5" also return true, so zoom limits are up to
// the caller. One percent sign at most is removed, so "50%%" fails.
bool VexoParseZoomPercent(const QString& text, double* percent) {
  QString t = text;
  if (t.endsWith(QLatin1Char('%'))) t.chop(1);
  bool ok = false;
  double v = t.toDouble(&ok);
  // "nan", "inf" and overflowing numbers read as numbers but zoom nowhere.
  if (!ok || !std::isfinite(v)) return false;
  if (v >= 100) {
    // Halves go up to the next whole percent: 133.4 becomes 133 and 133.5 becomes 134.
    v = std::floor(v + 0.5);
  } else {
    // Going through text gives the same double that reading "66.7" would give. 66.66 ends as 66.7,
    // and 99.96 as 100.
    v = QString::number(v, 'f', 1).toDouble();
  }
  *percent = v;
  return true;
}

QString VexoZoomEntryText(double percent) {
  // The 'g' format drops trailing zeros, so 150.0 gives "150%" and 66.7 gives "66.7%". Six
  // significant digits carry whole percentages up to 999999; from a million on the text turns to
  // exponent form, such as "1e+06%".
  return QString::number(percent, 'g', 6) + QLatin1Char('%');
}

bool VexoParsePageNumber(const QString& text, int count, int* page) {
  bool ok = false;
  // Base 10 is fixed, so "010" is page 10 and not octal. Empty text, "3.5" and values too large
  // for an int fail here; with a count of 0 no number passes the next test.
  const int n = text.toInt(&ok, 10);
  if (!ok || n < 1 || n > count) return false;
  *page = n;
  return true;
}
