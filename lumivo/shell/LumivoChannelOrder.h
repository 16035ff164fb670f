// The page hears an object's property changes before the event that
// announces them: QWebChannel sends signals at once but batches property
// changes, and holds a batch back until the page has acknowledged the
// previous one (a page inside its start-up callback has not), so a page
// reading `reader.pageCount` in its `documentReady` handler would otherwise
// read the old value.
#ifndef LUMIVO_CHANNEL_ORDER_H
#define LUMIVO_CHANNEL_ORDER_H

#include <QList>
#include <QObject>
#include <functional>

class QWebChannel;

// Before each signal of `object` that is no property's change signal, the
// property changes still waiting in the channels that `channels` returns
// go out. Made before any channel connects to the object's signals (slots
// run in the order they were connected). Owned by `object`.
class LumivoChannelOrder : public QObject {
 public:
  using channel_list = std::function<QList<QWebChannel*>()>;
  LumivoChannelOrder(QObject* object, channel_list channels);

  // Sends the pending property updates of every channel now, whether or
  // not its page has acknowledged the previous batch: the page applies
  // messages in the order they come, so it holds the values before it
  // hears the event that follows.
  void Flush();
  int qt_metacall(QMetaObject::Call call, int id, void** args) override;

 private:
  channel_list m_Channels;
};

#endif  // LUMIVO_CHANNEL_ORDER_H
