// Cells of a CSV file for the file-select field's data import.
#ifndef FS_CSV_H
#define FS_CSV_H

#include <QString>
#include <QStringList>

// Every cell of every line, in one run (the field's list of names walks
// them all). Cells follow RFC 4180: a quoted cell keeps commas, tabs, line
// breaks and doubled quotes; a tab separates like a comma; an empty line
// is one empty cell once cells have begun. False with a reason (and no
// cells) when the file cannot be read or a quote is never closed.
bool RF_ReadCSVCells(const QString& path, QStringList& cells, QString* error);
// The cells, or none when the file cannot be read.
QStringList RF_ReadCSVFile(const QString& path);

#endif  // FS_CSV_H
