/*
 * Reads the whole file into memory and splits it in one pass over its characters, with one lambda
 * that closes a cell and one that closes a record. Closed records are appended flat to one list,
 * so row boundaries are not kept. That list reaches the caller after the scan ends without an open
 * quote.
 */
#include "FileSelect/FS_CSV.h"

#include <QFile>
#include <QTextCodec>

bool RF_ReadCSVCells(const QString& path, QStringList& cells, QString* error) {
  cells.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QObject::tr("The file %1 cannot be read: %2").arg(path, file.errorString());
    return false;
  }
  QString text = QString::fromUtf8(file.readAll());
  // A byte order mark left in front would join the first cell and keep a quote there from opening
  // a quoted cell.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  QStringList out;
  QStringList record;
  QString cell;
  bool quoted = false, cellStarted = false, afterQuote = false;
  int line = 1, quoteLine = 0;
  auto endCell = [&]() {
    record.append(cell);
    cell.clear();
    cellStarted = afterQuote = false;
  };
  auto endRecord = [&]() {
    // An empty line is one empty cell, except before the first cells.
    if (record.isEmpty() && !cellStarted && cell.isEmpty()) {
      if (!out.isEmpty()) out.append(QString());
      return;
    }
    endCell();
    out.append(record);
    record.clear();
  };
  for (int i = 0; i < text.size(); i++) {
    const QChar c = text[i];
    if (quoted) {
      if (c == QLatin1Char('"')) {
        // Looks one character ahead: in "a""b" the middle pair adds one quote to the cell, and the
        // last quote closes it.
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
          cell += QLatin1Char('"');
          i++;
        } else {
          quoted = false;
          afterQuote = true;
        }
      } else {
        if (c == QLatin1Char('\n')) line++;
        cell += c;
      }
      continue;
    }
    if (c == QLatin1Char(',') || c == QLatin1Char('\t')) {
      endCell();
      cellStarted = true;  // the next cell exists, empty or not
      continue;
    }
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      // Takes CR LF as one break; otherwise the LF would end a second, empty record and add an
      // empty cell.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) i++;
      endRecord();
      line++;
      continue;
    }
    if (c == QLatin1Char('"') && !afterQuote && cell.isEmpty()) {
      quoted = true;
      cellStarted = true;
      quoteLine = line;
      continue;
    }
    // Text after a closing quote, or a quote inside a plain cell, is kept
    // as it stands.
    cell += c;
    cellStarted = true;
  }
  if (quoted) {
    if (error)
      *error = QObject::tr("A quoted cell begun on line %1 is never closed.").arg(quoteLine);
    return false;
  }
  // Closes a last line without a line break: "a,b" still yields two cells, while text ending in a
  // break has nothing pending.
  if (cellStarted || !cell.isEmpty() || !record.isEmpty()) endRecord();
  cells = out;
  return true;
}

QStringList RF_ReadCSVFile(const QString& path) {
  QStringList cells;
  RF_ReadCSVCells(path, cells, nullptr);
  return cells;
}
