// XML texts the signature panel shows (source data, modification
// records) go to the desktop's handler through files of their own: in a
// folder only this user may read (0700), each file 0600, the folder
// removed when the reader ends. Clinical data never lands in a shared
// folder for good.
#ifndef VEXO_XML_TEXT_H
#define VEXO_XML_TEXT_H

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

// Writes the bytes unchanged to a new file of the private folder; its
// path, or empty when the text is empty or the file cannot be made.
QString VexoWriteXmlText(const QByteArray& bytes);
// Writes and opens the text; false when nothing was shown.
bool VexoShowXmlText(const QByteArray& bytes);
// The private folder, made on first use; empty when it cannot be made.
QString VexoXmlTextFolder();
// Removes the folder with its files (also done at process end).
void VexoRemoveXmlTextFolder();
// What opens a written file; QDesktopServices::openUrl by default.
void VexoSetXmlTextOpener(std::function<bool(const QUrl&)> opener);

#endif  // VEXO_XML_TEXT_H
