// What the reader's small dialogs share: the root widget that holds a
// form's content, centred in the dialog on the common grey ground.
#ifndef VEXO_SMALL_DIALOGS_H
#define VEXO_SMALL_DIALOGS_H

#include <QSize>

class QWidget;

// Makes the child "__tabrix_dialog_root_widget__" of `dialog` with the
// common style, fixed to `size`, centred in a margin-less layout.
QWidget* VX_MakeDialogRoot(QWidget* dialog, const QSize& size);

#endif  // VEXO_SMALL_DIALOGS_H
