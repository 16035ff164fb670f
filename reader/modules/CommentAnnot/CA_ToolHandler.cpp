/*
 * Turns mouse input on page text into markup annotations. A press stores an anchor caret, each
 * move rebuilds the per-page character ranges between the anchor and the current caret, and the
 * release makes annotations from those ranges and then clears them. A double click fills in the
 * range of a word itself and leaves the release to do the rest. Press, move, release and drawing
 * share the selection map, the two carets and their page indices, so a range must be in the map
 * before the release for anything to be made. Text geometry comes from the page's text page, in
 * page coordinates, and is converted only for hit tests and drawing.
 */
#include "CommentAnnot/CA_ToolHandler.h"

#include <math.h>
#include <stdlib.h>

#include <QInputDialog>
#include <QObject>
#include <QPainter>
#include <QPainterPath>

#include "CommentAnnot/CA_Annot.h"
#include "CommentAnnot/CA_AnnotHandler.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "framework/reader/rf_system_handler.h"
#include "pdf/pdf_font.h"
#include "pdf/pdf_objects.h"
#include "pdf/pdf_page.h"
#include "pdf/pdf_text.h"
#include "pdf/pdf_textobj.h"

namespace {

// Colours keep red in the lowest byte: 0x0000FF is red, and 0x00FFFF adds full green to give
// yellow.
const unsigned int kRed = 0x0000FF;
const unsigned int kYellow = 0x00FFFF;

// Cut toward zero to four decimals.
float Cut4(float v) { return (float)(int)(v * 10000) / 10000; }

// An opacity setting: a number, clamped to 0..1; anything else (an empty
// text, words, NaN) gives the default rather than a transparent mark.
float ReadOpacity(CRF_Setting* setting, const char* key) {
  // A missing setting object or key counts as fully opaque, like text that is not a number.
  vx_string text;
  if (!setting || !setting->LookupUTF8String(key, text)) return 1;
  const char* start = text.c_str();
  char* end = nullptr;
  double value = strtod(start, &end);
  while (end && (*end == ' ' || *end == '\t')) end++;
  // The whole text must be a number, apart from trailing blanks: "0.5 " gives 0.5, while "0.5x"
  // and "" give 1. A finite value outside the range is clamped instead, so "-2" gives 0 and "50"
  // gives 1.
  if (end == start || !end || *end || !isfinite(value)) return 1;
  return value < 0 ? 0 : (value > 1 ? 1 : (float)value);
}

}  // namespace

// The document is optional; without one the tool works on whichever document the reader has
// current at each call. Registering with the reader is what brings later setting changes to
// LoadSetting.
CCA_ToolHandler::CCA_ToolHandler(CCA_Module* module, const char* name, CRF_Document* document)
    : m_pReader(module ? module->GetReader() : nullptr),
      m_pModule(module),
      m_Name(name),
      m_Color(kRed),
      m_fOpacity(1),
      m_pDocument(document),
      m_nCurrentPage(-1),
      m_nAnchorPage(-1),
      m_bSelecting(0) {
  CRF_App* app = CRF_App::Get();
  LoadSetting(app ? app->GetSetting() : nullptr);
  if (m_pReader) m_pReader->RegisterAppEventHandler(this);
}

// Unregistering matches the constructor's registration; without it the reader would keep a pointer
// to a destroyed handler.
CCA_ToolHandler::~CCA_ToolHandler() {
  ClearSelection();
  if (m_pReader) m_pReader->UnregisterAppEventHandler(this);
}

// Runs at construction and again on each setting change. The highlight tool has its own pair of
// keys and a yellow default; the other tools share the common keys and red. Annotations already
// made keep their colour, as CreateAnnot and CreateCaretAnnot read the members when they run.
void CCA_ToolHandler::LoadSetting(CRF_Setting* setting) {
  bool highlight = m_Name == "tool_highlight";
  const char* colorKey = highlight ? "app.annot.highlight.color" : "app.annot.common.color";
  const char* opacityKey = highlight ? "app.annot.highlight.opacity" : "app.annot.common.opacity";
  unsigned int def = highlight ? kYellow : kRed;
  m_Color = setting ? setting->GetColor(colorKey, def) : def;
  m_fOpacity = ReadOpacity(setting, opacityKey);
}

// The replace tool maps to StrikeOut because its marked text is struck out; its caret is made
// separately. An unknown name gives an empty type, which CreateAnnot refuses.
vx_string CCA_ToolHandler::GetAnnotType() const {
  if (m_Name == "tool_underline") return "Underline";
  if (m_Name == "tool_highlight") return "Highlight";
  if (m_Name == "tool_squiggly") return "Squiggly";
  if (m_Name == "tool_strikeout" || m_Name == "tool_replace") return "StrikeOut";
  if (m_Name == "tool_caret") return "Caret";
  return vx_string();
}

// Compares the internal tool name and gives a translated text, so the result is for display and
// must not be compared with tool names. An unknown name gives an empty subject.
vx_wstring CCA_ToolHandler::GetDefaultSubject(const vx_stringc& toolName) {
  QString subject;
  vx_string name(toolName);
  if (name == "tool_underline")
    subject = QObject::tr("Underline");
  else if (name == "tool_highlight")
    subject = QObject::tr("Highlight");
  else if (name == "tool_squiggly")
    subject = QObject::tr("Squiggly");
  else if (name == "tool_strikeout")
    subject = QObject::tr("Strikeout");
  else if (name == "tool_caret")
    subject = QObject::tr("Caret");
  else if (name == "tool_replace")
    subject = QObject::tr("Replace");
  return vx_wstring::FromUTF8(subject.toUtf8().constData());
}

// Starts from a clean drag state: page indices of -1 and default carets mean that no anchor
// exists, so moves cannot extend a selection before a press on text. The page view capture taken
// here is given back in OnDeactivate.
void CCA_ToolHandler::OnActivate() {
  CRF_Document* doc = CurrentDocument();
  if (doc) doc->SetPageViewCaptured(1);
  CRF_SystemHandler* system = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  if (system) system->SetCursor((RF_CursorType)3);
  m_nCurrentPage = -1;
  m_CurrentCaret = m_AnchorCaret = CaretInfo();
  m_nAnchorPage = -1;
  m_bSelecting = 0;
}

void CCA_ToolHandler::OnDeactivate() {
  ClearSelection();
  CRF_Document* doc = CurrentDocument();
  if (doc) doc->SetPageViewCaptured(0);
}

// The document given at construction wins over the reader's current one, so a tool bound to a
// document does not follow the reader to another.
CRF_Document* CCA_ToolHandler::CurrentDocument() const {
  if (m_pDocument) return m_pDocument;
  return m_pReader ? m_pReader->GetCurrentDocument() : nullptr;
}

// Each step may be missing, for example a page without a view; callers get null and treat the page
// as having no text.
CRF_TextPage* CCA_ToolHandler::TextPageOf(CRF_DocView* docView, int pageIndex) const {
  CRF_PageView* view = docView ? docView->GetPageView(pageIndex) : nullptr;
  CRF_Page* page = view ? view->GetPage() : nullptr;
  return page ? page->GetTextPage() : nullptr;
}

// Adds the ranges between two carets to the selection, in either drag direction. It does not clear
// earlier entries, so callers do that first. Both carets must be valid and both pages
// non-negative. The result is 0 only when two different carets on one page enclose no character.
int CCA_ToolHandler::CalcSelect(CRF_DocView* docView, const CaretInfo& caret1,
                                const CaretInfo& caret2, int page1, int page2) {
  VX_ASSERT(page1 >= 0 && page2 >= 0);
  VX_ASSERT(caret1.index != -1 && caret2.index != -1);
  // A caret is a character index plus a side. From "before 5" to "before 9" the range is 5 to 8;
  // from "after 5" to "after 9" it is 6 to 9. Both ends are inclusive.
  auto firstAfter = [](const CaretInfo& c) { return c.bBefore ? c.index : c.index + 1; };
  auto lastBefore = [](const CaretInfo& c) { return c.bBefore ? c.index - 1 : c.index; };
  auto count = [&](int page) {
    CRF_TextPage* text = TextPageOf(docView, page);
    return text ? text->GetSize() : 0;
  };
  // The carets are ordered by page first, as indices of different pages cannot be compared. From
  // "after 10" on page 2 to "before 3" on page 4, page 2 gets 11 to its last character, page 3 all
  // of its characters and page 4 gets 0 to 2. A page without text gets 0 to -1, an empty range
  // that the readers of the map skip.
  if (page1 != page2) {
    const CaretInfo& from = page1 < page2 ? caret1 : caret2;
    const CaretInfo& to = page1 < page2 ? caret2 : caret1;
    int low = page1 < page2 ? page1 : page2, high = page1 < page2 ? page2 : page1;
    m_Selection[low] = std::make_pair(firstAfter(from), count(low) - 1);
    for (int p = low + 1; p < high; p++) m_Selection[p] = std::make_pair(0, count(p) - 1);
    m_Selection[high] = std::make_pair(0, lastBefore(to));
    return 1;
  }
  if (caret1.index != caret2.index) {
    const CaretInfo& from = caret1.index < caret2.index ? caret1 : caret2;
    const CaretInfo& to = caret1.index < caret2.index ? caret2 : caret1;
    int first = firstAfter(from), last = lastBefore(to);
    // Neighbouring carets can mark the same gap: "after 5" and "before 6" give first 6 and last 5,
    // so nothing is stored.
    if (first > last) return 0;
    m_Selection[page1] = std::make_pair(first, last);
    return 1;
  }
  // Two sides of one character select just that character. Identical carets store nothing, yet the
  // result is still 1, so callers must look at the map to learn whether anything is selected.
  if (caret1.bBefore != caret2.bBefore)
    m_Selection[page1] = std::make_pair(caret1.index, caret1.index);
  return 1;
}

// Tests the point against the view rectangles of the selected text. Left and top edges count and
// right and bottom edges do not, so adjoining rectangles do not both claim the shared edge.
int CCA_ToolHandler::IsPointInSelectRegion(CRF_DocView* docView, vx_point point) {
  if (!docView) return 0;
  for (const auto& entry : m_Selection) {
    CRF_PageView* view = docView->GetPageView(entry.first);
    CRF_TextPage* text = view && view->GetPage() ? view->GetPage()->GetTextPage() : nullptr;
    if (!text || entry.second.second < entry.second.first) continue;
    vx_array_tmpl<pdf_rect> rects;
    text->GetPDFRect(entry.second.first, entry.second.second - entry.second.first + 1, rects);
    for (int i = 0; i < rects.GetSize(); i++) {
      vx_rect r = view->ViewRectFromDocRect(rects[i]);
      if (r.left <= point.x && point.x < r.right && r.top <= point.y && point.y < r.bottom)
        return 1;
    }
  }
  return 0;
}

// Any press on a usable page drops the old selection, but only a press on a character starts a
// drag. The press is reported as handled in both cases; 0 is returned only when the view, its
// document view or its page is missing.
int CCA_ToolHandler::OnLButtonDown(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view || !view->GetDocView() || !view->GetPage()) return 0;
  ClearSelection();
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  vx_gpoint p = view->DocPointFromViewPoint(point);
  if (text && text->GetIndexByPoint(p) != -1) {
    CaretInfo caret = text->GetCaretAtPoint(p);
    if (caret.index != -1) {
      m_bSelecting = 1;
      m_nCurrentPage = view->GetPageIndex();
      // Anchor and current caret start equal, so the selection stays empty until a move reaches
      // another caret position.
      m_AnchorCaret = m_CurrentCaret = caret;
      m_nAnchorPage = view->GetPageIndex();
    }
  }
  view->InvalidateRect(nullptr);
  return 1;
}

// Does two jobs: it sets the cursor on every move, with or without a drag, and during a drag it
// rebuilds the selection from the fixed anchor to the caret under the pointer.
int CCA_ToolHandler::OnMouseMove(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view || !view->GetDocView() || !view->GetPage()) return 1;
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  vx_gpoint p = view->DocPointFromViewPoint(point);
  CRF_SystemHandler* system = m_pReader ? m_pReader->GetSystemHandler() : nullptr;
  if (system) {
    int cursor = 0;
    // The selection is tested first, so its cursor wins over the one for plain text, which would
    // match there too.
    if (IsPointInSelectRegion(view->GetDocView(), point))
      cursor = 7;
    else if (text && text->GetIndexByPoint(p) != -1 && text->GetCaretAtPoint(p).index != -1)
      cursor = 4;
    system->SetCursor((RF_CursorType)cursor);
  }
  if (!m_bSelecting) return 1;
  CaretInfo caret = text ? text->GetCaretAtPoint(p) : CaretInfo();
  m_nCurrentPage = view->GetPageIndex();
  // Where no caret is found, for example on a page without text, the last selection stays as it
  // is.
  if (caret.index != -1 && m_nAnchorPage >= 0 && m_AnchorCaret.index != -1) {
    m_CurrentCaret = caret;
    // The ranges are recomputed from the anchor. Without the clear, pages or characters the
    // pointer has moved back from would stay selected.
    ClearSelection();
    CalcSelect(view->GetDocView(), m_AnchorCaret, m_CurrentCaret, m_nAnchorPage,
               view->GetPageIndex());
    view->InvalidateRect(nullptr);
  }
  return 1;
}

// Selects the word under the pointer and marks a drag as running, so the release that follows
// makes the annotation through the same path as a drag, and a move before it extends from the
// clicked caret. The replace tool opts out: its double click just clears the selection.
int CCA_ToolHandler::OnLButtonDblClk(CRF_PageView* view, _RF_PointerInfo&, vx_point point) {
  if (!view || !view->GetDocView() || !view->GetPage()) return 0;
  m_bSelecting = 0;
  ClearSelection();
  CRF_Document* doc = view->GetPage()->GetDocument();
  IRF_ToolHandler* current = doc ? doc->GetCurrentToolHandler() : nullptr;
  if (current && current->GetName() == "tool_replace") {
    view->InvalidateRect(nullptr);
    return 1;
  }
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  vx_gpoint p = view->DocPointFromViewPoint(point);
  CaretInfo caret;
  if (text && text->GetIndexByPoint(p) != -1) caret = text->GetCaretAtPoint(p);
  int first = -1, last = -1;
  // The caret is set only when a text page exists, so an index other than -1 also guards the use
  // of text here. The word range is inclusive at both ends, like the map's entries.
  if (caret.index != -1 && text->GetWordRange(caret.index, first, last)) {
    m_Selection[view->GetPageIndex()] = std::make_pair(first, last);
    m_bSelecting = 1;
    m_nCurrentPage = view->GetPageIndex();
    m_AnchorCaret = m_CurrentCaret = caret;
    m_nAnchorPage = view->GetPageIndex();
    return 1;
  }
  view->InvalidateRect(nullptr);
  return 1;
}

// Ends the drag. Without one it returns 0 and leaves the event alone. A click that selected
// nothing makes nothing, and that holds for the caret tool too: it needs a non-empty selection
// although it ignores the range.
int CCA_ToolHandler::OnLButtonUp(CRF_PageView* view, _RF_PointerInfo&, vx_point) {
  if (!m_bSelecting) return 0;
  m_bSelecting = 0;
  if (m_Selection.empty()) return 1;
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  // The page last reached by the drag is looked up by index, as the release may arrive at another
  // page's view. The releasing view serves as fallback.
  CRF_PageView* target =
      docView && m_nCurrentPage >= 0 ? docView->GetPageView(m_nCurrentPage) : nullptr;
  if (!target) target = view;
  int created = 0;
  CRF_MarkupAnnot* commented = nullptr;
  if (m_Name == "tool_caret") {
    commented = CreateCaretAnnot(target, m_CurrentCaret);
    created = commented != nullptr;
  } else {
    // Only a replacement fills in the commented annotation, so underline, highlight, squiggly and
    // strike-out never ask for a comment.
    created = CreateAnnots(target, &commented);
  }
  CRF_Document* doc = target && target->GetPage() ? target->GetPage()->GetDocument() : nullptr;
  if (created && doc) doc->SetAnnotModified(1, 1);
  m_CurrentCaret = m_AnchorCaret;
  // The selection goes before the question is asked, because the dialog runs its own event loop
  // and the page may be repainted while it is open.
  ClearSelection();
  if (target) target->InvalidateRect(nullptr);
  if (commented && doc) AskComment(target, commented);
  return 1;
}

// Blocks until the dialog closes. The annotation already exists and is already reported as
// modified, so every early return just leaves it without a comment.
void CCA_ToolHandler::AskComment(CRF_PageView* view, CRF_MarkupAnnot* annot) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  QWidget* parent = docView ? docView->GetViewWnd() : nullptr;
  CRF_Page* page = annot->GetPage();
  if (!parent || !page) return;
  // What the person types next is the caret's text (a replacement's new
  // words), as the text box tools take theirs at once.
  QInputDialog dialog(parent->window());
  dialog.setObjectName(QStringLiteral("annotComment"));
  dialog.setWindowTitle(RF_VXWS2QString(GetDefaultSubject().c_str()));
  dialog.setLabelText(QObject::tr("Comment:"));
  dialog.setInputMode(QInputDialog::TextInput);
  // The dialog handles events while it is open, so the state checked before this call may have
  // changed after it.
  const int answer = dialog.exec();
  // The keys go back to the page, also where no window manager hands the
  // focus back.
  parent->window()->activateWindow();
  if (answer != QDialog::Accepted) return;
  // A script may have taken the annotation away while the question was
  // open.
  if (!page->IsValidAnnot(annot)) return;
  const QString text = dialog.textValue();
  if (text.isEmpty()) return;
  annot->SetContents(RF_QString2VXWS(text));
  // The contents change after the release reported its own modification, so this change is
  // reported separately.
  if (CRF_Document* doc = page->GetDocument()) doc->SetAnnotModified(1, 1);
  view->InvalidateRect(nullptr);
}

// Writes eight numbers per run to the quad array, in the order left top, right top, left bottom,
// right bottom, and grows the bounds over all runs. An upright run from (10, 20) to (50, 32) gives
// 10 32 50 32 10 20 50 20. A null array computes the bounds only; without runs, bounds and array
// stay untouched.
void CCA_ToolHandler::CalcRectPointInfo(pdf_rect& bounds,
                                        const vx_array_tmpl<tag_RectPointInfo>& runs,
                                        pdf_array* quads) {
  if (runs.GetSize() == 0) return;
  // Starts from a corner of the first run, so that the caller's initial rectangle does not become
  // part of the union.
  bounds.left = bounds.right = runs[0].m_LeftBottom.x;
  bounds.bottom = bounds.top = runs[0].m_LeftBottom.y;
  for (int i = 0; i < runs.GetSize(); i++) {
    const tag_RectPointInfo& run = runs[i];
    const vx_gpoint corners[4] = {run.m_LeftTop, run.m_RightTop, run.m_LeftBottom,
                                  run.m_RightBottom};
    pdf_rect box;
    // The box takes the smallest and largest coordinates of the four corners, since in turned text
    // the corner named left top need not be the leftmost or topmost.
    box.left = box.right = corners[0].x;
    box.bottom = box.top = corners[0].y;
    for (const vx_gpoint& c : corners) {
      if (quads) {
        quads->AddNumber(c.x);
        quads->AddNumber(c.y);
      }
      box.left = c.x < box.left ? c.x : box.left;
      box.right = c.x > box.right ? c.x : box.right;
      box.bottom = c.y < box.bottom ? c.y : box.bottom;
      box.top = c.y > box.top ? c.y : box.top;
    }
    bounds.Union(box);
  }
}

// Makes one annotation per page that has text in its range and returns 1 if at least one was made.
// With the replace tool, a drag from page 2 to page 4 strikes out pages 2 and 3 plainly and makes
// the replacement on page 4; dragged the other way, the replacement lands on page 2.
int CCA_ToolHandler::CreateAnnots(CRF_PageView* view, CRF_MarkupAnnot** replacement) {
  CRF_DocView* docView = view ? view->GetDocView() : nullptr;
  CRF_Document* doc = CurrentDocument();
  if (!doc || !docView) return 0;
  // Pages in ascending order; a replacement's caret goes where the drag
  // ended (the current caret's page), plain strike-outs elsewhere.
  int caretPage = m_nCurrentPage >= 0 ? m_nCurrentPage : view->GetPageIndex();
  int made = 0;
  for (const auto& entry : m_Selection) {
    CRF_PageView* pageView = docView->GetPageView(entry.first);
    CRF_Page* page = pageView ? pageView->GetPage() : nullptr;
    CRF_TextPage* text = page ? page->GetTextPage() : nullptr;
    // Skips the empty ranges CalcSelect can store, whose last index lies below the first.
    if (!text || entry.second.second < entry.second.first) continue;
    vx_array_tmpl<tag_RectPointInfo> runs;
    text->GetPDFRectPointInfo(runs, entry.second.first,
                              entry.second.second - entry.second.first + 1);
    if (runs.GetSize() == 0) continue;
    CRF_MarkupAnnot* annot = nullptr;
    if (m_Name != "tool_replace")
      annot = CreateAnnot(pageView, page, runs, 0);
    else if (entry.first != caretPage)
      annot = CreateAnnot(pageView, page, runs, 1);
    else if ((annot = CreateReplaceAnnot(pageView, page, runs)) && replacement)
      *replacement = annot;
    if (annot) made = 1;
  }
  return made;
}

// Makes the text markup for one page. asStrikeOut overrides the tool's own type and subject, which
// the replace tool uses for its struck text. The result is null for an unknown tool, for no runs
// or when creation fails.
CRF_MarkupAnnot* CCA_ToolHandler::CreateAnnot(CRF_PageView*, CRF_Page* page,
                                              const vx_array_tmpl<tag_RectPointInfo>& runs,
                                              int asStrikeOut) {
  vx_string type = asStrikeOut ? vx_string("StrikeOut") : GetAnnotType();
  if (type.IsEmpty() || runs.GetSize() == 0) return nullptr;
  CRF_MarkupAnnot* annot = CCA_Annot::CreateAnnot(type, page, pdf_rect());
  if (!annot) return nullptr;
  annot->SetSubject(asStrikeOut ? GetDefaultSubject("tool_strikeout") : GetDefaultSubject());
  annot->SetDefaultAuthor();
  pdf_rect bounds;
  // The array is allocated here, filled, and then passed to SetQuadPoints; this method does not
  // release it.
  pdf_array* quads = new pdf_array;
  CalcRectPointInfo(bounds, runs, quads);
  CCA_Annot* markup = static_cast<CCA_Annot*>(annot);
  markup->SetQuadPoints(quads);
  markup->SetRect(bounds);
  markup->CRF_Annot::SetColor(m_Color);
  markup->SetOpacity(m_fOpacity);
  markup->SetFlags(PDF_ANNOT_FLAG_PRINT);
  markup->SetBorderWidth(1);
  // The appearance is reset last, once geometry, colour, opacity and border are all set.
  markup->ResetAppearance();
  return annot;
}

// Reduces a text matrix to its direction, dropping the translation. The caret code uses it to turn
// the caret with the text.
vx_matrix CCA_ToolHandler::TextObjectOrientation(pdf_pageobject_text* text) {
  vx_matrix m(1, 0, 0, 1, 0, 0);
  if (text) {
    text->GetTextMatrix(&m);
    const pdf_text_state_data* state = text->m_TextState.GetObject();
    // Entries above 1 mean the size is part of the matrix, so it is divided out: 12 0 0 12 at size
    // 12 becomes 1 0 0 1. A zero or non-finite size is not used as a divisor.
    if (fabsf(m.a) > 1 || fabsf(m.b) > 1 || fabsf(m.c) > 1 || fabsf(m.d) > 1) {
      float size = state ? state->GetFontSizeV() : 0;
      if (size != 0 && isfinite(size)) {
        m.a /= size;
        m.b /= size;
        m.c /= size;
        m.d /= size;
      }
    }
    if (state && state->m_pFont && state->m_pFont->IsVertWriting()) {
      // Three quarters of a full turn in radians, added for vertical writing: the identity becomes
      // 0 -1 1 0. It comes after the scaling because acosf and asinf are defined only from -1 to
      // 1.
      const float turn = 4.712389f;
      float a = cosf(acosf(m.a) + turn), b = sinf(asinf(m.b) + turn);
      float c = -sinf(asinf(-m.c) + turn), d = cosf(acosf(m.d) + turn);
      m.a = a;
      m.b = b;
      m.c = c;
      m.d = d;
    }
  }
  // Cutting to four decimals removes the tiny remainders of the trigonometry, so a value such as
  // 0.00001 becomes 0.
  return vx_matrix(Cut4(m.a), Cut4(m.b), Cut4(m.c), Cut4(m.d), 0, 0);
}

// Builds the strike-out first, then the caret, and groups the strike-out to it. The caret is
// returned because it is the head of the group and takes the comment. If it cannot be made, the
// strike-out is returned alone and is the one that takes the comment.
CRF_MarkupAnnot* CCA_ToolHandler::CreateReplaceAnnot(CRF_PageView* view, CRF_Page* page,
                                                     const vx_array_tmpl<tag_RectPointInfo>& runs) {
  CRF_MarkupAnnot* strike = CreateAnnot(view, page, runs, 1);
  if (!strike) return nullptr;
  static_cast<CCA_Annot*>(strike)->SetIT("StrikeOutTextEdit");
  vx_matrix m(1, 0, 0, 1, 0, 0);
  if (m_CurrentCaret.pTextObj) {
    m = TextObjectOrientation(m_CurrentCaret.pTextObj);
  } else {
    // Without a text object the direction is read from the corners of the last run, one case per
    // quarter turn. With left bottom (100, 50), right bottom (100, 90) and left top (88, 50) the
    // baseline runs upward and the second case gives 0 1 -1 0. If no case fits, the identity set
    // above stays.
    const tag_RectPointInfo& run = runs[runs.GetSize() - 1];
    vx_gpoint ll = run.m_LeftBottom, lr = run.m_RightBottom, ur = run.m_RightTop,
              ul = run.m_LeftTop;
    if (lr.x > ll.x && ur.y > lr.y)
      m = vx_matrix(1, 0, 0, 1, 0, 0);
    else if (lr.y > ll.y && ll.x > ul.x)
      m = vx_matrix(0, 1, -1, 0, 0, 0);
    else if (ul.x > ur.x && ll.y > ul.y)
      m = vx_matrix(-1, 0, 0, -1, 0, 0);
    else if (ur.x > lr.x && ul.y > ur.y)
      m = vx_matrix(0, -1, 1, 0, 0, 0);
  }
  // The caret goes on the page of the strike-out, which is the current
  // caret's page.
  CRF_PageView* caretView = view;
  CRF_MarkupAnnot* caret = CreateCaretAnnot(caretView, m_CurrentCaret.rect, m);
  if (!caret) return strike;
  // Replaces the intent CreateCaretAnnot has just set, so it must follow that call.
  static_cast<CCA_Annot*>(caret)->SetIT("Replace");
  strike->GroupTo(caret);
  return caret;
}

// Takes the direction from the caret's text object; without one the caret is upright.
CRF_MarkupAnnot* CCA_ToolHandler::CreateCaretAnnot(CRF_PageView* view, CaretInfo& caret) {
  return CreateCaretAnnot(view, caret.rect, TextObjectOrientation(caret.pTextObj));
}

// Derives the caret symbol's box from the text caret's rectangle and direction, both in page
// space. The rectangle is passed by value, so normalizing it leaves the caller's caret unchanged.
CRF_MarkupAnnot* CCA_ToolHandler::CreateCaretAnnot(CRF_PageView* view, pdf_rect r,
                                                   const vx_matrix& m) {
  CRF_Page* page = view ? view->GetPage() : nullptr;
  if (!page || !page->GetPDFPage()) return nullptr;
  r.Normalize();
  CRF_MarkupAnnot* annot = CCA_Annot::CreateAnnot("Caret", page, r);
  if (!annot) return nullptr;
  CCA_Annot* caret = static_cast<CCA_Annot*>(annot);
  QString subject = QObject::tr("Caret");
  vx_wstring wsSubject = vx_wstring::FromUTF8(subject.toUtf8().constData());
  caret->SetSubject(wsSubject);
  caret->SetIT(PDF_EncodeText(wsSubject.c_str(), wsSubject.GetLength()));
  caret->SetDefaultAuthor();
  caret->CRF_Annot::SetColor(m_Color);
  caret->SetOpacity(m_fOpacity);
  caret->SetFlags(PDF_ANNOT_FLAG_PRINT);

  // Limits just above 45 and just below 135 degrees, in radians. As asinf gives at most 90
  // degrees, the lower limit decides: b and c must have opposite signs and a size of about 0.714
  // or more. So 0 1 -1 0 counts as left, 0 -1 1 0 as right, and upright or upside-down text as
  // neither.
  const float lo = 0.7953982f, hi = 2.3461945f;
  // The clamp keeps rounding slightly past 1 from making asinf return NaN.
  float sb = asinf(m.b < -1 ? -1 : (m.b > 1 ? 1 : m.b));
  float sc = asinf(m.c < -1 ? -1 : (m.c > 1 ? 1 : m.c));
  bool right = sb >= -hi && sb <= -lo && sc >= lo && sc <= hi;
  bool left = !right && sb >= lo && sb <= hi && sc >= -hi && sc <= -lo;
  // Edges are cut to whole units before subtracting. s is the larger side, which for turned text
  // is normally the width of a flat caret, while h stays the height.
  float s = (float)abs((int)r.right - (int)r.left);
  float tall = (float)abs((int)r.top - (int)r.bottom);
  if (tall > s) s = tall;
  float h = tall;
  pdf_rect box;
  // For a flat caret from 200 to 212 across with its bottom at 100, s is 12. Left gives a box from
  // 207.5 to 216.5 and right one from 195.5 to 204.5, both from 96.94 to 103.06 in height.
  if (left || right) {
    box.left = left ? r.left + 0.625f * s : r.left - 0.375f * s;
    box.right = left ? r.right + 0.375f * s : r.right - 0.625f * s;
    box.bottom = r.bottom - 0.255f * s;
    box.top = r.bottom + 0.255f * s;
  } else {
    CRF_DocView* docView = view->GetDocView();
    int rotation = (docView ? docView->GetRotation() : 0) * 90;
    pdf_object* rotate = page->GetPDFPage()->GetPageAttr("Rotate");
    if (rotate) rotation += rotate->GetInteger();
    // A caret rectangle with some width keeps its left edge; one of zero width is widened on both
    // sides. For a caret from (100, 200) to (102, 212), h is 12 and the unrotated box runs from
    // 100 to 105.3 across and from 194.6 to 204.5 in height.
    box.left = r.left < r.right ? r.left : r.right - 0.275f * h;
    box.right = r.right + 0.275f * h;
    // At a total of 180, from view and page together, the box is measured from the caret's bottom
    // edge instead of its top: the same caret gives 192.5 to 202.4.
    if (rotation == 180) {
      box.bottom = r.bottom - 0.625f * h;
      box.top = box.bottom + 0.825f * h;
    } else {
      box.top = r.top - 0.625f * h;
      box.bottom = box.top - 0.825f * h;
    }
  }
  caret->SetRect(box);
  caret->SetRD(pdf_rect());
  caret->SetMatrix(m);
  caret->ResetAppearance();
  return caret;
}

// Paints the running selection of this one page. The painter must be a QPainter, as it is cast
// without a check. Pages outside the selection and empty ranges draw nothing.
void CCA_ToolHandler::OnDraw(CRF_PageView* view, void* painter, vx_rect&) {
  if (!view || !painter || m_Selection.empty() || !view->GetDocView()) return;
  auto it = m_Selection.find(view->GetDocView()->GetPageViewIndex(view));
  if (it == m_Selection.end() || !view->GetPage()) return;
  CRF_TextPage* text = view->GetPage()->GetTextPage();
  if (!text || it->second.second < it->second.first) return;
  vx_array_tmpl<pdf_rect> rects;
  text->GetPDFRect(it->second.first, it->second.second - it->second.first + 1, rects);
  QPainterPath path;
  for (int i = 0; i < rects.GetSize(); i++)
    path.addRect(rects[i].left, rects[i].bottom, rects[i].Width(), rects[i].Height());
  QPainter* p = static_cast<QPainter*>(painter);
  vx_matrix m = view->GetDisplayMatrix();
  p->save();
  // The path is in page coordinates, where bottom is the smaller y and so serves as the
  // rectangle's origin; the display matrix maps it to the view. The surrounding save and restore
  // keep this transform from reaching later drawing.
  p->setTransform(QTransform(m.a, m.b, m.c, m.d, m.e, m.f));
  p->fillPath(path, QColor(0, 128, 255, 128));
  p->restore();
}
