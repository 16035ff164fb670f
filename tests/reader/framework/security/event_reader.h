// A reader that records its page events, for the seal tests.
#ifndef EVENT_READER_H
#define EVENT_READER_H

#include <QString>
#include <QStringList>

#include "framework/reader/rf_reader.h"

namespace certlab {

// Each event as "name|argument|...".
class EventReader : public CRF_Reader {
 public:
  void ExecFireFunc(const QString& event, const QStringList& arguments) override {
    events.append(event + "|" + arguments.join("|"));
  }
  QStringList events;
};

}  // namespace certlab

#endif  // EVENT_READER_H
