// The annotation defaults dialog over the application's settings: what it
// shows for stored and missing keys, the swatch buttons, System Default,
// Cancel and Save with its notification.
#include <gtest/gtest.h>

#include <QTest>

#include "VexoAnnotSettingDialog.h"
#include "framework/base/rf_named_sizes.h"
#include "vexo_dialog_test_util.h"
#include "vexo_window_fixture.h"

using namespace vexofix;

namespace {

// Drops the stored annotation settings and writes the file at once. The tests that store such keys
// call it before setting up their own and again at the end, since the settings outlive a dialog
// and a key left behind would change what the next one shows.
void ClearAnnotKeys() {
  dlgtest::Settings()->RemoveKey("app.annot");
  dlgtest::Settings()->Save(0);
}

// The fallback "<absent>" lets a check tell a missing key from one stored as an empty string.
std::string Str(CRF_Setting* s, const char* key) {
  return s->GetUTF8String(key, "<absent>").c_str();
}

TEST(VexoAnnotSettingDialog, ShowsStoredValuesAndDefaults) {
  app_scope app;
  shown_window w;
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    // Settings hold "#rrggbb" text, while the button helpers pack red into the lowest byte.
    // "#102030" is therefore expected as 0x302010, and the defaults 0x0000ff and 0x00ffff are red
    // and yellow.
    unsigned color, highlight;
    // Opacity is stored as a fraction and shown as a percentage: "0.5" puts the slider at 50,
    // "0.25" at 25.
    int opacity, highlightOpacity;
    const char* opacityText;
    float size;  // the selected size's points
  } cases[] = {
      {"no keys", {}, 0x0000ff, 0x00ffff, 100, 100, "100%", 10.5f},
      {"stored",
       {{"app.annot.common.color", "#00ff00"},
        {"app.annot.common.opacity", "0.5"},
        {"app.annot.common.fontsize", "小四"},
        {"app.annot.highlight.color", "#102030"},
        {"app.annot.highlight.opacity", "0.25"}},
       0x00ff00,
       0x302010,
       50,
       25,
       "50%",
       12.0f},
      // Not a size name in any language: the first size stays selected.
      {"unknown size",
       {{"app.annot.common.fontsize", "huge"}},
       0x0000ff,
       0x00ffff,
       100,
       100,
       "100%",
       42.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case: the "unknown size" row expects default colours, which the keys of the
    // "stored" row would spoil.
    ClearAnnotKeys();
    for (const auto& kv : c.stored)
      dlgtest::Settings()->SetUTF8String(kv.first.c_str(), kv.second.c_str());
    // The dialog fills its widgets from the settings as it is built, so the keys must be stored
    // before this line.
    VexoAnnotSettingDialog dialog(w.window.get(), w.window.get());
    EXPECT_EQ(RF_GetButtonColor(dialog.colorButton), c.color);
    EXPECT_EQ(RF_GetButtonColor(dialog.colorButton_HL), c.highlight);
    EXPECT_EQ(dialog.opacitySlider->value(), c.opacity);
    EXPECT_EQ(dialog.opacityLabel->text().toStdString(), c.opacityText);
    EXPECT_EQ(dialog.opacitySlider_HL->value(), c.highlightOpacity);
    EXPECT_EQ(dialog.opacityLabel_HL->text(), QString::asprintf("%d%%", c.highlightOpacity));
    EXPECT_FLOAT_EQ(dialog.fontSizeComboBox->currentData().toFloat(), c.size);
    // The list has the same 16 sizes in each case; an unknown stored name such as "huge" is not
    // added to it.
    EXPECT_EQ(dialog.fontSizeComboBox->count(), 16);
  }
  ClearAnnotKeys();
}

// Without a Chinese translation the list names sizes otherwise; the stored
// "五号" still selects 10.5 pt, and saving keeps the stored name.
TEST(VexoAnnotSettingDialog, StoredChineseSizeNameMatchesAnyLanguage) {
  app_scope app;
  shown_window w;
  ClearAnnotKeys();
  dlgtest::Settings()->SetUTF8String("app.annot.common.fontsize", "五号");
  VexoAnnotSettingDialog dialog(w.window.get(), w.window.get());
  // The displayed text differs from the stored name, so the selection has to be checked through
  // the item's data, the size in points.
  EXPECT_NE(dialog.fontSizeComboBox->currentText(), QStringLiteral("五号"));
  EXPECT_FLOAT_EQ(dialog.fontSizeComboBox->currentData().toFloat(), 10.5f);
  dialog.on_saveButton_clicked();
  EXPECT_EQ(Str(dlgtest::Settings(), "app.annot.common.fontsize"), "五号");
  float size = 0;
  EXPECT_TRUE(RF_GetFontSizeFromName(QStringLiteral("五号"), size));
  ClearAnnotKeys();
}

TEST(VexoAnnotSettingDialog, ButtonColorRoundTrips) {
  app_scope app;
  shown_window w;
  VexoAnnotSettingDialog dialog(w.window.get(), w.window.get());
  // 0x030201 and 0x123456 have three different bytes, so a channel lost or mixed up on the way
  // shows; 0x000000 and 0xffffff are the ends of the range.
  for (unsigned color : {0x030201u, 0x000000u, 0xffffffu, 0x00ff00u, 0x123456u}) {
    RF_SetButtonColor(dialog.colorButton, color);
    EXPECT_EQ(RF_GetButtonColor(dialog.colorButton), color) << std::hex << color;
  }
  // (1, 2, 3) packed red first.
  RF_SetButtonColor(dialog.colorButton, 1 | 2 << 8 | 3 << 16);
  // Takes the packed number apart from the lowest byte up: 0x030201 gives 1, 2 and 3.
  unsigned c = RF_GetButtonColor(dialog.colorButton);
  EXPECT_EQ(std::vector<unsigned>({c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff}),
            std::vector<unsigned>({1, 2, 3}));
  // A cancelled picker keeps the swatch; a confirmed one sets it.
  VexoAnnotSettingDialog::SetColorAsker([](const QColor&) { return QColor(); });
  // The asker returns an invalid QColor here, which is how a cancelled picker is reported.
  QTest::mouseClick(dialog.colorButton, Qt::LeftButton);
  EXPECT_EQ(RF_GetButtonColor(dialog.colorButton), (1u | 2u << 8 | 3u << 16));
  QColor seen;
  VexoAnnotSettingDialog::SetColorAsker([&](const QColor& initial) {
    seen = initial;
    return QColor(9, 8, 7);
  });
  QTest::mouseClick(dialog.colorButton_HL, Qt::LeftButton);
  // The asker is handed the swatch's present colour, here the default yellow, as the picker's
  // starting point.
  EXPECT_EQ(seen, QColor(255, 255, 0));
  EXPECT_EQ(RF_GetButtonColor(dialog.colorButton_HL), (9u | 8u << 8 | 7u << 16));
  // The asker is static and outlives the dialog. It is taken out here because its lambda holds a
  // reference to the local `seen`.
  VexoAnnotSettingDialog::SetColorAsker(nullptr);
  EXPECT_EQ(RF_GetButtonColor(nullptr), 0u);
}

TEST(VexoAnnotSettingDialog, SystemDefaultThenCancelWritesNothing) {
  app_scope app;
  shown_window w;
  ClearAnnotKeys();
  dlgtest::Settings()->SetUTF8String("app.annot.common.color", "#00ff00");
  dlgtest::Settings()->SetFloat("app.annot.common.opacity", 0.5f);
  // Saved first, so that the bytes read on the next line already hold the two stored keys and
  // serve as the baseline for the comparison after Cancel.
  ASSERT_EQ(dlgtest::Settings()->Save(0), 1);
  QByteArray before = dlgtest::ConfigFile();
  dlgtest::change_counter counter;
  w.window->RegisterAppEventHandler(&counter);
  CRF_App::Get()->SetCurrentReader(w.window.get());
  {
    VexoAnnotSettingDialog dialog(w.window.get(), w.window.get());
    // System Default changes the widgets alone: the swatch goes from the stored green to red and
    // the label from 50% to 100%, while the settings still hold the old values.
    QTest::mouseClick(dialog.resetButton, Qt::LeftButton);
    EXPECT_EQ(RF_GetButtonColor(dialog.colorButton), 0x0000ffu);
    EXPECT_EQ(dialog.opacityLabel->text(), QStringLiteral("100%"));
    EXPECT_FLOAT_EQ(dialog.fontSizeComboBox->currentData().toFloat(), 10.5f);
    QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  // The file is compared byte by byte and the settings in memory are read separately, since either
  // could change without the other.
  EXPECT_EQ(dlgtest::ConfigFile(), before);
  EXPECT_EQ(Str(dlgtest::Settings(), "app.annot.common.color"), "#00ff00");
  EXPECT_EQ(counter.changes, 0);
  // The counter lives on this test's stack, so it must be unregistered before the test ends.
  w.window->UnregisterAppEventHandler(&counter);
  CRF_App::Get()->RemoveReader(w.window.get());
  ClearAnnotKeys();
}

TEST(VexoAnnotSettingDialog, SaveWritesTheFormAndNotifiesOnce) {
  app_scope app;
  shown_window w;
  ClearAnnotKeys();
  // Only this key is stored. The other values read back below come from the dialog's defaults or
  // from the changes made in it.
  dlgtest::Settings()->SetFloat("app.annot.common.opacity", 0.5f);
  dlgtest::change_counter counter;
  w.window->RegisterAppEventHandler(&counter);
  CRF_App::Get()->SetCurrentReader(w.window.get());
  {
    VexoAnnotSettingDialog dialog(w.window.get(), w.window.get());
    dlgtest::Shot(&dialog, "annot_setting_dialog");
    VexoAnnotSettingDialog::SetColorAsker([](const QColor&) { return QColor(0, 255, 0); });
    QTest::mouseClick(dialog.colorButton, Qt::LeftButton);
    VexoAnnotSettingDialog::SetColorAsker(nullptr);
    dialog.opacitySlider_HL->setValue(30);
    EXPECT_EQ(dialog.opacityLabel_HL->text(), QStringLiteral("30%"));
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  // One save writes several keys but sends a single change notice.
  EXPECT_EQ(counter.changes, 1);
  // Read back from the file itself.
  std::unique_ptr<CRF_Setting> file(
      CRF_Setting::CreateFromFile(dlgtest::Settings()->GetFilePath()));
  ASSERT_TRUE(file);
  EXPECT_EQ(Str(file.get(), "app.annot.common.color"), "#00ff00");
  // The fallback of -1 is no valid opacity, so a key missing from the file fails the check.
  EXPECT_FLOAT_EQ(file->GetFloat("app.annot.common.opacity", -1), 0.5f);
  EXPECT_EQ(Str(file.get(), "app.annot.common.fontsize"), "五号");
  // The highlight colour was never touched, yet it is written with its default: saving stores the
  // whole form, not just what changed.
  EXPECT_EQ(Str(file.get(), "app.annot.highlight.color"), "#ffff00");
  // The slider's 30 is stored as the fraction 0.3.
  EXPECT_FLOAT_EQ(file->GetFloat("app.annot.highlight.opacity", -1), 0.3f);
  EXPECT_NE(Str(file.get(), "app.annot.common.font"), "<absent>");
  w.window->UnregisterAppEventHandler(&counter);
  CRF_App::Get()->RemoveReader(w.window.get());
  ClearAnnotKeys();
}

}  // namespace
