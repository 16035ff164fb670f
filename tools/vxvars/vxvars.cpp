// vxvars: hands a global-data file to a reader as the page does, for
// timing the variable set and the script text beside other JSON tools.
//
//   vxvars FILE    prints the number of variables of the file's object
//
// Exit status 0 when the file was read.
#include <stdio.h>

#include <QCoreApplication>
#include <QFile>

#include "framework/reader/rf_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: vxvars FILE\n");
    return 2;
  }
  QCoreApplication app(argc, argv);
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) {
    fprintf(stderr, "vxvars: cannot read %s\n", argv[1]);
    return 1;
  }
  QString json = QString::fromUtf8(file.readAll());
  CRF_Reader reader;
  reader.SetGlobalDataJson(json);
  printf("%d\n", reader.GetVarSet().size());
  return 0;
}
