#pragma once

// File operations of the platform side, confined to the writable directory: a relative path is
// taken inside it, and a path that leads out of it (by "..", an absolute path elsewhere or a
// symbolic link) is refused. Unzipping writes the archive's files beside the archive, refusing
// entries that would land outside that folder or are symbolic links, and stops past a size limit.

#include <atomic>
#include <functional>
#include <string>
#include "framework/ResultCodes.h"

namespace FileCodes {
inline constexpr int kOk = 0;
inline constexpr int kNotFound = ResultCode::FileNotFound;
inline constexpr int kRefusedPath = ResultCode::FileRefusedPath;
inline constexpr int kUnreadable = ResultCode::FileUnreadable;
inline constexpr int kExtractFailed = ResultCode::FileExtractFailed;
}  // namespace FileCodes

struct UnzipResult {
    int code = FileCodes::kOk;
    std::string data;  // {"directory": "...", "files": n} on success, {"error": "..."} otherwise
};

class SandboxFiles {
public:
    static constexpr unsigned long long kMaxUnpackedBytes = 512ull * 1024 * 1024;
    static constexpr long long kMaxEntries = 20000;

    explicit SandboxFiles(std::string root);

    // The full path of path inside the writable directory, or empty text when it leads out.
    std::string resolveInside(const std::string& path) const;

    // Removes a regular file; false when it is missing, not a regular file or outside.
    bool deleteFile(const std::string& path) const;

    // Unpacks the archive. progress(done, total) after each entry; stops early when cancel is
    // set. May run on any thread.
    UnzipResult unzip(const std::string& path, const std::function<void(int, int)>& progress,
                      const std::atomic<bool>& cancel) const;

    const std::string& root() const { return _root; }

private:
    std::string _root;
};
