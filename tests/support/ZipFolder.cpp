/*
 * Lists the folder's regular files, adds them in sorted order to an archive that replaces any at
 * zipPath, and writes it on closing. The failures handled here fill error and return false,
 * discarding the archive if it was open.
 */
#include "tests/support/ZipFolder.h"

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace testsupport {

bool zipFolder(const std::string& folder, const std::string& zipPath, bool deflate,
               std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path());
    if (ec) {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory iteration has no fixed order; sorting keeps the entry order the same between runs.
    std::sort(files.begin(), files.end());
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        error = "cannot create " + zipPath;
        return false;
    }
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, folder).generic_string();
        // libzip reads the contents only in zip_close, so the files must stay in place until then.
        zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // A successful add hands the source to the archive; after a failed one it is still
            // ours to free.
            if (source)
                zip_source_free(source);
            error = "cannot add " + name + ": " + zip_strerror(archive);
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, deflate ? 1 : 0);
    }
    if (zip_close(archive) != 0) {
        // A failed close leaves the archive open, so its message is read before the discard frees
        // it.
        error = "cannot write " + zipPath + ": " + zip_strerror(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

}  // namespace testsupport
