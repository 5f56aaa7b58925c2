#pragma once
// SIGTERM (a logout, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal closed)
// ask the game to close, as Escape does, so that it shuts down in order and
// keeps the panel's layout. The handler only records the signal; the frame
// loop looks at it every frame. A second signal of the same kind (the player
// insisting while the game shuts down) meets that signal's default action and
// ends the process at once; a signal of another kind does not, since a session
// ending may send a pair of them (SIGTERM, then SIGHUP).

// Installs the handlers, once, before the frame loop.
void catchStopSignals();

// The first stop signal caught, or 0 when none was.
int stopSignal();

// After an orderly shutdown: when a stop signal was caught, flushes standard
// output and ends the process by that signal's default action, so that its
// parent sees it ended by the signal (a shell reports 128 + the signal and
// stops a script that the player interrupted); otherwise returns.
void endAsStopped();
