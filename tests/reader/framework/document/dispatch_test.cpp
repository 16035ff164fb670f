// Event dispatch, focus, selection, hover and tool changes of a document,
// as tables of event sequences over recording handlers.
#include <gtest/gtest.h>

#include "docmodel_fixture.h"

using namespace docfix;

namespace {

// Page 0: squares A at [10 10 30 30] (view 10,70-30,90) and B at
// [50 50 80 80] (view 50,20-80,50); widgets W1 and W2 of fields f1 and f2.
struct dispatch_doc {
  dispatch_doc()
      : file(WriteDoc("dispatch.pdf", {"4 0 R 5 0 R 6 0 R 7 0 R"},
                      {"<< /Type /Annot /Subtype /Square /Rect [10 10 30 30] /NM (A) >>",
                       "<< /Type /Annot /Subtype /Square /Rect [50 50 80 80] /NM (B) >>",
                       "<< /Type /Annot /Subtype /Widget /Rect [0 90 5 95] /NM (W1) /T (f1) "
                       "/FT /Tx >>",
                       "<< /Type /Annot /Subtype /Widget /Rect [90 0 95 5] /NM (W2) /T (f2) "
                       "/FT /Tx >>"})),
        d(file, [this](CRF_Document* doc) {
          // All four handlers write to the same log, so one comparison checks both which of them
          // were called and in what order.
          squares = new recording_annot_handler("Square", &log);
          widgets = new recording_annot_handler("Widget", &log);
          tool = new recording_tool("tool", &log);
          other_tool = new recording_tool("other", &log);
          doc->RegisterAnnotHandler(squares);
          doc->RegisterAnnotHandler(widgets);
          doc->RegisterToolHandler(tool);
          doc->RegisterToolHandler(other_tool);
        }) {
    page = d.view->Page(0);
    page->GetPage()->LoadAnnots();
  }
  // Looks an annotation up by its /NM name. An unknown name gives nullptr, which SetFocusAnnot
  // takes as a request to clear the focus, so a misspelt name in a table shows up as wrong log
  // entries.
  CRF_Annot* Annot(const char* name) {
    CRF_Page* p = page->GetPage();
    for (int i = 0; i < p->CountAnnots(); i++)
      if (Name(p->GetAnnotAt(i)) == name) return p->GetAnnotAt(i);
    return nullptr;
  }
  CRF_Document* doc() { return d.doc; }
  std::string file;
  journal log;
  recording_annot_handler* squares = nullptr;
  recording_annot_handler* widgets = nullptr;
  recording_tool* tool = nullptr;
  recording_tool* other_tool = nullptr;
  // Must stay below log and the handler pointers. Members are initialised in declaration order,
  // and the callback given to d assigns the pointers; were d first, their nullptr initialisers
  // would run afterwards and wipe them.
  open_doc d;
  CRF_PageView* page = nullptr;
};

// View y runs downwards on a page 100 units high, so view y is 100 minus page y. kOnA is page
// point (20, 20) inside A, kOnB is (60, 70) inside B, and kOnNothing is (40, 95), level with W1's
// upper edge but far to the right of it.
const vx_point kOnA(20, 80), kOnB(60, 30), kOnNothing(40, 5);

// One row: setup (nullptr if not needed) prepares a fresh document, event sends one input and
// returns the document's answer, and expected is the exact log of that input alone. An empty log
// means that no handler recorded a call.
struct dispatch_case {
  const char* name;
  std::function<void(dispatch_doc&)> setup;
  std::function<int(dispatch_doc&)> event;
  int taken;
  journal expected;
};

// Checks the order in which an event is offered: the current tool first, then an annotation,
// stopping when one takes it. A press prefers the focus annotation if the point hits it, releases
// and moves go to the focus wherever the point is, and wheel and keys reach no annotation without
// focus.
TEST(DocumentDispatch, EventsReachToolThenAnnotations) {
  _RF_PointerInfo info;
  auto press = [&info](vx_point p, int reach = 1) {
    return [&info, p, reach](dispatch_doc& t) {
      return t.doc()->OnLButtonDown(t.page, info, p, reach);
    };
  };
  auto release = [&info](vx_point p) {
    return [&info, p](dispatch_doc& t) { return t.doc()->OnLButtonUp(t.page, info, p); };
  };
  auto move = [&info](vx_point p) {
    return [&info, p](dispatch_doc& t) { return t.doc()->OnMouseMove(t.page, info, p); };
  };
  auto focusB = [](dispatch_doc& t) { t.doc()->SetFocusAnnot(t.Annot("B")); };
  auto withTool = [](dispatch_doc& t) { t.doc()->SetCurrentToolHandler(t.tool); };
  const dispatch_case cases[] = {
      {"consuming tool ends a press",
       [](dispatch_doc& t) {
         t.doc()->SetCurrentToolHandler(t.tool);
         // A tool's consume set holds bare event names such as ldown, while an annotation
         // handler's holds name and event together, such as A:ldown, since one handler serves
         // several annotations.
         t.tool->consume.insert("ldown");
       },
       press(kOnA),
       1,
       {"tool:ldown"}},
      {"press reaches the annotation under the point",
       withTool,
       press(kOnA),
       0,
       {"tool:ldown", "A:ldown"}},
      {"taken by the annotation",
       [](dispatch_doc& t) { t.squares->consume.insert("A:ldown"); },
       press(kOnA),
       1,
       {"A:ldown"}},
      {"a handler that cannot answer is left out",
       [](dispatch_doc& t) { t.squares->mute.insert("A"); },
       press(kOnA),
       0,
       {}},
      {"reachAnnots 0 stops at the tool", withTool, press(kOnA, 0), 0, {"tool:ldown"}},
      {"press tries the hit focus annotation first",
       [](dispatch_doc& t) {
         // kOnB lies inside the focused B, so the press keeps the focus and no killfocus is
         // logged. B takes it, which gives the answer 1 and a single B:ldown.
         t.doc()->SetFocusAnnot(t.Annot("B"));
         t.squares->consume.insert("B:ldown");
       },
       press(kOnB),
       1,
       {"B:ldown"}},
      {"focus annotation offered once when it is under the point too",
       focusB,
       press(kOnB),
       0,
       {"B:ldown"}},
      {"press elsewhere ends the focus", focusB, press(kOnA), 0, {"B:killfocus", "A:ldown"}},
      {"press on nothing ends the focus", focusB, press(kOnNothing), 0, {"B:killfocus"}},
      {"release goes to the focus annotation", focusB, release(kOnA), 0, {"B:lup"}},
      {"release without focus to the one under the point", nullptr, release(kOnA), 0, {"A:lup"}},
      {"release to a muted focus goes nowhere",
       [](dispatch_doc& t) {
         // The release is aimed at B because it has the focus. B being muted does not make the
         // document fall back to A under the point, so the log stays empty.
         t.doc()->SetFocusAnnot(t.Annot("B"));
         t.squares->mute.insert("B");
       },
       release(kOnA),
       0,
       {}},
      {"move enters and reaches the annotation", nullptr, move(kOnA), 0, {"A:enter", "A:move"}},
      {"move goes to the focus annotation", focusB, move(kOnA), 0, {"A:enter", "B:move"}},
      {"wheel only to the focus annotation",
       focusB,
       [&info](dispatch_doc& t) { return t.doc()->OnMouseWheel(t.page, info, 120, kOnA); },
       0,
       {"B:wheel"}},
      {"wheel without focus reaches nothing",
       nullptr,
       [&info](dispatch_doc& t) { return t.doc()->OnMouseWheel(t.page, info, 120, kOnA); },
       0,
       {}},
      {"keys to the focus annotation",
       focusB,
       [](dispatch_doc& t) { return t.doc()->OnKeyDown(65, 1, 0); },
       0,
       {"B:keydown"}},
      {"keys without focus reach the tool only",
       withTool,
       [](dispatch_doc& t) { return t.doc()->OnKeyDown(65, 1, 0); },
       0,
       {"tool:keydown"}},
      {"consuming tool ends a key",
       [](dispatch_doc& t) {
         t.doc()->SetFocusAnnot(t.Annot("B"));
         t.doc()->SetCurrentToolHandler(t.tool);
         t.tool->consume.insert("char");
       },
       [](dispatch_doc& t) { return t.doc()->OnChar(65, 1, 0); },
       1,
       {"tool:char"}},
      {"right press to the annotation under the point",
       nullptr,
       [&info](dispatch_doc& t) { return t.doc()->OnRButtonDown(t.page, info, kOnB); },
       0,
       {"B:rdown"}},
      {"double click to the annotation under the point",
       nullptr,
       [&info](dispatch_doc& t) { return t.doc()->OnLButtonDblClk(t.page, info, kOnA); },
       0,
       {"A:ldbl"}},
  };
  for (const dispatch_case& c : cases) {
    SCOPED_TRACE(c.name);
    dispatch_doc t;
    ASSERT_NE(t.doc(), nullptr);
    if (c.setup) c.setup(t);
    // Setup may have logged setfocus or activate entries, and expected covers the event alone.
    t.log.clear();
    EXPECT_EQ(c.event(t), c.taken);
    EXPECT_EQ(t.log, c.expected);
  }
}

struct change_case {
  const char* name;
  std::function<void(dispatch_doc&)> setup;
  std::function<void(dispatch_doc&)> change;
  journal calls;
  journal events;
  // nullptr stands for an empty slot and is compared as none, the text Name() gives when there is
  // no annotation.
  const char* current;  // the annotation in the focus/selection slot after
};

// A reviewer's circle drawn over a field: with no handler for circles it
// takes no event, so the field under it is what the pointer reaches; with
// one, the circle on top is.
TEST(DocumentDispatch, AnnotationsWithoutHandlerDoNotHideWhatIsUnder) {
  const std::string file =
      WriteDoc("dispatch_cover.pdf", {"4 0 R 5 0 R"},
               {"<< /Type /Annot /Subtype /Widget /Rect [10 10 30 30] /NM (W) /T (f) /FT /Tx >>",
                "<< /Type /Annot /Subtype /Circle /Rect [5 5 40 40] /NM (C) >>"});
  for (bool circleHandler : {false, true}) {
    SCOPED_TRACE(circleHandler ? "circles handled" : "no circle handler");
    journal log;
    open_doc d(file, [&](CRF_Document* doc) {
      doc->RegisterAnnotHandler(new recording_annot_handler("Widget", &log));
      if (circleHandler) doc->RegisterAnnotHandler(new recording_annot_handler("Circle", &log));
    });
    ASSERT_NE(d.doc, nullptr);
    CRF_PageView* view = d.view->Page(0);
    view->GetPage()->LoadAnnots();
    const char* top = circleHandler ? "C" : "W";
    EXPECT_EQ(top, Name(view->GetPage()->GetAnnot(view, vx_point(20, 80))));
    // View (36, 80) is page (36, 20), right of the field's edge at 30 but inside the circle's at
    // 40. Without a circle handler nothing is hit there.
    EXPECT_EQ(circleHandler ? "C" : "none", Name(view->GetPage()->GetAnnot(view, vx_point(36, 80))))
        << "beside the field only the circle is there";
    _RF_PointerInfo info;
    d.doc->OnLButtonDown(view, info, vx_point(20, 80), 1);
    // The handler does not consume the press, yet just one entry is expected: a press on the
    // circle is not passed on to the field below.
    EXPECT_EQ(journal{std::string(top) + ":ldown"}, log);
  }
}

// Focus and selection share one slot, so setting one first releases what the other left there, and
// repeating the same call does nothing. Widget changes also fire field events on the reader, while
// squares call their handler alone.
TEST(DocumentFocus, ChangesCallHandlersAndFirePageEvents) {
  auto focus = [](const char* n) {
    return [n](dispatch_doc& t) { t.doc()->SetFocusAnnot(n ? t.Annot(n) : nullptr); };
  };
  auto select = [](const char* n) {
    return [n](dispatch_doc& t) { t.doc()->SetSelectedAnnot(n ? t.Annot(n) : nullptr); };
  };
  const change_case cases[] = {
      {"focus a widget", nullptr, focus("W1"), {"W1:setfocus"}, {"fieldSetFocus:f1"}, "W1"},
      {"focus moves",
       focus("W1"),
       focus("W2"),
       {"W1:killfocus", "W2:setfocus"},
       {"fieldKillFocus:f1", "fieldSetFocus:f2"},
       "W2"},
      {"focus again is nothing", focus("W1"), focus("W1"), {}, {}, "W1"},
      {"focus cleared",
       focus("W1"),
       focus(nullptr),
       {"W1:killfocus"},
       {"fieldKillFocus:f1"},
       nullptr},
      {"focus ignores the kill-focus answer",
       [](dispatch_doc& t) {
         // The veto is added after W1 has the focus. SetFocusAnnot still calls W1's killfocus but
         // moves on to W2 whatever it answers.
         t.doc()->SetFocusAnnot(t.Annot("W1"));
         t.widgets->veto.insert("W1");
       },
       focus("W2"),
       {"W1:killfocus", "W2:setfocus"},
       {"fieldKillFocus:f1", "fieldSetFocus:f2"},
       "W2"},
      {"select a widget", nullptr, select("W1"), {"W1:selected"}, {"fieldSelected:f1"}, "W1"},
      {"focus after a selection",
       select("W1"),
       focus("W2"),
       {"W1:deselected", "W2:setfocus"},
       {"fieldUnselected:f1", "fieldSetFocus:f2"},
       "W2"},
      {"selection takes the focus away",
       focus("W1"),
       select("W2"),
       {"W1:killfocus", "W2:selected"},
       {"fieldKillFocus:f1", "fieldSelected:f2"},
       "W2"},
      {"a veto keeps the focus",
       [](dispatch_doc& t) {
         // The same start as the ignored answer above, but SetSelectedAnnot respects it: W1's
         // killfocus is called, then the change stops, with no reader event, no selected call for
         // W2, and W1 still current.
         t.doc()->SetFocusAnnot(t.Annot("W1"));
         t.widgets->veto.insert("W1");
       },
       select("W2"),
       {"W1:killfocus"},
       {},
       "W1"},
      {"select again is nothing", select("W1"), select("W1"), {}, {}, "W1"},
      {"squares fire no page events",
       focus("A"),
       focus("B"),
       {"A:killfocus", "B:setfocus"},
       {},
       "B"},
      {"hover enters and leaves",
       nullptr,
       [](dispatch_doc& t) {
         // Going from W1 to W2 leaves the first before entering the second, and nullptr leaves the
         // last. Hovering does not fill the focus slot, which is still empty at the end.
         t.doc()->SetMouseOverAnnot(t.page, t.Annot("W1"));
         t.doc()->SetMouseOverAnnot(t.page, t.Annot("W2"));
         t.doc()->SetMouseOverAnnot(nullptr);
       },
       {"W1:enter", "W1:leave", "W2:enter", "W2:leave"},
       {},
       nullptr},
      {"tool activated",
       nullptr,
       [](dispatch_doc& t) { t.doc()->SetCurrentToolHandler(t.tool); },
       {"tool:activate"},
       {"currentToolChanged"},
       nullptr},
      {"tool changed clears the selection",
       select("W1"),
       [](dispatch_doc& t) {
         // The first tool already clears the selection, so W1:deselected comes before
         // tool:activate. The second call deactivates the old tool before it activates the new
         // one, and both calls fire currentToolChanged.
         t.doc()->SetCurrentToolHandler(t.tool);
         t.doc()->SetCurrentToolHandler(t.other_tool);
       },
       {"W1:deselected", "tool:activate", "tool:deactivate", "other:activate"},
       {"fieldUnselected:f1", "currentToolChanged", "currentToolChanged"},
       nullptr},
      {"same tool again is nothing",
       [](dispatch_doc& t) { t.doc()->SetCurrentToolHandler(t.tool); },
       [](dispatch_doc& t) { t.doc()->SetCurrentToolHandler(t.tool); },
       {},
       {},
       nullptr},
  };
  for (const change_case& c : cases) {
    SCOPED_TRACE(c.name);
    dispatch_doc t;
    ASSERT_NE(t.doc(), nullptr);
    if (c.setup) c.setup(t);
    t.log.clear();
    t.d.reader.events.clear();
    c.change(t);
    EXPECT_EQ(t.log, c.calls);
    EXPECT_EQ(t.d.reader.events, c.events);
    EXPECT_EQ(Name(t.doc()->GetCurrentAnnot()), c.current ? c.current : "none");
  }
}

TEST(DocumentFocus, ModifiedChangeAlwaysFires) {
  dispatch_doc t;
  ASSERT_NE(t.doc(), nullptr);
  t.d.reader.events.clear();
  t.doc()->SetModified(1, 1);  // before the document is initialised
  t.doc()->SetInitialized(1);
  t.doc()->SetModified(1, 0);
  t.doc()->SetModified(0, 1);
  t.doc()->SetUploadNeeded(1);
  EXPECT_EQ(t.d.reader.events, journal(4, "isModifiedChanged"));
  EXPECT_EQ(t.doc()->IsModified(), 0);
  EXPECT_EQ(t.doc()->m_bUserModified, 0);
  // Now that the document is initialised, a change with both arguments 1 marks it as modified by
  // the user.
  t.doc()->SetModified(1, 1);
  EXPECT_EQ(t.doc()->m_bUserModified, 1);
}

}  // namespace
