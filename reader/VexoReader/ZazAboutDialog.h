// The application's "About" box: a picture, the name with its version and
// the credits of the open-source components this build links.
#ifndef ZAZABOUTDIALOG_H
#define ZAZABOUTDIALOG_H

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "framework/reader/rf_dialog_bases.h"

// The credits page: the entries compiled in for the libraries the windows
// link, then those a program adds for what it links beside them (the
// script engine). Read as UTF-8.
QString VexoCreditsHtml();
// Adds an entry (a level-3 heading with the component's name, then its
// notice) for the rest of the process; the same heading twice is kept once.
void VexoAddCreditsEntry(const QString& heading, const QString& noticeHtml);

class ZazAboutDialog : public CQV_Dialog {
  Q_OBJECT
 public:
  ZazAboutDialog(CRF_Reader* reader, QWidget* parent);
  void AdaptSceenForUI();

  QLabel* label;
  QLabel* productLabel;
  QLabel* label_9;
  QTextEdit* creditsTextEdit;
  QPushButton* okPushButton;
};

#endif  // ZAZABOUTDIALOG_H
