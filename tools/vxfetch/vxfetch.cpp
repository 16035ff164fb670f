// vxfetch: one transfer through the reader's network client, for timing it
// beside other HTTP clients.
//
//   vxfetch download URL OUT   downloads URL and moves the file to OUT
//   vxfetch upload URL FILE    uploads FILE as the part "tabrix_file"
//
// Exit status 0 when the transfer succeeded.
#include <stdio.h>
#include <string.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include "framework/base/rf_convert.h"
#include "framework/base/rf_log.h"
#include "framework/network/rf_network.h"
#include "vx/vx_stream.h"

int main(int argc, char** argv) {
  if (argc != 4 || (strcmp(argv[1], "download") != 0 && strcmp(argv[1], "upload") != 0)) {
    fprintf(stderr, "usage: vxfetch download URL OUT | vxfetch upload URL FILE\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  // The client logs where the reader's application object has it log. The
  // object itself is left out: it links in the whole reader, whose loading
  // cost more than a small transfer, and a transfer uses nothing else of it.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                       QStringLiteral("/Lumivo");
  const QString logDir = data + QStringLiteral("/log");
  const QString backupDir = data + QStringLiteral("/backup");
  QDir().mkpath(logDir);
  QDir().mkpath(backupDir);
  RF_LogRotate(logDir);
  RF_LogSetFolders(logDir, backupDir);
  QNetworkAccessManager manager;
  QString url = QString::fromLocal8Bit(argv[2]);
  QString target = QString::fromLocal8Bit(argv[3]);
  int status = 1;
  CRF_Network* net = new CRF_Network(nullptr, nullptr);
  QObject::connect(net, &CRF_Network::Tabrix_download_success,
                   [&](VX_LPCWSTR path, VX_LPCWSTR, VX_BOOL, VX_LPCWSTR, VX_LPCWSTR) {
                     QString temp = RF_VXWS2QString(path);
                     QFile::remove(target);
                     status = QFile::rename(temp, target) ? 0 : 1;
                     QCoreApplication::quit();
                   });
  QObject::connect(net, &CRF_Network::Tabrix_download_network_failed,
                   [&](VX_LPCWSTR, int code, QString message) {
                     fprintf(stderr, "vxfetch: %d %s\n", code, message.toUtf8().constData());
                     QCoreApplication::quit();
                   });
  QObject::connect(net, &CRF_Network::Tabrix_upload_success, [&](VX_LPCWSTR, VX_LPCWSTR, VX_BOOL) {
    status = 0;
    QCoreApplication::quit();
  });
  QObject::connect(net, &CRF_Network::Tabrix_upload_network_failed,
                   [&](VX_LPCWSTR, VX_LPCWSTR, VX_BOOL, int code, QString message) {
                     fprintf(stderr, "vxfetch: %d %s\n", code, message.toUtf8().constData());
                     QCoreApplication::quit();
                   });
  if (strcmp(argv[1], "download") == 0) {
    net->downloadFile(&manager, url);
  } else {
    // As the reader uploads a document: from its file stream.
    std::unique_ptr<vxi_stream_reader> stream(
        vxi_stream_reader::CreateFileStreamReader(QFile::encodeName(target).constData()));
    net->m_FileName = QStringLiteral("bench.pdf");
    if (!stream || !net->Tabrix_uploadFile(&manager, url, stream.get())) {
      fprintf(stderr, "vxfetch: the upload did not start\n");
      return 1;
    }
  }
  app.exec();
  return status;
}
