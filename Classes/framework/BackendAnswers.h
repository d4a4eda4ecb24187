#pragma once

// Which record takes a backend answer, by the tag its request was sent under: one table for
// the main scene's routing of answers. Every backend answer is signed and checked before it is
// handed on; any other tag (network checks, files) is none of these.

#include <string>

enum class AnswerOwner {
    None,             // not an answer of the backend
    UserData,         // the user record (create, bind, get, sync; silent or not)
    ApplicationData,  // the application record (time, application data)
    Leaderboard,      // the user record's leaderboard (silent or not)
    Daily,            // the daily board's screens (board, submission, ranking)
    Challenge,        // the friend challenge's screens (make, look up, submit)
};

AnswerOwner answerOwnerOf(const std::string& tag);
