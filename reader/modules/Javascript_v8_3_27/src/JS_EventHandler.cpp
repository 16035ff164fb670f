#include "Javascript_v8_3_27/src/JS_EventHandler.h"

namespace {

struct event_name {
  const wchar_t* name;
  const wchar_t* type;
};

// Indexed by id; a value change reports as "Blur".
const event_name kEvents[] = {
    {L"", L""},
    {L"Init", L"App"},
    {L"Open", L"Doc"},
    {L"WillPrint", L"Doc"},
    {L"DidPrint", L"Doc"},
    {L"WillSave", L"Doc"},
    {L"DidSave", L"Doc"},
    {L"WillClose", L"Doc"},
    {L"Open", L"Page"},
    {L"Close", L"Page"},
    {L"InView", L"Page"},
    {L"OutView", L"Page"},
    {L"Mouse Down", L"Field"},
    {L"Mouse Up", L"Field"},
    {L"Mouse Enter", L"Field"},
    {L"Mouse Exit", L"Field"},
    {L"Focus", L"Field"},
    {L"Blur", L"Field"},
    {L"Keystroke", L"Field"},
    {L"Validate", L"Field"},
    {L"Calculate", L"Field"},
    {L"Format", L"Field"},
    {L"LogicalControl", L"Field"},
    {L"LogicalVerify", L"Field"},
    {L"Focus", L"Screen"},
    {L"Blur", L"Screen"},
    {L"Open", L"Screen"},
    {L"Close", L"Screen"},
    {L"Mouse Down", L"Screen"},
    {L"Mouse Up", L"Screen"},
    {L"Mouse Enter", L"Screen"},
    {L"Mouse Exit", L"Screen"},
    {L"InView", L"Screen"},
    {L"OutView", L"Screen"},
    {L"Exec", L"Batch"},
    {L"Exec", L"Menu"},
    {L"Exec", L"Console"},
    {L"Exec", L"External"},
    {L"Mouse Up", L"BookMark"},
    {L"Mouse Up", L"Link"},
};

const event_name& Entry(JS_EVENT_T id) {
  int index = static_cast<int>(id);
  if (index < 1 || index >= static_cast<int>(sizeof(kEvents) / sizeof(kEvents[0])))
    return kEvents[0];
  return kEvents[index];
}

}  // namespace

void CJS_EventHandler::Set(JS_EVENT_T id, const vx_wstring& target) {
  m_eEventType = id;
  m_strTargetName = target;
  m_bValid = true;
}

void CJS_EventHandler::Destroy() { m_bValid = false; }

const wchar_t* CJS_EventHandler::Name() const { return Entry(m_eEventType).name; }

const wchar_t* CJS_EventHandler::Type() const { return Entry(m_eEventType).type; }
