// A form filler stand-in: records every keystroke and pop-up report, and
// answers with the refusal, exit and pop-up placement a test sets.
#ifndef PDW_FILLER_SUPPORT_H
#define PDW_FILLER_SUPPORT_H

#include <string>
#include <vector>

#include "PDFWindow/pdw_edit.h"

// Logs what a window passes to its filler and writes preset answers back through the reference
// parameters. With the switches at their defaults only the pop-up placement is answered, so a test
// sets just the reply it needs, drives the window and reads the logs afterwards. Nothing is reset
// between calls: strokes and counters add up over the object's life.
class fake_filler : public IPDW_Filler_Notify {
 public:
  struct stroke {
    int edit_or_list;
    int key_code;
    std::wstring change;
    int start;
    int end;
    int key_down;
  };

  void QueryWherePopup(void* data, float popup_min, float popup_max, int& where,
                       float& popup_height) override {
    queried_min = popup_min;
    queried_max = popup_max;
    ++queries;
    where = popup_where;
    // With popup_max at 100, a grant_height of -1 gives 100, while 0 or 60 is handed back as it
    // stands, with no clamping to the asked range.
    popup_height = grant_height < 0 ? popup_max : grant_height;
  }
  void OnBeforeKeyStroke(int edit_or_list, void* data, int key_code, unsigned flags,
                         vx_wstring& change, const vx_wstring& change_ex, int sel_start,
                         int sel_end, int key_down, int& rc, int& exit) override {
    // Logged before replace_change is applied below, so the entry holds the text the window
    // proposed.
    strokes.push_back(stroke{edit_or_list, key_code,
                             std::wstring(change.c_str(), change.GetLength()), sel_start, sel_end,
                             key_down});
    if (refuse) rc = 0;
    if (exit_before) exit = 1;
    // An empty replace_change means no replacement, so it can't be used to blank out a change.
    if (!replace_change.empty()) change = vx_wstring(replace_change.c_str());
  }
  void OnAfterKeyStroke(int edit_or_list, void* data, int& exit) override {
    ++afters;
    if (exit_after) exit = 1;
  }
  void OnPopupPreOpen(void* data, unsigned flags, int& exit) override {
    ++pre_opens;
    if (exit_popup) exit = 1;
  }
  void OnPopupPostOpen(void* data, unsigned flags, int& exit) override { ++post_opens; }

  std::vector<stroke> strokes;
  int afters = 0;
  int pre_opens = 0;
  int post_opens = 0;
  int queries = 0;
  float queried_min = -1;
  float queried_max = -1;
  bool refuse = false;
  bool exit_before = false;
  bool exit_after = false;
  bool exit_popup = false;
  std::wstring replace_change;
  int popup_where = 0;
  float grant_height = -1;  // negative: the most asked for
};

#endif  // PDW_FILLER_SUPPORT_H
