// The document frame's bars and side panels, each in a file of its own.
#ifndef VEXO_PANELS_H
#define VEXO_PANELS_H

#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include "VexoAttachmentWidget.h"
#include "VexoBookmarkWidget.h"
#include "VexoDictWidget.h"
#include "VexoNavigateBar.h"
#include "VexoSignatureWidget.h"
#include "VexoThumbnailWidget.h"
#include "vexoDocumentTip.h"
#include "vexoTermsWidget.h"

class CRF_DCDict;
class CRF_Document;
class CRF_Reader;
class QAbstractButton;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;

#endif  // VEXO_PANELS_H
