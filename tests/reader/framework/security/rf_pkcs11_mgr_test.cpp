// PKCS#11 providers on softhsm2: what C_GetInfo gives against pkcs11-tool
// -I, the library path checks, and attaching the same module twice.
#include "framework/security/rf_pkcs11_mgr.h"

#include <sys/stat.h>

#include <QFile>

#include <memory>

#include <gtest/gtest.h>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/base/rf_setting.h"
#include "token_lab.h"
#include "vx/vx_xml.h"

namespace {

using tokenlab::Tokens;

QString Text(const vx_wstring& text) { return RF_VXWS2QString(text.c_str()); }
vx_wstring Wide(const QString& text) { return RF_QString2VXWS(text); }

// The slots with a token, or -1 when the call fails.
int TokenSlots(CRF_Pkcs11Provider* provider) {
  CK_ULONG count = 0;
  CK_RV rv = provider->GetFunctionList()->C_GetSlotList(CK_TRUE, nullptr, &count);
  return rv == CKR_OK ? static_cast<int>(count) : -1;
}

// A copy of a library in `dir` with the given mode.
QString CopyLibrary(const QString& from, const QString& dir, const QString& name, int mode) {
  QString to = dir + "/" + name;
  QFile::remove(to);
  if (!QFile::copy(from, to)) return QString();
  chmod(to.toUtf8().constData(), mode);
  return to;
}

TEST(Pkcs11Providers, InformationMatchesPkcs11ToolInfo) {
  Tokens tokens;
  ASSERT_EQ(tokens.Init("Key1"), "");
  QByteArray info;
  ASSERT_EQ(tokens.Tool({"--show-info"}, &info), 0) << info.constData();
  std::unique_ptr<CRF_Pkcs11Provider> provider(CRF_Pkcs11Provider::Load(Wide(tokenlab::SoftHsm())));
  ASSERT_TRUE(provider);
  EXPECT_EQ(Text(provider->GetLibraryPath()), tokenlab::SoftHsm());
  // pkcs11-tool trims the fields; ours keep the blank padding.
  QString id = Text(provider->GetManufacturerID());
  EXPECT_EQ(id.size(), 32) << id.toStdString();
  EXPECT_TRUE(info.contains(("Manufacturer     " + id.trimmed() + "\n").toUtf8()))
      << info.constData();
  EXPECT_TRUE(
      info.contains(("Cryptoki version " + Text(provider->GetCryptokiVersion()) + "\n").toUtf8()))
      << info.constData();
  // "Library          <description> (ver <library version>)"
  QString library = "Library          " + Text(provider->GetDescription()).trimmed() + " (ver " +
                    Text(provider->GetLibraryVersion()) + ")\n";
  EXPECT_TRUE(info.contains(library.toUtf8())) << info.constData() << library.toStdString();
  EXPECT_EQ(TokenSlots(provider.get()), 2);  // Key1 and the free slot
}

TEST(Pkcs11Providers, LibraryPathsAreChecked) {
  Tokens tokens;
  QString dir = tokens.Dir();
  QString good = CopyLibrary(tokenlab::Shim(), dir, "good.so", 0755);
  ASSERT_FALSE(good.isEmpty());
  QFile::link(good, dir + "/link.so");
  struct Row {
    QString path;
    bool loads;
  };
  // Refusals are logged with the reason and the path.
  RF_LogSetFolders(dir + "/log", dir + "/backup");
  const Row rows[] = {
      {good, true},
      {dir + "/link.so", true},
      {"good.so", false},  // relative
      {dir + "/missing.so", false},
      {dir, false},  // a folder
      {CopyLibrary(tokenlab::Shim(), dir, "group.so", 0775), false},
      {CopyLibrary(tokenlab::Shim(), dir, "world.so", 0757), false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path.toStdString());
    EXPECT_EQ(RF_Pkcs11CheckLibraryPath(row.path).isEmpty(), row.loads);
    std::unique_ptr<CRF_Pkcs11Provider> provider(CRF_Pkcs11Provider::Load(Wide(row.path)));
    EXPECT_EQ(provider != nullptr, row.loads);
  }
  EXPECT_EQ(RF_Pkcs11CheckLibraryPath(dir + "/group.so"), "writable by group or others");
  RF_LogClearFolders();
  QFile log(dir + "/log/log.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  QString logged = QString::fromUtf8(log.readAll());
  const QString refusals[] = {dir + "/group.so", dir + "/world.so", dir + "/missing.so"};
  for (const QString& refused : refusals)
    EXPECT_TRUE(logged.contains("refused (") && logged.contains(": " + refused + "\r\n"))
        << refused.toStdString() << " in " << logged.toStdString();
  EXPECT_FALSE(logged.contains(good + "\r\n")) << logged.toStdString();
  // A file that is not a provider library.
  QFile text(dir + "/text.so");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a library");
  text.close();
  chmod((dir + "/text.so").toUtf8().constData(), 0644);
  EXPECT_EQ(CRF_Pkcs11Provider::Load(Wide(dir + "/text.so")), nullptr);
}

TEST(Pkcs11Providers, AttachingTwiceKeepsTheAttachedModuleUsable) {
  Tokens tokens;
  ASSERT_EQ(tokens.Init("Key1"), "");
  CRF_Pkcs11Mgr manager;
  vx_wstring shim = Wide(tokenlab::Shim());
  ASSERT_EQ(manager.AttachProvider(shim), 1);
  CRF_Pkcs11Provider* attached = manager.FindProviderByLibraryPath(shim);
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(manager.GetProviderByManufacturerID(attached->GetManufacturerID()), attached);
  // The same path again is found, not loaded.
  EXPECT_EQ(manager.AttachProvider(shim), 1);
  EXPECT_EQ(manager.GetProviderCount(), 1);
  // Loading the attached library directly finds it initialised: no
  // provider, and the module is not finalised under the attached one.
  EXPECT_EQ(CRF_Pkcs11Provider::Load(shim), nullptr);
  EXPECT_EQ(tokens.ShimLog(), QStringList({"initialize 0", "initialize 401"}));
  EXPECT_EQ(TokenSlots(attached), 2);
  // Another library of the same manufacturer is attached beside it; lookups
  // by manufacturer still give the first, and detaching the copy by its
  // path leaves the first attached and usable.
  QString copy = CopyLibrary(tokenlab::SoftHsm(), tokens.Dir(), "copy.so", 0755);
  EXPECT_EQ(manager.AttachProvider(Wide(copy)), 1);
  EXPECT_EQ(manager.GetProviderCount(), 2);
  ASSERT_NE(manager.FindProviderByLibraryPath(Wide(copy)), nullptr);
  EXPECT_EQ(manager.GetProviderByManufacturerID(attached->GetManufacturerID()), attached);
  EXPECT_EQ(manager.DetachProviderByLibraryPath(Wide(copy)), 1);
  EXPECT_EQ(manager.DetachProviderByLibraryPath(Wide(copy)), 0);
  EXPECT_EQ(manager.FindProviderByLibraryPath(shim), attached);
  EXPECT_EQ(TokenSlots(attached), 2);
  manager.DetachAllProviders();
  EXPECT_EQ(tokens.ShimLog().filter("finalize").size(), 1);
}

TEST(Pkcs11Providers, EmptyManufacturerIsNotAttached) {
  Tokens tokens;
  qputenv("VX_P11_SHIM_ID", "");
  CRF_Pkcs11Mgr manager;
  EXPECT_EQ(manager.AttachProvider(Wide(tokenlab::Shim())), 0);
  EXPECT_EQ(manager.GetProviderCount(), 0);
  // It was initialised, so it is finalised again.
  EXPECT_EQ(tokens.ShimLog(), QStringList({"initialize 0", "finalize"}));
  qputenv("VX_P11_SHIM_ID", "Maker");
  EXPECT_EQ(manager.AttachProvider(Wide(tokenlab::Shim())), 1);
  EXPECT_NE(manager.GetProviderByManufacturerID(L"Maker"), nullptr);
  // Empty and unknown IDs find and remove nothing.
  EXPECT_EQ(manager.GetProviderByManufacturerID(L""), nullptr);
  manager.DetachProvider(L"");
  manager.DetachProvider(L"Nobody");
  EXPECT_EQ(manager.GetProviderCount(), 1);
  int position = 0;
  vx_wstring id;
  CRF_Pkcs11Provider* provider = nullptr;
  ASSERT_EQ(manager.GetNextProvider(position, id, provider), 1);
  EXPECT_EQ(Text(id), "Maker");
  EXPECT_EQ(manager.GetNextProvider(position, id, provider), 0);
  manager.DetachProvider(L"Maker");
  EXPECT_EQ(manager.GetProviderCount(), 0);
  EXPECT_EQ(tokens.ShimLog().filter("finalize").size(), 2);
}

TEST(Pkcs11Providers, SettingsListTheLibraries) {
  Tokens tokens;
  CRF_Setting setting(vx_string((tokens.Dir() + "/config.xml").toUtf8().constData()));
  CRF_Pkcs11Mgr empty;
  empty.LoadProviders(&setting);
  EXPECT_EQ(empty.IsLoaded(), 1);
  EXPECT_EQ(empty.GetProviderCount(), 0);

  vx_xml_element* list = setting.GetElement("app.signature.pkcs11", 1);
  ASSERT_NE(list, nullptr);
  const QString locations[] = {tokens.Dir() + "/missing.so", "", tokenlab::SoftHsm(), "*"};
  for (const QString& location : locations) {
    vx_xml_element* provider = new vx_xml_element("provider");
    if (location != "*") provider->SetAttrValue("location", Wide(location));
    list->AddChildElement(provider);
  }
  CRF_Pkcs11Mgr manager;
  manager.LoadProviders(&setting);
  EXPECT_EQ(manager.IsLoaded(), 1);
  ASSERT_EQ(manager.GetProviderCount(), 1);
  EXPECT_NE(manager.FindProviderByLibraryPath(Wide(tokenlab::SoftHsm())), nullptr);
}

}  // namespace
