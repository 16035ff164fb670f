#include "LumivoChannelOrder.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QWebChannel>
#include <utility>

LumivoChannelOrder::LumivoChannelOrder(QObject* object, channel_list channels)
    : QObject(object), m_Channels(std::move(channels)) {
  const QMetaObject* meta = object->metaObject();
  QSet<int> notifiers;
  for (int i = 0; i < meta->propertyCount(); ++i) {
    QMetaProperty property = meta->property(i);
    if (property.hasNotifySignal()) notifiers.insert(property.notifySignalIndex());
  }
  // Every other signal of the object's own classes goes to the one flush
  // slot (the first index past QObject's methods).
  const int base = QObject::staticMetaObject.methodCount();
  for (int i = base; i < meta->methodCount(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Signal && !notifiers.contains(i))
      QMetaObject::connect(object, i, this, base, Qt::DirectConnection);
}

void LumivoChannelOrder::Flush() {
  // Unblocking sends what was held back, ahead of the signal that follows.
  for (QWebChannel* channel : m_Channels()) {
    if (!channel || channel->blockUpdates()) continue;
    channel->setBlockUpdates(true);
    channel->setBlockUpdates(false);
  }
}

int LumivoChannelOrder::qt_metacall(QMetaObject::Call call, int id, void** args) {
  id = QObject::qt_metacall(call, id, args);
  if (id < 0 || call != QMetaObject::InvokeMetaMethod) return id;
  if (id == 0) Flush();
  return -1;
}
