#include "engine/platform/ContentPackage.h"

#include <SDL.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

#ifdef PAWPAIRS_HAVE_LIBZIP
#include <zip.h>
#endif

namespace engine {

namespace {

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string withSlash(std::string path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

// A folder of the file system: names are joined onto it and opened by SDL.
class FolderPackage : public ContentPackage {
public:
    explicit FolderPackage(std::string root) : _root(withSlash(std::move(root))) {}

    bool contains(const std::string& name) const override {
        struct stat info;
        return !name.empty() && ::stat((_root + name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    bool containsDirectory(const std::string& name) const override {
        struct stat info;
        return ::stat((_root + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    SDL_RWops* openRead(const std::string& name) const override {
        return contains(name) ? SDL_RWFromFile((_root + name).c_str(), "rb") : nullptr;
    }

private:
    std::string _root;
};

// The platform's asset store (a phone's app package): SDL opens relative names from it. It can
// tell whether a file is there only by opening it, and lists no folders.
class PlatformAssets : public ContentPackage {
public:
    bool contains(const std::string& name) const override {
        SDL_RWops* stream = openRead(name);
        if (!stream)
            return false;
        SDL_RWclose(stream);
        return true;
    }
    bool containsDirectory(const std::string&) const override { return false; }
    SDL_RWops* openRead(const std::string& name) const override {
        if (name.empty() || name.front() == '/')
            return nullptr;
        return SDL_RWFromFile(name.c_str(), "rb");
    }
};

#ifdef PAWPAIRS_HAVE_LIBZIP

// A stream over bytes it owns, freed when the stream closes.
struct OwnedBytes {
    std::string bytes;
    Sint64 position = 0;
};

OwnedBytes* ownedBytes(SDL_RWops* rw) {
    return static_cast<OwnedBytes*>(rw->hidden.unknown.data1);
}

SDL_RWops* streamOwning(std::string bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = new OwnedBytes{std::move(bytes), 0};
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(ownedBytes(self)->bytes.size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        OwnedBytes* data = ownedBytes(self);
        const Sint64 size = static_cast<Sint64>(data->bytes.size());
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? data->position : size;
        if (whence != RW_SEEK_SET && whence != RW_SEEK_CUR && whence != RW_SEEK_END)
            return SDL_SetError("bad seek origin");
        const Sint64 target = base + offset;
        if (target < 0)
            return SDL_SetError("seek before the start");
        data->position = target > size ? size : target;
        return data->position;
    };
    rw->read = [](SDL_RWops* self, void* out, size_t size, size_t count) -> size_t {
        OwnedBytes* data = ownedBytes(self);
        if (size == 0)
            return 0;
        const std::size_t left = data->bytes.size() - static_cast<std::size_t>(data->position);
        const std::size_t whole = std::min(count, left / size);
        std::memcpy(out, data->bytes.data() + data->position, whole * size);
        data->position += static_cast<Sint64>(whole * size);
        return whole;
    };
    rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t {
        SDL_SetError("packaged content is read only");
        return 0;
    };
    rw->close = [](SDL_RWops* self) -> int {
        delete ownedBytes(self);
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

// A zip archive: its file list is read once; a file is inflated whole when it is opened.
class ZipPackage : public ContentPackage {
public:
    ~ZipPackage() override {
        if (_archive)
            zip_discard(_archive);
    }

    bool load(const std::string& path, std::string& error) {
        int code = 0;
        _archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
        if (!_archive) {
            zip_error_t reason;
            zip_error_init_with_code(&reason, code);
            error = "cannot open the archive " + path + ": " + zip_error_strerror(&reason);
            zip_error_fini(&reason);
            return false;
        }
        const zip_int64_t count = zip_get_num_entries(_archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* entry = zip_get_name(_archive, static_cast<zip_uint64_t>(i), 0);
            if (!entry || !*entry)
                continue;
            std::string name(entry);
            if (name.back() == '/')
                continue;
            for (std::size_t slash = name.find('/'); slash != std::string::npos;
                 slash = name.find('/', slash + 1)) {
                _folders.insert(name.substr(0, slash));
            }
            _files.insert(std::move(name));
        }
        return true;
    }

    bool contains(const std::string& name) const override { return _files.count(name) > 0; }
    bool containsDirectory(const std::string& name) const override {
        std::string folder = name;
        while (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        return folder.empty() ? !_files.empty() : _folders.count(folder) > 0;
    }
    SDL_RWops* openRead(const std::string& name) const override {
        if (!contains(name))
            return nullptr;
        std::string bytes;
        {
            // One archive handle serves every thread, one file at a time.
            std::lock_guard<std::mutex> lock(_mutex);
            zip_stat_t info;
            zip_stat_init(&info);
            if (zip_stat(_archive, name.c_str(), 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
                return nullptr;
            zip_file_t* file = zip_fopen(_archive, name.c_str(), 0);
            if (!file)
                return nullptr;
            bytes.resize(static_cast<std::size_t>(info.size));
            zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
            zip_fclose(file);
            if (got != static_cast<zip_int64_t>(bytes.size())) {
                SDL_SetError("cannot read %s from the archive", name.c_str());
                return nullptr;
            }
        }
        return streamOwning(std::move(bytes));
    }

private:
    zip_t* _archive = nullptr;
    std::unordered_set<std::string> _files;
    std::unordered_set<std::string> _folders;
    mutable std::mutex _mutex;
};

#endif  // PAWPAIRS_HAVE_LIBZIP

}  // namespace

std::unique_ptr<ContentPackage> ContentPackage::open(const std::string& root, std::string& error) {
    error.clear();
    if (root.empty())
        return std::make_unique<PlatformAssets>();
    std::string path = root;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (endsWith(path, ".zip")) {
#ifdef PAWPAIRS_HAVE_LIBZIP
        auto zip = std::make_unique<ZipPackage>();
        if (!zip->load(path, error))
            return nullptr;
        return zip;
#else
        error = "this build reads no zip archives (built without libzip): " + path;
        return nullptr;
#endif
    }
    return std::make_unique<FolderPackage>(path);
}

bool readWholeStream(SDL_RWops* stream, std::string& out) {
    out.clear();
    if (!stream)
        return false;
    bool ok = true;
    const Sint64 size = SDL_RWsize(stream);
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        const std::size_t got = SDL_RWread(stream, out.data(), 1, out.size());
        out.resize(got);
        ok = got == static_cast<std::size_t>(size);
    } else {
        // A stream of unknown length: read until it ends.
        char buffer[65536];
        std::size_t got = 0;
        while ((got = SDL_RWread(stream, buffer, 1, sizeof buffer)) > 0)
            out.append(buffer, got);
    }
    SDL_RWclose(stream);
    return ok;
}

}  // namespace engine
