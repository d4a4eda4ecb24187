#pragma once

// Chooses and opens the storage the settings name: PostgreSQL when a connection string is set,
// otherwise the SQLite file in the data folder (created, readable by its owner only).

#include <memory>
#include <string>

#include "server/core/ServerSettings.h"
#include "server/core/Storage.h"

namespace server {

// The opened storage, or null with a message (never the connection string) in error.
std::unique_ptr<Storage> openStorage(const ServerSettings& settings, std::string& error);

}  // namespace server
