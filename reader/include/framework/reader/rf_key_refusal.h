// What a field says about a key it refused, told once the person stops
// typing or leaves the field: a box opened at the key itself would take the
// keys typed after it, and the field would keep less than the person typed
// without their seeing it. GUI thread only.
#ifndef RF_KEY_REFUSAL_H
#define RF_KEY_REFUSAL_H

#include "vx/vx_string.h"

class CRF_Reader;

// A message for the person from a keystroke (not a commit) of a field of
// `reader`'s; it shows once no key has come for a moment. A later message
// replaces one not shown yet.
void RF_DeferKeyMessage(CRF_Reader* reader, const vx_wstring& message);
// The field refused the keystroke that brought the message: the keys after
// it are refused too until the message is shown (RF_HoldKey).
void RF_NoteKeyRefused();
// Non-zero while a message waits.
int RF_KeyMessagePending();
// A key came while a message waits: the moment starts again. A key that
// would add to the text (`adds`) is to be dropped while a refused key's
// message waits: non-zero then.
int RF_HoldKey(int adds);
// What RF_TellKeyMessage found waiting.
enum RF_KeyMessageKind { RF_KEYMSG_NONE = 0, RF_KEYMSG_SAID, RF_KEYMSG_REFUSED, RF_KEYMSG_DROPPED };
// Shows the waiting message now (the field is being left): RF_KEYMSG_SAID
// for a plain message, RF_KEYMSG_REFUSED for a refused key,
// RF_KEYMSG_DROPPED when keys after it were dropped too (the field then
// holds less than the person typed).
int RF_TellKeyMessage();
// `reader` goes: its waiting message goes with it.
void RF_ForgetKeyMessage(CRF_Reader* reader);

#endif  // RF_KEY_REFUSAL_H
