/*
 * Builds the metrics page in a fixed order: request counters, connection figures, the player
 * count, then whatever the storage adds, all appended to one MetricsText.
 */
#include "server/core/MetricsPage.h"

namespace server {

std::string metricsPage(const ApiCounters& counters, const HttpServer& http, Storage& storage) {
    MetricsText out;
    counters.write(out);
    out.family("pawpairs_http_connections_open", "gauge",
               "Connections to the game's port open now.");
    out.sample("pawpairs_http_connections_open", static_cast<double>(http.openConnections()));
    out.family("pawpairs_http_connections_refused_total", "counter",
               "Connections to the game's port refused because the connection cap was reached.");
    out.sample("pawpairs_http_connections_refused_total",
               static_cast<double>(http.refusedConnections()));
    int64_t players = 0;
    // On a failed count the family is left out, so a storage error does not show as zero players.
    if (storage.countPlayers(players) == StorageStatus::Ok) {
        out.family("pawpairs_players", "gauge", "Players with stored progress.");
        out.sample("pawpairs_players", static_cast<double>(players));
    }
    storage.writeMetrics(out);
    return out.text();
}

}  // namespace server
