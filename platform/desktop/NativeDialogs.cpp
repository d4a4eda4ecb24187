/*
 * Asks the player a question through a modal SDL box, or takes the answer from a queue when no box
 * can be shown. ask() splits the labels and picks the route; a box that fails to open also ends in
 * the queue. Either way the result is a valid index into the labels, with 0 standing in for a
 * missing or unusable answer.
 */
#include "platform/desktop/NativeDialogs.h"

#include <SDL.h>

#include <cstring>

// Empty parts are kept, so "A,,B" gives three labels and "OK," gives two; the result is never
// empty.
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
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int NativeDialogs::ask(const std::string& title, const std::string& message,
                       const std::string& buttons) {
    Shown dialog{title, message, splitButtonLabels(buttons)};
    if (!displayAvailable())
        return answerFromQueue(dialog);

    // The entries only point at the label texts, so dialog must stay alive and unchanged until the
    // box closes.
    std::vector<SDL_MessageBoxButtonData> data(dialog.buttons.size());
    for (std::size_t i = 0; i < dialog.buttons.size(); ++i) {
        data[i].flags = 0;
        data[i].buttonid = static_cast<int>(i);
        data[i].text = dialog.buttons[i].c_str();
    }
    // Enter picks the last button, Escape the first, as on the phone's alerts.
    data.back().flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Flags are added, not assigned: a single button is both first and last and answers to both
    // keys.
    data.front().flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
#if SDL_VERSION_ATLEAST(2, 0, 12)
    box.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    box.window = nullptr;
    box.title = dialog.title.c_str();
    box.message = dialog.message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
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

// Each call records the dialog and uses up one queued answer, even an unusable one. With two
// buttons a queued 2 is out of range and gives 0.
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
