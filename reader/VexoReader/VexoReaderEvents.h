// Work handed to the reader window as posted events, from its workers or
// from calls that must not do it inside themselves. Posted at low
// priority; the window handles them in the order posted.
#ifndef VEXO_READER_EVENTS_H
#define VEXO_READER_EVENTS_H

#include <QEvent>
#include <QString>

enum {
  CRF_EVENT_MESSAGE_BOX = QEvent::User + 100,
  CRF_EVENT_COMMAND = QEvent::User + 101,
  CRF_EVENT_UPDATE_UI = QEvent::User + 102,
  CRF_EVENT_SHOW_PROGRESS = QEvent::User + 103,
  CRF_EVENT_HIDE_PROGRESS = QEvent::User + 104
};

class CRF_MessageBoxEvent : public QEvent {
 public:
  CRF_MessageBoxEvent(const QString& title, const QString& message, int buttons, int icon);
  QString m_Title;
  QString m_Message;
  int m_nButtons;
  int m_nIcon;
};

class CRF_CommandEvent : public QEvent {
 public:
  explicit CRF_CommandEvent(const QString& command);
  QString m_Command;
};

class CRF_UpdateUIEvent : public QEvent {
 public:
  CRF_UpdateUIEvent();
};

// The text is the progress bar's format (it may hold "%p%").
class CRF_ShowProgressEvent : public QEvent {
 public:
  CRF_ShowProgressEvent(const QString& text, int minimum, int maximum, int value);
  QString m_Text;
  int m_nMinimum;
  int m_nMaximum;
  int m_nValue;
};

class CRF_HideProgressEvent : public QEvent {
 public:
  CRF_HideProgressEvent();
};

#endif  // VEXO_READER_EVENTS_H
