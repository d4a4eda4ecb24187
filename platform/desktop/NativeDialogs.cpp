/*
 * Asks the player a question and returns the index of the chosen button. ask splits the labels and
 * picks the way to show them: the browser's boxes in an Emscripten build, an SDL message box on a
 * desktop with a display, otherwise the queue of prepared answers. The queue also steps in when
 * SDL cannot show its box. Whichever way is taken, the result is a valid index, with 0 standing in
 * for an unusable answer.
 */
#include "platform/desktop/NativeDialogs.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstring>

// Labels are taken as they stand, without trimming. For "OK,Cancel" the comma at 2 yields "OK",
// the search goes on from 3, and the rest, "Cancel", ends the loop. A trailing comma adds an empty
// label.
std::vector<std::string> splitButtonLabels(const std::string& buttons) {
    std::vector<std::string> labels;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = buttons.find(',', start);
        labels.push_back(
            buttons.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return labels;
}

bool NativeDialogs::displayAvailable() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return false;
    // SDL can have video running without a screen; these two drivers show nothing, so a box would
    // wait for a click nobody can give.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int NativeDialogs::ask(const std::string& title, const std::string& message,
                       const std::string& buttons) {
    // Holds the strings whose c_str pointers go to SDL below, so it must outlive the box.
    Shown dialog{title, message, splitButtonLabels(buttons)};
#ifdef __EMSCRIPTEN__
    if (displayAvailable())
        return askInBrowser(dialog);
#endif
    if (!displayAvailable())
        return answerFromQueue(dialog);

    // Never empty, since splitButtonLabels returns at least one label; front and back rely on
    // that. A single button gets both key flags.
    std::vector<SDL_MessageBoxButtonData> data(dialog.buttons.size());
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
        data[i].flags = 0;
        data[i].buttonid = static_cast<int>(i);
        data[i].text = dialog.buttons[i].c_str();
    }
    // Enter picks the last button, Escape the first, as on the phone's alerts.
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
#if SDL_VERSION_ATLEAST(2, 0, 12)
    // Asks SDL to keep the labels' order from left to right.
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    box.window = nullptr;
    box.title = dialog.title.c_str();
    box.message = dialog.message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    // Stays -1 when the box is closed without a button, which the range check below catches.
    int clicked = -1;
    if (SDL_ShowMessageBox(&box, &clicked) != 0) {
        _log("dialog: message box failed (" + std::string(SDL_GetError()) +
             "); answered from the queue");
        return answerFromQueue(dialog);
    }
    if (clicked < 0 || clicked >= static_cast<int>(data.size())) {
        _log("dialog: closed without a button; reported as button 0");
        return 0;
    }
    return clicked;
}

#ifdef __EMSCRIPTEN__
int NativeDialogs::askInBrowser(const Shown& dialog) {
    // The browser's own modal boxes: one button is an alert, two a confirmation whose OK is
    // the last (primary) button, more a numbered choice.
    const std::string text =
        dialog.title.empty() ? dialog.message : dialog.title + "\n\n" + dialog.message;
    const int count = static_cast<int>(dialog.buttons.size());
    std::string labels;
    for (int i = 0; i < count; ++i)
        labels += (i ? "\n" : "") + std::to_string(i + 1) + ": " + dialog.buttons[i];
    // For two buttons the labels read "1: No" and "2: Yes"; slice(3) cuts off "2: " to leave
    // "Yes". In the numbered prompt, typing 3 gives index 2, while cancelling or typing no number
    // in range gives 0.
    const int clicked = EM_ASM_INT(
        {
            var text = UTF8ToString($0);
            var count = $1;
            var labels = UTF8ToString($2);
            var lines = labels.split("\n");
            if (count <= 1) {
                window.alert(text);
                return 0;
            }
            if (count == 2)
                return window.confirm(text + "\n\n" + lines[1].slice(3) + "?") ? 1 : 0;
            var answer = window.prompt(text + "\n\n" + labels, String(count));
            var n = parseInt(answer, 10);
            return n >= 1 && n <= count ? n - 1 : 0;
        },
        text.c_str(), count, labels.c_str());
    return clicked;
}
#endif

// Records the dialog before looking for an answer, so it is listed even when the queue is empty.
// An answer out of range is used up as well.
int NativeDialogs::answerFromQueue(const Shown& dialog) {
    _shown.push_back(dialog);
    int answer = -1;
    if (!_answers.empty()) {
        answer = _answers.front();
        _answers.pop_front();
    }
    if (answer < 0 || answer >= static_cast<int>(dialog.buttons.size())) {
        _log("dialog \"" + dialog.title + "\": no display and no usable answer queued (" +
             std::to_string(answer) + "); reported as button 0");
        return 0;
    }
    return answer;
}
