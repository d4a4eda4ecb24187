/*
 * Resolves paths against one root folder, and deletes files or unpacks zip archives beneath it.
 * Both operations first pass their path through resolveInside(), which returns the canonical path
 * or an empty string for a refusal. unzip() then checks each entry again against the archive's own
 * folder, and reports its outcome as a code plus a small JSON text.
 */
#include "platform/desktop/SandboxFiles.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so both paths must already be normalised. For the root
// /data/app, /data/app/x gives "x" and is inside, while /data/application gives "../application"
// and is not. The root itself gives "." and is refused too.
bool isInside(const fs::path& root, const fs::path& candidate) {
    fs::path relative = candidate.lexically_relative(root);
    if (relative.empty() || relative == ".")
        return false;
    return *relative.begin() != "..";
}

std::string errorData(const std::string& message) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.String(message.c_str());
    writer.EndObject();
    return buffer.GetString();
}

// An entry name that stays inside its folder: relative, no "..", no backslashes.
bool safeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    for (const fs::path& part : fs::path(name)) {
        if (part == "..")
            return false;
    }
    return true;
}

// Archives made on Unix keep the file mode in the upper 16 bits: attributes of 0xA1FF0000 give
// 0xA1FF, octal 120777, a symbolic link.
bool isSymlinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

}  // namespace

SandboxFiles::SandboxFiles(std::string root) {
    std::error_code ec;
    // The root is resolved in the same way as the paths later compared with it; otherwise a root
    // reached through a link would seem to contain nothing.
    fs::path canonical = fs::weakly_canonical(fs::path(root), ec);
    _root = ec ? fs::path(root).lexically_normal().string() : canonical.string();
    while (_root.size() > 1 && _root.back() == '/')
        _root.pop_back();
}

std::string SandboxFiles::resolveInside(const std::string& path) const {
    // An embedded NUL would end the path early in calls that take C strings, so such a path is
    // refused.
    if (path.empty() || path.find('\0') != std::string::npos)
        return "";
    fs::path p(path);
    if (p.is_relative())
        p = fs::path(_root) / p;
    std::error_code ec;
    // Resolves links in the part that exists and accepts a missing rest, so a path to a file not
    // yet created can be checked as well.
    fs::path canonical = fs::weakly_canonical(p, ec);
    if (ec)
        return "";
    if (!isInside(fs::path(_root), canonical))
        return "";
    return canonical.string();
}

bool SandboxFiles::deleteFile(const std::string& path) const {
    std::string full = resolveInside(path);
    if (full.empty())
        return false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(full, ec)))
        return false;
    return fs::remove(full, ec) && !ec;
}

UnzipResult SandboxFiles::unzip(const std::string& path,
                                const std::function<void(int, int)>& progress,
                                const std::atomic<bool>& cancel) const {
    std::string full = resolveInside(path);
    if (full.empty())
        return {FileCodes::kRefusedPath, errorData("the path leaves the writable directory")};
    std::error_code ec;
    if (!fs::is_regular_file(full, ec))
        return {FileCodes::kNotFound, errorData("no such file")};

    int zipError = 0;
    // The extra flag adds consistency checks on opening, so a damaged archive can fail here,
    // before anything has been written.
    zip_t* archive = zip_open(full.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive)
        return {FileCodes::kUnreadable, errorData("not a readable zip archive")};

    fs::path destination = fs::path(full).parent_path();
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || count > kMaxEntries) {
        zip_discard(archive);
        return {FileCodes::kExtractFailed, errorData("too many entries")};
    }
    unsigned long long written = 0;
    int files = 0;
    std::vector<char> chunk(64 * 1024);
    // Closes the archive without changing it. Files unpacked before the failure stay on disk.
    auto fail = [&](const std::string& why) {
        zip_discard(archive);
        return UnzipResult{FileCodes::kExtractFailed, errorData(why)};
    };
    for (zip_int64_t i = 0; i < count; ++i) {
        // Looked at between entries only, so an entry already being written is finished first.
        if (cancel.load())
            return fail("stopped");
        zip_uint64_t index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(archive, index, 0);
        std::string name = rawName ? rawName : "";
        if (!safeEntryName(name) || isSymlinkEntry(archive, index))
            return fail("unsafe entry");
        fs::path target = (destination / name).lexically_normal();
        // The name was checked as text above; this step also follows links that already exist in
        // the folder and tests where the entry would really land.
        fs::path checked = fs::weakly_canonical(target, ec);
        if (ec || !isInside(destination, checked))
            return fail("unsafe entry");
        // A trailing slash marks a folder entry. back() is valid because empty names were refused
        // above.
        if (name.back() == '/') {
            fs::create_directories(checked, ec);
            if (ec)
                return fail("cannot create a folder");
        } else {
            // An archive need not list a folder before the files in it.
            fs::create_directories(checked.parent_path(), ec);
            if (ec)
                return fail("cannot create a folder");
            zip_file_t* entry = zip_fopen_index(archive, index, 0);
            if (!entry)
                return fail("unreadable entry");
            std::ofstream out(checked, std::ios::binary | std::ios::trunc);
            bool ok = static_cast<bool>(out);
            for (;;) {
                zip_int64_t n = zip_fread(entry, chunk.data(), chunk.size());
                if (n < 0) {
                    ok = false;
                    break;
                }
                if (n == 0)
                    break;
                // Counts the bytes really unpacked, over all entries together, and is tested
                // before the write, so no chunk that passes the limit reaches the disk.
                written += static_cast<unsigned long long>(n);
                if (written > kMaxUnpackedBytes) {
                    ok = false;
                    break;
                }
                out.write(chunk.data(), n);
            }
            zip_fclose(entry);
            // Closing flushes the stream, so a late write error, such as a full disk, shows up in
            // the check that follows.
            out.close();
            if (!ok || !out)
                return fail(written > kMaxUnpackedBytes ? "archive larger than the limit"
                                                        : "cannot write an entry");
            ++files;
        }
        // Counts folders as well as files, unlike the "files" number in the result. The casts fit
        // because count is at most 20000.
        if (progress)
            progress(static_cast<int>(i + 1), static_cast<int>(count));
    }
    zip_discard(archive);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("directory");
    writer.String(destination.string().c_str());
    writer.Key("files");
    writer.Int(files);
    writer.EndObject();
    return {FileCodes::kOk, buffer.GetString()};
}
