/*
 * Builds a small certificate authority on disk with one bash script of openssl commands, and helps
 * tests run programs and read the files. Lab::Get hands ports, folder and hex-coded extension
 * values to the script through the environment, and the script writes everything into that folder.
 * Labs stay in a static map until the process ends, so tests with the same key share one folder
 * and whatever Run adds to it. A failed script only leaves a text in the lab, so tests must check
 * Ok before using its files. In the script, revocations come before the CRLs, and the CRLs before
 * the bundles that hold them.
 */
#include "cert_lab.h"

#include <openssl/pem.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>

#include <map>
#include <memory>

#include "test_support.h"

namespace certlab {

namespace {

// Keys are made once per authority; leaves share one key, as only their
// names, dates and extensions matter here.
const char kScript[] = R"SH(
set -e
cd "$LAB"
# The leaf section reads these; the authorities never use it.
export CDP=URI:http://127.0.0.1/ AIA="caIssuers;URI:http://127.0.0.1/"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
for k in root inter inter2 leaf other; do key $k.key; done
for ca in root inter inter2; do
  mkdir -p $ca/new; : > $ca/index.txt; echo 1000 > $ca/serial; echo 01 > $ca/crlnumber
  printf 'unique_subject = no\n' > $ca/index.txt.attr
done
mkdir -p www
section() {
  printf '[ %s ]\ndatabase = %s/index.txt\nnew_certs_dir = %s/new\n' $1 $1 $1
  printf 'certificate = %s.pem\nprivate_key = %s.key\nserial = %s/serial\n' $1 $1 $1
  printf 'crlnumber = %s/crlnumber\ndefault_md = sha256\ndefault_crl_days = 30\n' $1
  printf 'policy = anything\nunique_subject = no\n'
}
{
  printf '[ req ]\ndistinguished_name = dn\n[ dn ]\n'
  section root; section inter; section inter2
  printf '[ anything ]\ncommonName = optional\norganizationName = optional\n'
  printf 'emailAddress = optional\n'
  printf '[ v3_root ]\nbasicConstraints = critical,CA:true\n'
  printf 'keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n'
  printf '[ v3_ca ]\nbasicConstraints = critical,CA:true\n'
  printf 'keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n'
  printf 'authorityKeyIdentifier = keyid\n'
  printf 'crlDistributionPoints = URI:http://127.0.0.1:%s/root.crl\n' $CRLP
  # Twins of inter (its name and key) whose own CRL is out of date or
  # missing everywhere.
  printf '[ v3_ca_old ]\nbasicConstraints = critical,CA:true\n'
  printf 'keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n'
  printf 'authorityKeyIdentifier = keyid\n'
  printf 'crlDistributionPoints = URI:http://127.0.0.1:%s/rootold.crl\n' $CRLP
  printf '[ v3_ca_nocrl ]\nbasicConstraints = critical,CA:true\n'
  printf 'keyUsage = critical,keyCertSign,cRLSign\nsubjectKeyIdentifier = hash\n'
  printf 'authorityKeyIdentifier = keyid\n'
  printf 'crlDistributionPoints = URI:http://127.0.0.1:%s/missing.crl\n' $CRLP
  printf '[ v3_leaf ]\nbasicConstraints = CA:false\n'
  printf 'keyUsage = critical,digitalSignature,nonRepudiation\n'
  printf 'extendedKeyUsage = emailProtection,clientAuth\nsubjectKeyIdentifier = hash\n'
  printf 'authorityKeyIdentifier = keyid\n'
  printf 'crlDistributionPoints = ${ENV::CDP}\nauthorityInfoAccess = ${ENV::AIA}\n'
} > ca.cnf
ca() { openssl ca -batch -notext -config ca.cnf "$@" 2>/dev/null; }
req() { openssl req -new -key "$1" -subj "$2" -out "$3"; }
req root.key "/CN=Lab Root/O=Lab" root.csr
ca -name root -selfsign -keyfile root.key -in root.csr -out root.pem \
   -startdate 20190101000000Z -enddate 20450101000000Z -extensions v3_root
for i in inter inter2; do
  req $i.key "/CN=Lab $i/O=Lab" $i.csr
  ca -name root -in $i.csr -out $i.pem -startdate 20190101000000Z -enddate 20440101000000Z \
     -extensions v3_ca
done
# Re-issued certificates of inter: "interrev" revoked by the root,
# "interold" whose distribution point serves only an out-of-date root CRL,
# "internocrl" whose point serves none.
for t in rev:v3_ca old:v3_ca_old nocrl:v3_ca_nocrl; do
  ca -name root -in inter.csr -out inter${t%%:*}.pem -startdate 20190101000000Z \
     -enddate 20440101000000Z -extensions ${t#*:}
done
CRL="URI:http://127.0.0.1:$CRLP"
OCSP="OCSP;URI:http://127.0.0.1:$OCSPP/"
NOOCSP="caIssuers;URI:http://127.0.0.1:$CRLP/inter.pem"
START=$(date -u -d '-30 days' +%Y%m%d%H%M%SZ)
END=$(date -u -d '+365 days' +%Y%m%d%H%M%SZ)
leaf() {  # name issuer cdp aia [start end]
  req leaf.key "/CN=$1/O=Lab" $1.csr
  CDP="$3" AIA="$4" ca -name $2 -in $1.csr -out $1.pem -startdate "${5:-$START}" \
     -enddate "${6:-$END}" -extensions v3_leaf
}
leaf good inter "$CRL/inter.crl" "$OCSP"
leaf revoked inter "$CRL/inter.crl" "$OCSP"
leaf ocspgood inter "$CRL/missing.crl" "$OCSP"
leaf ocsprevoked inter "$CRL/missing.crl" "$OCSP"
leaf ocspsilent inter "$CRL/missing.crl" "OCSP;URI:http://127.0.0.1:$SILENTP/"
leaf trylater inter "$CRL/missing.crl" "OCSP;URI:http://127.0.0.1:$TRYP/"
leaf ocspstale inter "$CRL/missing.crl" "OCSP;URI:http://127.0.0.1:$STALEP/"
leaf mapped inter "$CRL/missing.crl" "OCSP;URI:http://ocsp.lab.test:$OCSPP/"
leaf noocsp inter "$CRL/missing.crl" "$NOOCSP"
leaf crlsilent inter "URI:http://127.0.0.1:$SILENTP/inter.crl" "$NOOCSP"
leaf twopoints inter "$CRL/inter.crl,$CRL/missing.crl" "$NOOCSP"
leaf dergood inter "$CRL/inter.der" "$NOOCSP"
leaf derrevoked inter "$CRL/inter.der" "$NOOCSP"
leaf under2 inter2 "$CRL/inter2.crl" "$NOOCSP"
leaf expired inter "$CRL/inter.crl" "$NOOCSP" 20200101000000Z 20210101000000Z
leaf notyet inter "$CRL/inter.crl" "$NOOCSP" $(date -u -d '+10 days' +%Y%m%d%H%M%SZ) "$END"
for r in revoked ocsprevoked derrevoked; do ca -name inter -revoke $r.pem; done
ca -name root -revoke inter2.pem
ca -name root -revoke interrev.pem
for c in root inter inter2; do ca -name $c -gencrl -out www/$c.crl; done
# The root's CRL as it was 40 days ago, out of date for 10 days.
ca -name root -gencrl -crl_lastupdate $(date -u -d '-40 days' +%Y%m%d%H%M%SZ) \
   -crl_nextupdate $(date -u -d '-10 days' +%Y%m%d%H%M%SZ) -out www/rootold.crl
openssl crl -in www/inter.crl -outform DER -out www/inter.der
cp inter.pem www/inter.pem
cat root.pem www/root.crl www/inter.crl www/inter2.crl > bundle.pem
# A store whose only root CRL is out of date.
cat root.pem www/rootold.crl www/inter.crl > oldbundle.pem
# Display certificates: two common names, a name order, private extensions.
openssl req -new -x509 -key other.key -subj "/CN=Stranger" -days 30 -out stranger.pem
req leaf.key "/CN=First/CN=Second/O=Lab" twocn.csr
openssl x509 -req -in twocn.csr -CA inter.pem -CAkey inter.key -set_serial 7 -days 30 \
  -out twocn.pem 2>/dev/null
{
  printf 'keyUsage = digitalSignature,nonRepudiation\nextendedKeyUsage = clientAuth\n'
  printf 'authorityInfoAccess = %s,%s\n' "$OCSP" "$NOOCSP"
  printf 'crlDistributionPoints = %s/inter.crl\n' "$CRL"
  printf 'subjectKeyIdentifier = hash\nauthorityKeyIdentifier = keyid\n'
  printf '2.16.840.1.559017.1.6 = DER:%s\n' $MOBILE
  printf '2.16.840.1.559017.1.3 = DER:%s\n' $USERID
  printf '2.16.840.1.559017.1.2 = DER:%s\n' $PNG
} > private.ext
req leaf.key "/CN=Alice/O=Example/emailAddress=alice@example.org" alice.csr
openssl x509 -req -in alice.csr -CA inter.pem -CAkey inter.key -set_serial 1 \
  -days 30 -extfile private.ext -out alice.pem 2>/dev/null
# A time-stamp authority under inter, and its openssl ts configuration.
printf 'extendedKeyUsage = critical,timeStamping\nkeyUsage = digitalSignature\n' > tsa.ext
req leaf.key "/CN=Lab TSA/O=Lab" tsa.csr
openssl x509 -req -in tsa.csr -CA inter.pem -CAkey inter.key -set_serial 9 -days 30 \
  -extfile tsa.ext -out tsa.pem 2>/dev/null
echo 01 > tsaserial
{
  printf '[ tsa ]\ndefault_tsa = lab\n[ lab ]\nserial = %s/tsaserial\n' "$LAB"
  printf 'signer_cert = %s/tsa.pem\nsigner_key = %s/leaf.key\n' "$LAB" "$LAB"
  printf 'certs = %s/inter.pem\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n' "$LAB"
  printf 'digests = sha1, sha256\naccuracy = secs:1\ness_cert_id_alg = sha256\n'
} > ts.cnf
)SH";

}  // namespace

// Waits in steps: 10 s for the start, then 60 s for the end. Not starting, running out of time and
// crashing all give -1, so a caller can't tell them apart by the code. `output` is left untouched
// when the program did not start, but is filled with what was printed so far after a timeout or a
// crash.
int Exec(const QString& program, const QStringList& args, QByteArray* output,
         const QString& workDir) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, args);
  if (!process.waitForStarted(10000)) return -1;
  // Closing stdin lets a program that reads it see the end of input at once instead of waiting
  // until the timeout.
  process.closeWriteChannel();
  bool finished = process.waitForFinished(60000);
  // Read before the checks below, so that a failing program's messages still reach the caller.
  if (output) *output = process.readAll();
  if (!finished || process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

QByteArray SealPng() {
  QImage image(16, 8, QImage::Format_ARGB32);
  // The fill value is opaque white. The two pixels set next differ from it clearly (red) and by
  // one step of the red channel (0xFE for 0xFF), which lets a test tell an exact match on white
  // from a tolerant one.
  image.fill(0xFFFFFFFFu);
  image.setPixel(1, 1, 0xFFFF0000u);
  image.setPixel(2, 1, 0xFFFEFFFFu);
  // PNG stores the resolution per metre: 2835 * 0.0254 = 72.009 dots per inch, so a reader gets
  // back slightly more than 72.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// Makes the lab on the first call for a key and hands out the same object afterwards. The map owns
// it, so callers must not delete the pointer.
Lab* Lab::Get(const Ports& ports, const QString& dir) {
  static std::map<QString, std::unique_ptr<Lab>> labs;
  // Four ports joined by slashes, as "9/9/9/9" when all of them are 9.
  QString key =
      QString("%1/%2/%3/%4").arg(ports.crl).arg(ports.ocsp).arg(ports.silent).arg(ports.tryLater);
  // A lab whose script failed is found here too, so the script is not run again and each later
  // caller sees the same error.
  if (labs.count(key)) return labs[key].get();
  Lab* lab = new Lab();
  lab->m_Dir = dir.isEmpty() ? QString::fromStdString(vxtest::ScratchDir()) : dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The script starts with cd "$LAB" and writes the port numbers into the certificates' URLs, so
  // the variables must be set before bash starts. Changing a name here means changing it in
  // kScript as well.
  env.insert("LAB", lab->m_Dir);
  env.insert("CRLP", QString::number(ports.crl));
  env.insert("OCSPP", QString::number(ports.ocsp));
  env.insert("SILENTP", QString::number(ports.silent));
  env.insert("TRYP", QString::number(ports.tryLater));
  env.insert("STALEP", QString::number(ports.stale));
  // The script puts these after "DER:", which takes hex digits and makes the bytes the extension's
  // value as they are. "u-42" becomes 752d3432, with no ASN.1 string type around it.
  env.insert("MOBILE", QString::fromLatin1(QByteArray("+15550100").toHex()));
  env.insert("USERID", QString::fromLatin1(QByteArray("u-42").toHex()));
  env.insert("PNG", QString::fromLatin1(SealPng().toHex()));
  QProcess process;
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("bash", {"-c", QString::fromLatin1(kScript)});
  // The script makes five keys and runs openssl dozens of times, hence the longer limit of 120 s.
  // When bash does not start, the second wait is skipped.
  bool done = process.waitForStarted(10000) && process.waitForFinished(120000);
  QByteArray output = process.readAll();
  // The script runs under set -e, so a failing command normally ends it with a non-zero code. The
  // fixed text at the front keeps m_Error non-empty even when the script printed nothing, and Ok
  // depends on that.
  if (!done || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    lab->m_Error = "making the test authority failed: " + QString::fromLocal8Bit(output);
  labs[key].reset(lab);
  return lab;
}

// LAB is the one variable added here: the ports given to the first script are not passed on. The
// working folder is the caller's, so a script has to cd to "$LAB" itself. Without set -e of its
// own, a script's result is that of its last command.
QString Lab::Run(const char* script, const QString& what) const {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LAB", m_Dir);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start("bash", {"-c", QString::fromLatin1(script)});
  if (process.waitForFinished(60000) && process.exitCode() == 0) return QString();
  return what + " failed: " + QString::fromLocal8Bit(process.readAll());
}

// A missing file and an empty one both give an empty array.
QByteArray Lab::Read(const QString& name) const {
  QFile file(Path(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses the first certificate in the file. The result is null when the file is missing, empty or
// holds no certificate that can be parsed.
X509* Lab::Cert(const QString& name) const {
  QByteArray pem = Read(name);
  // The memory BIO reads from pem's own bytes without copying them, so pem must stay alive and
  // unchanged until BIO_free.
  BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
  X509* x = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  return x;
}

// Leaves the program running on success, and the caller's QProcess stays in charge of it. The
// program has to print its port line first and flush it, as the loop below ends at the first line
// feed.
int StartWithPort(QProcess& process, const QString& program, const QStringList& args) {
  process.start(program, args);
  if (!process.waitForStarted(30000)) return 0;
  QByteArray out;
  // An interpreter can take seconds to start on a loaded machine.
  for (int i = 0; i < 300 && !out.contains('\n'); ++i) {
    // Each round waits at most 100 ms, so 300 rounds give the program up to 30 s. The text is
    // collected over the rounds because a line can arrive in pieces.
    process.waitForReadyRead(100);
    out += process.readAllStandardOutput();
  }
  // "PORT 4711" and a line feed give 4711: five characters are skipped and the rest is trimmed.
  // toInt gives 0 for text that is not a number, so bad output looks the same as a failed start.
  return out.startsWith("PORT ") ? out.mid(5).trimmed().toInt() : 0;
}

}  // namespace certlab
