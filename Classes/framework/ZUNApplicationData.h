#pragma once

#include <string>

// The application-wide record that the backend publishes (server clock, options, messages,
// maintenance, newest release). This first version makes the reachability check for real and
// answers every option as not set; the record itself and its sync are not part of it yet.
class ZUNApplicationData {
public:
    static ZUNApplicationData* getInstance();

    // Sends the reachability request (tag "_net_check_url" + suffix, API base URL + "/hello",
    // no hash, option 8). The main scene answers it with a notification of the full tag.
    int checkApiStatus(const std::string& suffix);
    // Typed read of a named option; -1 while no record is known.
    int getOption(const std::string& name) const;

private:
    ZUNApplicationData() = default;
    static ZUNApplicationData* _appData;
};
