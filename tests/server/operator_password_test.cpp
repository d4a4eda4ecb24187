// The operator password's stored form: a salted PBKDF2-HMAC-SHA-256 hash that only the right
// password matches.

#include <gtest/gtest.h>

#include <string>

#include "server/core/OperatorPassword.h"

namespace {

constexpr int kFast = 1000;  // iterations for tests that hash many times

TEST(OperatorPassword, OnlyTheRightPasswordMatches) {
    const std::string stored = server::hashPassword("correct horse battery", kFast);
    ASSERT_FALSE(stored.empty());
    struct Case {
        const char* given;
        bool matches;
    } cases[] = {
        {"correct horse battery", true},
        {"correct horse batter", false},
        {"correct horse battery\n", false},
        {"Correct horse battery", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::verifyPassword(c.given, stored), c.matches) << c.given;
}

TEST(OperatorPassword, StoredFormIsSaltedAndHoldsNoPassword) {
    const std::string a = server::hashPassword("same password here");
    const std::string b = server::hashPassword("same password here");
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_EQ(a.rfind("pbkdf2-sha256$600000$", 0), 0u) << a;
    EXPECT_EQ(a.find("same password"), std::string::npos);
    EXPECT_TRUE(server::verifyPassword("same password here", a));
    EXPECT_TRUE(server::verifyPassword("same password here", b));
}

// The published PBKDF2-HMAC-SHA-256 vector (P "passwd", S "salt", one iteration) in the stored
// form: the hash is the standard one, not a look-alike.
TEST(OperatorPassword, KnownVectorVerifies) {
    const std::string stored =
        "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    EXPECT_TRUE(server::verifyPassword("passwd", stored));
    EXPECT_FALSE(server::verifyPassword("passwe", stored));
}

TEST(OperatorPassword, MalformedStoredFormsMatchNothing) {
    const std::string good = server::hashPassword("password12", kFast);
    const std::string hash = good.substr(good.rfind('$') + 1);
    const std::string salt = good.substr(good.find('$', 14) + 1, 32);
    const std::string cases[] = {
        "",
        "password12",
        "sha1$1000$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
        "pbkdf2-sha256$1000$$" + hash,
        "pbkdf2-sha256$1000$" + salt + "$" + hash.substr(2),
        "pbkdf2-sha256$1000$" + salt + "$" + hash + "$",
        "pbkdf2-sha256$1000$zz" + salt.substr(2) + "$" + hash,
    };
    ASSERT_TRUE(server::verifyPassword("password12", good));
    for (const std::string& stored : cases)
        EXPECT_FALSE(server::verifyPassword("password12", stored)) << stored;
}

}  // namespace
