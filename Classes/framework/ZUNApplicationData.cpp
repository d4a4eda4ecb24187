/*
 * Keeps a backend-published record in two forms: _data, which is stored on disk, and _record, a
 * parsed copy that serves the options, messages and release lookups. Requests leave through
 * sendBackendRequest, and their answers come back by tag through onNetworkRequestResponse. A sync
 * answer may replace _data, which is then saved and parsed again into _record before the outcome
 * is chosen and announced. Whatever changes _data has to call refreshRecord afterwards, or the two
 * forms disagree.
 */
#include "framework/ZUNApplicationData.h"

#include <cstdlib>

#include "framework/NotificationNames.h"
#include "framework/ZUNApiService.h"
#include "framework/ZUNBackendRequest.h"
#include "framework/ZUNInterface.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"
#include "framework/ZunUtils.h"

ZUNApplicationData* ZUNApplicationData::_appData = nullptr;

namespace {
constexpr const char* kFileName = "ZUNApplicationData.txt";

// One shared null lets getMessages return a reference, and option a pointer, even when the member
// is absent.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value value;
    return value;
}
}  // namespace

ZUNApplicationData* ZUNApplicationData::getInstance() {
    if (!_appData)
        _appData = new ZUNApplicationData();
    return _appData;
}

ZUNApplicationData::ZUNApplicationData() {
    reload();
}

// The format and file name are set again after the clear, and refreshRecord comes last because it
// copies whatever _data holds by then.
void ZUNApplicationData::reload() {
    _data.clear();
    _data.setDataFormat(ZUNLocalData::kFormatPlain);
    _data.setFileName(kFileName);
    refreshRecord();
}

// Text that does not parse, or whose root is not an object, becomes an empty object, so the
// FindMember and HasMember calls elsewhere need no type check. Parsing replaces the old tree, so a
// reference from getMessages must not be kept across this call.
void ZUNApplicationData::refreshRecord() {
    if (!parseJson(_data.toString(), _record) || !_record.IsObject())
        _record.SetObject();
}

void ZUNApplicationData::getTime() {
    sendBackendRequest(NotificationName::ServerTime, "application/time/get", {});
}

// The parameter order is part of the call: app version first, then the record's version, which is
// 0 while nothing is stored.
void ZUNApplicationData::sync() {
    sendBackendRequest(NotificationName::AppDataSync, "application/data/get",
                       {std::to_string(ZunConfig::getInstance()->getAppVersion()),
                        std::to_string(getIntForKey("version", 0))});
}

// Goes straight to the platform side instead of through sendBackendRequest, so the call is not
// queued among the sent requests. The returned 0 says nothing about reachability; that arrives
// later under the tag.
int ZUNApplicationData::checkApiStatus(const std::string& suffix) {
    const std::string tag = std::string(NotificationName::NetCheckUrl) + suffix;
    const std::string url = ZunConfig::getInstance()->getApiUrl() + "/hello";
    ZUNInterface::request(tag.c_str(), url.c_str(), "", "", "", "",
                          ZUNRequest::kOptionReachability);
    return 0;
}

void ZUNApplicationData::onNetworkRequestResponse(const std::string& tag, int code,
                                                  const std::string& body) {
    if (tag == NotificationName::AppDataSync)
        onSyncResponse(code, body);
    else if (tag == NotificationName::ServerTime)
        onTimeResponse(code, body);
}

// A zero from checkResponseData also proves that doc is an object, which makes the member lookup
// after it valid.
void ZUNApplicationData::onSyncResponse(int code, const std::string& body) {
    rapidjson::Document doc;
    if (code == 0 && ZUNApiService::getInstance()->checkResponseData(body, doc) == 0 &&
        doc.HasMember("data")) {
        const rapidjson::Value& data = doc["data"];
        // Only an object can be the record; anything else is ignored like a failed request.
        if (data.IsObject()) {
            // A missing or non-integer version counts as 0, so such an answer leaves a stored
            // record without a version untouched.
            const int version =
                data.HasMember("version") && data["version"].IsInt() ? data["version"].GetInt() : 0;
            // Any difference replaces the record, not just a higher number: with 7 stored, an
            // answer of version 5 is taken too.
            if (version != getIntForKey("version", 0)) {
                if (_data.loadFromString(ZUNLocalData::serialize(data))) {
                    _data.save();
                    // Must run before syncOutcome below, which reads the maintenance flag from
                    // _data but the releases from _record.
                    refreshRecord();
                }
            }
        }
    }
    ZunUtils::sendNotification(NotificationCode::Finished, syncOutcome());
}

// Maintenance wins over a new release, and a plain finished sync is reported when neither applies.
const char* ZUNApplicationData::syncOutcome() const {
    if (getIntForKey("maintenance", 0) != 0)
        return NotificationName::ServerMaintenance;
    auto releases = _record.FindMember("new_release");
    if (releases != _record.MemberEnd() && releases->value.IsObject()) {
        // Releases are keyed by the store type in decimal, so store type 2 looks up the member
        // "2".
        const std::string store = std::to_string(ZunConfig::getInstance()->getStoreType());
        auto newest = releases->value.FindMember(store.c_str());
        if (newest != releases->value.MemberEnd() && newest->value.IsNumber()) {
            // Both sides are narrowed to float so that equal versions compare equal: 1.2 from JSON
            // against the text "1.2" is no new release, while 1.3 is. strtod stops at a second
            // dot, so "1.2.3" counts as 1.2.
            const float available = static_cast<float>(newest->value.GetDouble());
            const float running = static_cast<float>(
                std::strtod(ZunConfig::getInstance()->getAppReleaseVersion().c_str(), nullptr));
            if (available > running)
                return NotificationName::NewReleaseIsAvailable;
        }
    }
    return NotificationName::AppDataSync;
}

void ZUNApplicationData::onTimeResponse(int code, const std::string& body) {
    if (code != 0) {
        ZunUtils::sendNotification(NotificationCode::NoServerTime, NotificationName::ServerTime);
        return;
    }
    rapidjson::Document doc;
    if (ZUNApiService::getInstance()->checkResponseData(body, doc) != 0) {
        ZunUtils::sendNotification(NotificationCode::NoServerTime, NotificationName::ServerTime);
        return;
    }
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsObject())
        return;
    auto time = data->value.FindMember("time");
    if (time == data->value.MemberEnd())
        return;
    // A clock that is not a positive integer is no clock: reported like a failed request.
    const int seconds = time->value.IsInt() && time->value.GetInt() > 0
                            ? time->value.GetInt()
                            : NotificationCode::NoServerTime;
    // The notification's code carries the clock value itself, so listeners tell a time from a
    // failure by comparing it with NoServerTime.
    ZunUtils::sendNotification(seconds, NotificationName::ServerTime);
}

bool ZUNApplicationData::checkMessages() const {
    return _record.HasMember("messages");
}

const rapidjson::Value& ZUNApplicationData::getMessages() const {
    auto it = _record.FindMember("messages");
    return it == _record.MemberEnd() ? nullValue() : it->value;
}

// Returns nullptr when there is no "options" object, but the shared null value when just the named
// member is missing. Callers must check the pointer first; the null value then fails their type
// tests and gives the same default.
const rapidjson::Value* ZUNApplicationData::option(const std::string& name) const {
    auto options = _record.FindMember("options");
    if (options == _record.MemberEnd() || !options->value.IsObject())
        return nullptr;
    auto it = options->value.FindMember(name.c_str());
    return it == options->value.MemberEnd() ? &nullValue() : &it->value;
}

// A result of -1 can also be a stored -1, so it does not prove that the option is absent.
int ZUNApplicationData::getOption(const std::string& name) const {
    const rapidjson::Value* v = option(name);
    if (v == nullptr)
        return -1;
    if (v->IsString())
        return ZunUtils::toNumber<int>(v->GetString());
    if (v->IsInt())
        return v->GetInt();
    return -1;
}

// Clearing first means a missing or unsuitable option never leaves the caller's earlier text in
// place.
void ZUNApplicationData::getOption(const std::string& name, std::string& out) const {
    out.clear();
    const rapidjson::Value* v = option(name);
    if (v == nullptr)
        return;
    if (v->IsString())
        out = v->GetString();
    else if (v->IsInt())
        out = std::to_string(v->GetInt());
}

// Skipped elements leave no gap, so positions in out can differ from those in the JSON array.
void ZUNApplicationData::getOption(const std::string& name, std::vector<int>& out) const {
    out.clear();
    const rapidjson::Value* v = option(name);
    if (v == nullptr || !v->IsArray())
        return;
    for (const rapidjson::Value& e : v->GetArray()) {
        if (e.IsString())
            out.push_back(ZunUtils::toNumber<int>(e.GetString()));
        else if (e.IsInt())
            out.push_back(e.GetInt());
    }
}

// For example, ["a", 4, true] gives "a" and "4".
void ZUNApplicationData::getOption(const std::string& name, std::vector<std::string>& out) const {
    out.clear();
    const rapidjson::Value* v = option(name);
    if (v == nullptr || !v->IsArray())
        return;
    for (const rapidjson::Value& e : v->GetArray()) {
        if (e.IsString())
            out.emplace_back(e.GetString());
        else if (e.IsInt())
            out.push_back(std::to_string(e.GetInt()));
    }
}

int ZUNApplicationData::getIntForKey(const std::string& key, int defaultValue) const {
    return _data.getIntForKey(key, defaultValue);
}

std::string ZUNApplicationData::getStringForKey(const std::string& key, bool decrypt) const {
    return _data.getStringForKey(key, decrypt);
}

std::vector<std::string> ZUNApplicationData::getStringVectorForKey(const std::string& key) const {
    return _data.getStringVectorForKey(key);
}

// Writes _data alone and does not parse it again, so edits made through getLocalData do not reach
// the option and message reads by this call.
bool ZUNApplicationData::save() {
    return _data.save();
}

void ZUNApplicationData::logEventViewedContent(const std::string& name) {
    rapidjson::Document params(rapidjson::kObjectType);
    const std::string value = name + "_page";
    // The value is copied into the document's allocator, while the literal key is only referenced.
    // A name of "shop" is logged as "shop_page".
    params.AddMember("ParameterNameContentType",
                     rapidjson::Value(value.c_str(), params.GetAllocator()), params.GetAllocator());
    ZUNInterface::logEvent("NameViewedContent", ZUNLocalData::serialize(params).c_str());
}
