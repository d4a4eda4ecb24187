#pragma once

// The player's record: one encrypted local data file ("ZUNUserData.txt", data format 1),
// mirrored to the backend. The class creates the backend user, binds it to the game-service
// account, fetches and uploads the record, decides whose copy wins when the two differ, and
// keeps the last leaderboard fetched (in memory only).
//
// Dirty flag: every setter that stores a value marks the record dirty; only taking over a
// backend record clears it. sync uploads only a dirty record.
// Answers: the record remembers what the backend holds (the record it last took over or saw
// accepted) and each upload it sent. An answer that is one of its own uploads accepted moves the
// version on and keeps the changes made since; an answer no newer than the local version has
// nothing to give; a newer record from elsewhere (another device) is taken with the local
// changes since the backend's copy applied on top (economy/ProgressMerge), and uploaded.
// Bind flag: the key-value store integer "_gs_id_was_changed"; bindUser calls the backend only
// while it is non-zero, and a successful bind answer resets it to 0.
// Main thread only.

#include <rapidjson/document.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "framework/ZUNLocalData.h"

class ZUNUserData {
public:
    static ZUNUserData* getInstance();

    int getIntForKey(const std::string& key, int defaultValue) const;
    // Stores and marks dirty only when the value differs from getIntForKey(key, 0).
    void setIntForKey(const std::string& key, int value, bool encrypt);
    std::string getStringForKey(const std::string& key, bool decrypt) const;
    // Stores and marks dirty only when the value differs from getStringForKey(key, encrypt).
    void setStringForKey(const std::string& key, const std::string& value, bool encrypt);
    std::vector<int> getIntVectorForKey(const std::string& key) const;
    std::vector<std::string> getStringVectorForKey(const std::string& key) const;
    // Store the list and mark dirty, changed or not.
    void setIntVectorForKey(const std::string& key, const std::vector<int>& value, bool encrypt);
    void setStringVectorForKey(const std::string& key, const std::vector<std::string>& value,
                               bool encrypt);
    // One element; 0 when the list is shorter (or index is negative).
    int getIntVectorForKey(const std::string& key, int index) const;
    // Replaces one element (list stored unencrypted, marked dirty) when it differs. An index
    // outside the stored list changes nothing: the list is never grown by one element.
    void setIntVectorForKey(const std::string& key, int index, int value);
    // Adds delta to one element; returns the element as stored afterwards.
    int addToIntVectorForKey(const std::string& key, int index, int delta);

    bool save();
    // Empty record with "version" 0, saved.
    bool reset();
    void dump() const {}

    // Backend operations; each non-silent one ends in exactly one notification of its name
    // (code 2), at once when it has nothing to ask the backend.
    void createUser(bool silent);
    // The backend answered, signed, that it holds no player of this id: the progress stays on
    // the device, unsent, and goes to the new player user/create makes (asked at once).
    void startOverAsNewPlayer();
    void bindUser(const std::string& type, const std::string& id, bool silent);
    void getUserData(bool silent);
    void sync(bool silent);
    // Leaderboard around trophies a and second value b; ends in "_leaderboard" -145 or -146.
    void getLeaderBoard(bool silent, int a, int b);

    // Answers of the ten tags above and of the bind's nonce; other tags are ignored. hashPrefix
    // (the prefix the backend signed the answer with) tells which request of that tag is
    // answered.
    void onNetworkRequestResponse(const std::string& tag, int code, const std::string& body,
                                  const std::string& hashPrefix = {});
    // Ends the request of a user tag whose answer is handled elsewhere (maintenance).
    void endRequest(const std::string& tag, const std::string& hashPrefix);
    // The game service's identity token for the bind under way (ZUNIdentityToken's codes).
    void onIdentityToken(int code, const std::string& token);

    // The "list" array of the last leaderboard fetched (an empty array when there is none).
    const rapidjson::Document& getLeaderBoard() const { return _leaderBoardList; }
    // The last leaderboard answer has a non-empty "data"."list".
    bool checkLeaderBoard() const;
    // Forgets the leaderboard, so the next profile view fetches it anew.
    void resetLeaderBoard();
    // Where the last leaderboard request stands. Answered covers an empty list too: the backend
    // lists the other players only, so a player alone on the board gets no entries.
    enum class LeaderBoardState { None, Waiting, Answered, Failed };
    LeaderBoardState getLeaderBoardState() const { return _leaderBoardState; }

    ZUNLocalData& getLocalData() { return _data; }

    // The player's secret from the backend ("_user_secret"), which signs every call about the
    // player; empty before the backend gave one.
    std::string playerSecret() const;

    // Forgets the loaded record and reads the file again (a new writable directory in tests).
    void reload();

private:
    // A user call waiting for its answer.
    struct SentCall {
        std::string tag;
        std::string hash;      // the request hash, which the answer carries as its prefix
        std::string snapshot;  // the record's content when it left
    };
    // An upload, kept for a while after it left so that its record is known when it comes back.
    struct SentUpload {
        int version = 0;  // the version it was based on
        std::string content;
    };

    ZUNUserData();
    // Sends one user call and remembers it until its answer.
    void sendUserCall(const std::string& tag, const char* path,
                      const std::vector<std::string>& params, const std::string& postData = "");
    // Removes and returns the call this answer ends: the one of that tag with that hash, else
    // the oldest of that tag. False when there is none.
    bool takeSentCall(const std::string& tag, const std::string& hashPrefix, SentCall& out);
    void markChanged();
    void onUserResponse(const std::string& tag, int code, const std::string& body,
                        const std::string& hashPrefix);
    // A newer record of the same player from elsewhere: the local changes since base go on top
    // of it; the result stays dirty and is uploaded.
    void takeNewerRecord(const rapidjson::Value& data, const std::string& base);
    // Adds the local game-service id and name to a record about to be taken that lacks them.
    void keepLocalIdentity(rapidjson::Document& record) const;
    // Whether data is the record one of the recent uploads became.
    bool isOwnUpload(const rapidjson::Value& data, int version, std::string& content) const;
    // The record as the backend keeps it: without uid, version and secret, as compact text.
    static std::string contentOf(const rapidjson::Value& record);
    // The same JSON values, whatever the order of their members.
    static bool sameContent(const std::string& a, const std::string& b);
    std::string localContent() const;
    void rememberBackendCopy(const std::string& content, int ofUid, int version);
    void forgetBackendCopy();
    // The backend's copy is known and is the one the local record's uid and version name.
    bool backendCopyFits() const;
    void onLeaderBoardResponse(int code, const std::string& body);
    // A bind asks the backend for a nonce, the game service for a token over it, then binds
    // with the token; a failed step ends the bind (with its notification unless silent).
    void onBindNonce(int code, const std::string& body);
    void endBind();
    struct PendingBind {
        bool active = false;
        bool silent = false;
        std::string type;
        std::string id;
    };
    PendingBind _bind;
    // Replaces the whole record by record, saves it and clears the dirty flag.
    void takeOver(const rapidjson::Value& record);
    int uid() const { return getIntForKey("uid", 0); }

    // Sets the secret of a record about to be taken over: the one the answer hands out, else
    // the local one when the record is the same player's, never another player's.
    void carryPlayerSecret(const rapidjson::Value& data, bool samePlayer,
                           rapidjson::Document& record) const;
    // Keeps a secret handed out with an answer that is not taken over.
    void keepIssuedSecret(const rapidjson::Value& data);
    // The record as uploaded: everything but the secret, which only signs.
    std::string uploadText() const;

    static ZUNUserData* _userData;
    ZUNLocalData _data;
    std::vector<SentCall> _sentCalls;       // oldest first
    std::deque<SentUpload> _recentUploads;  // the last few, oldest first
    // The backend's copy of the record (contentOf) as last known; unknown after a start with
    // changes not yet uploaded.
    std::string _backendCopy;
    bool _backendCopyKnown = false;
    int _backendCopyUid = 0;
    int _backendCopyVersion = 0;
    rapidjson::Document _leaderBoard;      // the last leaderboard answer, or an empty object
    rapidjson::Document _leaderBoardList;  // its "list", or an empty array
    LeaderBoardState _leaderBoardState = LeaderBoardState::None;
};
