// The handwriting dialog: the user writes a field's value or a signature
// on a canvas five times the field's size in points (shrunk to fit the
// screen), and the dialog hands back the picture with the resolution at
// which it maps onto the field. RF_ShowHandwrittingDialog runs it; it is
// what the form filler's handwriting hook calls in every reader window.
#ifndef RF_HANDWRITTINGDLG_H
#define RF_HANDWRITTINGDLG_H

#include <functional>

#include <QImage>
#include <QString>

#include "framework/reader/rf_dialog_bases.h"
#include "vx/vx_coordinates.h"

class CRF_PSIWidget;
class CRF_Reader;
class QLabel;
class QPushButton;
class vx_dib;

class RF_HandwrittingDlg : public CQV_Dialog {
  Q_OBJECT
 public:
  // rect: the field in page space (points); current: the field's picture
  // (not owned, may be null), shown under the canvas until cleared.
  RF_HandwrittingDlg(CRF_Reader* reader, const pdf_rect& rect, float fontSize, int multiLine,
                     vx_dib* current, QWidget* parent);
  ~RF_HandwrittingDlg() override;

  // A copy of the ink layer (the caller owns it; null before the first
  // layout); both resolutions become 72 × the pixels per point.
  vx_dib* AquireHandwrittingImage(float& xdpi, float& ydpi);
  int IsModified() const;
  int IsCleared() const;
  // Canvas pixels per point of the field (also the pen diameter).
  float GetPixelsPerPoint() const { return m_fPixelsPerPoint; }

  // For callers and tests that drive the dialog without a user.
  CRF_PSIWidget* GetCanvas() const { return m_pCanvas; }
  QPushButton* GetClearButton() const { return m_pClearButton; }
  QPushButton* GetCompleteButton() const { return m_pCompleteButton; }
  QPushButton* GetCancelButton() const { return m_pCancelButton; }
  QLabel* GetMessageLabel() const { return m_pMessage; }

 public slots:
  void clear_pressed();
  void complete_pressed();
  void cancel_pressed();
  void showMessage(const QString& message);
  void showImage(const QImage& image);

 private:
  CRF_PSIWidget* m_pCanvas = nullptr;
  float m_fPixelsPerPoint = 1.0f;
  QLabel* m_pMessage = nullptr;
  QPushButton* m_pClearButton = nullptr;
  QPushButton* m_pCompleteButton = nullptr;
  QPushButton* m_pCancelButton = nullptr;
};

// Runs the dialog modally. Accepted with ink: a new bitmap (the caller
// owns it; flattened onto white when `flatten` is set) and xdpi = ydpi =
// 72 × pixels per point. Accepted without ink: null, and `cleared` set to
// 1 when a current picture was given and the user cleared it. Cancelled:
// null, the outputs untouched. Same shape as RF_HandwritingDialogFunc.
vx_dib* RF_ShowHandwrittingDialog(CRF_Reader* reader, QWidget* parent, const pdf_rect& rect,
                                  float fontSize, int multiLine, int flatten, vx_dib* current,
                                  int& cleared, float& xdpi, float& ydpi);

// Puts RF_ShowHandwrittingDialog into the form filler's handwriting hook.
void RF_InstallHandwrittingDialog();

// Test seam: when set, called with the dialog once it is shown, inside
// its modal run (draw on GetCanvas(), then click a button). Null: none.
void RF_SetHandwrittingDlgShownHook(std::function<void(RF_HandwrittingDlg*)> hook);

#endif  // RF_HANDWRITTINGDLG_H
