/*
 * Checks the choice of pictures from the bottom up: the argument lists for zenity and kdialog, the
 * reading of their output and of file URIs, the meaning of a program's exit code, and the talk
 * with the desktop portal over D-Bus. The portal tests use a real dbus-daemon, started by
 * PrivateSessionBus, and a FakePortal that answers from its own thread. The bus must run before
 * the portal connects, and the portal must own its name before the chooser is called. The chooser
 * finds the bus through an environment variable, which is shared by the whole process, so these
 * tests can't run side by side in one process.
 */
#include "platform/desktop/PictureChooser.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; it is passed on so that dbus-daemon inherits the
// test's environment, PATH included.
extern char** environ;

namespace {

using Outcome = PictureChoice::Outcome;

TEST(PictureChooserArguments, EachProgramIsAskedForPicturesWithTheTitle) {
    struct Case {
        int maxCount;
        bool multiple;
    };
    // One picture is the limit at which the option for several must be absent; with 15 it must be
    // there.
    for (const Case& c : {Case{1, false}, Case{15, true}}) {
        SCOPED_TRACE(c.maxCount);
        const std::vector<std::string> zenity = zenityArguments("Choose \"pets\" $(x)", c.maxCount);
        ASSERT_GE(zenity.size(), 4u);
        EXPECT_EQ(zenity[0], "zenity");
        EXPECT_EQ(zenity[1], "--file-selection");
        // The title is one argument as it stands: nothing reads it as a command.
        EXPECT_EQ(zenity[2], "--title=Choose \"pets\" $(x)");
        EXPECT_NE(zenity[3].find("*.jpg *.jpeg *.png *.webp"), std::string::npos) << zenity[3];
        const bool zenityMultiple =
            std::find(zenity.begin(), zenity.end(), "--multiple") != zenity.end();
        EXPECT_EQ(zenityMultiple, c.multiple);
        if (c.multiple) {
            // The separator holds a real newline character, not a backslash and an n, so both
            // programs' output can go through the same line reader.
            EXPECT_EQ(zenity.back(), "--separator=\n") << "one path a line, as kdialog prints";
        }

        const std::vector<std::string> kdialog = kdialogArguments("T", c.maxCount);
        ASSERT_GE(kdialog.size(), 6u);
        EXPECT_EQ(kdialog[0], "kdialog");
        EXPECT_EQ(kdialog[1], "--title");
        EXPECT_EQ(kdialog[2], "T");
        EXPECT_EQ(kdialog[3], "--getopenfilename");
        EXPECT_NE(kdialog[5].find("*.png"), std::string::npos);
        // This option makes kdialog print each chosen file on a line of its own, so names with
        // spaces stay whole.
        const bool kdialogMultiple =
            std::find(kdialog.begin(), kdialog.end(), "--separate-output") != kdialog.end();
        EXPECT_EQ(kdialogMultiple, c.multiple);
    }
}

// Output is cut at newlines, a carriage return at the end is dropped, and only lines that are
// absolute paths count, so toolkit messages and relative names fall away. The limit cuts the tail:
// three paths with a maximum of 2 leave /1.jpg and /2.jpg.
TEST(PictureChooserAnswers, OutputLinesBecomePaths) {
    struct Case {
        const char* output;
        int maxCount;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"/home/a/rex.jpg\n/home/a/My Pets/b.png\n",
         15,
         {"/home/a/rex.jpg", "/home/a/My Pets/b.png"}},
        {"/no/newline.webp", 15, {"/no/newline.webp"}},
        {"/crlf.jpg\r\n", 15, {"/crlf.jpg"}},
        {"", 15, {}},
        {"\n\nGtk-Message: no parent window\nrelative.jpg\n/kept.jpg\n", 15, {"/kept.jpg"}},
        {"/1.jpg\n/2.jpg\n/3.jpg\n", 2, {"/1.jpg", "/2.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(chooserOutputPaths(c.output, c.maxCount), c.paths);
    }
}

// Only a file URI with no host or with localhost gives a path. Escapes are decoded once, so %25
// becomes a plain percent sign, and %3F a question mark in the name, while a bare question mark or
// hash refuses the URI. Broken or cut-off escapes, and those for a zero byte or a line break, are
// refused whole, not partly decoded.
TEST(PictureChooserAnswers, FileUrisBecomeLocalPaths) {
    struct Case {
        const char* uri;
        const char* path;  // empty: refused
    };
    const Case cases[] = {
        {"file:///home/a/rex.jpg", "/home/a/rex.jpg"},
        {"file:///home/a/My%20Pets/%F0%9F%90%B6.png", "/home/a/My Pets/\xF0\x9F\x90\xB6.png"},
        {"file://localhost/tmp/x.webp", "/tmp/x.webp"},
        {"file:///tmp/50%25.jpg", "/tmp/50%.jpg"},
        {"file:///tmp/what%3F.jpg", "/tmp/what?.jpg"},
        {"https://example.org/rex.jpg", ""},
        {"file://otherhost/tmp/x.jpg", ""},
        {"file:///tmp/bad%zz.jpg", ""},
        {"file:///tmp/cut%2", ""},
        {"file:///tmp/nul%00.jpg", ""},
        {"file:///tmp/line%0Abreak.jpg", ""},
        {"file:///tmp/x.jpg?query", ""},
        {"file:///tmp/x.jpg#part", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(pathOfFileUri(c.uri), c.path);
    }
}

// Stand-ins for zenity and kdialog: small programs whose output and exit code are known.
TEST(PictureChooserProgram, ExitCodeAndOutputGiveTheAnswer) {
    struct Case {
        std::vector<std::string> arguments;
        Outcome outcome;
        std::vector<std::string> paths;
    };
    // If a shell ever read this name, the command inside it would create a file; the check after
    // the loop looks for that file.
    const std::string tricky = "/tmp/$(touch pawpairs-pwned);'\"`.jpg";
    // Exit code 0 means chosen and 1 cancelled. Another code, death by a signal or a program that
    // can't be found means unavailable, and then a path already printed is thrown away, as with
    // /x.jpg and exit code 5.
    const Case cases[] = {
        {{"sh", "-c", "printf '/a b.jpg\\n/c.png\\n'"}, Outcome::Chosen, {"/a b.jpg", "/c.png"}},
        {{"sh", "-c", "exit 1"}, Outcome::Cancelled, {}},
        {{"sh", "-c", "echo /x.jpg; exit 5"}, Outcome::Unavailable, {}},
        {{"sh", "-c", "kill -9 $$"}, Outcome::Unavailable, {}},
        {{"pawpairs-no-such-chooser"}, Outcome::Unavailable, {}},
        // Arguments reach the program as they are: printf prints the path back unchanged.
        {{"printf", "%s\\n", tricky}, Outcome::Chosen, {tricky}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const PictureChoice choice = choosePicturesWithProgram(c.arguments, 15);
        EXPECT_EQ(choice.outcome, c.outcome);
        EXPECT_EQ(choice.paths, c.paths);
    }
    EXPECT_FALSE(std::filesystem::exists("pawpairs-pwned"));
}

// ---- The portal, on a private session bus ----------------------------------------------

// A dbus-daemon of its own in a temporary folder, its address in DBUS_SESSION_BUS_ADDRESS while
// the test runs.
class PrivateSessionBus {
public:
    // A step that fails returns early with _pid at 0, and a daemon that dies without a word leaves
    // _address empty; running() reports both, as a constructor has no result to give.
    PrivateSessionBus() {
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array.
        char pattern[] = "/tmp/pawpairs-bus-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        _folder = pattern;
        const std::string config = _folder + "/session.conf";
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before the daemon reads it. The policy lets any connection own any name, which
        // FakePortal needs for the portal's name.
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\""
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << _folder
            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
               "<allow own=\"*\"/></policy></busconfig>\n";
        // The daemon chooses its own address and prints it; this pipe brings it back.
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Kept in a named string because argv only borrows its characters until the spawn is done.
        const std::string configArgument = "--config-file=" + config;
        std::vector<char*> argv = {
            const_cast<char*>("dbus-daemon"), const_cast<char*>(configArgument.c_str()),
            const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
        // With --nofork the spawned process stays the daemon itself, so _pid is the right one to
        // stop and wait for later. The address goes to descriptor 1, which is the pipe.
        const int rc = posix_spawnp(&_pid, "dbus-daemon", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Were this end left open here, the read below would never see the end of the pipe if the
        // daemon died before printing.
        close(out[1]);
        if (rc != 0) {
            // The value of _pid isn't specified after a failed spawn, so it is set back to "no
            // child".
            _pid = 0;
            close(out[0]);
            return;
        }
        char c = 0;
        // Blocks until the address line is complete, which also serves as the wait for the daemon
        // to come up.
        while (read(out[0], &c, 1) == 1 && c != '\n')
            _address += c;
        close(out[0]);
        // Copied into a string before setenv, which may invalidate the pointer getenv gave.
        if (const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
            _saved = saved;
        setenv("DBUS_SESSION_BUS_ADDRESS", _address.c_str(), 1);
    }
    ~PrivateSessionBus() {
        if (_saved.empty())
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            setenv("DBUS_SESSION_BUS_ADDRESS", _saved.c_str(), 1);
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            // Reaps the daemon, so no zombie is left and the folder is removed only after its user
            // has ended.
            waitpid(_pid, &status, 0);
        }
        if (!_folder.empty())
            std::filesystem::remove_all(_folder);
    }
    bool running() const { return _pid > 0 && !_address.empty(); }
    const std::string& address() const { return _address; }

private:
    std::string _folder;
    std::string _address;
    std::string _saved;
    // Zero means no child. The destructor tests for it because kill with a pid of 0 would signal
    // the whole process group.
    pid_t _pid = 0;
};

// Connects to the given address without looking at the environment. Being a bus client is set
// before the start, so the connection registers with the daemon and gets a unique name. The caller
// owns the result; on failure the half-made connection is released and null returned.
sd_bus* connectTo(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0)
        return nullptr;
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        return nullptr;
    }
    return bus;
}

// Sends the portal's Response signal on a request path.
void sendResponse(sd_bus* bus, const std::string& path, uint32_t response,
                  const std::vector<std::string>& uris) {
    // The signal's body is a number and a dictionary. The dictionary is opened and closed even
    // with no URIs, so a cancelled answer still has the full signature.
    sd_bus_message* signal = nullptr;
    sd_bus_message_new_signal(bus, &signal, path.c_str(), "org.freedesktop.portal.Request",
                              "Response");
    sd_bus_message_append(signal, "u", response);
    sd_bus_message_open_container(signal, 'a', "{sv}");
    if (!uris.empty()) {
        // sd-bus wants a null-terminated array of pointers; these borrow from uris, which outlives
        // the call.
        std::vector<char*> list;
        for (const std::string& uri : uris)
            list.push_back(const_cast<char*>(uri.c_str()));
        list.push_back(nullptr);
        sd_bus_message_open_container(signal, 'e', "sv");
        sd_bus_message_append(signal, "s", "uris");
        sd_bus_message_open_container(signal, 'v', "as");
        sd_bus_message_append_strv(signal, list.data());
        sd_bus_message_close_container(signal);
        sd_bus_message_close_container(signal);
    }
    sd_bus_message_close_container(signal);
    sd_bus_send(bus, signal, nullptr);
    // Sending may only queue the message, and no thread runs the spoofer's connection, so it is
    // pushed out here.
    sd_bus_flush(bus);
    sd_bus_message_unref(signal);
}

// The FileChooser of the desktop portal, answering OpenFile with a set answer; what it was asked
// is kept for the test. With spoof set, another peer of the bus first answers on the request's
// path with a file of its own choosing.
class FakePortal {
public:
    // These three are set by the test before start(), since the portal's thread reads them without
    // the lock.
    uint32_t response = 0;
    std::vector<std::string> uris;
    bool spoof = false;

    // Guards the four fields below, written on the portal's thread and read by the test.
    std::mutex mutex;
    std::string title;
    bool multiple = false;
    std::string token;
    std::vector<std::string> patterns;

    bool start(const std::string& address) {
        _bus = connectTo(address);
        _spoofer = connectTo(address);
        if (!_bus || !_spoofer)
            return false;
        // Static because sd-bus keeps using the table after registration. OpenFile takes the
        // parent window, the title and a dictionary of options, and returns the path of a request
        // object.
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", &FakePortal::openFile,
                          SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END};
        // The object is registered before the name is requested, so whoever finds the name also
        // finds the method. Passing this is what gives openFile its userdata.
        if (sd_bus_add_object_vtable(_bus, nullptr, "/org/freedesktop/portal/desktop",
                                     "org.freedesktop.portal.FileChooser", vtable, this) < 0 ||
            sd_bus_request_name(_bus, "org.freedesktop.portal.Desktop", 0) < 0)
            return false;
        // Started last: from here on only this thread touches _bus, as one connection must not be
        // used by two threads at once.
        _thread = std::thread([this] {
            while (!_stop.load()) {
                // Zero means nothing was left to handle. The wait is in microseconds, so it lasts
                // at most 50 ms, which also bounds how long the destructor waits for _stop to be
                // noticed.
                if (sd_bus_process(_bus, nullptr) == 0)
                    sd_bus_wait(_bus, 50 * 1000);
            }
        });
        return true;
    }
    // The thread ends before its connection is closed. After a failed start() there may be no
    // thread and a null connection; the join is guarded and sd_bus_flush_close_unref ignores null.
    ~FakePortal() {
        _stop.store(true);
        if (_thread.joinable())
            _thread.join();
        sd_bus_flush_close_unref(_bus);
        sd_bus_flush_close_unref(_spoofer);
    }

private:
    static int openFile(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<FakePortal*>(userdata);
        const char* parent = nullptr;
        const char* title = nullptr;
        sd_bus_message_read(m, "ss", &parent, &title);
        std::string token;
        bool multiple = false;
        std::vector<std::string> patterns;
        sd_bus_message_enter_container(m, 'a', "{sv}");
        // Each turn enters one key and value pair; the call returns 0 at the end of the
        // dictionary. Arguments can only be read in the order they were sent, so the options are
        // sorted out as they come.
        while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(m, "s", &key);
            const std::string name = key;
            if (name == "handle_token") {
                const char* value = nullptr;
                sd_bus_message_read(m, "v", "s", &value);
                token = value;
            } else if (name == "multiple") {
                int value = 0;
                sd_bus_message_read(m, "v", "b", &value);
                multiple = value != 0;
            } else if (name == "filters") {
                // The filters are a list of pairs, a label and its rules, and each rule is a kind
                // and a text.
                sd_bus_message_enter_container(m, 'v', "a(sa(us))");
                sd_bus_message_enter_container(m, 'a', "(sa(us))");
                while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
                    const char* label = nullptr;
                    sd_bus_message_read(m, "s", &label);
                    sd_bus_message_enter_container(m, 'a', "(us)");
                    uint32_t kind = 0;
                    const char* pattern = nullptr;
                    // Kind 0 marks a glob pattern such as *.png; other kinds, such as MIME types,
                    // are passed over.
                    while (sd_bus_message_read(m, "(us)", &kind, &pattern) > 0)
                        if (kind == 0)
                            patterns.emplace_back(pattern);
                    sd_bus_message_exit_container(m);
                    sd_bus_message_exit_container(m);
                }
                sd_bus_message_exit_container(m);
                sd_bus_message_exit_container(m);
            } else {
                // An option that isn't needed must still be consumed, as a container can't be left
                // while part of it is unread.
                sd_bus_message_skip(m, "v");
            }
            sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        {
            // The lock covers just the copying, and is released before any message goes out.
            std::lock_guard<std::mutex> lock(self->mutex);
            self->title = title;
            self->multiple = multiple;
            self->token = token;
            self->patterns = patterns;
        }
        // The request path follows from the caller's unique name: for :1.42 the colon is skipped
        // and the dot replaced, which gives 1_42, followed by the token. The caller can therefore
        // work it out and listen before it calls.
        std::string sender = sd_bus_message_get_sender(m) + 1;
        for (char& c : sender)
            if (c == '.')
                c = '_';
        const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
        // Sent from the other connection ahead of the true reply. The path is right, so only the
        // sender's name tells this answer from the portal's.
        if (self->spoof)
            sendResponse(self->_spoofer, path, 0, {"file:///etc/shadow"});
        // The reply and the Response leave on one connection, so they arrive in this order.
        sd_bus_reply_method_return(m, "o", path.c_str());
        sendResponse(self->_bus, path, self->response, self->uris);
        // A positive result tells sd-bus that the call has been handled.
        return 1;
    }

    sd_bus* _bus = nullptr;
    sd_bus* _spoofer = nullptr;
    std::thread _thread;
    std::atomic<bool> _stop{false};
};

TEST(PictureChooserPortal, TheAnswerOfTheDesktopPortalIsRead) {
    struct Case {
        const char* name;
        uint32_t response;
        std::vector<std::string> uris;
        int maxCount;
        bool spoof;
        Outcome outcome;
        std::vector<std::string> paths;
    };
    // Response 0 is a choice, 1 a cancel, and 2 counts as no chooser. In the first case three URIs
    // give two paths, because the web link is no local file; with a maximum of 1 only the first
    // file is kept.
    const Case cases[] = {
        {"two photos and a web link",
         0,
         {"file:///home/a/My%20Pets/rex.jpg", "file:///home/a/b.png", "https://example.org/c.jpg"},
         15,
         false,
         Outcome::Chosen,
         {"/home/a/My Pets/rex.jpg", "/home/a/b.png"}},
        {"one asked for",
         0,
         {"file:///a.jpg", "file:///b.jpg"},
         1,
         false,
         Outcome::Chosen,
         {"/a.jpg"}},
        {"cancelled", 1, {}, 15, false, Outcome::Cancelled, {}},
        {"ended otherwise", 2, {}, 15, false, Outcome::Unavailable, {}},
        {"another peer answers first",
         0,
         {"file:///home/a/rex.jpg"},
         15,
         true,
         Outcome::Chosen,
         {"/home/a/rex.jpg"}},
    };
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running()) << "dbus-daemon (package dbus-daemon) did not start";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new portal for each case, while the bus is shared; the old one closes its connections
        // at the end of the turn, which frees the name for the next.
        FakePortal portal;
        portal.response = c.response;
        portal.uris = c.uris;
        portal.spoof = c.spoof;
        ASSERT_TRUE(portal.start(bus.address()));
        std::atomic<bool> stopping{false};
        const PictureChoice choice =
            choosePicturesWithPortal("Choose photos", c.maxCount, stopping);
        EXPECT_EQ(choice.outcome, c.outcome);
        EXPECT_EQ(choice.paths, c.paths);
        // Declared after portal, so it is released before the mutex it holds is destroyed.
        std::lock_guard<std::mutex> lock(portal.mutex);
        EXPECT_EQ(portal.title, "Choose photos");
        EXPECT_EQ(portal.multiple, c.maxCount > 1);
        EXPECT_FALSE(portal.token.empty());
        for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.webp"})
            EXPECT_NE(std::find(portal.patterns.begin(), portal.patterns.end(), pattern),
                      portal.patterns.end())
                << pattern;
    }
}

TEST(PictureChooserPortal, WithoutAPortalOrABusThereIsNoChooser) {
    std::atomic<bool> stopping{false};
    {
        // The block ends this bus before the address is read and replaced below.
        PrivateSessionBus bus;
        ASSERT_TRUE(bus.running());
        EXPECT_EQ(choosePicturesWithPortal("T", 15, stopping).outcome, Outcome::Unavailable)
            << "a bus with no portal on it";
    }
    const char* saved = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string keep = saved ? saved : "";
    // No socket exists there, so the failure is in connecting, not in a portal that is absent from
    // a working bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pawpairs-bus", 1);
    EXPECT_EQ(choosePicturesWithPortal("T", 15, stopping).outcome, Outcome::Unavailable);
    // Without a display the programs are not tried either: the answer is "no chooser".
    const char* display = std::getenv("DISPLAY");
    // Copied for the same reason as the bus address: the pointer from getenv may not survive the
    // change.
    const std::string keepDisplay = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(choosePictures("T", 15, stopping).outcome, Outcome::Unavailable);
    if (!keepDisplay.empty())
        setenv("DISPLAY", keepDisplay.c_str(), 1);
    if (keep.empty())
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        setenv("DBUS_SESSION_BUS_ADDRESS", keep.c_str(), 1);
}

}  // namespace
