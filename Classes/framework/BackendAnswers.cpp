/*
 * Finds the owner of an answer by comparing its tag with each row of a constant table, and gives
 * None when no row matches. A new backend call needs a row here, or its answers have no owner.
 */
#include "framework/BackendAnswers.h"

#include "framework/NotificationNames.h"

namespace {

struct AnswerRoute {
    const char* tag;
    AnswerOwner owner;
    bool silentToo;  // the same call sent silently answers under tag + "_silent"
};

constexpr AnswerRoute kRoutes[] = {
    {NotificationName::UserCreate, AnswerOwner::UserData, true},
    {NotificationName::UserBind, AnswerOwner::UserData, true},
    {NotificationName::UserBindNonce, AnswerOwner::UserData, true},
    {NotificationName::UserDataGet, AnswerOwner::UserData, true},
    {NotificationName::UserDataSync, AnswerOwner::UserData, true},
    {NotificationName::ServerTime, AnswerOwner::ApplicationData, false},
    {NotificationName::AppDataSync, AnswerOwner::ApplicationData, false},
    {NotificationName::Leaderboard, AnswerOwner::Leaderboard, true},
    {NotificationName::DailyGet, AnswerOwner::Daily, false},
    {NotificationName::DailySubmit, AnswerOwner::Daily, false},
    {NotificationName::DailyLeaderboard, AnswerOwner::Daily, false},
    {NotificationName::ChallengeCreate, AnswerOwner::Challenge, false},
    {NotificationName::ChallengeGet, AnswerOwner::Challenge, false},
    {NotificationName::ChallengeSubmit, AnswerOwner::Challenge, false},
};

}  // namespace

// Whole tags are compared, so "_daily_leaderboard" never matches the "_leaderboard" row.
// "_user_create_silent" gives UserData through the suffix, while "_daily_get_silent" gives None
// because that row has silentToo false.
AnswerOwner answerOwnerOf(const std::string& tag) {
    for (const AnswerRoute& route : kRoutes) {
        if (tag == route.tag ||
            (route.silentToo && tag == std::string(route.tag) + NotificationName::SilentSuffix))
            return route.owner;
    }
    return AnswerOwner::None;
}
