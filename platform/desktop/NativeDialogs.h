#pragma once

// Native alert dialogs. With a display (SDL video running on a real driver) the dialog is an
// SDL message box and the player's click is the answer. Without one (SDL video not initialised,
// or the dummy or offscreen driver) the answers come from a queue that a test or a headless run
// fills; an empty queue, an answer of -1 or one past the last button is reported as button 0 and
// logged. The box is modal: the frame loop waits while it is open.

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Splits "OK,Cancel" into its labels; an empty list gives one empty label, so that every
// dialog has a button to close it.
std::vector<std::string> splitButtonLabels(const std::string& buttons);

class NativeDialogs {
public:
    using Log = std::function<void(const std::string&)>;

    struct Shown {
        std::string title;
        std::string message;
        std::vector<std::string> buttons;
    };

    explicit NativeDialogs(Log log) : _log(std::move(log)) {}

    // True when a real display can show a message box.
    static bool displayAvailable();

    // Shows the dialog and returns the zero-based index of the button chosen.
    int ask(const std::string& title, const std::string& message, const std::string& buttons);

    // Answers for dialogs shown without a display, first in first out.
    void queueAnswer(int buttonIndex) { _answers.push_back(buttonIndex); }
    // Every dialog answered from the queue, in order (a headless record).
    const std::vector<Shown>& shownHeadless() const { return _shown; }

private:
    int answerFromQueue(const Shown& dialog);
#ifdef __EMSCRIPTEN__
    int askInBrowser(const Shown& dialog);
#endif

    Log _log;
    std::deque<int> _answers;
    std::vector<Shown> _shown;
};
