#pragma once

// A private schema on the test PostgreSQL server named in PAWPAIRS_TEST_POSTGRES, dropped with
// the object; tests skip their PostgreSQL cases without one.

#include <libpq-fe.h>

#include <cstdlib>
#include <string>

#include "server/core/Random.h"

namespace servertest {

// The test server's connection string; empty without one.
inline std::string testPostgres() {
    const char* base = std::getenv("PAWPAIRS_TEST_POSTGRES");
    return base == nullptr ? std::string() : std::string(base);
}

class PostgresSchema {
public:
    bool create() {
        _base = testPostgres();
        if (_base.empty())
            return false;
        _admin = PQconnectdb(_base.c_str());
        if (PQstatus(_admin) != CONNECTION_OK)
            return false;
        // The name is made here from random hex digits, never from input.
        _schema = "pawpairs_test_" + server::randomHexToken().substr(0, 16);
        PGresult* r = PQexec(_admin, ("CREATE SCHEMA " + _schema).c_str());
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        return ok;
    }
    ~PostgresSchema() {
        if (_admin != nullptr) {
            if (!_schema.empty())
                PQclear(PQexec(_admin, ("DROP SCHEMA " + _schema + " CASCADE").c_str()));
            PQfinish(_admin);
        }
    }
    std::string connection() const { return _base + " options='-c search_path=" + _schema + "'"; }

private:
    std::string _base;
    std::string _schema;
    PGconn* _admin = nullptr;
};

inline constexpr const char* kNoPostgres =
    "no PostgreSQL server (set PAWPAIRS_TEST_POSTGRES to a connection string to run these)";

}  // namespace servertest
