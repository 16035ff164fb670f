// The credits the shell adds to the About box for what it links beside the
// reader windows.
#ifndef LUMIVOCREDITS_H
#define LUMIVOCREDITS_H

#include <QString>

// The script engine's entry (V8 in Node's libnode) when the process loads
// it; once per process.
void LV_AddScriptEngineCredits();
// That entry's text: the notice, then the licence as libnode's Debian
// package ships it (its copyright file, whole).
QString LV_ScriptEngineCreditsHtml();

// The browser engine's entry (Qt WebEngine and the Chromium it carries),
// which the shell always links; once per process.
void LV_AddWebEngineCredits();
// That entry's text: the notice, then the licence as Qt WebEngine's Debian
// package ships it (its copyright file, whole).
QString LV_WebEngineCreditsHtml();

#endif  // LUMIVOCREDITS_H
