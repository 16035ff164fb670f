// The event a context's next script runs in. For now it keeps what the
// runtime's re-entry guard needs: the event id and the field (or other
// target) it concerns, and whether an event operation has set it since the
// last job.
#ifndef JS_EVENTHANDLER_H
#define JS_EVENTHANDLER_H

#include "vx/vx_string.h"

class CJS_Context;

enum JS_EVENT_T {
  JET_UNKNOWN = 0,
  JET_APP_INIT = 1,
  JET_DOC_OPEN,
  JET_DOC_WILLPRINT,
  JET_DOC_DIDPRINT,
  JET_DOC_WILLSAVE,
  JET_DOC_DIDSAVE,
  JET_DOC_WILLCLOSE,
  JET_PAGE_OPEN,
  JET_PAGE_CLOSE,
  JET_PAGE_INVIEW,
  JET_PAGE_OUTVIEW,
  JET_FIELD_MOUSEDOWN,
  JET_FIELD_MOUSEUP,
  JET_FIELD_MOUSEENTER,
  JET_FIELD_MOUSEEXIT,
  JET_FIELD_FOCUS,
  JET_FIELD_BLUR,
  JET_FIELD_KEYSTROKE,
  JET_FIELD_VALIDATE,
  JET_FIELD_CALCULATE,
  JET_FIELD_FORMAT,
  JET_FIELD_LOGICALCONTROL,
  JET_FIELD_LOGICALVERIFY,
  JET_SCREEN_FOCUS,
  JET_SCREEN_BLUR,
  JET_SCREEN_OPEN,
  JET_SCREEN_CLOSE,
  JET_SCREEN_MOUSEDOWN,
  JET_SCREEN_MOUSEUP,
  JET_SCREEN_MOUSEENTER,
  JET_SCREEN_MOUSEEXIT,
  JET_SCREEN_INVIEW,
  JET_SCREEN_OUTVIEW,
  JET_BATCH_EXEC,
  JET_MENU_EXEC,
  JET_CONSOLE_EXEC,
  JET_EXTERNAL_EXEC,
  JET_BOOKMARK_MOUSEUP,
  JET_LINK_MOUSEUP
};

class CJS_EventHandler {
 public:
  explicit CJS_EventHandler(CJS_Context* context)
      : m_pJSContext(context), m_eEventType(JET_UNKNOWN), m_bValid(false) {}

  // An event operation: its id and target name.
  void Set(JS_EVENT_T id, const vx_wstring& target);
  // The job is over: the event no longer applies.
  void Destroy();
  // The event's name and type ("Keystroke", "Field"); empty for an id
  // outside the table.
  const wchar_t* Name() const;
  const wchar_t* Type() const;

  JS_EVENT_T EventType() const { return m_eEventType; }
  const vx_wstring& TargetName() const { return m_strTargetName; }
  bool IsValid() const { return m_bValid; }
  CJS_Context* GetJSContext() const { return m_pJSContext; }

 private:
  CJS_Context* m_pJSContext;
  JS_EVENT_T m_eEventType;
  bool m_bValid;
  vx_wstring m_strTargetName;
};

#endif  // JS_EVENTHANDLER_H
