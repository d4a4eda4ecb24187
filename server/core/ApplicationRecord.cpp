/*
 * Parses the stored application record, lets one edit change it and writes it back under
 * optimistic locking. The edit builders only capture their arguments and return a closure; nothing
 * changes until editApplicationRecord runs it on a freshly parsed record, and after a conflict it
 * runs again on a newer copy. An edit therefore works only on the document it is given and takes
 * memory for what it adds from that document's allocator. The version kept beside the text in
 * storage is the one that counts, and the "version" member is rewritten from it.
 */
#include "server/core/ApplicationRecord.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "server/core/Json.h"

namespace server {

namespace {

// A member of another type is replaced by an empty object, so its old content is gone. The
// returned reference holds only until the record itself gains or loses a member.
rapidjson::Value& objectMember(rapidjson::Document& record, const char* name) {
    auto it = record.FindMember(name);
    if (it == record.MemberEnd()) {
        record.AddMember(rapidjson::Value(name, record.GetAllocator()),
                         rapidjson::Value(rapidjson::kObjectType), record.GetAllocator());
        // Looked up again because AddMember may move the member array, which leaves the earlier
        // iterator dangling.
        it = record.FindMember(name);
    } else if (!it->value.IsObject()) {
        it->value.SetObject();
    }
    return it->value;
}

// The array counterpart of objectMember, with the same limits on how long the reference holds.
rapidjson::Value& arrayMember(rapidjson::Document& record, const char* name) {
    auto it = record.FindMember(name);
    if (it == record.MemberEnd()) {
        record.AddMember(rapidjson::Value(name, record.GetAllocator()),
                         rapidjson::Value(rapidjson::kArrayType), record.GetAllocator());
        it = record.FindMember(name);
    } else if (!it->value.IsArray()) {
        it->value.SetArray();
    }
    return it->value;
}

// AddMember appends without looking for a member of the same name, so the lookup is what keeps a
// name single. RapidJSON moves the value in instead of copying it, so any memory it holds must
// come from alloc.
void setMember(rapidjson::Value& object, const std::string& name, rapidjson::Value value,
               rapidjson::Document::AllocatorType& alloc) {
    auto it = object.FindMember(name.c_str());
    if (it != object.MemberEnd())
        it->value = value;
    else
        object.AddMember(rapidjson::Value(name.c_str(), alloc), value, alloc);
}

}  // namespace

std::string defaultApplicationRecord() {
    return R"({"version":1,"maintenance":0,"new_release":{},"options":{},"messages":[]})";
}

bool ensureApplicationRecord(Storage& storage) {
    std::string record;
    int version = 0;
    StorageStatus status = storage.readApplication(record, version);
    if (status == StorageStatus::Ok)
        return true;
    if (status != StorageStatus::NotFound)
        return false;
    // The expected version 0 stands for "nothing stored yet", as in editApplicationRecord.
    status = storage.writeApplication(defaultApplicationRecord(), 0, 1);
    // A conflict means that another writer stored a record after the read above, which is just as
    // good here.
    return status == StorageStatus::Ok || status == StorageStatus::Conflict;
}

bool readApplicationRecord(Storage& storage, rapidjson::Document& record) {
    std::string text;
    int version = 0;
    if (storage.readApplication(text, version) != StorageStatus::Ok)
        return false;
    if (!parseJsonObject(text, record, false))
        return false;
    // Removed first, since AddMember would otherwise leave two "version" members in the object.
    record.RemoveMember("version");
    record.AddMember("version", version, record.GetAllocator());
    return true;
}

bool editApplicationRecord(Storage& storage, const ApplicationEdit& edit, std::string& error) {
    // With version 7 stored, a pass writes version 8 on condition that 7 is still there. If
    // another writer has stored 8 meanwhile, the write conflicts and the next pass applies the
    // edit to 8 and stores 9. Five lost races end in an error.
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::string text;
        int version = 0;
        StorageStatus status = storage.readApplication(text, version);
        if (status == StorageStatus::NotFound) {
            // A missing record is edited as if the default were stored at version 0, so the first
            // edit creates version 1.
            text = defaultApplicationRecord();
            version = 0;
        } else if (status != StorageStatus::Ok) {
            error = "cannot read the application record";
            return false;
        }
        rapidjson::Document record;
        if (!parseJsonObject(text, record, false)) {
            error = "the stored application record is not a JSON object";
            return false;
        }
        // A refused edit may already have changed the document, which is harmless because it is
        // dropped here without a write.
        if (!edit(record, error))
            return false;
        int newVersion = version + 1;
        record.RemoveMember("version");
        record.AddMember("version", newVersion, record.GetAllocator());
        status = storage.writeApplication(writeJson(record), version, newVersion);
        if (status == StorageStatus::Ok) {
            error.clear();
            return true;
        }
        if (status != StorageStatus::Conflict) {
            error = "cannot write the application record";
            return false;
        }
    }
    error = "the application record kept changing; try again";
    return false;
}

ApplicationEdit setOptionEdit(const std::string& name, const std::string& value) {
    return [name, value](rapidjson::Document& record, std::string& error) {
        if (name.empty()) {
            error = "an option needs a name";
            return false;
        }
        auto& alloc = record.GetAllocator();
        rapidjson::Document parsed;
        // The iterative parser keeps deeply nested input from using up the call stack.
        parsed.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(
            value.data(), value.size());
        rapidjson::Value stored;
        // RapidJSON takes a NUL byte as the end of the text, so whatever follows one would be
        // lost; such a value is stored whole as a string. CopyFrom is needed because the parsed
        // document and its memory end with this call. So [1,4] is stored as an array and fast as
        // the string "fast".
        if (!parsed.HasParseError() && value.find('\0') == std::string::npos)
            stored.CopyFrom(parsed, alloc);
        else
            stored.SetString(value.data(), static_cast<rapidjson::SizeType>(value.size()), alloc);
        setMember(objectMember(record, "options"), name, std::move(stored), alloc);
        return true;
    };
}

ApplicationEdit removeOptionEdit(const std::string& name) {
    return [name](rapidjson::Document& record, std::string& error) {
        rapidjson::Value& options = objectMember(record, "options");
        if (!options.RemoveMember(name.c_str())) {
            error = "no option of that name";
            return false;
        }
        return true;
    };
}

ApplicationEdit setMaintenanceEdit(bool on) {
    return [on](rapidjson::Document& record, std::string&) {
        // Stored as the number 1 or 0 because ApplicationCache accepts only an integer here; a
        // JSON true would read as maintenance off.
        record.RemoveMember("maintenance");
        record.AddMember("maintenance", on ? 1 : 0, record.GetAllocator());
        return true;
    };
}

ApplicationEdit setReleaseEdit(int storeType, const std::string& version) {
    return [storeType, version](rapidjson::Document& record, std::string& error) {
        errno = 0;
        char* end = nullptr;
        double number = std::strtod(version.c_str(), &end);
        // The end pointer must reach the end of the text, which refuses "1.3beta". A set errno
        // catches numbers out of range, and isfinite catches "inf" and "nan", which strtod
        // accepts.
        if (version.empty() || end != version.c_str() + version.size() || errno != 0 ||
            !std::isfinite(number) || number < 0) {
            error = "a release must be a decimal number such as 1.3";
            return false;
        }
        // Other store types keep their releases: 1.3 for store type 2 adds or replaces only
        // "2":1.3.
        setMember(objectMember(record, "new_release"), std::to_string(storeType),
                  rapidjson::Value(number), record.GetAllocator());
        return true;
    };
}

namespace {

// Both message edits call this before they touch the record. Button 0 passes because it means that
// no label is stored.
bool checkMessageFields(const MessageFields& fields, std::string& error) {
    if (fields.title.empty() || fields.text.empty()) {
        error = "a message needs a title and a text";
        return false;
    }
    if (fields.button < 0 || fields.button > 3) {
        error = "the button label is 1, 2 or 3";
        return false;
    }
    return true;
}

// The message as the game reads it: "n", "p", optional "i", "t", "m", optional "b", and with a
// link "v" and "u".
rapidjson::Value messageValue(const MessageFields& fields, int id,
                              rapidjson::Document::AllocatorType& alloc) {
    // Copies the text into the record's allocator with its explicit length, so the message does
    // not point into the captured fields.
    auto text = [&alloc](const std::string& s) {
        return rapidjson::Value(s.data(), static_cast<rapidjson::SizeType>(s.size()), alloc);
    };
    rapidjson::Value message(rapidjson::kObjectType);
    message.AddMember("n", id, alloc);
    message.AddMember("p", fields.hidden ? 0 : 1, alloc);
    if (!fields.image.empty())
        message.AddMember("i", text(fields.image), alloc);
    message.AddMember("t", text(fields.title), alloc);
    message.AddMember("m", text(fields.text), alloc);
    if (fields.button != 0)
        message.AddMember("b", fields.button, alloc);
    // Without a link both "v" and "u" are left out, which editMessageEdit relies on to tell that
    // no new link was given. A link for store type 2 is stored as "u":{"2":link}.
    if (!fields.url.empty()) {
        message.AddMember("v", fields.external ? 0 : 1, alloc);
        rapidjson::Value links(rapidjson::kObjectType);
        links.AddMember(text(std::to_string(fields.storeType)), text(fields.url), alloc);
        message.AddMember("u", links, alloc);
    }
    return message;
}

// The type tests come first because GetInt may only be called on a value that holds an int.
bool isMessageWithId(const rapidjson::Value& m, int id) {
    return m.IsObject() && m.HasMember("n") && m["n"].IsInt() && m["n"].GetInt() == id;
}

}  // namespace

ApplicationEdit addMessageEdit(const MessageFields& fields) {
    return [fields](rapidjson::Document& record, std::string& error) {
        if (!checkMessageFields(fields, error))
            return false;
        auto& alloc = record.GetAllocator();
        rapidjson::Value& messages = arrayMember(record, "messages");
        int id = fields.id;
        int highest = 0;
        // Entries without an integer "n" are passed over but stay in the array. The scan covers
        // the whole list even when an id is given, since a match may come last.
        for (const auto& m : messages.GetArray()) {
            if (!m.IsObject() || !m.HasMember("n") || !m["n"].IsInt())
                continue;
            if (m["n"].GetInt() == id) {
                error = "a message with that id exists";
                return false;
            }
            if (m["n"].GetInt() > highest)
                highest = m["n"].GetInt();
        }
        // With ids 4 and 9 in the list the new message gets 10; in an empty list it gets 1.
        if (id <= 0)
            id = highest + 1;
        messages.PushBack(messageValue(fields, id, alloc), alloc);
        return true;
    };
}

ApplicationEdit editMessageEdit(const MessageFields& fields) {
    return [fields](rapidjson::Document& record, std::string& error) {
        if (!checkMessageFields(fields, error))
            return false;
        auto& alloc = record.GetAllocator();
        rapidjson::Value& messages = arrayMember(record, "messages");
        for (auto& m : messages.GetArray()) {
            if (!isMessageWithId(m, fields.id))
                continue;
            // Members the fields do not speak of stay: links for other store types (and how
            // they open), and any member the game does not read.
            rapidjson::Value edited = messageValue(fields, fields.id, alloc);
            auto oldLinks = m.FindMember("u");
            // Merges the old links into the new message. With "1" and "2" stored, an edit for
            // store type 1 replaces link "1" and keeps "2"; the same edit without a link drops "1"
            // and still keeps "2".
            if (oldLinks != m.MemberEnd() && oldLinks->value.IsObject()) {
                const std::string store = std::to_string(fields.storeType);
                if (!edited.HasMember("u"))
                    edited.AddMember("u", rapidjson::Value(rapidjson::kObjectType), alloc);
                for (auto& link : oldLinks->value.GetObject()) {
                    if (store != link.name.GetString() && !edited["u"].HasMember(link.name))
                        edited["u"].AddMember(rapidjson::Value(link.name, alloc),
                                              rapidjson::Value(link.value, alloc), alloc);
                }
                // Takes away the object added just for the merge when no old link was carried
                // over.
                if (edited["u"].ObjectEmpty())
                    edited.RemoveMember("u");
            }
            // "v" is missing only when the edit gave no link, so the kept links go on opening the
            // way they did, or get 1 if the old message did not say.
            if (edited.HasMember("u") && !edited.HasMember("v"))
                edited.AddMember(
                    "v", m.HasMember("v") ? rapidjson::Value(m["v"], alloc) : rapidjson::Value(1),
                    alloc);
            for (auto& member : m.GetObject()) {
                static constexpr const char* kFieldMembers[] = {"n", "p", "i", "t",
                                                                "m", "b", "v", "u"};
                bool known = false;
                for (const char* name : kFieldMembers)
                    known = known || member.name == name;
                // A known member that the edit left out, such as "i" or "b", is not copied back:
                // leaving out its option removes it.
                if (!known)
                    edited.AddMember(rapidjson::Value(member.name, alloc),
                                     rapidjson::Value(member.value, alloc), alloc);
            }
            // RapidJSON assignment moves the new message into the old one's slot, so the order of
            // the list stays as it was.
            m = edited;
            return true;
        }
        error = "no message with that id";
        return false;
    };
}

ApplicationEdit removeMessageEdit(int id) {
    return [id](rapidjson::Document& record, std::string& error) {
        rapidjson::Value& messages = arrayMember(record, "messages");
        for (auto it = messages.Begin(); it != messages.End(); ++it) {
            if (isMessageWithId(*it, id)) {
                // Erase moves the later messages down by one, which keeps their order but
                // invalidates the iterator, so the loop must end here.
                messages.Erase(it);
                return true;
            }
        }
        error = "no message with that id";
        return false;
    };
}

}  // namespace server
