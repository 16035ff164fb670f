// Return and Enter on a settings dialog's buttons do nothing: a focused
// auto-default button would otherwise take them as a click.
#ifndef LUMIVO_RETURN_FILTER_H
#define LUMIVO_RETURN_FILTER_H

#include <QObject>

class QWidget;

class LumivoReturnFilter : public QObject {
  Q_OBJECT
 public:
  // Filters every push button under `dialog`; owned by the dialog.
  static void Install(QWidget* dialog);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit LumivoReturnFilter(QObject* parent) : QObject(parent) {}
};

// Whether `event` is a press or release of Return or Enter.
bool LV_IsReturnKey(const QEvent* event);

#endif  // LUMIVO_RETURN_FILTER_H
