#include "framework/reader/rf_key_refusal.h"

#include <QTimer>

#include "framework/reader/rf_reader.h"

namespace {

// The pause after the last key that counts as having stopped typing.
const int kPauseMs = 1000;

struct waiting {
  CRF_Reader* reader = nullptr;
  vx_wstring message;
  bool refused = false;
  bool dropped = false;
  QTimer* timer = nullptr;
};

waiting& Waiting() {
  static waiting w;
  return w;
}

}  // namespace

void RF_DeferKeyMessage(CRF_Reader* reader, const vx_wstring& message) {
  waiting& w = Waiting();
  if (!reader || message.IsEmpty()) return;
  if (!w.timer) {
    // Lives as long as the program: one wait at a time.
    w.timer = new QTimer();
    w.timer->setSingleShot(true);
    w.timer->setInterval(kPauseMs);
    QObject::connect(w.timer, &QTimer::timeout, []() { RF_TellKeyMessage(); });
  }
  w.reader = reader;
  w.message = message;
  w.refused = w.dropped = false;
  w.timer->start();
}

void RF_NoteKeyRefused() {
  waiting& w = Waiting();
  if (!w.message.IsEmpty()) w.refused = true;
}

int RF_KeyMessagePending() { return Waiting().message.IsEmpty() ? 0 : 1; }

int RF_HoldKey(int adds) {
  waiting& w = Waiting();
  if (w.message.IsEmpty()) return 0;
  if (w.timer) w.timer->start();
  if (!w.refused || !adds) return 0;
  w.dropped = true;
  return 1;
}

int RF_TellKeyMessage() {
  waiting& w = Waiting();
  if (w.message.IsEmpty()) return RF_KEYMSG_NONE;
  if (w.timer) w.timer->stop();
  const vx_wstring message = w.message;
  const int kind = w.dropped ? RF_KEYMSG_DROPPED : w.refused ? RF_KEYMSG_REFUSED : RF_KEYMSG_SAID;
  CRF_Reader* reader = w.reader;
  // Taken before the box: the box's own event loop may bring the next key.
  w.message.Empty();
  w.refused = w.dropped = false;
  w.reader = nullptr;
  if (reader) reader->JS_AppAlert(message.c_str(), nullptr, 0, 3);
  return kind;
}

void RF_ForgetKeyMessage(CRF_Reader* reader) {
  waiting& w = Waiting();
  if (w.reader != reader) return;
  if (w.timer) w.timer->stop();
  w.message.Empty();
  w.refused = w.dropped = false;
  w.reader = nullptr;
}
