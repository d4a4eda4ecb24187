// The table that says which record takes a backend answer.

#include <gtest/gtest.h>

#include "framework/BackendAnswers.h"

namespace {

// Tags are matched whole. "_user_data" begins several listed tags yet belongs to None, so a lookup
// by prefix would fail here. The "_silent" ending is not stripped in general either:
// "_leaderboard_silent" goes to Leaderboard, while "_server_time_silent" and "_daily_get_silent"
// go to None.
TEST(BackendAnswers, EachTagGoesToItsRecord) {
    struct Case {
        const char* tag;
        AnswerOwner owner;
    };
    // A tag that gains a silent form needs its own row here, since the plain row says nothing
    // about it. The empty tag must also give None.
    const Case cases[] = {
        {"_user_create", AnswerOwner::UserData},
        {"_user_create_silent", AnswerOwner::UserData},
        {"_user_bind", AnswerOwner::UserData},
        {"_user_bind_silent", AnswerOwner::UserData},
        {"_user_data_get", AnswerOwner::UserData},
        {"_user_data_get_silent", AnswerOwner::UserData},
        {"_user_data_sync", AnswerOwner::UserData},
        {"_user_data_sync_silent", AnswerOwner::UserData},
        {"_server_time", AnswerOwner::ApplicationData},
        {"_app_data_sync", AnswerOwner::ApplicationData},
        {"_leaderboard", AnswerOwner::Leaderboard},
        {"_leaderboard_silent", AnswerOwner::Leaderboard},
        {"_daily_get", AnswerOwner::Daily},
        {"_daily_submit", AnswerOwner::Daily},
        {"_daily_leaderboard", AnswerOwner::Daily},
        {"_challenge_create", AnswerOwner::Challenge},
        {"_challenge_get", AnswerOwner::Challenge},
        {"_challenge_submit", AnswerOwner::Challenge},
        // Not backend answers, or calls that are never sent silently.
        {"_net_check_urlmain", AnswerOwner::None},
        {"_server_time_silent", AnswerOwner::None},
        {"_daily_get_silent", AnswerOwner::None},
        {"_user_data", AnswerOwner::None},
        {"", AnswerOwner::None},
    };
    // The tag is printed on failure because the loop would otherwise not show which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(answerOwnerOf(c.tag), c.owner) << c.tag;
}

}  // namespace
