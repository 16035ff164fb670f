// Opening a document from a stream: the same frame and form start as a
// local file, under the name the caller gives.
#include <QMdiArea>

#include "VexoMdiArea.h"
#include "VexoReader.h"
#include "framework/base/rf_convert.h"
#include "framework/reader/rf_app.h"
#include "vx/vx_stream.h"

bool VexoReader::OpenStream(vxi_stream_reader* stream, const vx_wstring& name, int temporary) {
  if (!stream) return false;
  const QString title = RF_VXWS2QString(name.c_str());
  if (VexoMdiSubWindow* open = title.isEmpty() ? nullptr : findMdiSubWindowByTitle(title)) {
    // Shown already: the stream is not needed.
    delete stream;
    m_pMdiArea->setActiveSubWindow(open);
    return true;
  }
  CRF_Document* doc = CRF_Document::ParseStream(this, stream, RF_OPEN_LOCAL);
  if (!doc) {
    MessageBoxWarning(tr("Prompt"), tr("Open file failed!"), QMessageBox::Ok,
                      QMessageBox::NoButton);
    return false;
  }
  if (!MakeRoomFor(doc)) return false;
  doc->m_bTempFile = temporary ? 1 : 0;
  doc->m_wsTitle = name;
  ShowInNewFrame(doc, title, nullptr);
  StartShownDocument(doc);
  return true;
}
