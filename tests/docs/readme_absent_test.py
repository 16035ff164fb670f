#!/usr/bin/env python3
"""The README's "What the system does not do" read against the code: every
item it names is still true in the code (each has a marker there), and the
code's deliberate absences are each named in it.

    readme_absent_test.py path/to/source
"""
import os
import re
import sys
import unittest

ROOT = sys.argv[1]


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()


def section():
    text = read("README.md")
    m = re.search(r"^## What the system does not do\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    return m.group(1) if m else ""


# The README's item, a phrase of it, and where the code says the same.
ITEMS = [
    ("Camera", "the client never sets it",
     [("lumivo/capture/ZAZCaptureCamera.cpp", "CaptureCameraStandIn.qml"),
      ("reader/VexoReader/VexoReaderCommands.cpp", "!HasCamera()")]),
    ("Fingerprint reader", 'every row stays "Unsampled"',
     [("lumivo/shell/FingerSample.h", "No fingerprint device is\n// attached on this platform")]),
    ("Office-document editor", "no office editor is embedded",
     [("lumivo/shell/WebOfficeActiveX.h", "No office editor is\n// attached on this platform")]),
    ("Speech and position", "no speech engine",
     [("lumivo/shell/ZAZBrowserWindowApp.cpp", "void ZAZBrowserWindow::TTSSay(QString) {}"),
      ("reader/include/framework/reader/rf_app.h",
       "QString GetLastGPSPosition() const { return QString(); }")]),
    ("Upgrade", "does nothing",
     [("lumivo/shell/ZAZBrowserWindow.cpp",
       "void ZAZBrowserWindow::handleUpgradeActionTriggered() {}")]),
    ("New and private windows", "keeps no private one",
     [("lumivo/shell/ZAZBrowserWindow.cpp", "void ZAZBrowserWindow::handleNewWindowTriggered() {}"),
      ("lumivo/shell/ZAZBrowserWindow.cpp",
       "void ZAZBrowserWindow::handleNewIncognitoWindowTriggered() {}")]),
    ("Persistent script globals", "has no record for an object",
     [("reader/modules/Javascript_v8_3_27/src/global.cpp", "has no record for an object"),
      ("reader/modules/Javascript_v8_3_27/src/global.cpp", "persistent variables are "
       "\"\n             \"not kept")]),
    ("Extra document scripts", "only over verified https",
     [("reader/VexoReader/VexoReaderActiveXProperties.cpp",
       'url.scheme() == QLatin1String("https")'),
      ("TemplateConfig/TemplateConfigActiveX.cpp", "VexoReaderActiveX::IsScriptURLAllowed")]),
]


class ReadmeAbsent(unittest.TestCase):
    def test_every_item_is_named_and_true_in_the_code(self):
        text = section()
        self.assertTrue(text, "the README has no section on what the system does not do")
        flat = " ".join(text.split())
        for title, phrase, markers in ITEMS:
            with self.subTest(item=title):
                self.assertIn("**%s.**" % title, text)
                self.assertIn(phrase, flat)
                for path, marker in markers:
                    self.assertIn(marker, read(path), "%s no longer says it" % path)
        # Nothing named that the table above does not check.
        named = re.findall(r"^- \*\*(.+?)\.\*\*", text, re.M)
        self.assertEqual(named, [t for t, _, _ in ITEMS])

    def test_the_code_absences_are_named(self):
        # Each header that says a device or editor is missing on this
        # platform has its item.
        for folder in ("lumivo", "reader/VexoReader", "TemplateConfig"):
            for dirpath, _, names in os.walk(os.path.join(ROOT, folder)):
                for name in names:
                    if not name.endswith((".h", ".cpp")):
                        continue
                    text = read(os.path.relpath(os.path.join(dirpath, name), ROOT))
                    flat = " ".join(text.split())
                    if "attached on this platform" in flat or "no engine in this client" in flat:
                        with self.subTest(file=name):
                            self.assertIn(name, [os.path.basename(p) for _, _, m in ITEMS
                                                 for p, _ in m])

    def test_menu_and_credits_claims_match_the_code(self):
        readme = " ".join(read("README.md").split())
        self.assertIn("menu has Setting, Download, Upgrade, Advanced and About", readme)
        menu = re.findall(r'm_p(\w+)Action->setText\(tr\("(\w+)"\)\)',
                          read("lumivo/shell/ZAZBrowserWindow.cpp"))
        self.assertEqual([t for _, t in menu if t != "menu"],
                         ["Setting", "Download", "Upgrade", "Advanced", "About"])
        self.assertIn("Qt WebEngine entry", readme)
        self.assertIn("VX_CREDITS_PACKAGE_webengine libqt5webenginecore5",
                      read("cmake/credits.cmake"))
        self.assertIn("from libqt5webenginecore5's", readme)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
