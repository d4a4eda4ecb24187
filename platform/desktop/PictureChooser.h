#pragma once

#include <atomic>
#include <string>
#include <vector>

// The desktop's picture chooser. The XDG desktop portal's FileChooser over the session bus comes
// first: it is the desktop's own dialog on GNOME, KDE and the others, and the one way out of a
// sandbox (Flatpak, Snap), where the files it hands back are made readable for the game. Where no
// portal answers, zenity and then kdialog are run as child processes with an argument vector
// (never a shell); the paths they print are read as data, one a line.
struct PictureChoice {
    enum class Outcome { Chosen, Cancelled, Unavailable };
    Outcome outcome = Outcome::Unavailable;
    std::vector<std::string> paths;  // full paths, at most the count asked for
};

// The argument vectors of the chooser programs: the title, several files when maxCount > 1, and
// a filter for JPEG, PNG and WebP files.
std::vector<std::string> zenityArguments(const std::string& title, int maxCount);
std::vector<std::string> kdialogArguments(const std::string& title, int maxCount);
// The absolute paths of a chooser program's output, one a line; other lines are dropped, and
// the list is cut to maxCount.
std::vector<std::string> chooserOutputPaths(const std::string& output, int maxCount);
// The local path of a "file://" URI with its escapes decoded; empty for any other URI, a host
// other than localhost, a bad escape or a decoded NUL or newline.
std::string pathOfFileUri(const std::string& uri);

// Asks the portal of the session bus ($DBUS_SESSION_BUS_ADDRESS, else the user's bus). Waits
// until the player answers or stopping is set. Unavailable when there is no bus or no portal.
PictureChoice choosePicturesWithPortal(const std::string& title, int maxCount,
                                       const std::atomic<bool>& stopping);
// Runs a chooser program and reads its answer: exit 0 chosen, 1 cancelled. Unavailable when it
// cannot be started or fails otherwise.
PictureChoice choosePicturesWithProgram(const std::vector<std::string>& arguments, int maxCount);
// The portal, then zenity, then kdialog (the programs only with a display to show them on).
PictureChoice choosePictures(const std::string& title, int maxCount,
                             const std::atomic<bool>& stopping);
