// The comment-thread note: reply subjects and their numbering (with the
// owner's reply text treated as text), dates, hit areas, every
// notification to the sink, and the review marks as drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PDFEdit/vxe_fontmap.h"
#include "PDFWindow/pdw_note.h"
#include "pdf_open_test_util.h"
#include "pdw_pixel_compare.h"
#include "pdw_test_support.h"
#include "vx/vx_dib.h"
#include "vx/vx_render_device.h"

namespace {

// The local time is fixed: 5 March 2026, 09:07:03.
class clock_handler : public recording_handler {
 public:
  pdf_datetime GetLocalTime() override { return pdf_datetime(2026, 3, 5, 9, 7, 3, 0, 0); }
};

// Appends one word per notification, so a test can compare the whole log and with it the order of
// events. The two popup overloads log different words, which tells the note's options menu from a
// reply's menu.
class recording_sink : public IPDW_NoteNotify {
 public:
  void OnNoteItemCreated(IPDW_NoteItem*) override { log.push_back("created"); }
  void OnNoteItemDeleted(IPDW_NoteItem*) override { log.push_back("deleted"); }
  void OnSetAuthorName(IPDW_NoteItem*) override { log.push_back("author"); }
  void OnSetBkColor(IPDW_NoteItem*) override { log.push_back("colour"); }
  void OnSetContents(IPDW_NoteItem*) override { log.push_back("contents"); }
  void OnSetDateTime(IPDW_NoteItem*) override { log.push_back("date"); }
  void OnSetSubjectName(IPDW_NoteItem*) override { log.push_back("subject"); }
  void OnPopupMenu(int, int) override { log.push_back("options"); }
  void OnPopupMenu(IPDW_NoteItem*, int, int) override { log.push_back("item menu"); }
  bool Saw(const std::string& what) const {
    for (const std::string& s : log)
      if (s == what) return true;
    return false;
  }
  std::vector<std::string> log;
};

// The std::string copies the bytes before the temporary UTF-8 result goes away at the end of the
// expression.
std::string Str(const vx_wstring& s) { return s.UTF8Encode().c_str(); }

// A main note with all its texts filled in. The sink is connected from construction, so this
// set-up already leaves entries in the log, and tests that compare the log exactly clear it first.
struct note_fixture {
  note_fixture() : note(nullptr, &sink, nullptr) {
    map.Initial(nullptr);
    PDW_CREATEPARAM p = BorderedParam(&handler, &map, PDWS_BACKGROUND, pdf_rect(0, 240, 0, 300));
    p.sBackgroundColor = CPDW_Color(PDW_COLORTYPE_RGB, 1, 1, 0.6f);
    p.fFontSize = 9;
    note.Create(p);
    note.SetReplyString(L"Reply %d");
    note.SetSubjectName(L"Note");
    note.SetAuthorName(L"Dr. Lee");
    note.SetOptionsText(L"Options");
    note.SetDateTime(handler.GetLocalTime(), vx_wstring());
    note.SetContents(L"Check the visit date.");
  }
  // The note is destroyed while the sink, handler and font map, which it was given as pointers,
  // are still alive; it is also the last member for that reason.
  ~note_fixture() { note.Destroy(); }
  pdfopen::context_scope scope;
  CVXE_FontMap map;
  clock_handler handler;
  recording_sink sink;
  CPDW_Note note;
};

// The number follows a reply's place in its thread and is not fixed at creation. Once the first of
// three is deleted, the others become 1 and 2, and the author's name stays attached to its
// subject.
TEST(PdwNote, RepliesAreNumberedAndRenumbered) {
  note_fixture t;
  IPDW_NoteItem* first = t.note.Reply();
  IPDW_NoteItem* second = t.note.Reply();
  IPDW_NoteItem* third = t.note.Reply();
  ASSERT_EQ(3, t.note.CountSubItems());
  EXPECT_EQ(third, t.note.GetSubItems(2));
  // An index one past the end gives null.
  EXPECT_EQ(nullptr, t.note.GetSubItems(3));
  third->SetAuthorName(L"Ann");
  EXPECT_EQ("Reply 3 - Ann", Str(third->GetSubjectName()));
  EXPECT_EQ("Reply 2", Str(second->GetSubjectName()));
  EXPECT_EQ(&t.note, third->GetParentItem());
  t.note.DeleteSubItem(first);
  ASSERT_EQ(2, t.note.CountSubItems());
  EXPECT_EQ("Reply 1", Str(t.note.GetSubItems(0)->GetSubjectName()));
  EXPECT_EQ("Reply 2 - Ann", Str(t.note.GetSubItems(1)->GetSubjectName()));
  // A reply to a reply is numbered in its own thread.
  IPDW_NoteItem* nested = t.note.GetSubItems(0)->CreateSubItem();
  EXPECT_EQ("Reply 1", Str(nested->GetSubjectName()));
  // The search for a valid item goes below the first level and finds a reply to a reply.
  EXPECT_TRUE(t.note.IsValidItem(nested));
}

// The owner's reply text went to a printf-style formatter: a "%s" or "%n"
// in it read or wrote memory. Only "%d" takes the number now.
TEST(PdwNote, ReplyTextIsNeverAFormat) {
  struct row {
    const wchar_t* format;
    int index;
    const char* expected;
  };
  // Each "%d" is replaced, so index 4 gives "4 of 4", and "%%" shrinks to a single "%". A lone "%"
  // and other letters after it are copied as they stand, and an empty pattern gives an empty
  // subject.
  const std::vector<row> rows = {{L"Reply %d", 3, "Reply 3"},
                                 {L"%s%n", 2, "%s%n"},
                                 {L"%d of %d", 4, "4 of 4"},
                                 {L"100%% #%d", 1, "100% #1"},
                                 {L"%", 1, "%"},
                                 {L"%x %p %ls", 9, "%x %p %ls"},
                                 {L"", 5, ""}};
  for (const row& r : rows)
    EXPECT_EQ(r.expected, Str(CPDW_Note::FormatReplyString(r.format, r.index))) << r.expected;
  note_fixture t;
  t.note.SetReplyString(L"%s%n%s%n");
  IPDW_NoteItem* reply = t.note.Reply();
  // The author's name joins the subject after the pattern has been filled in, and it too must come
  // out as plain text.
  reply->SetAuthorName(L"%s");
  EXPECT_EQ("%s%n%s%n - %s", Str(reply->GetSubjectName()));
}

// Month and day have no leading zero and the year has two digits, while the time is padded. A new
// reply takes its date from the handler's clock.
TEST(PdwNote, DatesShowMonthDayYear) {
  note_fixture t;
  IPDW_NoteItem* reply = t.note.Reply();
  // The interface does not offer the label, so the tests cast to the concrete window class. The
  // cast is unchecked and relies on replies being of that class.
  CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(reply);
  EXPECT_EQ("3/5/26 09:07:03", Str(item->GetDateLabel()->GetText()));
  EXPECT_EQ(2026, reply->GetDateTime().year);
  reply->SetDateTime(pdf_datetime(2031, 12, 24, 23, 59, 0, 0, 0), vx_wstring());
  EXPECT_EQ("12/24/31 23:59:00", Str(item->GetDateLabel()->GetText()));
  // A text that is not empty is shown in place of the formatted date; the empty one above leaves
  // the formatting to the item.
  reply->SetDateTime(pdf_datetime(2031, 12, 24, 23, 59, 0, 0, 0), L"yesterday");
  EXPECT_EQ("yesterday", Str(item->GetDateLabel()->GetText()));
}

// The middle of a window in its parent's coordinates. The point therefore suits calls on that
// parent: the note for its own parts, the reply item for its caption.
vx_gpoint Centre(CPDW_Wnd* wnd) {
  pdf_rect r = wnd->ChildToParent(wnd->GetWindowRect());
  return vx_gpoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

TEST(PdwNote, HitTestAreas) {
  note_fixture t;
  // The table aims at both buttons, so they must be showing before their hit codes mean anything.
  ASSERT_TRUE(t.note.GetCloseBox()->IsVisible());
  ASSERT_TRUE(t.note.GetOptions()->IsVisible());
  struct row {
    const char* part;
    vx_gpoint at;
    int expected;
  };
  const std::vector<row> rows = {
      {"contents", Centre(t.note.GetContents_()), 0},
      {"subject", Centre(t.note.GetSubjectLabel()), 1},
      {"author", Centre(t.note.GetAuthorLabel()), 1},
      {"icon", Centre(t.note.GetIcon()), 1},
      {"lower-left grip", Centre(t.note.GetLBBox()), 2},
      {"lower-right grip", Centre(t.note.GetRBBox()), 3},
      {"close box", Centre(t.note.GetCloseBox()), 4},
      {"options", Centre(t.note.GetOptions()), 5},
      {"bottom edge between the grips", vx_gpoint(120, 5), 1},
  };
  for (const row& r : rows) EXPECT_EQ(r.expected, t.note.NoteHitTest(r.at)) << r.part;
}

TEST(PdwNote, TheSinkHearsOfEveryChange) {
  note_fixture t;
  // The fixture's own set-up already reported: subject, author, date, contents.
  for (const char* what : {"subject", "author", "date", "contents"}) EXPECT_TRUE(t.sink.Saw(what));
  t.sink.log.clear();
  IPDW_NoteItem* reply = t.note.Reply();
  // The exact order matters. No "author" appears, because a new reply has no author's name until
  // one is set.
  EXPECT_EQ((std::vector<std::string>{"created", "subject", "date", "contents"}), t.sink.log);
  t.sink.log.clear();
  reply->SetAuthorName(L"Ann");
  reply->SetBkColor(CPDW_Color(PDW_COLORTYPE_RGB, 0, 0, 0.5f));
  reply->SetContents(L"Done.");
  reply->SetSubjectName(L"Answer");
  // The options menu is asked for on the press of the left button, while the reply's menu waits
  // for the right button's release.
  t.note.OnLButtonDown(Centre(t.note.GetOptions()), 0);
  CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(reply);
  // A right-button release on the reply's caption asks for its menu.
  vx_gpoint caption = Centre(item->GetSubjectLabel());
  item->OnRButtonUp(caption, 0);
  t.note.DeleteSubItem(reply);
  // The menu request focused the reply's text; deleting takes the focus
  // away, which reports the text first.
  EXPECT_EQ((std::vector<std::string>{"subject", "author", "colour", "contents", "subject",
                                      "options", "item menu", "contents", "deleted"}),
            t.sink.log);
  // Silenced: nothing more.
  t.sink.log.clear();
  // Switched off before the reply is made, so its creation and set-up must stay silent as well as
  // the change of contents.
  t.note.EnableNotify(0);
  t.note.Reply()->SetContents(L"quiet");
  EXPECT_TRUE(t.sink.log.empty());
}

// Dark blue must turn the caption's text white and pale yellow must turn it black again, so the
// text colour is worked out anew at each change of background. Checking the first component is
// enough to tell the two apart.
TEST(PdwNote, DarkBackgroundsGetWhiteText) {
  note_fixture t;
  IPDW_NoteItem* reply = t.note.Reply();
  CPDW_NoteItem* item = static_cast<CPDW_NoteItem*>(reply);
  reply->SetBkColor(CPDW_Color(PDW_COLORTYPE_RGB, 0, 0, 0.3f));
  EXPECT_EQ(1.0f, item->GetSubjectLabel()->GetTextColor().fColor1);
  reply->SetBkColor(CPDW_Color(PDW_COLORTYPE_RGB, 1, 1, 0.8f));
  EXPECT_EQ(0.0f, item->GetSubjectLabel()->GetTextColor().fColor1);
}

// Review marks 1 to 3 in colours of their own (the values the widget
// passed were no colours at all), kept as a picture to look at.
TEST(PdwNote, ReviewMarksAreVisible) {
  note_fixture t;
  for (int state = 1; state <= 3; state++) {
    IPDW_NoteItem* reply = t.note.Reply();
    reply->SetReviewState(state);
    reply->SetContents(L"Reviewed.");
  }
  vx_dib bitmap;
  // The same 240 x 300 as the note's rectangle, which makes one pixel one unit.
  ASSERT_TRUE(bitmap.Create(240, 300, VX_DIB_Rgb32));
  vx_device device;
  ASSERT_TRUE(device.Attach(&bitmap));
  vx_rect all(0, 0, 240, 300);
  device.FillRect(&all, 0xFFFFFFFF);
  // Turns the upward y axis of the page into the bitmap's downward one: y becomes 300 - y, so the
  // note's top edge at 300 lands on row 0.
  vx_matrix m(1, 0, 0, -1, 0, 300);
  t.note.DrawAppearance(&device, &m);
  pdwtest::KeepPpm(bitmap, "note.ppm");
  struct row {
    int state;
    unsigned colour;
  };
  for (const row& r : {row{1, 0x00A000u}, row{2, 0xD00000u}, row{3, 0xE07000u}}) {
    SCOPED_TRACE(r.state);
    // The function returns an opaque colour with alpha in the top byte, such as 0xFF00A000 for
    // state 1; the pixel count below compares only the lower 24 bits.
    EXPECT_EQ(r.colour | 0xFF000000u, CPDW_Note_ReviewState::ReviewStateColor(r.state));
    int seen = 0;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 240; x++) seen += (bitmap.GetPixel(x, y) & 0xFFFFFF) == r.colour;
    // Only exact matches count, which leaves out pixels blended at a mark's edges, so a handful
    // among the 72,000 is enough.
    EXPECT_GT(seen, 3);
  }
  // States outside 1 to 3 give 0, which has no alpha either, unlike the opaque colours above.
  EXPECT_EQ(0u, CPDW_Note_ReviewState::ReviewStateColor(0));
  EXPECT_EQ(0u, CPDW_Note_ReviewState::ReviewStateColor(7));
}

TEST(PdwNote, ShrunkNoteHidesWhatNoLongerFits) {
  note_fixture t;
  EXPECT_TRUE(t.note.GetCloseBox()->IsVisible());
  // At 10 x 10 there is no room for the close box, so the layout must hide it and not let it spill
  // over the edge.
  t.note.Move(pdf_rect(0, 10, 0, 10), 1, 0);
  EXPECT_FALSE(t.note.GetCloseBox()->IsVisible());
  // A wheel notch on a note whose text fits changes nothing.
  EXPECT_EQ(0, t.note.OnMouseWheel(120, vx_gpoint(5, 5), 0));
}

}  // namespace
