#pragma once

// The operator's changes, shared by the web console and the admin command: each applies one
// change to the storage and writes it to the audit log with who made it, what changed and why.

#include <string>
#include <vector>

#include "server/core/ApplicationRecord.h"
#include "server/core/Storage.h"

namespace server {

// Who makes a change and from where (the console client's address, or "command line").
struct Operator {
    std::string name;
    std::string peer;
};

struct ActionOutcome {
    bool ok = false;
    std::string error;    // why it was refused or failed, when not ok
    std::string summary;  // what was done, e.g. "application record saved, version 7"
    int version = 0;      // the new version of the changed record
};

// Options take JSON text (7, [1,2], "x", true) or, when it does not parse, plain text.
ActionOutcome setOption(Storage& storage, const Operator& who, const std::string& name,
                        const std::string& value, const std::string& reason);
ActionOutcome removeOption(Storage& storage, const Operator& who, const std::string& name,
                           const std::string& reason);
ActionOutcome setMaintenance(Storage& storage, const Operator& who, bool on,
                             const std::string& reason);
ActionOutcome setRelease(Storage& storage, const Operator& who, int storeType,
                         const std::string& version, const std::string& reason);
ActionOutcome addMessage(Storage& storage, const Operator& who, const MessageFields& fields,
                         const std::string& reason);
ActionOutcome editMessage(Storage& storage, const Operator& who, const MessageFields& fields,
                          const std::string& reason);
ActionOutcome removeMessage(Storage& storage, const Operator& who, int id,
                            const std::string& reason);

// Sets a player's coins (progress value 21) and raises the record's version, so the game takes
// the backend's copy at its next sync. A reason is required.
ActionOutcome setPlayerCoins(Storage& storage, const Operator& who, int uid, int coins,
                             const std::string& reason);

// Stores a new operator password (salted slow hash); at least kMinPasswordLength characters.
ActionOutcome setOperatorPassword(Storage& storage, const Operator& who,
                                  const std::string& password);

}  // namespace server
