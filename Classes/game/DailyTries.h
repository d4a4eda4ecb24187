#pragma once

#include <cstdint>
#include <string>

#include "game/DailyRules.h"

// The player's daily tries: one scored try a day, later tries that day are practice. Days are
// UTC days; the last scored day is kept, so a device clock moved back never re-opens a day
// (and one moved forward only uses up that later day early: the backend ranks only its own
// today). The streak counts scored days played one after the other.
struct DailyTryRecord {
    int64_t lastScoredDay = -1;
    int64_t streakDay = -1;  // last day counted into the streak
    int streak = 0;
};

// The record in the engine's key-value store.
DailyTryRecord loadDailyTryRecord();
void saveDailyTryRecord(const DailyTryRecord& record);

// Takes the scored try of `day` when no try of that day or a later one was scored yet, and
// keeps the day as scored; false when the try is practice.
bool claimScoredTry(DailyTryRecord& record, int64_t day);

// Takes the scored try of `day` from the stored record and keeps it. Once the backend's day is
// known (backendToday >= 0), scored days later than it are not trusted: they were taken with the
// device's clock set ahead, and block nothing.
bool claimStoredScoredTry(int64_t day, int64_t backendToday);

// Counts a finished scored game of `day` into the streak: one more after the day before,
// otherwise a new streak of one.
void countStreakDay(DailyTryRecord& record, int64_t day);

// The streak as it stands on `today`: 0 once a whole day has been missed.
int streakOn(const DailyTryRecord& record, int64_t today);

// Today's UTC day: from the backend's clock when it is known, else from the device's clock.
int64_t dailyToday();

// The board of a "daily/get" answer. False when the answer is not a success, misses a member,
// names a mode other than one of the three difficulties on the 5 x 6 board, or a card set this
// installation has no sheet for: the caller then deals from the date itself.
bool readDailyBoard(const std::string& answer, DailyBoard& out);

// A scored result on its way to the backend. It is kept until the backend has answered it, so
// a game played without a connection (or before the player had an id) still counts when the
// connection is back the same day.
struct DailySubmission {
    int64_t day = -1;
    DailyPlay play;
};

void savePendingDailySubmission(const DailySubmission& submission);
// False when no result waits.
bool loadPendingDailySubmission(DailySubmission& out);
// Sends the result as "daily/submit" under the tag "_daily_submit".
void sendDailySubmission(int uid, const DailySubmission& submission);
void clearPendingDailySubmission();

// What an answer to "daily/submit" does with the waiting result. Taken: the backend ranked it.
// Refused: the backend's own verified answer refuses the result itself (a client error other
// than "too many requests"). Anything else (a server error, a gateway's page, maintenance, no
// connection, an answer that does not verify) leaves it waiting to be sent again.
enum class DailySubmitOutcome { Taken, Refused, Retry };
DailySubmitOutcome dailySubmitOutcome(int answerCode, const std::string& body, bool verified);
// Forgets the waiting result once an answer is final (taken or refused).
void settlePendingDailySubmission(DailySubmitOutcome outcome);
// Seconds to wait before sending again after `failures` answers that left it waiting: 5, 10,
// 20 ... at most 300.
int dailyRetryWait(int failures);
// Whether a result of `day` can still be ranked at `now` (Unix seconds): until an hour after
// that day has ended, the time a game started before midnight is given.
bool dailySubmissionOpen(int64_t day, int64_t now);
