// The ends a program is told of by a signal keep the unsaved changes of
// open documents first (RF_RescueOpenDocuments), so that the next start
// offers them back.
#ifndef RF_END_SIGNALS_H
#define RF_END_SIGNALS_H

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C) reach
// the event loop through a pipe: the changes are kept there, then the
// program ends by the same signal. A second one before that ends it at
// once. SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT keep the changes from
// a copy of the process (the crashed one runs nothing that is not safe in
// a signal handler), which has a bounded time to write them; then the
// program ends as the signal would have ended it. Nothing is kept twice:
// after the script engine's fatal handler has kept them, its abort only
// ends. Once, on the GUI thread, with the application object made.
void RF_InstallEndSignalHandlers();

// The seconds the copy of a crashed process has to keep the changes.
const unsigned kRF_CrashKeepSeconds = 30;

#endif  // RF_END_SIGNALS_H
