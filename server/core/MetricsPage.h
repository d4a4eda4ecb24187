#pragma once

// The backend's metrics in the Prometheus text format: the game's requests, its connections and
// the storage's own counts. Served on the console's port (never the game's).

#include <string>

#include "server/core/ApiCounters.h"
#include "server/core/HttpServer.h"
#include "server/core/Storage.h"

namespace server {

std::string metricsPage(const ApiCounters& counters, const HttpServer& http, Storage& storage);

}  // namespace server
