// Writes Qt's qwebchannel.js to stdout (or to the file given).
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QWebChannel>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // Linking the library is not enough: its resources register with it.
  QWebChannel channel;
  QFile script(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  if (!script.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "lumivo_webchannel_js: Qt's web-channel script is not available\n");
    return 1;
  }
  QByteArray data = script.readAll();
  FILE* out = argc > 1 ? fopen(argv[1], "wb") : stdout;
  if (!out) {
    fprintf(stderr, "lumivo_webchannel_js: cannot write %s\n", argv[1]);
    return 1;
  }
  bool ok = fwrite(data.constData(), 1, data.size(), out) == static_cast<size_t>(data.size());
  if (out != stdout) ok = fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
