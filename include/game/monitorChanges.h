#pragma once
// Counts the events after which the monitor under the game's window can be
// another: the window moved or resized (by the player, the window manager or
// the game itself), a monitor connected or gone. What follows from the
// window's monitor (its refresh rate, whether the window still lies on a
// monitor) is read again when the count has moved, instead of every frame.
// GLFW reports monitors to one process-wide callback, so the count is the
// process's. Main thread only.

#include <GLFW/glfw3.h>

// Counts window's moves and resizes and every monitor connected or gone from
// now on; the monitor callback already set (if any) still gets every event.
void watchMonitorChanges(GLFWwindow* window);

// Counts a change the game makes itself (a switch between full screen and a
// window) at once, before the window's own events arrive at the next poll.
void noteMonitorChange();

// The changes counted so far.
unsigned long monitorChanges();

// How many of them were monitors gone.
unsigned long monitorsGone();
