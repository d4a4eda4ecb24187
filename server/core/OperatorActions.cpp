/*
 * Carries out an operator's changes to the application record, a player's coins and the operator
 * password. The application changes differ only in their edit and audit text and share
 * changeApplication; coins and password have write paths of their own. Each path checks its input,
 * writes to storage and only then calls audited, so a refused change leaves no audit entry.
 */
#include "server/core/OperatorActions.h"

#include "server/core/Json.h"
#include "server/core/OperatorPassword.h"
#include "server/core/UserRecord.h"

namespace server {

namespace {

// Counted in bytes, so text with multi-byte characters reaches the limit sooner.
constexpr size_t kMaxReasonBytes = 500;

// Fills in only the error; ok keeps its default, and the success paths set it to true themselves.
ActionOutcome refused(std::string error) {
    ActionOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

// Writes the audit entry of a change that was made; a change whose entry cannot be written is
// reported as a failure, because nothing may change without a trace.
ActionOutcome audited(Storage& storage, const Operator& who, const std::string& action,
                      const std::string& detail, const std::string& reason, ActionOutcome outcome) {
    AuditEntry entry;
    entry.operatorName = who.name;
    entry.action = action;
    entry.detail = detail;
    entry.reason = reason;
    entry.peer = who.peer;
    // Nothing is rolled back here: the outcome turns into a failure but keeps its version and
    // summary. A caller must not read that failure as "nothing changed", since repeating the
    // action would run the edit again.
    if (storage.appendAudit(entry) != StorageStatus::Ok) {
        outcome.ok = false;
        outcome.error = "the change was saved, but the audit log could not be written";
    }
    return outcome;
}

// The reason may be empty here, unlike for a change of coins; only its length is checked.
ActionOutcome changeApplication(Storage& storage, const Operator& who, const std::string& action,
                                const std::string& detail, const std::string& reason,
                                const ApplicationEdit& edit) {
    if (reason.size() > kMaxReasonBytes)
        return refused("the reason is too long");
    std::string error;
    // The record is ensured first so that the edit has something to work on. When that step fails,
    // error is still empty and the general text is used; a message set by the edit is passed on as
    // it is.
    if (!ensureApplicationRecord(storage) || !editApplicationRecord(storage, edit, error))
        return refused(error.empty() ? "cannot reach the application record" : error);
    ActionOutcome outcome;
    outcome.ok = true;
    std::string text;
    // The version is read back after the save, so it may already include another writer's later
    // change. If the read fails the change still counts as done, only without this summary.
    if (storage.readApplication(text, outcome.version) == StorageStatus::Ok)
        outcome.summary = "application record saved, version " + std::to_string(outcome.version);
    return audited(storage, who, action, detail, reason, outcome);
}

// Only fields that are set appear: a hidden message titled Sale with no picture or link gives
// "Sale", hidden.
std::string messageDetail(const MessageFields& fields) {
    std::string detail = "\"" + fields.title + "\"";
    if (!fields.image.empty())
        detail += ", picture " + fields.image;
    if (!fields.url.empty())
        detail += ", link " + fields.url;
    if (fields.hidden)
        detail += ", hidden";
    return detail;
}

}  // namespace

ActionOutcome setOption(Storage& storage, const Operator& who, const std::string& name,
                        const std::string& value, const std::string& reason) {
    return changeApplication(storage, who, "set-option", name + " = " + value, reason,
                             setOptionEdit(name, value));
}

ActionOutcome removeOption(Storage& storage, const Operator& who, const std::string& name,
                           const std::string& reason) {
    return changeApplication(storage, who, "remove-option", name, reason, removeOptionEdit(name));
}

ActionOutcome setMaintenance(Storage& storage, const Operator& who, bool on,
                             const std::string& reason) {
    return changeApplication(storage, who, "set-maintenance", on ? "on" : "off", reason,
                             setMaintenanceEdit(on));
}

ActionOutcome setRelease(Storage& storage, const Operator& who, int storeType,
                         const std::string& version, const std::string& reason) {
    return changeApplication(storage, who, "set-release",
                             "store " + std::to_string(storeType) + ": " + version, reason,
                             setReleaseEdit(storeType, version));
}

ActionOutcome addMessage(Storage& storage, const Operator& who, const MessageFields& fields,
                         const std::string& reason) {
    return changeApplication(storage, who, "add-message", messageDetail(fields), reason,
                             addMessageEdit(fields));
}

ActionOutcome editMessage(Storage& storage, const Operator& who, const MessageFields& fields,
                          const std::string& reason) {
    // The id leads the detail, as in #7 "Sale", so the entry names the message even when its title
    // changes.
    return changeApplication(storage, who, "edit-message",
                             "#" + std::to_string(fields.id) + " " + messageDetail(fields), reason,
                             editMessageEdit(fields));
}

ActionOutcome removeMessage(Storage& storage, const Operator& who, int id,
                            const std::string& reason) {
    return changeApplication(storage, who, "remove-message", "#" + std::to_string(id), reason,
                             removeMessageEdit(id));
}

// Reads the record, changes one number in its JSON and writes it back against the version that was
// read, so an upload by the game in between is not overwritten.
ActionOutcome setPlayerCoins(Storage& storage, const Operator& who, int uid, int coins,
                             const std::string& reason) {
    if (reason.empty())
        return refused("a change of coins needs a reason");
    if (reason.size() > kMaxReasonBytes)
        return refused("the reason is too long");
    if (coins < 0)
        return refused("coins cannot be negative");
    // Each attempt reads and parses afresh, because after a conflict both the record and its
    // version are out of date.
    for (int attempt = 0; attempt < 5; ++attempt) {
        StoredUser user;
        StorageStatus status = storage.readUser(uid, user);
        if (status == StorageStatus::NotFound)
            return refused("no player with that uid");
        if (status != StorageStatus::Ok)
            return refused("cannot read the player's record");
        rapidjson::Document doc;
        if (!parseJsonObject(user.record, doc, false))
            return refused("the stored record is not a JSON object");
        auto values = doc.FindMember("_user_progress_values");
        // The checks run from container to element, since RapidJSON requires the right type and an
        // index within range before an access.
        if (values == doc.MemberEnd() || !values->value.IsArray() ||
            values->value.Size() <= kCoinsIndex || !values->value[kCoinsIndex].IsInt())
            return refused("the player has no progress stored yet");
        // Taken before SetInt overwrites it, because the audit detail shows both values, such as
        // 100 -> 250.
        int before = values->value[kCoinsIndex].GetInt();
        values->value[kCoinsIndex].SetInt(coins);

        UserColumns columns;
        std::string problem;
        // The columns are built again from the whole changed text, so they match the new record,
        // and a record that fails this check is never written.
        if (!prepareUserUpload(writeJson(doc), columns, problem))
            return refused("the changed record was refused: " + problem);
        status = storage.updateUser(uid, user.version, columns);
        if (status == StorageStatus::Conflict)
            continue;  // the game uploaded meanwhile: change the newer record
        if (status != StorageStatus::Ok)
            return refused("cannot write the player's record");
        ActionOutcome outcome;
        outcome.ok = true;
        // Worked out from the version read rather than fetched again: an update made against
        // version 4 is reported as 5.
        outcome.version = user.version + 1;
        outcome.summary = "coins of " + std::to_string(uid) + " set to " + std::to_string(coins) +
                          ", record version " + std::to_string(outcome.version);
        return audited(storage, who, "set-coins",
                       "uid " + std::to_string(uid) + ": " + std::to_string(before) + " -> " +
                           std::to_string(coins),
                       reason, outcome);
    }
    // Reached only when all five attempts met a conflict, so no coins were changed and no audit
    // entry was written.
    return refused("the player's record kept changing; try again");
}

// Stores only the hash of the password, after a minimum length counted in bytes.
ActionOutcome setOperatorPassword(Storage& storage, const Operator& who,
                                  const std::string& password) {
    if (password.size() < kMinPasswordLength)
        return refused("the password needs at least " + std::to_string(kMinPasswordLength) +
                       " characters");
    std::string hash = hashPassword(password);
    // An empty hash means hashing failed; stopping here keeps it from replacing the stored one.
    if (hash.empty())
        return refused("cannot hash the password");
    if (storage.writeOperatorPassword(hash) != StorageStatus::Ok)
        return refused("cannot store the password");
    ActionOutcome outcome;
    outcome.ok = true;
    outcome.summary = "operator password set";
    // Detail and reason stay empty, so the log records who set a password and nothing about the
    // password itself.
    return audited(storage, who, "set-password", "", "", outcome);
}

}  // namespace server
