// Process-wide start of the script engine.
#ifndef JS_ENGINE_H
#define JS_ENGINE_H

// Starts V8 (its platform, ICU data from the system library) the first time
// it is called; later calls, from any thread, do nothing. V8 cannot be
// started again once stopped, so it stays up until the process ends.
void JS_Initial();
// Does nothing: the engine lives as long as the process.
void JS_Release();
// Whether JS_Initial has started the engine.
bool JS_EngineStarted();

#endif
