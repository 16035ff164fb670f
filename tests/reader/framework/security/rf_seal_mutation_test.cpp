// Damaged seal files: PKCS#12 data that a seal store or a user hands over
// and seal pictures. A damaged seal stays locked and unchanged; a damaged
// picture gives a null image; neither crashes nor hangs.
#include <QBuffer>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../input_mutation.h"
#include "framework/security/rf_seal.h"

namespace {

// A key and certificate packed as PKCS#12 twice (current and legacy
// encryption) in `dir`.
const char kScript[] = R"SH(
set -e
cd "$DIR"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout k.pem -subj /CN=m \
  -days 2 -out c.pem 2>/dev/null
openssl pkcs12 -export -in c.pem -inkey k.pem -passout pass:pw -out a.pfx
openssl pkcs12 -export -legacy -in c.pem -inkey k.pem -passout pass:pw -out b.pfx
)SH";

std::string Bytes(const QByteArray& a) { return std::string(a.constData(), (size_t)a.size()); }

TEST(SealMutation, DamagedPfxStaysLocked) {
  VX_REQUIRE_TOOL("openssl");
  QString dir = QString::fromStdString(vxtest::ScratchDir());
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DIR", dir);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("bash", {"-c", QString::fromLatin1(kScript)});
  ASSERT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0)
      << process.readAll().toStdString();
  std::vector<std::string> seeds;
  for (const char* name : {"/a.pfx", "/b.pfx"}) {
    std::string bytes;
    ASSERT_TRUE(vxtest::ReadFile(dir.toStdString() + name, &bytes));
    seeds.push_back(bytes);
  }
  int opened = 0;
  int runs = mutation::Run("pfx", seeds, [&](const std::string& input) {
    CRF_Seal seal(L"m", RF_SEAL_LOCAL);
    seal.SetP12Data((const unsigned char*)input.data(), (int)input.size());
    int ok = seal.LoadPFX("pw");
    opened += ok;
    // Unlocked means a key and a certificate; locked means neither.
    if (ok != 1) return !seal.GetPrivateKey() && !seal.GetCert();
    return seal.GetPrivateKey() && seal.GetCert() && seal.LoadPFX("wrong") == 0 &&
           seal.GetPrivateKey();
  });
  EXPECT_GT(runs, (int)seeds.size());
  EXPECT_GE(opened, 2);
}

TEST(SealMutation, DamagedPicturesGiveNullImages) {
  std::vector<std::string> seeds;
  for (QImage::Format format : {QImage::Format_ARGB32, QImage::Format_Indexed8}) {
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 10, 128));
    image.setDotsPerMeterX(11811);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.convertToFormat(format).save(&buffer, "PNG"));
    seeds.push_back(Bytes(png));
  }
  int runs = mutation::Run("sealpic", seeds, [](const std::string& input) {
    float dpiX = 0, dpiY = 0;
    QImage picture =
        CRF_Seal::LoadSealPic((const unsigned char*)input.data(), (int)input.size(), dpiX, dpiY);
    if (picture.isNull()) return true;
    return picture.format() == QImage::Format_ARGB32 && dpiX > 0 && dpiY > 0;
  });
  EXPECT_GT(runs, (int)seeds.size());
}

}  // namespace
