#pragma once

// The application-wide record that the backend publishes for all players: options, operator
// messages, the maintenance flag and the newest release per store. It lives in its own plain
// JSON file ("ZUNApplicationData.txt") so the last known state is there offline, and changes
// only when a sync brings a record of another version. The class also starts the backend clock
// request and the reachability check, and sends the viewed-content analytics event.
// Main thread only.

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "framework/ZUNLocalData.h"

class ZUNApplicationData {
public:
    static ZUNApplicationData* getInstance();

    // "application/time/get", answered under "_server_time".
    void getTime();
    // "application/data/get" with the app version and the stored record's version, answered
    // under "_app_data_sync".
    void sync();
    // Sends the reachability request (tag "_net_check_url" + suffix, API base URL + "/hello",
    // no hash, option 8). The main scene answers it with a notification of the full tag.
    int checkApiStatus(const std::string& suffix);

    // The answers of getTime and sync; other tags are ignored. Every sync answer, failed or not,
    // ends in exactly one notification chosen from the stored record.
    void onNetworkRequestResponse(const std::string& tag, int code, const std::string& body);
    void onUnzipFileResponse(const std::string&, int, const std::string&) {}

    // The stored record has "messages"; its value (null when absent).
    bool checkMessages() const;
    const rapidjson::Value& getMessages() const;

    // Typed reads of the member of "options" named name. Without an "options" object: -1, "",
    // or an empty list. int: a string through ZunUtils::toNumber, an integer as it is, anything
    // else -1. string: a string as it is, an integer as decimal text, anything else "". Lists:
    // an array's string and integer elements in order, others skipped.
    int getOption(const std::string& name) const;
    void getOption(const std::string& name, std::string& out) const;
    void getOption(const std::string& name, std::vector<int>& out) const;
    void getOption(const std::string& name, std::vector<std::string>& out) const;

    // Pass-through reads of the stored record.
    int getIntForKey(const std::string& key, int defaultValue) const;
    std::string getStringForKey(const std::string& key, bool decrypt) const;
    std::vector<std::string> getStringVectorForKey(const std::string& key) const;
    bool save();
    void dump() const {}

    // "NameViewedContent" with {"ParameterNameContentType": name + "_page"}.
    void logEventViewedContent(const std::string& name);

    // Forgets the loaded record and reads the file again (a new writable directory in tests).
    void reload();

    ZUNLocalData& getLocalData() { return _data; }

private:
    ZUNApplicationData();
    void onSyncResponse(int code, const std::string& body);
    void onTimeResponse(int code, const std::string& body);
    // The notification that ends a sync, from the stored record as it is now.
    const char* syncOutcome() const;
    // Re-reads the parsed copy of the stored record that the typed reads use.
    void refreshRecord();
    const rapidjson::Value* option(const std::string& name) const;

    static ZUNApplicationData* _appData;
    ZUNLocalData _data;
    rapidjson::Document _record;  // parsed copy of _data's content, always an object
};
