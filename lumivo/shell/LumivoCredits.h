// The credits the shell adds to the About box for what it links beside the
// reader windows.
#ifndef LUMIVOCREDITS_H
#define LUMIVOCREDITS_H

// The script engine's entry (V8 in Node's libnode); once per process.
void LV_AddScriptEngineCredits();

#endif  // LUMIVOCREDITS_H
