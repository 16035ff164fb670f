// The store tests share this: an application whose data folder is fresh for
// each test, the tree below it, and zazcli's store operations on it.
#ifndef ZAZ_STORE_FIXTURE_H
#define ZAZ_STORE_FIXTURE_H

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "framework/base/rf_file.h"
#include "framework/reader/rf_app.h"
#include "test_support.h"

namespace zazstore {

const QString kServer = QStringLiteral("https://trial.example.org:8443/zaz");

class ZazStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = QString::fromStdString(vxtest::ScratchDir());
    CRF_App::Create(QStringLiteral("TESVAR"), QStringLiteral("Lumivo"), m_Folder);
    m_App = RF_GetAppDataDir();
    ASSERT_FALSE(m_App.isEmpty());
    QDir(m_App + "/data").removeRecursively();
    QDir().mkpath(m_App);
  }
  void TearDown() override {
    while (CRF_App::Get()) CRF_App::Destroy();
  }
  // Every file and folder below the application data folder.
  QStringList Tree() const {
    QStringList out;
    QDirIterator it(m_App + "/data", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next().mid(m_App.size() + 6);
    out.sort();
    return out;
  }
  static bool Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  // Runs zazcli's store with this test's data folder; its standard output.
  std::string Cli(const std::string& args, int* code = nullptr) {
    std::string out;
    const int rc =
        vxtest::RunCommand(vxtest::ShellQuote(VX_ZAZCLI) + " --app-folder " +
                               vxtest::ShellQuote(m_Folder.toStdString()) + " store " + args,
                           &out);
    if (code) *code = rc;
    return out;
  }

  QString m_Folder;
  QString m_App;
};

}  // namespace zazstore

#endif  // ZAZ_STORE_FIXTURE_H
