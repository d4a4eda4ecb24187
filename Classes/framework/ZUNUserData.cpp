/*
 * Keeps one player's record in a shared object backed by a local JSON file and reconciles it with
 * the backend's copy. Record calls leave through sendUserCall, which notes their tag, hash and
 * content; answers return through onNetworkRequestResponse, which routes them by tag. The record
 * handler compares uid, version and content to decide whether the local record stays, is merged or
 * is replaced through takeOver. _backendCopy, with its uid and version, is the base that local
 * changes are measured from, so it has to be renewed or forgotten when those move. A bind runs
 * through nonce, identity token and bind call, tied together by _bind.
 */
#include "framework/ZUNUserData.h"

#include <limits>

#include "economy/ProgressMerge.h"
#include "framework/NotificationNames.h"
#include "framework/Pref.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunJson.h"
#include "framework/ZunUtils.h"

ZUNUserData* ZUNUserData::_userData = nullptr;

namespace {

constexpr const char* kFileName = "ZUNUserData.txt";
constexpr const char* kBindFlag = "_gs_id_was_changed";
constexpr const char* kSilent = NotificationName::SilentSuffix;
constexpr const char* kSecretKey = "_user_secret";
constexpr rapidjson::SizeType kProgressCount = 71;  // progress values and task bits

// The operations by their tag (the silent form adds kSilent) and their notification names.
struct UserCall {
    const char* name;
    const char* path;
};
constexpr UserCall kCreate{NotificationName::UserCreate, "user/create"};
constexpr UserCall kBind{NotificationName::UserBind, "user/bind"};
constexpr UserCall kGet{NotificationName::UserDataGet, "user/data/get"};
constexpr UserCall kSync{NotificationName::UserDataSync, "user/data/set"};
constexpr UserCall kUserCalls[] = {kCreate, kBind, kGet, kSync};

// The silent and plain forms of a call differ in the tag alone, so the tag of an answer is enough
// to tell whether a notification is due.
std::string tagOf(const char* name, bool silent) {
    return silent ? std::string(name) + kSilent : std::string(name);
}

void notifyFinished(const char* name) {
    ZunUtils::sendNotification(NotificationCode::Finished, name);
}

// Whether a backend record carries progress that can replace the local one: a list of at least
// 71 integer values and a bits text of at least 71 characters.
bool hasWholeProgress(const rapidjson::Value& record) {
    // The record must already be a JSON object, because RapidJSON asserts when FindMember is
    // called on another type.
    auto values = record.FindMember("_user_progress_values");
    auto bits = record.FindMember("_user_progress_bits");
    if (values == record.MemberEnd() || bits == record.MemberEnd())
        return false;
    if (!values->value.IsArray() || values->value.Size() < kProgressCount)
        return false;
    // Entries beyond the first 71 are checked too, so one non-integer at any position rejects the
    // whole list.
    for (const rapidjson::Value& v : values->value.GetArray()) {
        if (!v.IsInt())
            return false;
    }
    return bits->value.IsString() && bits->value.GetStringLength() >= kProgressCount;
}

}  // namespace

ZUNUserData* ZUNUserData::getInstance() {
    if (!_userData)
        _userData = new ZUNUserData();
    return _userData;
}

ZUNUserData::ZUNUserData() {
    _leaderBoard.SetObject();
    _leaderBoardList.SetArray();
    reload();
}

// Sent calls, recent uploads and the pending bind describe the record being dropped, so they go
// with it. An identity token arriving afterwards finds no active bind and is ignored.
void ZUNUserData::reload() {
    _sentCalls.clear();
    _recentUploads.clear();
    _bind = {};
    _data.clear();
    _data.setDataFormat(ZUNLocalData::kFormatDes);
    _data.setFileName(kFileName);
    if (_data.getVersion() == 0) {
        // A record without a version gets version 0 written at once.
        _data.setVersion(0);
        _data.save();
    }
    // A record without changes to upload is what the backend holds.
    if (_data.getIsDirty())
        forgetBackendCopy();
    else
        rememberBackendCopy(localContent(), uid(), _data.getVersion());
    resetLeaderBoard();
}

int ZUNUserData::getIntForKey(const std::string& key, int defaultValue) const {
    return _data.getIntForKey(key, defaultValue);
}

void ZUNUserData::setIntForKey(const std::string& key, int value, bool encrypt) {
    // A missing key reads as 0 here, so setting 0 on a missing key stores nothing and leaves the
    // record clean.
    if (getIntForKey(key, 0) == value)
        return;
    _data.setIntForKey(key, value, encrypt);
    markChanged();
}

std::string ZUNUserData::getStringForKey(const std::string& key, bool decrypt) const {
    return _data.getStringForKey(key, decrypt);
}

void ZUNUserData::setStringForKey(const std::string& key, const std::string& value, bool encrypt) {
    // The encrypt flag is also used to read the old value, so the comparison assumes the key is
    // stored in the same form as it is about to be written.
    if (getStringForKey(key, encrypt) == value)
        return;
    _data.setStringForKey(key, value, encrypt);
    markChanged();
}

std::vector<int> ZUNUserData::getIntVectorForKey(const std::string& key) const {
    return _data.getIntVectorForKey(key);
}

std::vector<std::string> ZUNUserData::getStringVectorForKey(const std::string& key) const {
    return _data.getStringVectorForKey(key);
}

void ZUNUserData::setIntVectorForKey(const std::string& key, const std::vector<int>& value,
                                     bool encrypt) {
    _data.setIntVectorForKey(key, value, encrypt);
    markChanged();
}

void ZUNUserData::setStringVectorForKey(const std::string& key,
                                        const std::vector<std::string>& value, bool encrypt) {
    _data.setStringVectorForKey(key, value, encrypt);
    markChanged();
}

int ZUNUserData::getIntVectorForKey(const std::string& key, int index) const {
    const std::vector<int> list = getIntVectorForKey(key);
    // The sign is tested before the cast, since a negative index turned into size_t would become a
    // huge number.
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[index] : 0;
}

void ZUNUserData::setIntVectorForKey(const std::string& key, int index, int value) {
    std::vector<int> list = getIntVectorForKey(key);
    if (index < 0 || static_cast<size_t>(index) >= list.size() || list[index] == value)
        return;
    list[index] = value;
    _data.setIntVectorForKey(key, list, false);
    markChanged();
}

// With a stored list of 3, 5, adding 2 at index 1 stores and returns 7. At index 4 the read gives
// 0, the write is ignored and the result is 0.
int ZUNUserData::addToIntVectorForKey(const std::string& key, int index, int delta) {
    setIntVectorForKey(key, index, getIntVectorForKey(key, index) + delta);
    return getIntVectorForKey(key, index);
}

void ZUNUserData::markChanged() {
    _data.setIsDirty(true);
}

namespace {
// Calls without an answer kept at most (a platform that never answers cannot grow the list).
constexpr size_t kMaxSentCalls = 64;
constexpr size_t kRecentUploads = 8;
}  // namespace

void ZUNUserData::sendUserCall(const std::string& tag, const char* path,
                               const std::vector<std::string>& params,
                               const std::string& postData) {
    // The content is taken before the request leaves, so that edits made while the answer is on
    // its way can be told from what was sent.
    const std::string content = localContent();
    // One side is made a std::string so that the texts are compared and not the pointers.
    if (path == std::string(kSync.path)) {
        // The version stored is the one the upload is based on; isOwnUpload expects the accepted
        // record to come back under the next number. The ninth upload pushes out the first.
        _recentUploads.push_back({_data.getVersion(), content});
        if (_recentUploads.size() > kRecentUploads)
            _recentUploads.pop_front();
    }
    const std::string hash = sendBackendRequest(tag, path, params, postData, playerSecret());
    _sentCalls.push_back({tag, hash, content});
    if (_sentCalls.size() > kMaxSentCalls)
        _sentCalls.erase(_sentCalls.begin());
}

// Several calls with the same tag may be open at once, so the hash decides first. With calls A and
// B open under one tag, B's hash takes B; an empty or unknown hash takes A, the older one.
bool ZUNUserData::takeSentCall(const std::string& tag, const std::string& hashPrefix,
                               SentCall& out) {
    auto match = _sentCalls.end();
    for (auto it = _sentCalls.begin(); it != _sentCalls.end(); ++it) {
        if (it->tag != tag)
            continue;
        if (!hashPrefix.empty() && it->hash == hashPrefix) {
            match = it;
            break;
        }
        if (match == _sentCalls.end())
            match = it;
    }
    if (match == _sentCalls.end())
        return false;
    // The entry is moved out before the erase, which invalidates the iterator.
    out = std::move(*match);
    _sentCalls.erase(match);
    return true;
}

// The removed call is discarded. Without this its entry would stay in the list and could be
// matched to a later answer of the same tag that has no matching hash.
void ZUNUserData::endRequest(const std::string& tag, const std::string& hashPrefix) {
    SentCall ended;
    takeSentCall(tag, hashPrefix, ended);
}

bool ZUNUserData::save() {
    return _data.save();
}

bool ZUNUserData::reset() {
    return _data.reset();
}

// A uid of 0 means that the backend has not named this player yet. With a uid present nothing is
// sent, and the plain form reports completion at once.
void ZUNUserData::createUser(bool silent) {
    if (uid() == 0)
        sendUserCall(tagOf(kCreate.name, silent), kCreate.path, {"0"});
    else if (!silent)
        notifyFinished(kCreate.name);
}

void ZUNUserData::startOverAsNewPlayer() {
    // A repeated call stops here once the uid is cleared, so it does not ask for a second new
    // player.
    if (uid() == 0)
        return;
    // The uid has to be 0 before createUser runs, or that call would send nothing. Secret, version
    // and backend copy belong to the old player and are dropped with it, and the cleared identity
    // is saved before the request leaves.
    _data.setIntForKey("uid", 0, false);
    _data.setStringForKey(kSecretKey, "", false);
    _data.setVersion(0);
    forgetBackendCopy();
    markChanged();
    _data.save();
    createUser(true);
}

void ZUNUserData::bindUser(const std::string& type, const std::string& id, bool silent) {
    // A player without a secret (from before secrets) binds too: a proven bind is what hands
    // it its first secret.
    const bool wanted =
        Pref::getInstance()->getIntegerForKey(kBindFlag, 0) != 0 || playerSecret().empty();
    if (uid() == 0 || id.empty() || !wanted) {
        if (!silent)
            notifyFinished(kBind.name);
        return;
    }
    // Type and id are kept here because the bind call is sent two answers later, from
    // onIdentityToken.
    _bind = {true, silent, type, id};
    sendBackendRequest(tagOf(NotificationName::UserBindNonce, silent), "user/bind/nonce",
                       {std::to_string(uid()), type, id}, {}, playerSecret());
}

// The silent flag is read before _bind is cleared, because clearing resets it to false and a
// silent bind would then notify.
void ZUNUserData::endBind() {
    const bool silent = _bind.silent;
    _bind = {};
    if (!silent)
        notifyFinished(kBind.name);
}

void ZUNUserData::onBindNonce(int code, const std::string& body) {
    rapidjson::Document doc;
    if (!_bind.active)
        return;
    // The order of the tests matters: RapidJSON asserts when a missing member is indexed, so each
    // HasMember comes before the access it protects.
    if (code != 0 || ZUNApiService::getInstance()->checkResponseData(body, doc) != 0 ||
        !doc.HasMember("data") || !doc["data"].IsObject() || !doc["data"].HasMember("nonce") ||
        !doc["data"]["nonce"].IsString()) {
        endBind();
        return;
    }
    ZUNInterface::requestIdentityToken(doc["data"]["nonce"].GetString());
}

void ZUNUserData::onIdentityToken(int code, const std::string& token) {
    if (!_bind.active)
        return;
    // The uid is checked again because it may have been reset while the game service was preparing
    // the token.
    if (code != ZUNIdentityToken::kReady || token.empty() || uid() == 0) {
        endBind();
        return;
    }
    // The bind is copied and cleared before sending, so a second token for it is ignored. From
    // here on the answer to the bind call ends the operation, and that answer sends the
    // notification.
    const PendingBind bind = _bind;
    _bind = {};
    sendUserCall(tagOf(kBind.name, bind.silent), kBind.path,
                 {std::to_string(uid()), bind.type, bind.id}, token);
}

void ZUNUserData::getUserData(bool silent) {
    if (uid() != 0)
        sendUserCall(tagOf(kGet.name, silent), kGet.path,
                     {std::to_string(uid()), std::to_string(_data.getVersion())});
    else if (!silent)
        notifyFinished(kGet.name);
}

// The dirty flag stays set while the upload is on its way; it is cleared when an answer leads to
// takeOver. A lost answer therefore leaves the changes ready for the next sync.
void ZUNUserData::sync(bool silent) {
    if (uid() != 0 && _data.getIsDirty())
        sendUserCall(tagOf(kSync.name, silent), kSync.path,
                     {std::to_string(uid()), std::to_string(_data.getVersion())}, uploadText());
    else if (!silent)
        notifyFinished(kSync.name);
}

void ZUNUserData::getLeaderBoard(bool silent, int a, int b) {
    if (uid() == 0) {
        _leaderBoardState = LeaderBoardState::Failed;
        if (!silent)
            ZunUtils::sendNotification(NotificationCode::LeaderboardEmpty,
                                       NotificationName::Leaderboard);
        return;
    }
    // The state is set before the request goes out, so that the answer's state is the last one
    // written.
    _leaderBoardState = LeaderBoardState::Waiting;
    sendBackendRequest(tagOf(NotificationName::Leaderboard, silent), "leaderboard/get",
                       {std::to_string(uid()), std::to_string(a), std::to_string(b)}, {},
                       playerSecret());
}

void ZUNUserData::onNetworkRequestResponse(const std::string& tag, int code,
                                           const std::string& body, const std::string& hashPrefix) {
    if (tag == NotificationName::Leaderboard || tag == tagOf(NotificationName::Leaderboard, true)) {
        onLeaderBoardResponse(code, body);
        return;
    }
    if (tag == NotificationName::UserBindNonce ||
        tag == tagOf(NotificationName::UserBindNonce, true)) {
        onBindNonce(code, body);
        return;
    }
    for (const UserCall& call : kUserCalls) {
        if (tag == call.name || tag == tagOf(call.name, true)) {
            // The record is updated before the notification goes out, so listeners already read
            // the new values. The notification is sent for rejected answers as well.
            onUserResponse(tag, code, body, hashPrefix);
            if (tag == call.name)
                notifyFinished(call.name);
            return;
        }
    }
}

void ZUNUserData::onUserResponse(const std::string& tag, int code, const std::string& body,
                                 const std::string& hashPrefix) {
    // Every answer ends its request, whatever it holds.
    SentCall sent;
    // The call is taken off the list before the answer is checked, so a failed or malformed answer
    // does not leave it open.
    const bool known = takeSentCall(tag, hashPrefix, sent);
    rapidjson::Document doc;
    if (code != 0 || ZUNApiService::getInstance()->checkResponseData(body, doc) != 0 ||
        !doc.HasMember("data"))
        return;
    const rapidjson::Value& data = doc["data"];
    // A record must name its user: without a positive uid and a version from 0 to below the int
    // limit (which could never be moved on) it is not taken, so a malformed answer can never
    // replace the player's identity.
    if (!data.IsObject() || !data.HasMember("uid") || !data["uid"].IsInt() ||
        data["uid"].GetInt() <= 0 || !data.HasMember("version") || !data["version"].IsInt() ||
        data["version"].GetInt() < 0 || data["version"].GetInt() == std::numeric_limits<int>::max())
        return;

    const int version = data["version"].GetInt();
    const int backendUid = data["uid"].GetInt();
    const int localUid = uid();
    const bool differs = version != _data.getVersion() || backendUid != localUid;
    // A local uid of 0 counts as the same player, so the first record given to an unnamed device
    // can be recognised as its own. The branches below go from least to most intrusive: nothing
    // new, own upload accepted, newer record merged, record replaced. Their order matters, since a
    // later branch would also accept cases meant for an earlier one.
    const bool samePlayer = backendUid == localUid || localUid == 0;
    std::string uploaded;
    // With local version 7, an answer at version 6 or 7 for the same uid changes no progress; at
    // most its secret is kept.
    if (samePlayer && localUid != 0 && hasWholeProgress(data) && version <= _data.getVersion()) {
        // The record this one is already built on, or an older one (an answer that lands
        // late): nothing in it is new.
        keepIssuedSecret(data);
    } else if (samePlayer && hasWholeProgress(data) && isOwnUpload(data, version, uploaded)) {
        // One of this device's uploads, stored: the backend now holds it. Changes made since it
        // left stay, still dirty, for the next upload under the new version.
        rememberBackendCopy(uploaded, backendUid, version);
        // Example: an upload left at version 4, the player went on playing, and the answer says
        // version 5. The local record moves to version 5 with its newer content and stays dirty,
        // so the next upload is based on 5. Taking over the answer here would lose those later
        // changes.
        if (!sameContent(localContent(), uploaded)) {
            _data.setIntForKey("uid", backendUid, false);
            _data.setVersion(version);
            _data.save();
            keepIssuedSecret(data);
        } else if (differs) {
            rapidjson::Document record;
            record.CopyFrom(data, record.GetAllocator());
            carryPlayerSecret(data, true, record);
            takeOver(record);
        } else {
            keepIssuedSecret(data);
        }
    } else if (samePlayer && localUid != 0 && hasWholeProgress(data) &&
               (backendCopyFits() || known)) {
        // A newer record from another device.
        takeNewerRecord(data, backendCopyFits() ? _backendCopy : sent.snapshot);
    } else if (differs) {
        rapidjson::Document record;
        // Example: a new device at uid 0, version 0 gets uid 12, version 0 without progress. It
        // ends up with uid 12 and its own progress, marked for upload if that progress is
        // complete.
        if (!hasWholeProgress(data)) {
            // The backend has never received this player's progress (or holds none that can be
            // used): it lends uid and version, and the local progress stays.
            _data.setIntForKey("uid", backendUid, false);
            // Uid and version are written before toString, so the record built from that text
            // carries them into takeOver.
            _data.setVersion(version);
            parseJson(_data.toString(), record);
        } else {
            record.CopyFrom(data, record.GetAllocator());
        }
        if (record.IsObject()) {
            keepLocalIdentity(record);
            carryPlayerSecret(data, backendUid == localUid, record);
            const bool lent = !hasWholeProgress(data);
            takeOver(record);
            // What the backend holds: that record, or no progress at all yet. Progress this
            // device already holds under a lent id (a player the backend lost and made again)
            // is not on the backend yet: it goes with the next upload.
            if (lent) {
                forgetBackendCopy();
                // takeOver has cleared the dirty flag, so it must be set again afterwards, or sync
                // would skip this progress.
                if (hasWholeProgress(record)) {
                    markChanged();
                    _data.save();
                }
            } else {
                // The copy is made from the answer and not from the record just taken, which may
                // have gained a local game-service id or name that the backend lacks.
                rememberBackendCopy(contentOf(data), backendUid, version);
            }
        }
    } else {
        keepIssuedSecret(data);
    }
    // Reached only after an answer with a valid uid and version; the early returns above leave the
    // flag set, so the bind can be tried again.
    if (tag == kBind.name || tag == tagOf(kBind.name, true))
        Pref::getInstance()->setIntegerForKey(kBindFlag, 0);
}

// The base is the backend copy when that fits the local record, otherwise the content noted when
// the request left, in which case only changes made since then count as local. It can refer to
// _backendCopy itself, so it must not be used after rememberBackendCopy.
void ZUNUserData::takeNewerRecord(const rapidjson::Value& data, const std::string& base) {
    const std::string local = localContent();
    rapidjson::Document ours;
    rapidjson::Document baseRecord;
    if (!parseJson(_data.toString(), ours) || !ours.IsObject() || !parseJson(base, baseRecord))
        return;
    rapidjson::Document record;
    // Nothing to apply when nothing changed here, or when the record already holds what this
    // device has.
    const bool changedHere = !sameContent(local, base) && !sameContent(local, contentOf(data));
    if (changedHere)
        mergeRecordChanges(data, ours, baseRecord, record);
    else
        record.CopyFrom(data, record.GetAllocator());
    if (!record.IsObject())
        return;
    // Both helpers read the current local record, so they have to run before takeOver replaces it.
    keepLocalIdentity(record);
    carryPlayerSecret(data, true, record);
    takeOver(record);
    // uid() and getVersion() now return the values of the record just taken. The content comes
    // from the answer, so merged local changes still count as differences from the backend.
    rememberBackendCopy(contentOf(data), uid(), _data.getVersion());
    if (changedHere) {
        // The local changes are not on the backend yet.
        markChanged();
        // sync sends only a dirty record, hence the mark just before it. The upload already names
        // the new version as its base.
        sync(true);
    }
}

void ZUNUserData::keepLocalIdentity(rapidjson::Document& record) const {
    // The game-service identity is never lost to a record that lacks it.
    for (const char* key : {"_gs_id", "_gs_name"}) {
        const std::string value = getStringForKey(key, false);
        // The member is added only when absent, because AddMember does not look for duplicates. A
        // value the record brings itself wins over the local one.
        if (!record.HasMember(key) && !value.empty())
            record.AddMember(rapidjson::Value(key, record.GetAllocator()),
                             rapidjson::Value(value.c_str(), record.GetAllocator()),
                             record.GetAllocator());
    }
}

// Both version and content must match: an upload based on version 4 is recognised only in an
// answer with version 5 and equal values. The version alone would not do, as another device may
// have produced version 5 from the same base.
bool ZUNUserData::isOwnUpload(const rapidjson::Value& data, int version,
                              std::string& content) const {
    const std::string answered = contentOf(data);
    rapidjson::Document answeredDoc;
    parseJson(answered, answeredDoc);
    // The newest upload is tried first. Several can share a base version when the record was sent
    // again before an answer came.
    for (auto it = _recentUploads.rbegin(); it != _recentUploads.rend(); ++it) {
        if (it->version + 1 != version)
            continue;
        rapidjson::Document sentDoc;
        if (parseJson(it->content, sentDoc) && sentDoc == answeredDoc) {
            content = it->content;
            return true;
        }
    }
    return false;
}

void ZUNUserData::rememberBackendCopy(const std::string& content, int ofUid, int version) {
    _backendCopy = content;
    _backendCopyUid = ofUid;
    _backendCopyVersion = version;
    _backendCopyKnown = true;
}

// The stored uid and version may stay, since backendCopyFits tests the known flag first.
void ZUNUserData::forgetBackendCopy() {
    _backendCopy.clear();
    _backendCopyKnown = false;
}

// When uid or version has moved without the copy being renewed, differences from it would no
// longer be just the local changes.
bool ZUNUserData::backendCopyFits() const {
    return _backendCopyKnown && _backendCopyUid == uid() &&
           _backendCopyVersion == _data.getVersion();
}

// Values are compared instead of text because RapidJSON's RemoveMember may reorder the remaining
// members. If either text does not parse the result is false, so two empty texts are not the same.
bool ZUNUserData::sameContent(const std::string& a, const std::string& b) {
    rapidjson::Document first;
    rapidjson::Document second;
    return parseJson(a, first) && parseJson(b, second) && first == second;
}

// Works on a deep copy, so the caller's record keeps its members. Anything but an object gives an
// empty text.
std::string ZUNUserData::contentOf(const rapidjson::Value& record) {
    rapidjson::Document copy;
    copy.CopyFrom(record, copy.GetAllocator());
    if (!copy.IsObject())
        return {};
    // Uid, version and secret can change without any change in progress, and would make equal
    // records look different.
    for (const char* key : {"uid", "version", kSecretKey})
        copy.RemoveMember(key);
    return ZUNLocalData::serialize(copy);
}

std::string ZUNUserData::localContent() const {
    rapidjson::Document record;
    if (!parseJson(_data.toString(), record))
        return {};
    return contentOf(record);
}

std::string ZUNUserData::playerSecret() const {
    return getStringForKey(kSecretKey, false);
}

namespace {

std::string secretIn(const rapidjson::Value& data) {
    auto it = data.FindMember(kSecretKey);
    return it != data.MemberEnd() && it->value.IsString() ? it->value.GetString() : std::string();
}

}  // namespace

// A secret in the answer wins. Without one, a record of the same uid gets the local secret, while
// a record for uid 9 taken over by a device at uid 5 ends up with none.
void ZUNUserData::carryPlayerSecret(const rapidjson::Value& data, bool samePlayer,
                                    rapidjson::Document& record) const {
    std::string secret = secretIn(data);
    if (secret.empty() && samePlayer)
        secret = playerSecret();
    // Any old entry is removed first, since AddMember would put a second one beside it. The key is
    // a constant and can be referenced, but the value is copied into the record because the local
    // string ends with this method.
    record.RemoveMember(kSecretKey);
    if (!secret.empty())
        record.AddMember(rapidjson::StringRef(kSecretKey),
                         rapidjson::Value(secret.c_str(), record.GetAllocator()),
                         record.GetAllocator());
}

void ZUNUserData::keepIssuedSecret(const rapidjson::Value& data) {
    std::string secret = secretIn(data);
    // An answer without a secret does not erase the stored one, and an unchanged secret causes no
    // write.
    if (secret.empty() || secret == playerSecret())
        return;
    // Not a change of the player's progress: the record is not marked dirty.
    _data.setStringForKey(kSecretKey, secret, false);
    _data.save();
}

std::string ZUNUserData::uploadText() const {
    rapidjson::Document record;
    if (!parseJson(_data.toString(), record) || !record.IsObject())
        return _data.toString();
    record.RemoveMember(kSecretKey);
    return ZUNLocalData::serialize(record);
}

void ZUNUserData::takeOver(const rapidjson::Value& record) {
    // A text that cannot be loaded ends the method before the save and leaves the dirty flag as it
    // was.
    if (!_data.loadFromString(ZUNLocalData::serialize(record)))
        return;
    _data.save();
    _data.setIsDirty(false);
}

void ZUNUserData::onLeaderBoardResponse(int code, const std::string& body) {
    // The answer is parsed straight into _leaderBoard, which is what checkLeaderBoard then
    // examines. On a failure code nothing is parsed and the old content is not consulted.
    const bool valid =
        code == 0 && ZUNApiService::getInstance()->checkResponseData(body, _leaderBoard) == 0;
    if (valid && checkLeaderBoard()) {
        // A deep copy with the list's own allocator keeps the entries valid when _leaderBoard is
        // parsed into again.
        _leaderBoardList.CopyFrom(_leaderBoard["data"]["list"], _leaderBoardList.GetAllocator());
        _leaderBoardState = LeaderBoardState::Answered;
        ZunUtils::sendNotification(NotificationCode::LeaderboardFilled,
                                   NotificationName::Leaderboard);
        return;
    }
    // A well-formed answer whose list is empty still is an answer: nobody else is ranked.
    const bool emptyList =
        valid && _leaderBoard.HasMember("data") && _leaderBoard["data"].IsObject() &&
        _leaderBoard["data"].HasMember("list") && _leaderBoard["data"]["list"].IsArray();
    // The reset comes after emptyList is worked out, because it wipes the answer, and before the
    // state is set, because it puts the state back to None.
    resetLeaderBoard();
    _leaderBoardState = emptyList ? LeaderBoardState::Answered : LeaderBoardState::Failed;
    ZunUtils::sendNotification(NotificationCode::LeaderboardEmpty, NotificationName::Leaderboard);
}

// Each level is checked before the next is read, so the empty object left by resetLeaderBoard
// simply gives false.
bool ZUNUserData::checkLeaderBoard() const {
    if (!_leaderBoard.IsObject())
        return false;
    auto data = _leaderBoard.FindMember("data");
    if (data == _leaderBoard.MemberEnd() || !data->value.IsObject())
        return false;
    auto list = data->value.FindMember("list");
    return list != data->value.MemberEnd() && list->value.IsArray() && !list->value.Empty();
}

void ZUNUserData::resetLeaderBoard() {
    _leaderBoard.SetObject();
    _leaderBoardList.SetArray();
    _leaderBoardState = LeaderBoardState::None;
}
