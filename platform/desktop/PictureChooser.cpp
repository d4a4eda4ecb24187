/*
 * Lets the user pick picture files through whatever chooser the Linux desktop offers.
 * choosePictures tries the desktop portal over D-Bus first, then zenity, then kdialog, and moves
 * on only while the outcome is Unavailable. The portal answers with file URIs, which pathOfFileUri
 * decodes; the programs print paths, which chooserOutputPaths reads. Both ways block the calling
 * thread until the user is done, but only the portal's wait watches the stopping flag.
 */
#include "platform/desktop/PictureChooser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "framework/ZunCipher.h"

extern char** environ;

namespace {

// Lower and upper case are listed separately for choosers that match patterns by exact case.
constexpr const char* kPatterns[] = {"*.jpg", "*.jpeg", "*.png", "*.webp",
                                     "*.JPG", "*.JPEG", "*.PNG", "*.WEBP"};
constexpr const char* kMimeTypes[] = {"image/jpeg", "image/png", "image/webp"};
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// How long one wait for the portal's answer lasts before stopping is looked at again.
constexpr uint64_t kWaitMicroseconds = 200 * 1000;

// Joins the patterns with single spaces, the form used in the filters of both programs.
std::string patternList() {
    std::string list;
    for (const char* pattern : kPatterns) {
        if (!list.empty())
            list += ' ';
        list += pattern;
    }
    return list;
}

// The state of one portal request, filled by the Response signal.
struct PortalAnswer {
    // The portal's unique name on the bus, from its reply: only its signal is the answer.
    std::string owner;
    bool done = false;
    // Starts as a value that is neither chosen (0) nor cancelled (1), so an answer that cannot be
    // read counts as a failure.
    uint32_t response = 2;
    std::vector<std::string> uris;
};

// Reads a variant holding an array of strings and leaves the message just past it, so that
// onResponse can close the entry around it. Returns a negative value at the first error.
int readUris(sd_bus_message* m, std::vector<std::string>& uris) {
    int r = sd_bus_message_enter_container(m, 'v', "as");
    if (r < 0)
        return r;
    r = sd_bus_message_enter_container(m, 'a', "s");
    if (r < 0)
        return r;
    const char* uri = nullptr;
    // The pointer leads into the message, so each URI is copied into the list.
    while ((r = sd_bus_message_read(m, "s", &uri)) > 0)
        uris.emplace_back(uri);
    if (r < 0)
        return r;
    r = sd_bus_message_exit_container(m);
    return r < 0 ? r : sd_bus_message_exit_container(m);
}

// Runs from within sd_bus_process. Signals are ignored as long as the owner is unknown or when
// they come from another sender.
int onResponse(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* answer = static_cast<PortalAnswer*>(userdata);
    const char* sender = sd_bus_message_get_sender(m);
    if (answer->owner.empty() || !sender || answer->owner != sender)
        return 0;
    // Set before the contents are read, so a malformed answer still ends the wait.
    answer->done = true;
    if (sd_bus_message_read(m, "u", &answer->response) < 0 ||
        sd_bus_message_enter_container(m, 'a', "{sv}") < 0) {
        answer->response = 2;
        return 0;
    }
    // Walks the result's entries: only "uris" is read and other values are skipped. Each entry
    // must be left again before the next can be entered.
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* key = nullptr;
        if (sd_bus_message_read(m, "s", &key) < 0)
            break;
        const int r =
            std::string(key) == "uris" ? readUris(m, answer->uris) : sd_bus_message_skip(m, "v");
        if (r < 0 || sd_bus_message_exit_container(m) < 0)
            break;
    }
    return 0;
}

// Appends the OpenFile options: the request's token, several files or one, modal, and the
// picture filter (by pattern and by type).
int appendOptions(sd_bus_message* m, const std::string& token, bool multiple) {
    // Each step runs only if the ones before it succeeded, so the first error is what gets
    // returned.
    int r = sd_bus_message_open_container(m, 'a', "{sv}");
    if (r >= 0)
        r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str());
    // sd-bus takes a "b" argument as an int, hence 1 and 0.
    if (r >= 0)
        r = sd_bus_message_append(m, "{sv}", "multiple", "b", multiple ? 1 : 0);
    if (r >= 0)
        r = sd_bus_message_append(m, "{sv}", "modal", "b", 1);
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", "filters");
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
    // The filter list has one filter, a name with a list of rules. In a rule, 0 marks a file
    // pattern and 1 a MIME type.
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "(sa(us))");
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'r', "sa(us)");
    if (r >= 0)
        r = sd_bus_message_append(m, "s", "JPEG, PNG, WebP");
    if (r >= 0)
        r = sd_bus_message_open_container(m, 'a', "(us)");
    for (const char* pattern : kPatterns)
        if (r >= 0)
            r = sd_bus_message_append(m, "(us)", 0u, pattern);
    for (const char* type : kMimeTypes)
        if (r >= 0)
            r = sd_bus_message_append(m, "(us)", 1u, type);
    // The (us) list, the filter, the filter list, the variant and the entry, then the options.
    for (int i = 0; i < 6 && r >= 0; ++i)
        r = sd_bus_message_close_container(m);
    return r;
}

}  // namespace

// With several files the separator is a newline, because chooserOutputPaths takes one path per
// line.
std::vector<std::string> zenityArguments(const std::string& title, int maxCount) {
    std::vector<std::string> arguments = {"zenity", "--file-selection", "--title=" + title,
                                          "--file-filter=JPEG, PNG, WebP | " + patternList()};
    if (maxCount > 1) {
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
    }
    return arguments;
}

// The dialog starts in the home directory, or in "/" when HOME is unset or empty. The filter has
// the patterns first and the label after the bar, the reverse of zenity's.
std::vector<std::string> kdialogArguments(const std::string& title, int maxCount) {
    const char* home = std::getenv("HOME");
    std::vector<std::string> arguments = {"kdialog",
                                          "--title",
                                          title,
                                          "--getopenfilename",
                                          home && *home ? home : "/",
                                          patternList() + "|JPEG, PNG, WebP"};
    if (maxCount > 1) {
        arguments.push_back("--multiple");
        arguments.push_back("--separate-output");
    }
    return arguments;
}

// Keeps only absolute paths, at most maxCount of them. The lines "/a.jpg", "warning" and "/b.png"
// give the two paths; a carriage return at a line's end is dropped.
std::vector<std::string> chooserOutputPaths(const std::string& output, int maxCount) {
    std::vector<std::string> paths;
    std::istringstream lines(output);
    std::string line;
    while (static_cast<int>(paths.size()) < maxCount && std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '/')
            paths.push_back(line);
    }
    return paths;
}

std::string pathOfFileUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return {};
    std::string rest = uri.substr(scheme.size());
    // The host may be absent or localhost. With any other host, what remains does not begin with a
    // slash and is refused below.
    if (rest.compare(0, 9, "localhost") == 0)
        rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/')
        return {};
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        // A query or a fragment has no place in a chosen file's URI.
        if (c == '?' || c == '#')
            return {};
        // An escape needs two hex digits after the sign: "%41" gives 4 * 16 + 1 = 65, the letter
        // A, while "/a%2" is refused as cut short. An escaped "?" or "#" is allowed, as the check
        // above sees only the raw character.
        if (c == '%') {
            const int high = i + 2 < rest.size() ? hexDigitValue(rest[i + 1]) : -1;
            const int low = i + 2 < rest.size() ? hexDigitValue(rest[i + 2]) : -1;
            if (high < 0 || low < 0)
                return {};
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so "%00" and "%0A" are refused too. A zero byte would cut the
        // path short wherever it is used as a C string.
        if (c == '\0' || c == '\n')
            return {};
        path += c;
    }
    return path;
}

// Sends the portal an OpenFile call and waits for the Response signal that follows. Bus errors and
// a stop leave the choice as it was constructed.
PictureChoice choosePicturesWithPortal(const std::string& title, int maxCount,
                                       const std::atomic<bool>& stopping) {
    PictureChoice choice;
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return choice;
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus, &unique) < 0) {
        sd_bus_flush_close_unref(bus);
        return choice;
    }
    // The request's object path is known before the call: the sender's name without its colon
    // and with dots as underscores, then the token. Listening first means no answer is missed;
    // any peer may send on that path, so a signal counts only from the peer that answered the
    // call (messages that came meanwhile wait in the queue until it is known).
    std::string sender = unique + 1;
    for (char& c : sender)
        if (c == '.')
            c = '_';
    static std::atomic<unsigned> serial{0};
    // The process id and the counter keep tokens distinct between processes and between requests
    // of this one, so each request has its own path.
    const std::string token =
        "pawpairs" + std::to_string(getpid()) + "_" + std::to_string(++serial);
    std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token;

    PortalAnswer answer;
    sd_bus_slot* match = nullptr;
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_match_signal(bus, &match, nullptr, request.c_str(),
                                "org.freedesktop.portal.Request", "Response", onResponse, &answer);
    if (r >= 0)
        r = sd_bus_message_new_method_call(bus, &call, kPortalName, kPortalPath,
                                           "org.freedesktop.portal.FileChooser", "OpenFile");
    if (r >= 0)
        r = sd_bus_message_append(call, "ss", "", title.c_str());
    if (r >= 0)
        r = appendOptions(call, token, maxCount > 1);
    if (r >= 0)
        r = sd_bus_call(bus, call, 0, &error, &reply);
    // Points into the reply, which therefore has to live until the comparison and the copy below
    // are done.
    const char* handle = nullptr;
    if (r >= 0)
        r = sd_bus_message_read(reply, "o", &handle);
    if (r >= 0) {
        const char* owner = sd_bus_message_get_sender(reply);
        answer.owner = owner ? owner : "";
    }
    if (r >= 0 && request != handle) {
        // An older portal chooses its own path: listen there instead.
        request = handle;
        // Unref returns null, so if the new match fails, the clean-up below still gets a valid
        // argument.
        match = sd_bus_slot_unref(match);
        r = sd_bus_match_signal(bus, &match, nullptr, request.c_str(),
                                "org.freedesktop.portal.Request", "Response", onResponse, &answer);
    }
    // Messages are handled one at a time. A positive result means there may be more, so the loop
    // goes straight on; at 0 it waits up to 200 ms, which is also about the longest a stop goes
    // unnoticed.
    while (r >= 0 && !answer.done && !stopping.load()) {
        r = sd_bus_process(bus, nullptr);
        if (r == 0)
            r = sd_bus_wait(bus, kWaitMicroseconds);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_slot_unref(match);
    sd_bus_flush_close_unref(bus);
    if (!answer.done)
        return choice;
    // 1 is the user's cancel. Any other value but 0 leaves the outcome alone, so choosePictures
    // can try a program.
    if (answer.response == 1) {
        choice.outcome = PictureChoice::Outcome::Cancelled;
        return choice;
    }
    if (answer.response != 0)
        return choice;
    choice.outcome = PictureChoice::Outcome::Chosen;
    for (const std::string& uri : answer.uris) {
        const std::string path = pathOfFileUri(uri);
        // URIs that give no local path are dropped, so Chosen can come with fewer paths than were
        // picked, or none.
        if (!path.empty() && static_cast<int>(choice.paths.size()) < maxCount)
            choice.paths.push_back(path);
    }
    return choice;
}

// Starts the program, collects its standard output and judges it by its exit status. A program
// that cannot be started leaves the choice as constructed.
PictureChoice choosePicturesWithProgram(const std::vector<std::string>& arguments, int maxCount) {
    PictureChoice choice;
    if (arguments.empty())
        return choice;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; only the copy made as its standard
    // output stays open there.
    if (pipe2(out, O_CLOEXEC) != 0)
        return choice;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, which must stay unchanged until the program
    // has been started.
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // As long as this process held the write end open, the read below would never see the end of
    // the output.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return choice;
    }
    std::string output;
    char buffer[4096];
    // The output is read to its end before waiting for the exit; the other way round, a child with
    // a full pipe would block and never finish. A read interrupted by a signal is repeated.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    // Collects the child so it does not remain a zombie, again repeating after an interruption.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program killed by a signal has given no answer, so the next chooser may be tried.
    if (!WIFEXITED(status))
        return choice;
    // 1 is taken as a cancel and 0 as a choice. Other statuses, such as the 127 that can stand for
    // a program that could not be run, change nothing.
    if (WEXITSTATUS(status) == 1) {
        choice.outcome = PictureChoice::Outcome::Cancelled;
    } else if (WEXITSTATUS(status) == 0) {
        choice.outcome = PictureChoice::Outcome::Chosen;
        choice.paths = chooserOutputPaths(output, maxCount);
    }
    return choice;
}

PictureChoice choosePictures(const std::string& title, int maxCount,
                             const std::atomic<bool>& stopping) {
    PictureChoice choice = choosePicturesWithPortal(title, maxCount, stopping);
    // A choice or a cancel is final, so the user is not asked a second time; after a stop no
    // further dialog is opened.
    if (choice.outcome != PictureChoice::Outcome::Unavailable || stopping.load())
        return choice;
    // A chooser program needs a display; without one it would fail like a cancel.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland))
        return choice;
    // kdialog is tried only when zenity is missing or fails; a cancel in zenity ends the search.
    choice = choosePicturesWithProgram(zenityArguments(title, maxCount), maxCount);
    if (choice.outcome != PictureChoice::Outcome::Unavailable)
        return choice;
    return choosePicturesWithProgram(kdialogArguments(title, maxCount), maxCount);
}
