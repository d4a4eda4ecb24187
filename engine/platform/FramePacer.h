#pragma once

// How fast the desktop loop runs frames. While the player is using the game (a recent click, key
// or wheel step) at 60 frames a second; when animations run at the rate they ask for, at most
// 30 (a slow decorative one asks for less); when nothing moves at 10, enough for answers and
// timers to arrive; in the background at 5. The loop waits for input until the next frame is
// due, so a click never waits for a frame. A frame that changes nothing on screen is not drawn.

namespace engine {

struct FramePacer {
    static constexpr double kActiveInterval = 1.0 / 60.0;
    static constexpr double kAnimatingInterval = 1.0 / 30.0;
    static constexpr double kStillInterval = 1.0 / 10.0;
    static constexpr double kHiddenInterval = 1.0 / 5.0;
    // Input keeps the full rate for this long after it.
    static constexpr double kInputHoldSeconds = 2.0;

    // The time from one frame's start to the next one's; rateNeeded is what the running actions
    // ask for (0: none runs, infinity: the full animation rate).
    static double frameInterval(double secondsSinceInput, float rateNeeded, bool hidden);
    // Whole milliseconds to wait before the next frame when `spent` of `interval` is used.
    static int waitMilliseconds(double interval, double spent);
};

}  // namespace engine
