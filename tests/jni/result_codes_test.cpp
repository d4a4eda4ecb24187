// The Java platform class repeats the result codes of the game's table: every code it names
// has the table's value.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "framework/ResultCodes.h"

namespace {

// Loads the whole file into one string and collects the constants by name. A file that can't be
// opened gives an empty map rather than an error, so the test checks for that before comparing.
std::map<std::string, int> javaCodes() {
    std::ifstream file(PAWPAIRS_JAVA_HOST);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    std::map<std::string, int> codes;
    // Group 1 is the name and group 2 the signed decimal value: "static final int A_B = -12;" is
    // stored as A_B with -12. A constant is read only in this form, with single spaces and a name
    // of capitals and underscores.
    const std::regex constant(R"(static final int ([A-Z_]+) = (-?[0-9]+);)");
    // The iterator refers to both source and constant, so they must outlive the loop.
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it)
        codes[(*it)[1]] = std::stoi((*it)[2]);
    return codes;
}

TEST(ResultCodes, TheJavaPlatformClassUsesTheGamesValues) {
    // Keyed by name, not value, because OK and FILE_OK share one code.
    const std::map<std::string, int> expected = {
        {"OK", ResultCode::Ok},
        {"MAINTENANCE", ResultCode::Maintenance},
        {"HTTP_STATUS", ResultCode::HttpStatus},
        {"HOST_NOT_FOUND", ResultCode::HostNotFound},
        {"CONNECT_FAILED", ResultCode::ConnectFailed},
        {"TIMED_OUT", ResultCode::TimedOut},
        {"TRANSFER_FAILED", ResultCode::TransferFailed},
        {"BAD_REQUEST", ResultCode::BadRequest},
        {"STORE_UNAVAILABLE", ResultCode::StoreUnavailable},
        {"STORE_PRODUCTS", ResultCode::StoreProducts},
        {"STORE_PURCHASED", ResultCode::Purchased},
        {"STORE_FAILED", ResultCode::PurchaseFailed},
        {"SIGNED_IN", ResultCode::SignedIn},
        {"FILE_OK", ResultCode::Ok},
        {"FILE_NOT_FOUND", ResultCode::FileNotFound},
        {"FILE_UNREADABLE", ResultCode::FileUnreadable},
        {"FILE_EXTRACT_FAILED", ResultCode::FileExtractFailed},
    };
    const std::map<std::string, int> java = javaCodes();
    ASSERT_FALSE(java.empty()) << "no constants read from " << PAWPAIRS_JAVA_HOST;
    for (const auto& [name, value] : expected) {
        auto it = java.find(name);
        // Ends the test on a missing name, since the next line dereferences the iterator.
        ASSERT_NE(it, java.end()) << name;
        EXPECT_EQ(it->second, value) << name;
    }
    // A code the Java class adds must be added to the table (and here) as well.
    for (const auto& [name, value] : java)
        EXPECT_TRUE(expected.count(name)) << name << " = " << value << " is not in the table";
}

}  // namespace
