// The seal-mask dialog: selection geometry, the mouse, crop, the size
// fields, the ink colour and the 4K limit.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ImageProcessDialog.h"
#include "ImageProcessWidget.h"
#include "certmaker_fixture.h"

namespace certtest {
namespace {

// Drives the seal-mask dialog as a person would, through its named child widgets and its picture
// view, and then reads CurrentImage() and the fields back. The helpers build a two-colour picture,
// read a field and type into one. One test calls the selection geometry functions directly; the
// others start from SetOriginalImage(), since sizes, buttons and colours follow from the picture
// set there. A size that gives no picture, or a picture over the byte limit, shows up as a
// disabled apply button.
QImage Mono(int width, int height, bool ink = false) {
  QImage image(width, height, QImage::Format_Mono);
  // Entry 0 is the white background and entry 1 the black ink; the tests rely on these indexes.
  image.setColorTable({0xFFFFFFFFu, 0xFF000000u});
  image.fill(ink ? 1 : 0);
  // 11811 dots per metre is 300 dpi after rounding: 11811 * 0.0254 = 299.9994.
  image.setDotsPerMeterX(11811);
  image.setDotsPerMeterY(11811);
  return image;
}

// The name must belong to an existing line edit, because the found pointer is used without a
// check.
QString Field(ImageProcessDialog& dialog, const char* name) {
  return dialog.findChild<QLineEdit*>(name)->text();
}

// Selecting all first makes the keys replace the old text. Keys arrive one at a time, so the
// dialog also sees the values on the way: 100 passes through 1 and 10.
void Type(ImageProcessDialog& dialog, const char* name, const QString& text) {
  QLineEdit* edit = dialog.findChild<QLineEdit*>(name);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

TEST(SealMaskDialog, MoveTypesOfPoints) {
  // Both corners belong to the rectangle, so it is 100 by 50. Types 2 to 9 are the handles
  // clockwise from the top left, 1 is the inside and 0 the outside. A handle covers 12 pixels:
  // around x = 199 that is 193 to 204, so 204 hits and 205 misses.
  QRect rect(QPoint(100, 100), QPoint(199, 149));
  struct Case {
    QPoint point;
    int type;
  } cases[] = {
      {{50, 50}, 0},   {{150, 125}, 1}, {{100, 100}, 2}, {{94, 94}, 2},   {{93, 100}, 0},
      {{149, 100}, 3}, {{199, 100}, 4}, {{204, 105}, 4}, {{205, 100}, 0}, {{199, 124}, 5},
      {{199, 149}, 6}, {{149, 149}, 7}, {{100, 149}, 8}, {{100, 124}, 9}, {{199, 130}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.type, RF_GetSelectMoveType(rect, c.point)) << c.point.x() << "," << c.point.y();
  QVector<QRect> handles;
  RF_GetSelectRects(rect, handles);
  ASSERT_EQ(8, handles.size());
  EXPECT_EQ(QRect(94, 94, 12, 12), handles[0]);
  EXPECT_EQ(QRect(143, 94, 12, 12), handles[1]);
  // One short side is enough: 11 by 50 is too small, 12 by 12 is not.
  EXPECT_TRUE(IsTooSmallRectangle({0, 0}, {11, 50}));
  EXPECT_FALSE(IsTooSmallRectangle({0, 0}, {12, 12}));
}

TEST(SealMaskDialog, DragsSelectAndCropAddsBackground) {
  ImageProcessDialog dialog;
  dialog.show();
  dialog.SetOriginalImage(Mono(200, 100, true));
  ImageProcessWidget* view = dialog.View();
  QPushButton* crop = dialog.findChild<QPushButton*>("cropPushButton");
  // A drag of fewer than 12 pixels selects nothing.
  QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
  // The drag is 40 pixels high but only 5 wide.
  QTest::mouseMove(view, QPoint(105, 140));
  QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(105, 140));
  EXPECT_FALSE(view->CanCrop());
  EXPECT_FALSE(crop->isEnabled());
  // A selection reaching past the picture's left and top edge.
  QPoint origin = view->ViewPointFromImagePoint(QPoint(0, 0));
  QPoint from = origin - QPoint(20, 20);
  QPoint to = view->ViewPointFromImagePoint(QPoint(50, 40));
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  QTest::mouseMove(view, to);
  QTest::mouseRelease(view, Qt::LeftButton, {}, to);
  ASSERT_TRUE(view->CanCrop());
  EXPECT_TRUE(crop->isEnabled());
  // Taken before the click on crop, which clears the selection it is cut from.
  QImage cropped = view->CropImage();
  ASSERT_FALSE(cropped.isNull());
  QPoint inside = view->ImagePointFromViewPoint(from);
  EXPECT_LT(inside.x(), 0);
  // Outside the picture: background (entry 0); inside: ink.
  EXPECT_EQ(0, cropped.pixelIndex(0, 0));
  EXPECT_EQ(1, cropped.pixelIndex(cropped.width() - 1, cropped.height() - 1));
  crop->click();
  EXPECT_EQ(cropped.size(), dialog.CurrentImage().size());
  EXPECT_FALSE(crop->isEnabled());  // every change clears the selection
}

TEST(SealMaskDialog, SizeFieldsAndEdits) {
  ImageProcessDialog dialog;
  dialog.show();
  dialog.SetOriginalImage(Mono(200, 100));
  EXPECT_EQ("200", Field(dialog, "logicalWidthLineEdit"));
  EXPECT_EQ("100", Field(dialog, "logicalHeightLineEdit"));
  EXPECT_EQ("1.69334", Field(dialog, "physicalWidthLineEdit"));
  EXPECT_EQ("0.846668", Field(dialog, "physicalHeightLineEdit"));
  EXPECT_EQ("300", Field(dialog, "dpiLineEdit"));
  Type(dialog, "physicalWidthLineEdit", "2");
  // 2 cm at 11811 dots per metre is 236.22, so 236 pixels; the height follows the 2:1 shape with
  // 118. The height field is then recomputed from whole pixels: 118 / 118.11 = 0.999069.
  EXPECT_EQ(QSize(236, 118), dialog.CurrentImage().size());
  EXPECT_EQ("236", Field(dialog, "logicalWidthLineEdit"));
  EXPECT_EQ("118", Field(dialog, "logicalHeightLineEdit"));
  EXPECT_EQ("0.999069", Field(dialog, "physicalHeightLineEdit"));
  // Pixel width edits scale the working picture afresh.
  Type(dialog, "logicalWidthLineEdit", "100");
  EXPECT_EQ(QSize(100, 50), dialog.CurrentImage().size());
  // Too large or zero: no picture, nothing to apply.
  Type(dialog, "logicalWidthLineEdit", "20001");
  EXPECT_TRUE(dialog.CurrentImage().isNull());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("applyPushButton")->isEnabled());
  Type(dialog, "logicalWidthLineEdit", "0");
  EXPECT_TRUE(dialog.CurrentImage().isNull());
  // The other size field is emptied too, rather than keeping a height that no longer fits.
  EXPECT_EQ("", Field(dialog, "logicalHeightLineEdit"));
  EXPECT_EQ("", revised_text("nan"));
  EXPECT_EQ("0.5", revised_text("0.5"));
}

TEST(SealMaskDialog, FourKLimitAndApply) {
  struct Case {
    int side;
    // Rows are padded to 32 bits: 150 pixels take 20 bytes, 180 take 24. That gives 3000 and 4320
    // bytes, plus 62 in both cases, on either side of 4096.
    int bytes;
    bool warned;
  } cases[] = {{150, 3062, false}, {180, 4382, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    ImageProcessDialog dialog;
    dialog.SetOriginalImage(Mono(c.side, c.side));
    EXPECT_EQ(c.bytes, image_to_image_data(dialog.CurrentImage()).size());
    QLabel* tips = dialog.findChild<QLabel*>("imageTipsLabel");
    EXPECT_EQ(c.warned, !tips->text().isEmpty());
    QPushButton* apply = dialog.findChild<QPushButton*>("applyPushButton");
    EXPECT_EQ(!c.warned, apply->isEnabled());
    // Clicking a disabled button does nothing, so the result stays at its initial value, Rejected.
    apply->click();
    EXPECT_EQ(c.warned ? QDialog::Rejected : QDialog::Accepted, dialog.result());
  }
  ImageProcessDialog empty;
  empty.SetOriginalImage(QImage());
  EXPECT_FALSE(empty.findChild<QPushButton*>("applyPushButton")->isEnabled());
}

TEST(SealMaskDialog, RedSurvivesAResizeAndRecoverRestores) {
  ImageProcessDialog dialog;
  dialog.show();
  dialog.SetOriginalImage(Mono(200, 100, true));
  QComboBox* color = dialog.findChild<QComboBox*>("imageColorComboBox");
  color->setCurrentIndex(1);
  EXPECT_EQ(0xFFFF0000u, dialog.CurrentImage().color(1));
  Type(dialog, "logicalWidthLineEdit", "120");
  EXPECT_EQ(120, dialog.CurrentImage().width());
  // The ink colour lives in the colour table, so scaling has to carry the table over to the new
  // picture.
  EXPECT_EQ(0xFFFF0000u, dialog.CurrentImage().color(1));
  EXPECT_EQ(0xFFFFFFFFu, dialog.CurrentImage().color(0));
  dialog.findChild<QPushButton*>("restorePushButton")->click();
  EXPECT_EQ(0xFF000000u, dialog.CurrentImage().color(1));
  // Restoring brings back the black ink but leaves the colour box on its last choice.
  EXPECT_EQ(1, color->currentIndex());
  // A look at the form as the person sees it.
  QImage shot = dialog.grab().toImage();
  EXPECT_EQ(QSize(940, 617), shot.size());
  // Kept where VX_SHOT_DIR says, to be looked at.
  QString folder =
      qEnvironmentVariable("VX_SHOT_DIR", QString::fromStdString(vxtest::ScratchDir()));
  // QImage::save does not create folders, so the chosen one must exist already.
  EXPECT_TRUE(shot.save(folder + "/seal_mask_dialog.png"));
}

}  // namespace
}  // namespace certtest
