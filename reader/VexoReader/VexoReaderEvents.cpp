/*
 * Builds the events posted to the reader window: each constructor hands QEvent the number its
 * class has in the enum and copies any arguments into members, so a queued event needs nothing
 * from its sender. Number and class must stay paired, since type() tells a handler which class to
 * cast to.
 */
#include "VexoReaderEvents.h"

CRF_MessageBoxEvent::CRF_MessageBoxEvent(const QString& title, const QString& message, int buttons,
                                         int icon)
    : QEvent((QEvent::Type)CRF_EVENT_MESSAGE_BOX),
      m_Title(title),
      m_Message(message),
      m_nButtons(buttons),
      m_nIcon(icon) {}

CRF_CommandEvent::CRF_CommandEvent(const QString& command)
    : QEvent((QEvent::Type)CRF_EVENT_COMMAND), m_Command(command) {}

CRF_UpdateUIEvent::CRF_UpdateUIEvent() : QEvent((QEvent::Type)CRF_EVENT_UPDATE_UI) {}

CRF_ShowProgressEvent::CRF_ShowProgressEvent(const QString& text, int minimum, int maximum,
                                             int value)
    : QEvent((QEvent::Type)CRF_EVENT_SHOW_PROGRESS),
      m_Text(text),
      m_nMinimum(minimum),
      m_nMaximum(maximum),
      m_nValue(value) {}

CRF_HideProgressEvent::CRF_HideProgressEvent() : QEvent((QEvent::Type)CRF_EVENT_HIDE_PROGRESS) {}
