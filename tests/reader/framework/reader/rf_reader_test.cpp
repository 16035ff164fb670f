/*
 * Checks how a reader passes application events on to its registered handlers, and that it keeps
 * the main widget pointer it is given. A recording handler appends each call to a journal owned by
 * the test, and whole journals are compared, so order and number of calls both count. Handlers run
 * in registration order, once per registration.
 */
#include "framework/reader/rf_reader.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Writes "<name>:<event>" for each call into a shared journal.
class RecordingHandler : public IRF_AppEventHandler {
 public:
  RecordingHandler(std::string name, std::vector<std::string>* journal)
      : m_name(std::move(name)), m_journal(journal) {}
  void OnActivateApp(int active) override {
    m_journal->push_back(m_name + ":activate" + std::to_string(active));
    // Runs after the entry is written, so the journal shows this call before its effects. Calling
    // an empty std::function would throw.
    if (onCall) onCall();
  }
  void OnSettingChanged(CRF_Setting*) override { m_journal->push_back(m_name + ":settings"); }
  std::function<void()> onCall;

 private:
  std::string m_name;
  // Not owned; the journal must outlive the handler.
  std::vector<std::string>* m_journal;
};

TEST(RFReaderTest, AppEventHandlersInRegistrationOrder) {
  std::vector<std::string> journal;
  RecordingHandler a("a", &journal), b("b", &journal);
  CRF_Reader reader;
  EXPECT_EQ(0, reader.RegisterAppEventHandler(nullptr));
  EXPECT_EQ(1, reader.RegisterAppEventHandler(&a));
  EXPECT_EQ(1, reader.RegisterAppEventHandler(&b));
  EXPECT_EQ(1, reader.RegisterAppEventHandler(&a));  // twice: called twice
  reader.OnActivateApp(1);
  reader.OnSettingChanged(nullptr);
  EXPECT_EQ((std::vector<std::string>{"a:activate1", "b:activate1", "a:activate1", "a:settings",
                                      "b:settings", "a:settings"}),
            journal);

  journal.clear();
  // The list a, b, a becomes b, a, which is why b comes first in the next journal.
  reader.UnregisterAppEventHandler(&a);  // the first registration goes
  reader.UnregisterAppEventHandler(nullptr);
  reader.OnActivateApp(0);
  EXPECT_EQ((std::vector<std::string>{"b:activate0", "a:activate0"}), journal);
  reader.UnregisterAppEventHandler(&a);
  reader.UnregisterAppEventHandler(&a);  // no longer there: nothing
  reader.UnregisterAppEventHandler(&b);
  EXPECT_EQ(0, reader.CountAppEventHandlers());
}

TEST(RFReaderTest, HandlerRegisteredDuringAFanOutWaitsForTheNext) {
  std::vector<std::string> journal;
  RecordingHandler a("a", &journal), late("late", &journal);
  CRF_Reader reader;
  reader.RegisterAppEventHandler(&a);
  bool registered = false;
  // Grows the handler list while the reader is going through it. The flag keeps the second
  // activation from registering "late" again.
  a.onCall = [&] {
    if (!registered) reader.RegisterAppEventHandler(&late);
    registered = true;
  };
  reader.OnActivateApp(1);
  EXPECT_EQ((std::vector<std::string>{"a:activate1"}), journal);
  reader.OnActivateApp(0);
  EXPECT_EQ((std::vector<std::string>{"a:activate1", "a:activate0", "late:activate0"}), journal);
  reader.UnregisterAppEventHandler(&a);
  reader.UnregisterAppEventHandler(&late);
}

TEST(RFReaderTest, MainWidget) {
  CRF_Reader reader;
  EXPECT_EQ(nullptr, reader.GetMainWidget());
  QWidget* widget = reinterpret_cast<QWidget*>(&reader);  // only the pointer is kept
  reader.SetMainWidget(widget);
  EXPECT_EQ(widget, reader.GetMainWidget());
}

}  // namespace
