#pragma once
// No more frames than the screen shows. The game asks for vsync; where the
// swap does not wait for the screen (a virtual display, a driver that ignores
// the request), the pacer sleeps after each frame's swap, before its event
// poll, so that frames start one refresh interval apart. The interval runs
// from the start of one frame to the start of the next, and a frame within a
// sixteenth of it counts as on time: so a swap that does wait leaves nothing
// to sleep, even on a screen a little faster than it reports, and never makes
// a frame miss its refresh. The sleep's own overshoot is learnt and taken off
// the next sleep, so the rate settles on the refresh rate itself. A frame that
// ran over starts the next at once, with no catching up. Paced to the screen,
// the interval is that of the monitor the window is on, read again at the
// first pace after the window or the monitors change (monitorChanges), so a
// window moved to a faster monitor is paced at its rate from the next frame
// on. QUARRYDELVE_UNPACED=1 turns vsync and pacing off, for measuring.

#include <functional>

#include <GLFW/glfw3.h>

class FramePacer {
public:
    // clock reads seconds; sleep waits about the seconds given. An interval
    // of 0 paces nothing.
    FramePacer(double interval, std::function<double()> clock, std::function<void(double)> sleep);

    // Called once per frame between the swap and the event poll (runFrame), so
    // the next step reads input no older than the poll: waits until the next
    // frame is due.
    void pace();

    // From now on the interval is source()'s, read at once and again at the
    // first pace after each monitor change, never otherwise.
    void follow(std::function<double()> source);

    double interval() const { return seconds; }

private:
    double seconds;
    std::function<double()> clock;
    std::function<void(double)> sleep;
    std::function<double()> intervalSource;  // empty: the interval stays
    unsigned long changesSeen = 0;           // monitorChanges() at the last read
    bool started = false;
    double frameStart = 0.0;  // when the frame now ending began
    double overshoot = 0.0;   // how much longer than asked a sleep lasts, learnt
};

// Whether QUARRYDELVE_UNPACED=1 is set.
bool unpacedFromEnvironment();

// Seconds per refresh at a monitor's reported rate in Hz; 1/60 where the rate
// is not positive, which is how a monitor reports none.
double intervalOfRate(int reportedRate);

// Seconds per refresh of the monitor the window is on (monitorOrPrimary), by
// intervalOfRate; 1/60 where there is no monitor or it reports no mode.
double refreshInterval(GLFWwindow* window);

// Asks for vsync on the window's context, or not when unpaced, and returns
// the pacer that goes with it, on GLFW's clock, following the window's
// monitor when paced.
FramePacer startPacing(GLFWwindow* window, bool unpaced);

// The pacing the environment asks for: none for QUARRYDELVE_UNPACED=1,
// N frames a second with vsync off for QUARRYDELVE_FRAME_RATE=N (1 to 1000,
// so that tests can play the game as a slow or busy machine runs it; it wins
// over the other), else the screen's (startPacing).
FramePacer pacingFromEnvironment(GLFWwindow* window);
