/*
 * Finds and reads the game's files, and writes its saves. A read resolves its name with
 * fullPathForFilename, then packagedName decides whether the path lies under the resource root,
 * where ContentPackage serves it, or on disk. Writes bypass the package: they go to a temporary
 * file that is renamed over the target, and BrowserStorage is told when the path is one it
 * persists. The resource root and the package are replaced together in setResourceRoot, and
 * lookups depend on both.
 */
#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <SDL.h>

#include "engine/platform/BrowserStorage.h"
#include "engine/platform/ContentPackage.h"
#include "engine/platform/PlistReader.h"

#ifndef PAWPAIRS_RESOURCE_ROOT
#define PAWPAIRS_RESOURCE_ROOT "Resources/"
#endif

namespace fs = std::filesystem;

namespace engine {

namespace {

// Temporary files of an atomic write are named target + this + process id + "-" + counter.
constexpr const char* kTemporaryInfix = ".tmp-";

// An empty path stays empty rather than becoming "/", since an empty resource root and an empty
// writable override each have a meaning of their own.
std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Relative paths are taken from the current directory and ".." is folded by text alone:
// "/a/b/../Resources" gives "/a/Resources/". If that fails, the path is kept as given.
std::string absoluteDirectory(const std::string& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return withSlash(ec ? path : absolute.lexically_normal().string());
}

// HOME counts only when absolute; next comes the user's entry in the password database, then the
// temporary directory.
std::string homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && isAbsolute(home)) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        return entry->pw_dir;
    }
    std::error_code ec;
    return fs::temp_directory_path(ec).string();
}

// One write call may take only part of the data, so the loop goes on from `done`; a call
// interrupted by a signal is simply repeated.
bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// When a process started (seconds since the epoch), from /proc; -1 when it is not running or
// the time cannot be read.
long long processStartTime(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return -1;
    }
    // The command name in parentheses may hold spaces: the fields count from its end.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skipping ") " lands on field 3, so `index` matches the numbering of /proc's stat fields,
    // where 22 is the start time in clock ticks since boot.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            startTicks = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    std::ifstream system("/proc/stat");
    long long bootTime = -1;
    while (std::getline(system, line)) {
        if (line.compare(0, 6, "btime ") == 0) {
            bootTime = std::atoll(line.c_str() + 6);
        }
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (bootTime < 0 || ticks <= 0) {
        return -1;
    }
    // With a boot time of 1000 and 250 ticks at 100 per second this gives 1002: the fraction is
    // dropped, so the result can be up to a second early.
    return bootTime + static_cast<long long>(startTicks / static_cast<unsigned long long>(ticks));
}

// A temporary file is stale when the process named in it is gone, when it was last written
// before that process started (an earlier process had the same id), or when no write could
// still be going on at its age.
bool isStaleTemporaryFile(pid_t writer, time_t modified) {
    constexpr long long kOldestLiveWrite = 3600;
    const long long now = static_cast<long long>(::time(nullptr));
    if (now - static_cast<long long>(modified) > kOldestLiveWrite) {
        return true;
    }
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but
    // belongs to another user.
    const bool running = writer == ::getpid() || ::kill(writer, 0) == 0 || errno == EPERM;
    if (!running) {
        return true;
    }
    // An unknown start time (-1) keeps the file. For a file modified at 100, a start at 101 keeps
    // it and a start at 102 makes it stale.
    const long long started = processStartTime(writer);
    // A second of slack: the start time is known to the second only.
    return started >= 0 && static_cast<long long>(modified) + 1 < started;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    setResourceRoot(std::string());
}

FileUtils::~FileUtils() = default;

// The environment variable wins without a check that its directory exists; then come places
// relative to the executable, so the current directory does not matter, and last the path set at
// build time.
std::string FileUtils::findResourceRoot() {
    if (const char* env = std::getenv("PAWPAIRS_RESOURCES"); env && *env) {
        return absoluteDirectory(env);
    }
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        // For a program in /opt/game/bin these are /opt/game/bin/Resources, /opt/Resources and
        // /opt/game/share/pawpairs/Resources; the first that is a directory is used.
        for (const fs::path& candidate : {dir / "Resources", dir / ".." / ".." / "Resources",
                                          dir / ".." / "share" / "pawpairs" / "Resources"}) {
            if (isDirectory(candidate.string())) {
                return absoluteDirectory(candidate.string());
            }
        }
    }
    return withSlash(PAWPAIRS_RESOURCE_ROOT);
}

// An empty path starts the search for a root. When no package opens, names under the root are
// reported as not found while other disk paths still work. Relative search paths follow the new
// root, because they are joined to it at each lookup.
void FileUtils::setResourceRoot(const std::string& path) {
    _resourceRoot = path.empty() ? findResourceRoot() : withSlash(path);
    std::string error;
    _package = ContentPackage::open(_resourceRoot, error);
    if (!_package)
        std::fprintf(stderr, "engine: no packaged content: %s\n", error.c_str());
}

// Tells whether a path belongs to the package and gives its name there; `name` is set only on
// true. The test compares text: under "/g/Resources/", the path "/g/Resources/ui/a.png" gives
// "ui/a.png", while the root itself is no name.
bool FileUtils::packagedName(const std::string& path, std::string& name) const {
    if (_resourceRoot.empty()) {
        // The platform's asset store: every relative name is packaged.
        if (path.empty() || isAbsolute(path))
            return false;
        name = path;
        return true;
    }
    if (path.size() <= _resourceRoot.size() ||
        path.compare(0, _resourceRoot.size(), _resourceRoot) != 0)
        return false;
    name = path.substr(_resourceRoot.size());
    return true;
}

// Under the resource root the package alone decides; a loose file on disk there is not looked for.
bool FileUtils::isFileAt(const std::string& path) const {
    std::string name;
    if (packagedName(path, name))
        return _package && _package->contains(name);
    return isRegularFile(path);
}

SDL_RWops* FileUtils::openRead(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty())
        return nullptr;
    std::string name;
    if (packagedName(path, name))
        return _package ? _package->openRead(name) : nullptr;
    // Absolute names arrive here unchecked, and on Linux a directory can be opened for reading
    // too, so the file type is tested first.
    return isRegularFile(path) ? SDL_RWFromFile(path.c_str(), "rb") : nullptr;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const std::string& path : paths) {
        // An empty entry would only repeat the resource root, which fullPathForFilename tries last
        // anyway.
        if (!path.empty()) {
            _searchPaths.push_back(withSlash(path));
        }
    }
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) {
        return;
    }
    if (front) {
        _searchPaths.insert(_searchPaths.begin(), withSlash(path));
    } else {
        _searchPaths.push_back(withSlash(path));
    }
}

// The first search path holding the file wins, in list order, then the root itself. A relative
// name gives a path only if the file exists; an absolute name comes back unchecked, so callers
// must test it themselves.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) {
        return std::string();
    }
    if (isAbsolute(filename)) {
        return filename;
    }
    for (const std::string& dir : _searchPaths) {
        std::string candidate = (isAbsolute(dir) ? dir : _resourceRoot + dir) + filename;
        if (isFileAt(candidate)) {
            return candidate;
        }
    }
    std::string candidate = _resourceRoot + filename;
    return isFileAt(candidate) ? candidate : std::string();
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    return !path.empty() && isFileAt(path);
}

// Search paths play no part here: a relative path is taken from the resource root only.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    const std::string full = isAbsolute(path) ? path : _resourceRoot + path;
    std::string name;
    if (packagedName(full, name))
        return _package && _package->containsDirectory(name);
    return isDirectory(full);
}

bool FileUtils::readFile(const std::string& filename, std::string& out) const {
    return readWholeStream(openRead(filename), out);
}

// The result of readFile is dropped, so a caller that must tell a failed read from an empty file
// should call readFile itself.
std::string FileUtils::getDataFromFile(const std::string& filename) const {
    std::string data;
    readFile(filename, data);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    return getDataFromFile(filename);
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::string text;
    if (!readFile(filename, text)) {
        return ValueMap();
    }
    return readPlist(text);
}

// Replaces the file in one step: a reader sees the old content or the new, never a part. The
// parent directory must already exist, and on failure before the rename the old file is untouched.
bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.back() == '/') {
        return false;
    }
    // The temporary file sits beside the target because rename works only within one file system.
    // A name such as "save.tmp-812-3" is parsed again by removeStaleTemporaryFiles, so both must
    // change together.
    std::string temp = fullPath + kTemporaryInfix + std::to_string(::getpid()) + "-" +
                       std::to_string(++_tempCounter);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    // Close comes first in the condition so the descriptor is released even when the write failed.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), fullPath.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; a failure here leaves the new content in place.
    std::string dir = fs::path(fullPath).parent_path().string();
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    if (BrowserStorage::isPersisted(fullPath))
        BrowserStorage::persist();
    return true;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    return writeStringToFile(writePlist(map), fullPath);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(path, ec);
    // The answer comes from the directory's presence, not the error code, so one that already
    // exists counts as success.
    return isDirectory(path);
}

bool FileUtils::removeFile(const std::string& path) const {
    const bool removed = !path.empty() && ::unlink(path.c_str()) == 0;
    if (removed && BrowserStorage::isPersisted(path))
        BrowserStorage::persist();
    return removed;
}

bool FileUtils::renameFile(const std::string& from, const std::string& to) const {
    // An existing file at `to` is replaced; a move to another file system fails.
    const bool renamed = !from.empty() && !to.empty() && ::rename(from.c_str(), to.c_str()) == 0;
    if (renamed && BrowserStorage::isPersisted(to))
        BrowserStorage::persist();
    return renamed;
}

// Gives bare names, without subdirectories, sorted because directory order is unspecified. A
// directory that cannot be read gives an empty list.
std::vector<std::string> FileUtils::listFiles(const std::string& directory) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        if (isRegularFile(it->path().string())) {
            names.push_back(it->path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Clears what interrupted writes of this one target left behind, and returns how many files were
// really removed.
int FileUtils::removeStaleTemporaryFiles(const std::string& fullPath) const {
    const fs::path target(fullPath);
    const std::string prefix = target.filename().string() + kTemporaryInfix;
    const std::string dir = target.parent_path().string();
    int removed = 0;
    for (const std::string& name : listFiles(dir.empty() ? "." : dir)) {
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // The name goes on with the writer's process id, then "-" and a counter.
        const std::string rest = name.substr(prefix.size());
        char* end = nullptr;
        const long pid = std::strtol(rest.c_str(), &end, 10);
        // For "save.tmp-812-3" the rest is "812-3": the number read is 812 and parsing stops at
        // "-". Names of another form are left alone.
        if (end == rest.c_str() || *end != '-' || pid <= 0) {
            continue;
        }
        const std::string full = (target.parent_path() / name).string();
        struct stat info;
        // lstat looks at the entry itself, so a symbolic link is skipped here although listFiles
        // accepts one that points to a regular file.
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::getuid()) {
            continue;  // only this user's own files are ever removed
        }
        if (isStaleTemporaryFile(static_cast<pid_t>(pid), info.st_mtime) && removeFile(full)) {
            ++removed;
        }
    }
    return removed;
}

// The override comes first, then the platform's own folder, then the XDG data directory. The
// folder is created on each call because writeStringToFile makes no directories.
std::string FileUtils::getWritablePath() const {
    std::string path = _writablePathOverride;
#ifdef __ANDROID__
    // A phone app's own files folder (SDL asks the activity for it).
    if (path.empty()) {
        if (char* pref = SDL_GetPrefPath("", "pawpairs")) {
            path = withSlash(pref);
            SDL_free(pref);
        }
    }
#endif
    if (path.empty()) {
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is ignored, as the XDG convention asks.
        if (dataHome && isAbsolute(dataHome)) {
            path = withSlash(dataHome) + "pawpairs/";
        } else {
            path = withSlash(homeDirectory()) + ".local/share/pawpairs/";
        }
    }
    createDirectory(path);
    return path;
}

// An empty path removes the override, since withSlash leaves it empty; the directory is made at
// the next getWritablePath.
void FileUtils::setWritablePath(const std::string& path) {
    _writablePathOverride = withSlash(path);
}

}  // namespace engine
