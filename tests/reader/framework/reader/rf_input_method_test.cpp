// The input-method bridge: input-method events on the widget follow the
// input status, except while the reader takes voice input.
#include <QWidget>

#include <gtest/gtest.h>

#include "framework/document/rf_docmodel.h"
#include "framework/reader/rf_input_method.h"
#include "framework/reader/rf_reader.h"

namespace {

// Counts how often the bridge asks the view to note its height before the keyboard appears. It
// needs no document, so the base gets null.
class height_view : public CRF_DocView {
 public:
  explicit height_view(CRF_Reader* reader) : CRF_DocView(reader, nullptr) {}
  void RecordHeightBeforeVirtualKeyboardAppeared() override { recorded++; }
  int recorded = 0;
};

// With voice input on, entering must neither enable input methods nor call the view, and leaving
// must not disable them.
TEST(RFInputMethod, StatusFollowsFocusUnlessVoiceInput) {
  struct {
    int voice;
    bool enabled;
    int recorded;
  } cases[] = {{0, true, 1}, {1, false, 0}};
  for (const auto& c : cases) {
    CRF_Reader reader;
    reader.m_bVoiceInputMode = c.voice;
    height_view view(&reader);
    QWidget widget;
    // The caller owns the bridge. It is declared after the view and the widget it points to, so it
    // is destroyed before them.
    std::unique_ptr<IRF_InputMethod> bridge(RF_CreateInputMethod(&widget, &view));
    bridge->RegisterInputHandler(nullptr);
    bridge->EnterInputStatus(vx_rect(0, 0, 10, 10));
    EXPECT_EQ(c.enabled, widget.testAttribute(Qt::WA_InputMethodEnabled)) << c.voice;
    EXPECT_EQ(c.recorded, view.recorded) << c.voice;
    // Set by hand in both cases, so that ExitInputStatus has something to clear: off after normal
    // input, still on under voice input.
    widget.setAttribute(Qt::WA_InputMethodEnabled, true);
    bridge->ExitInputStatus();
    EXPECT_EQ(c.voice != 0, widget.testAttribute(Qt::WA_InputMethodEnabled)) << c.voice;
    bridge->UnRegisterInputHandler();
  }
  // Without a widget or view nothing is touched.
  std::unique_ptr<IRF_InputMethod> none(RF_CreateInputMethod(nullptr, nullptr));
  none->EnterInputStatus(vx_rect());
  none->ExitInputStatus();
}

}  // namespace
