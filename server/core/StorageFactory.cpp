/*
 * Turns the settings into one opened storage, or into null and a message. A non-empty PostgreSQL
 * connection string wins, and the data folder is then left alone. Otherwise the folder is found,
 * created and restricted first, because the SQLite file goes inside it.
 */
#include "server/core/StorageFactory.h"

#include <filesystem>
#include <system_error>

#include "server/core/PostgresStorage.h"
#include "server/core/SqliteStorage.h"

namespace server {

std::unique_ptr<Storage> openStorage(const ServerSettings& settings, std::string& error) {
    std::unique_ptr<Storage> storage;
    if (!settings.postgresConnection.empty()) {
        storage =
            std::make_unique<PostgresStorage>(settings.postgresConnection, settings.workerThreads);
    } else {
        std::string dir = resolveDataDir(settings);
        if (dir.empty()) {
            error = "no data folder: set \"dataDir\", XDG_DATA_HOME or HOME";
            return nullptr;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            error = "cannot create the data folder " + dir;
            return nullptr;
        }
        // Replace rather than add: group and other rights on a folder that existed before are
        // dropped too.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
        storage = std::make_unique<SqliteStorage>(dir + "/" + settings.databaseFile,
                                                  settings.workerThreads);
    }
    if (!storage->open(error))
        return nullptr;
    return storage;
}

}  // namespace server
