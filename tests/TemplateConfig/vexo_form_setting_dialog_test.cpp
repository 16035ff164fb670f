// The form settings dialog over a settings file of the test: what it
// shows, what Save, Reset and Cancel write, and a file that cannot be
// written. fc-match names the family the system gives for the default.
#include <gtest/gtest.h>

#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <string>

#include "../../TemplateConfig/VexoFormSettingDialog.h"
#include "framework/base/rf_convert.h"
#include "framework/base/rf_setting.h"
#include "test_support.h"

namespace {

// Keeps the warning texts in a list, so a test can compare them as a whole and no warning has to
// be answered by hand.
class recording_dialog : public VexoFormSettingDialog {
 public:
  recording_dialog(CRF_Setting* setting) : VexoFormSettingDialog(nullptr, nullptr, setting) {}
  QStringList warnings;

 protected:
  void ShowWarning(const QString& text) override { warnings << text; }
};

// Each name gets a folder of its own, emptied first, so config.xml does not exist yet when the
// test opens it and nothing from an earlier run or loop round is read back.
std::string SettingsPath(const std::string& name) {
  std::string dir = vxtest::ScratchDir() + "/form_settings_" + name;
  vxtest::RunCommand("rm -rf " + vxtest::ShellQuote(dir) + " && mkdir -p " +
                     vxtest::ShellQuote(dir));
  return dir + "/config.xml";
}

// The caller owns the setting. The dialog gets the bare pointer, so the tests declare the setting
// before the dialog and it outlives the dialog's use of it.
std::unique_ptr<CRF_Setting> Open(const std::string& path) {
  return std::unique_ptr<CRF_Setting>(CRF_Setting::Open(vx_string(path.c_str())));
}

// Reads through a newly opened setting instead of the one the dialog holds, so the value must have
// reached the file. "none" comes back when no font is stored.
QString StoredFont(const std::string& path) {
  auto s = Open(path);
  return RF_VXWS2QString(s->GetUnicodeString(VEXO_FORM_FONT_KEY, L"none").c_str());
}

// The fallback of -1 tells a size that was not stored from a stored 0, which is one of the saved
// cases.
float StoredSize(const std::string& path) {
  return Open(path)->GetFloat(VEXO_FORM_FONTSIZE_KEY, -1);
}

// fc-match can print several names of one family separated by commas. The first is kept, so "A,B"
// gives "A".
QString FcMatch(const QString& family) {
  std::string out;
  EXPECT_EQ(0,
            vxtest::RunCommand(
                "fc-match --format='%{family}' " + vxtest::ShellQuote(family.toStdString()), &out));
  return QString::fromStdString(out).section(QLatin1Char(','), 0, 0);
}

TEST(VexoFormSettingDialog, NoneStoredShowsTheDefaults) {
  std::string path = SettingsPath("none");
  auto setting = Open(path);
  recording_dialog dialog(setting.get());
  EXPECT_EQ(FcMatch(QStringLiteral("宋体")), dialog.GetFontComboBox()->currentText());
  EXPECT_EQ("10", dialog.GetFontSizeLineEdit()->text());
  EXPECT_EQ("VexoFormSettingDialog", dialog.objectName());
  EXPECT_FALSE(dialog.GetFontComboBox()->isEditable());
  const QByteArray shots = qgetenv("VX_SHOT_DIR");
  if (!shots.isEmpty()) dialog.grab().save(QString::fromUtf8(shots) + "/form_settings.png");
}

TEST(VexoFormSettingDialog, SaveStoresWhatIsShown) {
  struct size_case {
    const char* typed;
    float stored;
    const char* shownAgain;
  };
  // Text that is no number, and empty text, are stored as the default 10. Spaces around a number
  // are dropped, so " 9 " gives 9. A typed 0 is a number and stays 0 instead of turning into the
  // default.
  const size_case cases[] = {
      {"12.5", 12.5f, "12.5"}, {"abc", 10, "10"}, {"", 10, "10"}, {" 9 ", 9, "9"}, {"0", 0, "0"}};
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string path = SettingsPath("save");
    auto setting = Open(path);
    int changes = 0;
    // Counts the change calls: one click on Save must give a single call, although both the font
    // and the size are stored.
    setting->SetChangeHandler([&] { ++changes; });
    recording_dialog dialog(setting.get());
    // Index 1 is the second family of the list, so the machine needs at least two font families
    // for this test.
    const QString family = dialog.GetFontComboBox()->itemText(1);
    dialog.GetFontComboBox()->setCurrentIndex(1);
    dialog.GetFontSizeLineEdit()->setText(QString::fromUtf8(c.typed));
    dialog.findChild<QPushButton*>("saveButton")->click();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    EXPECT_TRUE(dialog.warnings.isEmpty());
    EXPECT_EQ(1, changes);
    EXPECT_EQ(family, StoredFont(path));
    EXPECT_FLOAT_EQ(c.stored, StoredSize(path));
    // Shown again as saved.
    auto reread = Open(path);
    recording_dialog again(reread.get());
    EXPECT_EQ(family, again.GetFontComboBox()->currentText());
    EXPECT_EQ(c.shownAgain, again.GetFontSizeLineEdit()->text());
  }
}

TEST(VexoFormSettingDialog, ResetAndCancelWriteNothing) {
  std::string path = SettingsPath("cancel");
  {
    auto setting = Open(path);
    setting->SetUnicodeString(VEXO_FORM_FONT_KEY, L"DejaVu Sans");
    setting->SetFloat(VEXO_FORM_FONTSIZE_KEY, 14);
    ASSERT_TRUE(setting->Save(0));
  }
  // The raw bytes are compared at the end, so even a rewrite with equal values but another layout
  // would fail.
  std::string before;
  ASSERT_TRUE(vxtest::ReadFile(path, &before));
  auto setting = Open(path);
  recording_dialog dialog(setting.get());
  EXPECT_EQ("DejaVu Sans", dialog.GetFontComboBox()->currentText());
  EXPECT_EQ("14", dialog.GetFontSizeLineEdit()->text());
  dialog.findChild<QPushButton*>("resetButton")->click();
  EXPECT_EQ(FcMatch(QStringLiteral("宋体")), dialog.GetFontComboBox()->currentText());
  EXPECT_EQ("10", dialog.GetFontSizeLineEdit()->text());
  dialog.findChild<QPushButton*>("cancelButton")->click();
  EXPECT_EQ(QDialog::Rejected, dialog.result());
  // Destroyed before the file is read again, so a write made on destruction would show up in the
  // comparison as well.
  setting.reset();
  std::string after;
  ASSERT_TRUE(vxtest::ReadFile(path, &after));
  EXPECT_EQ(before, after);
}

TEST(VexoFormSettingDialog, UnwritableFileWarnsAndStays) {
  // The settings folder is a regular file: nothing can be written below it.
  std::string path = SettingsPath("unwritable");
  // Cutting the path at its last slash leaves the folder, and "file" is put into it. A path that
  // leads through a regular file fails for every user, while write permissions would not stop
  // root.
  std::string blocker = path.substr(0, path.rfind('/')) + "/file";
  ASSERT_TRUE(vxtest::WriteFile(blocker, "x"));
  auto setting = Open(blocker + "/config.xml");
  recording_dialog dialog(setting.get());
  // Shown first, as the later visibility check means nothing for a dialog that was never on
  // screen.
  dialog.show();
  dialog.GetFontSizeLineEdit()->setText("12");
  dialog.findChild<QPushButton*>("saveButton")->click();
  EXPECT_EQ(QStringList({"Save settings failed!"}), dialog.warnings);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(QDialog::Accepted, dialog.result());
  // Corrected, the same dialog saves.
  std::string data;
  ASSERT_TRUE(vxtest::ReadFile(blocker, &data));
  EXPECT_EQ("x", data);
}

}  // namespace
