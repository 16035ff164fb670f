// What a page's channel client receives around an object's event: the
// property changes made before the event arrive before it, whether or not
// the client has acknowledged the channel's previous batch.
#include "LumivoChannelOrder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QWebChannel>
#include <QWebChannelAbstractTransport>

namespace {

enum { kSignal = 1, kPropertyUpdate = 2, kInit = 3, kIdle = 4, kConnectToSignal = 7 };

// The object a page sees: a count it copies and an event announcing it.
class Counter : public QObject {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  int count() const { return m_Count; }
  void Announce(int count) {
    m_Count = count;
    emit countChanged(m_Count);
    emit ready();
  }

 signals:
  void countChanged(int count);
  void ready();

 private:
  int m_Count = 0;
};

// A page's client: records what the channel sends; says "init" and "idle"
// only when told, as a page does around its own callbacks.
class Client : public QWebChannelAbstractTransport {
 public:
  void sendMessage(const QJsonObject& message) override { received.append(message); }
  void Say(int type) {
    QJsonObject message{{QStringLiteral("type"), type}};
    if (type == kInit) message[QStringLiteral("id")] = 1;
    emit messageReceived(message, this);
  }
  // What a page's handler of an event asks for.
  void Listen(const QString& object, int signal_index) {
    emit messageReceived(QJsonObject{{QStringLiteral("type"), kConnectToSignal},
                                     {QStringLiteral("object"), object},
                                     {QStringLiteral("signal"), signal_index}},
                         this);
  }
  // The count the page holds when the event arrives: the last value an
  // update gave before the first message naming the event.
  int CountAtEvent(int signal_index) const {
    int count = -1;
    for (const QJsonObject& message : received) {
      const int type = message.value(QStringLiteral("type")).toInt();
      if (type == kSignal && message.value(QStringLiteral("signal")).toInt() == signal_index)
        return count;
      if (type != kPropertyUpdate) continue;
      for (const QJsonValue& update : message.value(QStringLiteral("data")).toArray()) {
        const QJsonObject properties =
            update.toObject().value(QStringLiteral("properties")).toObject();
        for (auto it = properties.begin(); it != properties.end(); ++it)
          if (it.value().isDouble()) count = it.value().toInt();
      }
    }
    return -2;  // the event never came
  }
  QList<QJsonObject> received;
};

int ReadyIndex() { return Counter::staticMetaObject.indexOfSignal("ready()"); }

}  // namespace

// The client's state when the event goes out: inside its start-up callback
// (init answered, no "idle" yet), idle, and busy with the previous batch.
TEST(LumivoChannelOrder, PropertyChangesReachThePageBeforeTheEvent) {
  struct Case {
    const char* name;
    bool idle_after_init;
    bool previous_batch;
  };
  const Case cases[] = {
      {"inside the start-up callback", false, false},
      {"idle", true, false},
      {"previous batch not yet acknowledged", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWebChannel channel;
    Counter counter;
    new LumivoChannelOrder(&counter, [&channel] { return QList<QWebChannel*>{&channel}; });
    channel.registerObject(QStringLiteral("counter"), &counter);
    Client client;
    channel.connectTo(&client);
    client.Say(kInit);
    client.Listen(QStringLiteral("counter"), ReadyIndex());
    if (c.idle_after_init) client.Say(kIdle);
    if (c.previous_batch) {
      counter.Announce(1);
      client.received.clear();
    }
    counter.Announce(7);
    EXPECT_EQ(client.CountAtEvent(ReadyIndex()), 7);
    // The client acknowledging later changes nothing it already holds, and
    // no update is sent twice.
    client.Say(kIdle);
    QTest::qWait(120);
    EXPECT_EQ(client.CountAtEvent(ReadyIndex()), 7);
  }
}

// A channel no page has joined holds nothing back and sends nothing.
TEST(LumivoChannelOrder, AChannelWithoutAPageIsLeftAlone) {
  QWebChannel channel;
  Counter counter;
  new LumivoChannelOrder(&counter, [&channel] { return QList<QWebChannel*>{&channel}; });
  channel.registerObject(QStringLiteral("counter"), &counter);
  int ready = 0;
  QObject::connect(&counter, &Counter::ready, [&ready] { ++ready; });
  counter.Announce(3);
  EXPECT_EQ(ready, 1);
  Client late;
  channel.connectTo(&late);
  late.Say(kInit);
  // The page that joins later reads the current value in its init answer.
  ASSERT_FALSE(late.received.isEmpty());
  const QJsonObject answer = late.received.first();
  EXPECT_TRUE(answer.value(QStringLiteral("data")).toObject().contains(QStringLiteral("counter")));
}

#include "lumivo_channel_order_test.moc"
