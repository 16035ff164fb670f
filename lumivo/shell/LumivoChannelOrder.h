// The page hears an object's property changes before the event that
// announces them: QWebChannel sends signals at once but batches property
// changes on a timer, so a page reading `reader.pageCount` in its
// `documentReady` handler would otherwise read the old value.
#ifndef LUMIVO_CHANNEL_ORDER_H
#define LUMIVO_CHANNEL_ORDER_H

#include <QList>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QSet>
#include <QWebChannel>
#include <functional>
#include <utility>

// Before each signal of `object` that is no property's change signal, the
// property changes still waiting in the channels that `channels` returns
// go out. Made before any channel connects to the object's signals (slots
// run in the order they were connected). Owned by `object`.
class LumivoChannelOrder : public QObject {
 public:
  using channel_list = std::function<QList<QWebChannel*>()>;

  LumivoChannelOrder(QObject* object, channel_list channels)
      : QObject(object), m_Channels(std::move(channels)) {
    const QMetaObject* meta = object->metaObject();
    QSet<int> notifiers;
    for (int i = 0; i < meta->propertyCount(); ++i) {
      QMetaProperty property = meta->property(i);
      if (property.hasNotifySignal()) notifiers.insert(property.notifySignalIndex());
    }
    // Every other signal of the object's own classes goes to the one
    // flush slot (the first index past QObject's methods).
    const int base = QObject::staticMetaObject.methodCount();
    for (int i = base; i < meta->methodCount(); ++i)
      if (meta->method(i).methodType() == QMetaMethod::Signal && !notifiers.contains(i))
        QMetaObject::connect(object, i, this, base, Qt::DirectConnection);
  }

  // Sends the pending property updates of every channel now: unblocking
  // sends what was held back, ahead of the signal that follows.
  void Flush() {
    for (QWebChannel* channel : m_Channels()) {
      if (!channel || channel->blockUpdates()) continue;
      channel->setBlockUpdates(true);
      channel->setBlockUpdates(false);
    }
  }

  int qt_metacall(QMetaObject::Call call, int id, void** args) override {
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
    if (id == 0) Flush();
    return -1;
  }

 private:
  channel_list m_Channels;
};

#endif  // LUMIVO_CHANNEL_ORDER_H
