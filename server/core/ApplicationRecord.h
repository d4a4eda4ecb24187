#pragma once

// The application-wide record every player receives: "version", "maintenance", "new_release"
// (newest release per store type), "options" and "messages". Every edit raises the version,
// because the game only takes a record whose version differs from the one it holds.

#include <rapidjson/document.h>

#include <functional>
#include <string>

#include "server/core/Storage.h"

namespace server {

// {"version":1,"maintenance":0,"new_release":{},"options":{},"messages":[]}
std::string defaultApplicationRecord();

// Stores the default record when none is stored yet. False on a storage failure.
bool ensureApplicationRecord(Storage& storage);

// Reads the stored record, parsed, with "version" set from the stored version. False when it
// cannot be read or parsed.
bool readApplicationRecord(Storage& storage, rapidjson::Document& record);

// Applies one edit to the stored record and stores it with the version raised by one, retrying
// when another writer got there first. The edit returns false with a message to refuse.
using ApplicationEdit = std::function<bool(rapidjson::Document& record, std::string& error)>;
bool editApplicationRecord(Storage& storage, const ApplicationEdit& edit, std::string& error);

// Edits offered by the admin command.
// The value is taken as JSON when it parses as JSON (7, [1,2], "x", true), else as a string.
ApplicationEdit setOptionEdit(const std::string& name, const std::string& value);
ApplicationEdit removeOptionEdit(const std::string& name);
ApplicationEdit setMaintenanceEdit(bool on);
// version must be a decimal number such as 1.3.
ApplicationEdit setReleaseEdit(int storeType, const std::string& version);

struct MessageFields {
    int id = 0;  // 0: one more than the highest id in use
    std::string title;
    std::string text;
    std::string image;      // optional picture name
    int button = 0;         // 1, 2 or 3 selects the label; 0 leaves it out
    std::string url;        // optional link
    int storeType = 1;      // store type the link is for
    bool external = false;  // open the link outside the game
    bool hidden = false;    // stored but not shown
};
ApplicationEdit addMessageEdit(const MessageFields& fields);
// Replaces the message with fields.id by one built from the fields, at the same place.
ApplicationEdit editMessageEdit(const MessageFields& fields);
ApplicationEdit removeMessageEdit(int id);

}  // namespace server
