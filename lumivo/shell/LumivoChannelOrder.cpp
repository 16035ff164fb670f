#include "LumivoChannelOrder.h"

#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>
#include <utility>

namespace {

const char kNudgeName[] = "lumivoChannelOrderNudge";

// A transport of our own on the channel: it tells the channel a client is
// ready for the next batch, which lets the held batch go now; what the
// channel sends it is dropped (the page's own transport gets it too).
class ChannelNudge : public QWebChannelAbstractTransport {
 public:
  explicit ChannelNudge(QWebChannel* channel) : QWebChannelAbstractTransport(channel) {
    setObjectName(QLatin1String(kNudgeName));
    channel->connectTo(this);
  }
  void sendMessage(const QJsonObject&) override {}
  void SayIdle() {
    // The channel's protocol: message type 4 is a client's "idle".
    emit messageReceived(QJsonObject{{QStringLiteral("type"), 4}}, this);
  }
};

ChannelNudge* NudgeOf(QWebChannel* channel) {
  // One per channel, shared by every object on it; it goes with the channel.
  auto* nudge = channel->findChild<QWebChannelAbstractTransport*>(QLatin1String(kNudgeName),
                                                                  Qt::FindDirectChildrenOnly);
  return nudge ? static_cast<ChannelNudge*>(nudge) : new ChannelNudge(channel);
}

}  // namespace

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
  // Unblocking a channel whose client is idle sends what was held back,
  // ahead of the signal that follows.
  for (QWebChannel* channel : m_Channels()) {
    if (!channel || channel->blockUpdates()) continue;
    NudgeOf(channel)->SayIdle();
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
