// certroad: one user's certificate road as the makers run it, for trying
// it against an authority and for timing it. Prints the request (never a
// key) and the result of each step.
//
//   certroad [options] USER.json
//     --font FAMILY --size POINTS   seal-mask font (default: the system's, 22)
//     --apply URL --upload URL      enrol and upload (without them: the request only)
//     --password TEXT               PKCS#12 password (default: a new random one)
//     --ca FILE                     trust this authority's PEM too (TLS)
//     --timeout MS                  each exchange's limit
//     --app-folder DIR              the application folder (default: a scratch one)
//     --allow-plain-login           the enrolment login also over http, for this run
//     --repeat N                    make N requests and report the time per request
//     --pfx-repeat N                also pack N PKCS#12 files of the first request's key
//   certroad [--app-folder DIR] --set-enrol-password   reads the password from stdin
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <string>

#include <json/reader.h>
#include <json/value.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_setting.h"
#include "framework/reader/rf_app.h"
#include "tabrix_road.h"

namespace {

// Turns a JSON user record into a certificate request and, when a URL is given, carries it through
// enrolment, PKCS#12 packing and upload. main parses the options, creates the application object
// whose settings hold the enrolment password, and has ReadUser fill the record that both the early
// checks and the request maker take. One result code runs through the steps, and each later step
// runs only while it is still TABRIX_OK. The request goes to stdout, while step results, timings
// and errors go to stderr, so stdout can be piped on as plain PEM.
const char kUsage[] =
    "usage: certroad [--font F] [--size N] [--apply URL --upload URL] [--password P]\n"
    "                [--ca FILE] [--timeout MS] [--app-folder DIR] [--repeat N]\n"
    "                [--pfx-repeat N] [--allow-plain-login] USER.json\n"
    "       certroad [--app-folder DIR] --set-enrol-password  (password on stdin)\n";

// Prints to stderr and returns the exit status for a wrong command line, so main can end with
// `return Usage()` in one statement.
int Usage() {
  fputs(kUsage, stderr);
  return 2;
}

// Help that was asked for is a success: it goes to stdout, where it can be paged, and gives status
// 0.
int Help() {
  fputs(kUsage, stdout);
  fputs(
      "\nMakes one user's certificate request (printed as PEM, never the key) and,\n"
      "with --apply and --upload, enrols it at the authority and uploads the\n"
      "certificate and its PKCS#12 file.\n"
      "\n"
      "USER.json is one JSON object; its members (text unless said):\n"
      "  CommonName    the user's name, 1 to 64 characters; also drawn as the seal\n"
      "  CID           the user's id at the authority (--apply/--upload): no quotes,\n"
      "                apostrophes, slashes, backslashes, line breaks or NUL\n"
      "  CountryName   two-letter country code (ISO 3166), e.g. FR\n"
      "  ProvinceName, LocalityName   at most 128 characters each\n"
      "  OrgName, OrgUnitName         at most 64 characters each\n"
      "  EmailAddress  at most 255 characters\n"
      "  fontSize      number: the seal's font size in points (else --size)\n"
      "  password      the PKCS#12 password the batch maker uses (certroad: --password)\n"
      "Empty or absent members but CommonName are left out of the request.\n"
      "\n"
      "Options:\n"
      "  --font FAMILY --size POINTS   seal-mask font (default: the system's, 22)\n"
      "  --apply URL --upload URL      enrol and upload (without them: the request only)\n"
      "  --password TEXT               PKCS#12 password (default: a new random one)\n"
      "  --ca FILE                     trust this authority's PEM too (TLS)\n"
      "  --timeout MS                  each exchange's limit\n"
      "  --app-folder DIR              the application folder (default: a scratch one)\n"
      "  --allow-plain-login           the enrolment login also over http, for this run\n"
      "  --repeat N                    make N requests and report the time per request\n"
      "  --pfx-repeat N                also pack N PKCS#12 files of the first request's key\n"
      "  --set-enrol-password          store the enrolment password read from stdin\n"
      "\n"
      "Exit status: 0 done, 1 a step failed (the step and the reason on stderr),\n"
      "2 the command line or the user file is wrong.\n",
      stdout);
  return 0;
}

// The user file's record; false with the reason in `why`.
bool ReadUser(const QString& path, TabrixUserRecord& record, QString& why) {
  QFile file(path);
  // Tested apart from open() so that a mistyped path gets a short reason of its own instead of the
  // system's error text.
  if (!file.exists()) {
    why = QStringLiteral("no such file");
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    why = QStringLiteral("cannot be read: %1").arg(file.errorString());
    return false;
  }
  QByteArray text = file.readAll();
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value user;
  std::string errors;
  // The parser takes a begin and an end pointer, so the length comes from the byte array and not
  // from a terminator.
  if (!reader->parse(text.constData(), text.constData() + text.size(), &user, &errors)) {
    why = QStringLiteral("is not JSON: %1").arg(QString::fromStdString(errors).trimmed());
    return false;
  }
  // Valid JSON can still be a list or a bare number, and jsoncpp refuses a lookup by member name
  // on those, so this has to come before user["fontSize"].
  if (!user.isObject()) {
    why = QStringLiteral("is not a JSON object (see --help for its members)");
    return false;
  }
  record = Tabrix_RecordFromJson(user);
  // Looking up an absent member yields a null value, which is not numeric, so nothing is inserted
  // and main can fall back on --size. The text "22" is skipped in the same way; the number 22 is
  // taken.
  if (user["fontSize"].isNumeric()) record.insert("fontSize", user["fontSize"].asFloat());
  return true;
}

// A certificate of its own key, for timing the PKCS#12 step without an
// authority.
QByteArray SelfSigned(const QByteArray& keyPem) {
  // The BIO reads the caller's bytes in place, so keyPem has to stay alive until BIO_free.
  BIO* bio = BIO_new_mem_buf(keyPem.constData(), keyPem.size());
  // With a null callback OpenSSL takes the last argument as the passphrase, which keeps it from
  // prompting on the terminal.
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, const_cast<char*>(""));
  BIO_free(bio);
  X509* cert = X509_new();
  QByteArray pem;
  // The chain stops at the first failure and leaves pem empty. Version 2 means X.509 v3, as the
  // field counts from zero, and 86400 seconds make the certificate valid for one day. The order
  // matters: the subject is filled before it is copied as the issuer, and signing comes last
  // because the signature covers everything set before it.
  if (key && cert && X509_set_version(cert, 2) && X509_gmtime_adj(X509_getm_notBefore(cert), 0) &&
      X509_gmtime_adj(X509_getm_notAfter(cert), 86400) && X509_set_pubkey(cert, key) &&
      X509_NAME_add_entry_by_NID(X509_get_subject_name(cert), NID_commonName, MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>("bench"), -1, -1, 0) &&
      X509_set_issuer_name(cert, X509_get_subject_name(cert)) &&
      X509_sign(cert, key, EVP_sha256()) > 0) {
    BIO* out = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(out, cert);
    // Copied out before the BIO, which owns the memory, is freed.
    pem = RF_BIO_to_data(out);
    BIO_free(out);
  }
  // Both frees accept null, so the failure paths need no branches. The certificate holds its own
  // reference to the public key, so the key is released separately.
  X509_free(cert);
  EVP_PKEY_free(key);
  return pem;
}

}  // namespace

// Qt's offscreen platform plugin never frees its screen: the leak
// checker of sanitized builds is told so, and nothing else.
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }

int main(int argc, char** argv) {
  // Has to be set before QApplication is built, which picks its platform plugin then. A value
  // already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QString font, applyUrl, uploadUrl, password, caFile, appFolder, userPath;
  float size = 22;
  // Text that is no number converts to 0, and each of these takes 0 in its own way: the timeout
  // keeps the application's limit, repeat ends in the usage text, and pfxRepeat skips the PKCS#12
  // timing.
  int timeout = 0, repeat = 1, pfxRepeat = 0;
  bool setPassword = false, allowPlainLogin = false;
  QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    // An option that needs a value matches only if something follows it. A trailing "--font"
    // therefore falls through the chain to Usage(), as does a second file name.
    bool more = i + 1 < args.size();
    if (arg == "--help" || arg == "-h") return Help();
    if (arg == "--font" && more)
      font = args[++i];
    else if (arg == "--size" && more)
      size = args[++i].toFloat();
    else if (arg == "--apply" && more)
      applyUrl = args[++i];
    else if (arg == "--upload" && more)
      uploadUrl = args[++i];
    else if (arg == "--password" && more)
      password = args[++i];
    else if (arg == "--ca" && more)
      caFile = args[++i];
    else if (arg == "--timeout" && more)
      timeout = args[++i].toInt();
    else if (arg == "--app-folder" && more)
      appFolder = args[++i];
    else if (arg == "--repeat" && more)
      repeat = args[++i].toInt();
    else if (arg == "--pfx-repeat" && more)
      pfxRepeat = args[++i].toInt();
    else if (arg == "--set-enrol-password")
      setPassword = true;
    else if (arg == "--allow-plain-login")
      allowPlainLogin = true;
    else if (!arg.startsWith("--") && userPath.isEmpty())
      userPath = arg;
    else
      return Usage();
  }
  // Declared before `release`, so it is destroyed after it: the application object is gone before
  // its scratch folder is removed.
  QTemporaryDir scratch;
  if (appFolder.isEmpty()) appFolder = scratch.path();
  CRF_App* application = CRF_App::Create("TESVAR", "Lumivo", appFolder);
  struct AppRelease {
    // Runs on every return from main below this point and repeats until Get() gives null, while
    // the QApplication declared above is still alive.
    ~AppRelease() {
      while (CRF_App::Get()) CRF_App::Destroy();
    }
  } release;
  if (setPassword) {
    // Read from stdin so that the password is in no command line.
    QTextStream in(stdin);
    // Reads one line without its line end; an empty line and an end of input are both refused
    // below.
    QString line = in.readLine();
    if (line.isEmpty()) {
      fprintf(stderr, "certroad: no password on stdin\n");
      return 1;
    }
    application->GetSetting()->SetPassword(TABRIX_KEY_ENROL_PASSWORD, RF_QString2VXWS(line));
    // The password counts as stored only once Save reports success; the exit status follows that
    // result, not the call that set it.
    int saved = application->GetSetting()->Save(0);
    fprintf(stderr, saved ? "certroad: enrolment password stored\n"
                          : "certroad: the settings could not be written\n");
    return saved ? 0 : 1;
  }
  // Checked only here because storing the password needs no user file.
  if (userPath.isEmpty() || repeat < 1) return Usage();
  TabrixUserRecord record;
  QString why;
  if (!ReadUser(userPath, record, why)) {
    fprintf(stderr, "certroad: %s: %s\n", qPrintable(userPath), qPrintable(why));
    return 2;
  }
  // What the request or the authority would refuse is said before any key
  // is made, with the member it is about.
  why = Tabrix_UserRecordProblem(record);
  // The id matters only to the authority, so a run that just prints a request may lack it. A
  // problem found in the record itself is reported first.
  if (why.isEmpty() && (!applyUrl.isEmpty() || !uploadUrl.isEmpty())) {
    const QString cid = Tabrix_CIDProblem(record.value("CID").toString());
    if (!cid.isEmpty()) why = QStringLiteral("CID %1 (see --help)").arg(cid);
  }
  if (!why.isEmpty()) {
    fprintf(stderr, "certroad: %s: %s\n", qPrintable(userPath), qPrintable(why));
    return 2;
  }
  // The user file's own size wins over --size, which in turn wins over the default of 22.
  if (!record.contains("fontSize")) record.insert("fontSize", size);
  if (font.isEmpty()) font = QApplication::font().family();
  if (timeout > 0) application->m_nNetworkTimeout = timeout;
  if (!caFile.isEmpty()) {
    // Extends the default list instead of replacing it, so the system's authorities stay accepted.
    // The changed configuration is made the default before the network manager sends anything.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = config.caCertificates();
    trusted += QSslCertificate::fromPath(caFile, QSsl::Pem);
    config.setCaCertificates(trusted);
    QSslConfiguration::setDefaultConfiguration(config);
  }
  TabrixRoadSettings settings = Tabrix_LoadSettings();
  // The flag can only switch the permission on; without it the loaded setting stands. Only this
  // local copy changes, so nothing is saved for later runs.
  if (allowPlainLogin) settings.allowPlainLogin = true;

  QByteArray csr, publicKey, privateKey;
  QElapsedTimer timer;
  timer.start();
  int code = TABRIX_OK;
  for (int i = 0; i < repeat && code == TABRIX_OK; ++i) {
    // Wipes the previous round's key before the call below replaces it; in the first round the
    // buffer is empty. After the loop the three buffers hold the last round's request and keys,
    // which belong together.
    OPENSSL_cleanse(privateKey.data(), static_cast<size_t>(privateKey.size()));
    code = Tabrix_MakeCertCSR(record, font, csr, publicKey, privateKey);
  }
  // Read before any printing, so output is not part of the time per request.
  qint64 csrMs = timer.elapsed();
  if (code != TABRIX_OK) {
    fprintf(stderr, "request: %d %s\n", code, qPrintable(Tabrix_ErrorMessage(code)));
    return 1;
  }
  fwrite(csr.constData(), 1, static_cast<size_t>(csr.size()), stdout);
  // Puts the request out before the slower steps start, so a reader of the pipe has it even if
  // enrolment fails later.
  fflush(stdout);
  if (repeat > 1) fprintf(stderr, "request_ms_each=%.1f\n", double(csrMs) / repeat);
  if (pfxRepeat > 0) {
    // Made once, and the timer restarted after it, so only the packing is measured. This cert and
    // pfx live in this block alone; the bench certificate never reaches the upload.
    QByteArray cert = SelfSigned(privateKey), pfx;
    timer.restart();
    for (int i = 0; i < pfxRepeat; ++i) Tabrix_MakePfx(cert, privateKey, "bench-pass", pfx);
    fprintf(stderr, "pfx_ms_each=%.2f\n", double(timer.elapsed()) / pfxRepeat);
  }
  // Ends the run here only when both URLs are absent; the key is wiped on this path too.
  if (applyUrl.isEmpty() && uploadUrl.isEmpty()) {
    OPENSSL_cleanse(privateKey.data(), static_cast<size_t>(privateKey.size()));
    return 0;
  }
  QNetworkAccessManager manager;
  QString cid = record.value("CID").toString();
  // Chosen once, because the same password has to lock the PKCS#12 file and go along with it in
  // the upload.
  if (password.isEmpty()) password = Tabrix_GenernateRandomPWD(settings.passwordLength);
  QByteArray cert, pfx;
  TabrixExchangeExtras exchange;
  // The id is tested once more right before it is used in an exchange; an unsafe one sets an error
  // code, so nothing is sent.
  code = Tabrix_IsSafeCID(cid) ? TABRIX_OK : TABRIX_ERR_USER;
  if (code == TABRIX_OK)
    code = Tabrix_ApplyCertificate(&manager, applyUrl, cid, csr, cert, settings, &exchange);
  if (code == TABRIX_OK)
    fprintf(stderr, "apply: %d\n", code);
  else
    fprintf(stderr, "apply: %d %s\n", code, qPrintable(exchange.problem));
  if (code == TABRIX_OK) {
    // Pairs the certificate the authority returned with the key its request was made from.
    code = Tabrix_MakePfx(cert, privateKey, password, pfx);
    fprintf(stderr, "pfx: %d\n", code);
  }
  // The upload takes the packed file and not the bare key, so the key is wiped before that
  // exchange, whether or not the steps before it succeeded.
  OPENSSL_cleanse(privateKey.data(), static_cast<size_t>(privateKey.size()));
  if (code == TABRIX_OK) {
    // Starts from fresh extras so that nothing left by the enrolment shows up as the upload's
    // problem.
    exchange = TabrixExchangeExtras();
    code = Tabrix_UploadCert(&manager, uploadUrl, cid, cert, pfx, password, settings, &exchange);
    if (code == TABRIX_OK)
      fprintf(stderr, "upload: %d\n", code);
    else
      fprintf(stderr, "upload: %d %s\n", code, qPrintable(exchange.problem));
  }
  // Printed after failures as well. When enrolment fails, the output has an "apply:" line and this
  // one with the same code, and no "pfx:" or "upload:" line between them.
  fprintf(stderr, "result=%d %s\n", code, qPrintable(Tabrix_ErrorMessage(code)));
  return code == TABRIX_OK ? 0 : 1;
}
