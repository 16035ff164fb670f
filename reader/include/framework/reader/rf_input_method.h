// The input-method bridge of one page-view widget: entering input status
// enables input-method events on the widget and shows the platform's input
// panel, unless its reader takes voice input.
#ifndef RF_INPUT_METHOD_H
#define RF_INPUT_METHOD_H

#include "PDFWindow/rf_iinput_method.h"

class CRF_DocView;
class QWidget;

class CRF_InputMethod : public IRF_InputMethod {
 public:
  CRF_InputMethod(QWidget* widget, CRF_DocView* view) : m_pWidget(widget), m_pView(view) {}
  void RegisterInputHandler(IRF_InputMethodHandler*) override {}
  void UnRegisterInputHandler() override {}
  // The rectangle is not used.
  void EnterInputStatus(const vx_rect& rect) override;
  void ExitInputStatus() override;

 private:
  bool Active() const;
  QWidget* m_pWidget;
  CRF_DocView* m_pView;
};

// The caller deletes the bridge.
CRF_InputMethod* RF_CreateInputMethod(QWidget* widget, CRF_DocView* view);

#endif  // RF_INPUT_METHOD_H
