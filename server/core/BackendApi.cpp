/*
 * Turns one request of the game into a signed JSON answer. handle times the call and passes it to
 * route, which checks method, path and request hash, parses the call and picks the method that
 * serves it. Those methods work on the storage and answer through success or failure, which both
 * end in sign. Calls that act for a player also compare the player's own signature, read once by
 * readPlayerProof, with the secret stored for that player. The prefix that ties an answer to its
 * request is settled before any of these methods runs and is handed through all of them.
 */
#include "server/core/BackendApi.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

#include "server/core/ApplicationRecord.h"
#include "server/core/ChallengeApi.h"
#include "server/core/ConstantTime.h"
#include "server/core/DailyApi.h"
#include "server/core/Hmac.h"
#include "server/core/Json.h"
#include "server/core/Random.h"
#include "server/core/RequestTarget.h"
#include "server/core/UserRecord.h"

namespace server {

namespace {

constexpr int kTopEntries = 3;
constexpr int kWindowEntries = 10;
constexpr size_t kMaxBindTypeBytes = 32;
constexpr size_t kMaxBindIdBytes = 128;

// Game-service kinds are short lower-case words ("gs").
bool isBindType(const std::string& type) {
    if (type.empty() || type.size() > kMaxBindTypeBytes)
        return false;
    // The narrow character set also matters to bindNonceMac, which joins its fields with line
    // breaks: a type cannot contain one, so two different sets of fields cannot give the same
    // text.
    for (char c : type) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Game-service player ids are printable ASCII without spaces.
bool isBindId(const std::string& id) {
    if (id.empty() || id.size() > kMaxBindIdBytes)
        return false;
    // Bytes above 0x7f are refused whether char is signed or not: they are either negative, and so
    // below 0x21, or above 0x7e. Line breaks fall below 0x21, which keeps the fields of
    // bindNonceMac apart.
    for (char c : id) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

// The player a call names first, as a key for the rate limits ("12" for "012").
std::string playerKey(const ParsedCall& call) {
    int uid = 0;
    // A call without a readable number gets the empty key, so such calls share one key in the
    // limiter.
    if (call.params.empty() || !parseDecimalInt(call.params[0], uid))
        return {};
    return std::to_string(uid);
}

int statusFor(int error) {
    // Error codes are negated HTTP statuses, so -404 is answered as 404. Zero or a positive code
    // has no status of its own and becomes 500.
    return error < 0 ? -error : 500;
}

}  // namespace

ApiResponse BackendApi::sign(int status, std::string body, std::string prefix) const {
    ApiResponse response;
    response.status = status;
    // The hash has to be taken before the two moves below, which empty prefix and body. The
    // receiver can repeat it from hashPrefix followed by the body, byte for byte, so the body must
    // not be reformatted after this.
    response.hash = hmacSha1Hex(_keys.secretKey, prefix + body);
    response.hashPrefix = std::move(prefix);
    response.body = std::move(body);
    return response;
}

ApiResponse BackendApi::success(const std::string& dataJson, const std::string& prefix,
                                const std::string& message) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.Int(0);
    if (!message.empty()) {
        writer.Key("message");
        writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    }
    writer.Key("data");
    // The text is inserted as it is, without a check or escaping, so callers must pass a complete
    // JSON object. With {"status":"ok"} and no message the body becomes
    // {"error":0,"data":{"status":"ok"}}.
    writer.RawValue(dataJson.data(), dataJson.size(), rapidjson::kObjectType);
    writer.EndObject();
    return sign(200, std::string(buffer.GetString(), buffer.GetSize()), prefix);
}

ApiResponse BackendApi::failure(int error, const std::string& message,
                                const std::string& prefix) const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.Int(error);
    writer.Key("message");
    writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    writer.EndObject();
    return sign(statusFor(error), std::string(buffer.GetString(), buffer.GetSize()), prefix);
}

ApiResponse BackendApi::errorResponse(int error, const std::string& message) const {
    return failure(error, message, randomHexToken());
}

ApiResponse BackendApi::handle(const ApiRequest& request) {
    auto start = std::chrono::steady_clock::now();
    // Every line logged while the request is handled carries its id.
    Logger::RequestScope scope(nextRequestId());
    // route fills this in as soon as it knows the call. A request refused earlier, for its method,
    // path or signature, is counted under Unknown.
    Endpoint endpoint = Endpoint::Unknown;
    ApiResponse response = route(request, endpoint);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The same span is recorded twice in different units: 1.5 ms goes in as 1500 whole
    // microseconds here and as 0.0015 seconds below.
    _metrics.record(response.status,
                    std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    _counters.record(endpoint, response.status, std::chrono::duration<double>(elapsed).count());
    return response;
}

std::string BackendApi::nextRequestId() {
    char id[32];
    // fetch_add returns the count before the addition, so a count of 9 gives "-0000000a", and
    // requests handled at the same time get different numbers. The buffer holds 31 characters:
    // with 8 digits and the dash, a prefix longer than 22 would cut off the end of the number.
    std::snprintf(id, sizeof id, "%s-%08llx", _requestIdPrefix.c_str(),
                  static_cast<unsigned long long>(_requestCount.fetch_add(1) + 1));
    return id;
}

ApiResponse BackendApi::route(const ApiRequest& request, Endpoint& endpoint) {
    // A request that is not verified gets a fresh random prefix: its own hash header is chosen by
    // the sender and must never become part of a text the server signs.
    if (request.method != "GET" && request.method != "POST")
        return errorResponse(kErrorNotFound, "unknown method");
    const std::string& target = request.target;
    if (target.find_first_of("?#") != std::string::npos)
        return errorResponse(kErrorBadRequest, "queries are not accepted");
    const std::string& base = _keys.basePath;
    // The size test comes first so that target[base.size()] is inside the string. The slash test
    // keeps a longer name from passing as the base: with base "/api", "/apis/hello" is refused and
    // "/api/hello" leaves "/hello".
    if (target.size() <= base.size() || target.compare(0, base.size(), base) != 0 ||
        target[base.size()] != '/')
        return errorResponse(kErrorNotFound, "unknown path");
    const std::string afterBase = target.substr(base.size());
    // Answered before the signature check, so it works without a request hash and, like the
    // refusals above, gets a random prefix.
    if (afterBase == "/hello") {
        endpoint = Endpoint::Hello;
        return hello(randomHexToken());
    }

    // The request hash covers the configured public base URL, the path after the base and the
    // body, joined without separators. signedBaseUrl must therefore match what the game puts in
    // front of the path, or every signed call is refused. The call is parsed only after the hash
    // has matched.
    std::string signedText = _keys.signedBaseUrl + afterBase + request.body;
    std::string expected = hmacSha1Hex(_keys.secretKey, signedText);
    if (!constantTimeEquals(expected, request.hash)) {
        _log.warn("request refused: bad or missing signature");
        return errorResponse(kErrorBadSignature, "bad signature");
    }
    // Moves signedText away, so it must come after the request hash was computed. The player's
    // signature covers this same text, with the time in front in the timed form.
    PlayerProof proof = readPlayerProof(std::move(signedText), request.playerHash);
    // The answer to a timed call is signed over the request hash and that time, so it answers
    // that one request and no earlier one with the same path and body.
    const std::string prefix = proof.timed ? expected + ":" + std::to_string(proof.time) : expected;

    ParsedCall call = parseCall(afterBase);
    // Set before the checks below, so that a call they refuse is still counted under its own
    // endpoint.
    endpoint = call.endpoint;
    if (call.apiKey != _keys.apiKey || call.appId != std::to_string(_keys.appId))
        return failure(kErrorNotFound, "unknown application", prefix);
    if (call.endpoint == Endpoint::Unknown)
        return failure(kErrorNotFound, "unknown path", prefix);
    // Everything below indexes call.params without looking at its size, so a call with the wrong
    // number of parameters has to end here.
    if (call.badEncoding || call.wrongParamCount)
        return failure(kErrorBadRequest, "bad parameters", prefix);

    std::vector<int> numbers;
    // Reads the first count parameters into numbers and stops at the first that is not a decimal
    // int. After a false result numbers is incomplete, which is why the cases test the result
    // before they index it.
    auto readInts = [&](size_t count) {
        numbers.clear();
        for (size_t i = 0; i < count; ++i) {
            int value = 0;
            if (!parseDecimalInt(call.params[i], value))
                return false;
            numbers.push_back(value);
        }
        return true;
    };

    ApiResponse response;
    // The time and the application record are served before the maintenance test, so they stay
    // available during maintenance, and the record is what carries the maintenance flag to the
    // game.
    switch (call.endpoint) {
        case Endpoint::ApplicationTime:
            response = applicationTime(prefix);
            break;
        case Endpoint::ApplicationData:
            response = readInts(2) ? applicationData(prefix)
                                   : failure(kErrorBadRequest, "bad parameters", prefix);
            break;
        default: {
            if (inMaintenance()) {
                response = failure(kErrorMaintenance, "maintenance", prefix);
                break;
            }
            // Tells whether the parameters were usable. A case that leaves it false has its
            // response replaced by "bad parameters" after the inner switch; a case that sets it
            // true must have filled in response itself.
            bool ok = false;
            switch (call.endpoint) {
                case Endpoint::UserCreate:
                    ok = readInts(1);
                    // The limiter is asked only once the parameter has been read, so a malformed
                    // call does not count against the address.
                    if (ok && !_userCreates.allow(request.clientAddress)) {
                        _log.warn("user/create refused: too many from one address");
                        response = failure(kErrorTooManyRequests, "too many new users", prefix);
                    } else if (ok) {
                        response = userCreate(prefix);
                    }
                    break;
                case Endpoint::UserBind:
                case Endpoint::UserBindNonce: {
                    int uid = 0;
                    ok = parseDecimalInt(call.params[0], uid) && uid > 0;
                    if (ok && call.endpoint == Endpoint::UserBind)
                        response = userBind(uid, call.params[1], call.params[2], request.body,
                                            proof, prefix);
                    else if (ok)
                        response = userBindNonce(uid, call.params[1], call.params[2], prefix);
                    break;
                }
                case Endpoint::UserDataGet:
                    ok = readInts(2) && numbers[0] > 0 && numbers[1] >= 0;
                    if (ok)
                        response = userDataGet(numbers[0], proof, prefix);
                    break;
                case Endpoint::UserDataSet:
                    // The largest int is refused because a successful upload answers with version
                    // + 1, which would overflow.
                    ok = readInts(2) && numbers[0] > 0 && numbers[1] >= 0 &&
                         numbers[1] < std::numeric_limits<int>::max();
                    if (ok)
                        response = userDataSet(numbers[0], numbers[1], request.body, proof, prefix);
                    break;
                case Endpoint::Leaderboard:
                    ok = readInts(3) && numbers[0] > 0;
                    if (ok)
                        response = leaderboard(numbers[0], numbers[1], numbers[2], proof, prefix);
                    break;
                case Endpoint::DailyGet:
                case Endpoint::DailySubmit:
                case Endpoint::DailyLeaderboard:
                    ok = true;
                    // Reading the daily board needs no player signature; submitting and the
                    // leaderboard do. The limiters come after the signature, so a call refused for
                    // its signature uses up none of the player's submissions. They are joined by
                    // ||, so an address over its limit is refused without asking the player's
                    // limiter.
                    if (PlayerCheck check = call.endpoint == Endpoint::DailyGet
                                                ? PlayerCheck::Signed
                                                : dailyPlayerSigned(call, proof);
                        check != PlayerCheck::Signed) {
                        response = playerRefusal(check, prefix);
                    } else if (call.endpoint == Endpoint::DailySubmit &&
                               (!_dailySubmitsByAddress.allow(request.clientAddress) ||
                                !_dailySubmitsByPlayer.allow(playerKey(call)))) {
                        _log.warn("daily/submit refused: too many from one player or address");
                        response =
                            failure(kErrorTooManyRequests, "too many daily submissions", prefix);
                    } else
                        response = DailyApi(*this, _now ? _now : systemNow)
                                       .handle(call.endpoint, call.params, prefix);
                    break;
                case Endpoint::ChallengeCreate:
                case Endpoint::ChallengeGet:
                case Endpoint::ChallengeSubmit:
                    // challenge checks its first parameter itself and answers the refusal, so the
                    // common "bad parameters" step is not needed.
                    ok = true;
                    response = challenge(call, proof, request.clientAddress, prefix);
                    break;
                default:
                    break;
            }
            if (!ok)
                response = failure(kErrorBadRequest, "bad parameters", prefix);
        }
    }
    // Builds the log fields only if they will be written. Requests refused before the switch do
    // not get here; a bad request signature has its own warning above.
    if (_log.enabled(LogLevel::Info)) {
        _log.info("request", {{"method", request.method},
                              {"endpoint", endpointName(call.endpoint)},
                              {"status", response.status}});
    }
    return response;
}

ApiResponse BackendApi::challenge(const ParsedCall& call, const PlayerProof& proof,
                                  const std::string& clientAddress, const std::string& prefix) {
    int uid = 0;
    if (!parseDecimalInt(call.params[0], uid) || uid <= 0)
        return failure(kErrorBadRequest, "bad parameters", prefix);
    StoredUser user;
    ApiResponse refusal;
    // The player is checked before the limiters are asked, so a call with a failed signature does
    // not use up that player's tries.
    if (!readSignedUser(uid, proof, prefix, user, refusal))
        return refusal;
    // The key is made from the parsed number, so "012" and "12" count as one player.
    const std::string player = std::to_string(uid);
    // Looking up a code has its own pair of limiters, apart from create and submit, so using up
    // one allowance leaves the other as it was.
    if (call.endpoint == Endpoint::ChallengeGet) {
        // Both counted, so a refused code still uses up a try.
        const bool byAddress = _challengeEntriesByAddress.allow(clientAddress);
        if (!_challengeEntriesByPlayer.allow(player) || !byAddress) {
            _log.warn("challenge/get refused: too many codes from one player or address");
            return failure(kErrorTooManyRequests, "too many challenge codes", prefix);
        }
    } else {
        // Asked on its own line for the same reason as above: inside the || it would be skipped
        // whenever the player's limiter already refuses.
        const bool byAddress = _challengeWritesByAddress.allow(clientAddress);
        if (!_challengeWritesByPlayer.allow(player) || !byAddress) {
            _log.warn("challenge call refused: too many from one player or address");
            return failure(kErrorTooManyRequests, "too many challenge calls", prefix);
        }
    }
    return ChallengeApi(*this, _now ? _now : systemNow).handle(call.endpoint, call.params, prefix);
}

bool BackendApi::inMaintenance() {
    auto record = _application.current();
    // A record that cannot be read counts as no maintenance, so the calls go on and answer from
    // their own storage results.
    return record && record->maintenance;
}

ApiResponse BackendApi::hello(const std::string& prefix) {
    return success(R"({"status":"ok"})", prefix);
}

ApiResponse BackendApi::applicationTime(const std::string& prefix) {
    return success("{\"time\":" + std::to_string(static_cast<long long>(std::time(nullptr))) + "}",
                   prefix);
}

ApiResponse BackendApi::applicationData(const std::string& prefix) {
    auto record = _application.current();
    // A null record can mean that none is stored yet. The default is then stored and the read
    // repeated once. If the record is still null, for example because the stored text does not
    // parse, the call fails.
    if (!record && ensureApplicationRecord(_storage))
        record = _application.current();
    if (!record) {
        _log.error("application record: storage failure");
        return failure(kErrorStorage, "storage failure", prefix);
    }
    return success(record->json, prefix);
}

BackendApi::PlayerProof BackendApi::readPlayerProof(std::string signedText,
                                                    const std::string& header) {
    PlayerProof proof;
    proof.signedText = std::move(signedText);
    proof.hash = header;
    // The timed form: up to 12 decimal digits, ":" and the hash.
    size_t colon = header.find(':');
    // A header that does not fit the timed form is kept whole as an untimed hash.
    // "1700000000:ab12" gives that time and the hash "ab12", while "17x:ab12" stays untimed.
    // Twelve digits at most keep the sum below well inside int64_t.
    if (colon == std::string::npos || colon == 0 || colon > 12)
        return proof;
    int64_t time = 0;
    for (size_t i = 0; i < colon; ++i) {
        if (header[i] < '0' || header[i] > '9')
            return proof;
        time = time * 10 + (header[i] - '0');
    }
    // Set only once every digit has been accepted, so a proof marked as timed has a complete time.
    proof.timed = true;
    proof.time = time;
    proof.hash = header.substr(colon + 1);
    return proof;
}

int64_t BackendApi::now() const {
    return _now ? _now() : systemNow();
}

BackendApi::PlayerCheck BackendApi::checkPlayer(const StoredUser& user,
                                                const PlayerProof& proof) const {
    // A player without a stored secret has nothing to compare with and passes. Signed therefore
    // does not prove that a signature was given; code that needs to know must also look at
    // user.secret, as userBind does.
    if (user.secret.empty())
        return PlayerCheck::Signed;
    // Without a time there is no clock to compare, so the hash alone decides, and only while
    // _acceptUntimed is on. With it off, a correct untimed hash is refused too.
    if (!proof.timed) {
        return _acceptUntimed &&
                       constantTimeEquals(hmacSha1Hex(user.secret, proof.signedText), proof.hash)
                   ? PlayerCheck::Signed
                   : PlayerCheck::Refused;
    }
    // The time is part of the signed text, so it cannot be changed without a new signature. The
    // game must build exactly this form: "t=", the digits, a line break, then the text of the
    // request hash.
    const std::string text = "t=" + std::to_string(proof.time) + "\n" + proof.signedText;
    if (!constantTimeEquals(hmacSha1Hex(user.secret, text), proof.hash))
        return PlayerCheck::Refused;
    // Positive when the device's clock is ahead. It is compared only after the hash matched, so
    // ClockOff also says that the caller holds the secret. The limit itself still passes: if it
    // were 300, a skew of -300 is Signed and -301 is ClockOff.
    int64_t skew = proof.time - now();
    return skew > kPlayerClockSkewSeconds || skew < -kPlayerClockSkewSeconds ? PlayerCheck::ClockOff
                                                                             : PlayerCheck::Signed;
}

ApiResponse BackendApi::playerRefusal(PlayerCheck check, const std::string& prefix) const {
    // Callers come here only with a check that did not pass, so anything but ClockOff means a
    // signature that did not match. The clock refusal builds its own body because failure has no
    // room for a data object.
    if (check != PlayerCheck::ClockOff) {
        _log.warn("request refused: bad or missing player signature");
        return failure(kErrorBadSignature, "bad player signature", prefix);
    }
    _log.warn("request refused: the call's time is off the server's clock");
    // The server's time goes with the refusal, so a device with a wrong clock can correct it.
    std::string body =
        "{\"error\":" + std::to_string(kErrorClockSkew) +
        ",\"message\":\"time off the server clock\",\"data\":{\"time\":" + std::to_string(now()) +
        "}}";
    return sign(statusFor(kErrorClockSkew), std::move(body), prefix);
}

BackendApi::PlayerCheck BackendApi::dailyPlayerSigned(const ParsedCall& call,
                                                      const PlayerProof& proof) {
    // The player is the first parameter; one the storage does not know is left to the daily
    // calls, which refuse it themselves.
    int uid = 0;
    StoredUser user;
    if (call.params.empty() || !parseDecimalInt(call.params[0], uid) ||
        _storage.readUser(uid, user) != StorageStatus::Ok)
        return PlayerCheck::Signed;
    return checkPlayer(user, proof);
}

bool BackendApi::readSignedUser(int uid, const PlayerProof& proof, const std::string& prefix,
                                StoredUser& user, ApiResponse& refusal) {
    // On true, user is filled and refusal untouched. On false, refusal holds the finished, signed
    // answer and the caller must return it without using user. An unknown player is reported
    // before the signature is looked at, because the secret comes from the stored user.
    StorageStatus status = _storage.readUser(uid, user);
    if (status == StorageStatus::NotFound) {
        refusal = failure(kErrorNotFound, "unknown user", prefix);
        return false;
    }
    if (status != StorageStatus::Ok) {
        refusal = failure(kErrorStorage, "storage failure", prefix);
        return false;
    }
    PlayerCheck check = checkPlayer(user, proof);
    if (check != PlayerCheck::Signed) {
        refusal = playerRefusal(check, prefix);
        return false;
    }
    return true;
}

std::string BackendApi::issueSecret(const StoredUser& user) {
    // Hands out a first secret only. An empty result means that the player has one already, that
    // no random token was available or that the write did not succeed; callers pass the result on
    // to the answer either way.
    if (!user.secret.empty())
        return {};
    std::string secret = randomHexToken();
    // The second argument is the secret the storage is expected to hold. If another request sets
    // one first, this write does not succeed and the token is dropped, so the game is not told a
    // secret that was not stored.
    if (secret.empty() || _storage.setUserSecret(user.uid, "", secret) != StorageStatus::Ok)
        return {};
    return secret;
}

ApiResponse BackendApi::userCreate(const std::string& prefix) {
    UserColumns empty;
    empty.record = "{}";
    empty.secret = randomHexToken();
    // Ids are drawn at random, so a taken one shows up as Conflict and another is tried, eight
    // times at most. An empty secret skips the loop altogether: no player is stored without one
    // here, and the call ends in the storage failure below.
    for (int attempt = 0; attempt < 8 && !empty.secret.empty(); ++attempt) {
        int uid = randomUserId();
        if (uid == 0)
            break;
        StorageStatus status = _storage.insertUser(uid, 1, empty);
        if (status == StorageStatus::Conflict)
            continue;
        if (status != StorageStatus::Ok)
            break;
        // Repeats what was just inserted instead of reading it back. The secret goes into this
        // answer because the device needs it to sign its later calls.
        StoredUser user{uid, 1, "{}", empty.secret};
        return success(userRecordResponseData(user, user.secret), prefix);
    }
    _log.error("user/create: storage failure");
    return failure(kErrorStorage, "storage failure", prefix);
}

bool BackendApi::readBinding(const std::string& type, const std::string& id, StoredUser& owner,
                             StorageStatus& status) {
    // Cleared first, because owner.uid == 0 is how callers recognise an id that is not bound. The
    // result is true both for an unbound id and for one whose owner was read.
    owner = StoredUser{};
    int bound = 0;
    status = _storage.findBinding(type, id, bound);
    if (status == StorageStatus::NotFound) {
        status = StorageStatus::Ok;
        return true;
    }
    // Here a missing player is an error: a binding that points to a player who cannot be read
    // returns false, so callers do not mistake the id for an unbound one.
    if (status == StorageStatus::Ok)
        status = _storage.readUser(bound, owner);
    return status == StorageStatus::Ok;
}

// The server keeps no list of nonces: userBindNonce and bindNonceValid compute the same hash from
// the same fields. It includes uid, type and id, so a nonce serves only the player and id it was
// made for. The leading "bind-nonce" sets the text apart from others hashed with the same key. An
// unbound id goes in with owner uid 0.
std::string BackendApi::bindNonceMac(int uid, const std::string& type, const std::string& id,
                                     const std::string& random, int64_t expires,
                                     const StoredUser& owner) const {
    // The binding as it stands (owner and the owner's secret) is part of the text: a bind that
    // moves the id or changes the owner's secret leaves every earlier nonce for it unusable.
    return hmacSha1Hex(_keys.secretKey, "bind-nonce\n" + std::to_string(uid) + "\n" + type + "\n" +
                                            id + "\n" + random + "\n" + std::to_string(expires) +
                                            "\n" + std::to_string(owner.uid) + "\n" + owner.secret);
}

bool BackendApi::bindNonceValid(const std::string& nonce, int uid, const std::string& type,
                                const std::string& id, const StoredUser& owner) const {
    // "<random>.<expires>.<check>"
    size_t first = nonce.find('.');
    // Without a first dot the search is skipped, since first + 1 would wrap around to 0. For
    // "ab.1700000600.cd" the dots are at 2 and 13, which leaves 13 - 2 - 1 = 10 characters for the
    // expiry.
    size_t second = first == std::string::npos ? first : nonce.find('.', first + 1);
    if (second == std::string::npos)
        return false;
    const std::string random = nonce.substr(0, first);
    int64_t expires = 0;
    const std::string expiresText = nonce.substr(first + 1, second - first - 1);
    // The length limit keeps the number below inside int64_t however long the received text is.
    if (expiresText.empty() || expiresText.size() > 12)
        return false;
    for (char c : expiresText) {
        if (c < '0' || c > '9')
            return false;
        expires = expires * 10 + (c - '0');
    }
    // A nonce is refused from the very second it names. Until the hash below matches, this time is
    // only what the sender claims, but changing it also changes the hash.
    if (expires <= now())
        return false;
    return constantTimeEquals(bindNonceMac(uid, type, id, random, expires, owner),
                              nonce.substr(second + 1));
}

ApiResponse BackendApi::userBindNonce(int uid, const std::string& type, const std::string& id,
                                      const std::string& prefix) {
    if (!isBindType(type) || !isBindId(id))
        return failure(kErrorBadRequest, "bad parameters", prefix);
    // No player signature is asked for: a device that lost its player's secret to another
    // device proves itself again with the token this nonce goes into.
    StoredUser user;
    StorageStatus status = _storage.readUser(uid, user);
    if (status == StorageStatus::NotFound)
        return failure(kErrorNotFound, "unknown user", prefix);
    StoredUser owner;
    // If the player was read, readBinding writes its own result into status. The owner is needed
    // because the nonce is hashed over the binding as it stands now.
    if (status != StorageStatus::Ok || !readBinding(type, id, owner, status))
        return failure(kErrorStorage, "storage failure", prefix);
    const std::string random = randomHexToken();
    if (random.empty())
        return failure(kErrorStorage, "no random source", prefix);
    const int64_t expires = now() + kBindNonceSeconds;
    const std::string nonce = random + "." + std::to_string(expires) + "." +
                              bindNonceMac(uid, type, id, random, expires, owner);
    // The nonce is put into the JSON without escaping, which holds only while it consists of the
    // token, digits and dots.
    return success("{\"nonce\":\"" + nonce + "\",\"expires\":" + std::to_string(expires) + "}",
                   prefix);
}

ApiResponse BackendApi::userBind(int uid, const std::string& type, const std::string& id,
                                 const std::string& token, const PlayerProof& proof,
                                 const std::string& prefix) {
    if (!isBindType(type) || !isBindId(id))
        return failure(kErrorBadRequest, "bad parameters", prefix);
    StoredUser user;
    StorageStatus status = _storage.readUser(uid, user);
    if (status == StorageStatus::NotFound)
        return failure(kErrorNotFound, "unknown user", prefix);
    if (status != StorageStatus::Ok)
        return failure(kErrorStorage, "storage failure", prefix);
    // Only a wrong clock ends the call here. A missing or wrong signature is remembered in own,
    // because a device that is taking its player back may no longer hold the secret; the branches
    // below decide whether that matters.
    PlayerCheck own = checkPlayer(user, proof);
    if (own == PlayerCheck::ClockOff)
        return playerRefusal(own, prefix);

    // The game service must prove the id: a token it signed for this game over a nonce of ours.
    IdentityClaim claim;
    // Without an identity verifier every bind is refused. claim is usable only after verify has
    // succeeded, and its player id must be the one in the path, or a token for one id could be
    // used to bind another.
    if (!_identity || !_identity->verify(token, now(), claim) || claim.playerId != id) {
        _log.warn("user/bind refused: the game-service id is not proven");
        return failure(kErrorIdentity, "game-service id not proven", prefix);
    }
    StoredUser owner;
    if (!readBinding(type, id, owner, status))
        return failure(kErrorStorage, "storage failure", prefix);
    if (!bindNonceValid(claim.nonce, uid, type, id, owner)) {
        _log.warn("user/bind refused: unknown, used or expired nonce");
        return failure(kErrorIdentity, "bind nonce unknown, used or expired", prefix);
    }

    if (owner.uid == 0) {
        // A new binding ties the id to the caller's player: that needs the player's own
        // signature too, since the token proves the id and not the player.
        if (own != PlayerCheck::Signed)
            return playerRefusal(own, prefix);
        // The binding was read earlier, so another request may have bound the id since. The insert
        // then reports Conflict, and the first binding stays.
        status = _storage.insertBinding(type, id, uid);
        if (status == StorageStatus::Conflict)
            return failure(kErrorIdentity, "the id was bound meanwhile", prefix);
        if (status != StorageStatus::Ok)
            return failure(kErrorStorage, "storage failure", prefix);
        // A player who already has a secret keeps it, and issueSecret returns an empty text; one
        // without gets a first secret in this answer.
        return success(userRecordResponseData(user, issueSecret(user)), prefix);
    }
    // The device already holds this player, so nothing is changed and no secret is sent. The test
    // for an empty secret is needed because checkPlayer passes such players as Signed; they go on
    // below to receive one.
    if (owner.uid == uid && own == PlayerCheck::Signed && !user.secret.empty())
        return success(userRecordResponseData(user), prefix);
    // The proven id's player moves to this device (another device's player, this player after
    // another device took it, or a player from before secrets): it gets a new secret, and the
    // device that held the old one is refused until it proves the id again.
    const std::string secret = randomHexToken();
    if (secret.empty())
        return failure(kErrorStorage, "no random source", prefix);
    // Replaces the secret only if it is still the one read above. When two devices prove the same
    // id at once, the later write gets Conflict instead of overwriting the secret just given to
    // the other.
    status = _storage.setUserSecret(owner.uid, owner.secret, secret);
    if (status == StorageStatus::Conflict)
        return failure(kErrorIdentity, "the player changed meanwhile", prefix);
    if (status != StorageStatus::Ok)
        return failure(kErrorStorage, "storage failure", prefix);
    _log.info("user/bind: a game-service id moved its player to a new device");
    // The answer holds the owner's record, which need not be the uid in the path: if player 5
    // proves an id bound to player 9, the device receives 9's record and secret, and 5 stays
    // stored as it was.
    return success(userRecordResponseData(owner, secret), prefix);
}

ApiResponse BackendApi::userDataGet(int uid, const PlayerProof& proof, const std::string& prefix) {
    StoredUser user;
    ApiResponse refusal;
    if (!readSignedUser(uid, proof, prefix, user, refusal))
        return refusal;
    return success(userRecordResponseData(user), prefix);
}

ApiResponse BackendApi::userDataSet(int uid, int version, const std::string& body,
                                    const PlayerProof& proof, const std::string& prefix) {
    UserColumns columns;
    std::string reason;
    // The upload is checked before the storage is touched. The size is compared here only to
    // choose the error code; the reason text comes from prepareUserUpload.
    if (!prepareUserUpload(body, columns, reason)) {
        int error = body.size() > kMaxUserRecordBytes ? kErrorTooLarge : kErrorBadRequest;
        return failure(error, reason, prefix);
    }
    StoredUser user;
    StorageStatus status = _storage.readUser(uid, user);
    // Any other status falls through to the tests further down, so an unknown player and a failed
    // read are answered in the same place as the results of the update.
    if (status == StorageStatus::Ok) {
        PlayerCheck check = checkPlayer(user, proof);
        if (check != PlayerCheck::Signed)
            return playerRefusal(check, prefix);
    }
    if (status == StorageStatus::Ok) {
        // version is the one the upload was based on. An upload made from version 7 is stored and
        // answered as 8; if the stored record has moved on meanwhile, the result is Conflict.
        status = _storage.updateUser(uid, version, columns);
        if (status == StorageStatus::Ok) {
            // A player from before secrets gets its first one here only while no game-service
            // id is bound to it; a bound one gets it from a proven bind alone.
            std::string secret;
            if (user.secret.empty() && _storage.findBindingOfUser(uid) == StorageStatus::NotFound)
                secret = issueSecret(user);
            return success(userRecordResponseData({uid, version + 1, columns.record, {}}, secret),
                           prefix);
        }
    }
    // Only user/create makes players (and is limited per address): an upload for an id the
    // storage does not know is refused, and the game creates a new player.
    if (status == StorageStatus::NotFound)
        return failure(kErrorNotFound, "unknown user", prefix);
    if (status == StorageStatus::Conflict) {
        // A stale upload: the stored record is newer (or was just written by another request).
        // Answer with the stored copy, which the game takes over because its version differs,
        // once the call proves to come from that player.
        StoredUser stored;
        // Read again, because the copy read above may be older than the write that caused the
        // conflict. The signature is checked again for the same reason: the secret may have
        // changed as well. If this read fails, the call ends in the storage failure below.
        if (_storage.readUser(uid, stored) == StorageStatus::Ok) {
            PlayerCheck check = checkPlayer(stored, proof);
            if (check != PlayerCheck::Signed)
                return playerRefusal(check, prefix);
            return success(userRecordResponseData(stored), prefix,
                           "stale upload: the stored record is newer");
        }
    }
    _log.error("user/data/set: storage failure");
    return failure(kErrorStorage, "storage failure", prefix);
}

// The same uid gives the same name each time, without showing the uid to other players. Four
// characters of the hash are few, so two players can share a name and it must not serve as a key.
std::string BackendApi::anonymousName(int uid) const {
    return "Player " +
           hmacSha1Hex(_keys.secretKey, "leaderboard-name/" + std::to_string(uid)).substr(0, 4);
}

ApiResponse BackendApi::leaderboard(int uid, int trophies, int gamesPlayed,
                                    const PlayerProof& proof, const std::string& prefix) {
    StoredUser user;
    ApiResponse refusal;
    if (!readSignedUser(uid, proof, prefix, user, refusal))
        return refusal;

    // The caller is ranked by the trophies and games sent with the call, not by the stored record,
    // which was needed only for the signature check.
    RankQuery query;
    query.uid = uid;
    query.trophies = trophies;
    query.gamesPlayed = gamesPlayed;
    query.topCount = kTopEntries;
    query.windowCount = kWindowEntries;
    RankResult ranks;
    if (_storage.rank(query, ranks) != StorageStatus::Ok) {
        _log.error("leaderboard/get: storage failure");
        return failure(kErrorStorage, "storage failure", prefix);
    }

    // Positions count the other players only; the game inserts its own row where the entries
    // ranked above it end, and moves the entries below it down by one.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Writes one row as {"n":name,"v":[position,above,trophies,games]}, for example
    // "v":[11,1,250,40] for a player in place 11 who ranks above the caller.
    auto entry = [&](const RankedUser& u, int64_t position, bool above) {
        std::string name = u.name.empty() ? anonymousName(u.uid) : u.name;
        writer.StartObject();
        writer.Key("n");
        writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        writer.Key("v");
        writer.StartArray();
        writer.Int64(position);
        writer.Int(above ? 1 : 0);
        writer.Int(u.trophies);
        writer.Int(u.gamesPlayed);
        writer.EndArray();
        writer.EndObject();
    };
    writer.StartObject();
    writer.Key("list");
    writer.StartArray();
    // The position of the first row in the window above the caller. With 20 players above and 10
    // of them in the window it is 20 - 10 + 1 = 11, so the window covers 11 to 20 and the rows
    // below start at 21.
    int64_t firstWindowPosition = ranks.aboveCount - static_cast<int64_t>(ranks.above.size()) + 1;
    for (size_t i = 0; i < ranks.top.size(); ++i) {
        int64_t position = static_cast<int64_t>(i) + 1;
        // Stops the top rows where the window begins, so that nobody is listed twice. With 11
        // players above and 10 in the window, the window starts at 2 and only the first top row is
        // written.
        if (position >= firstWindowPosition)
            break;
        entry(ranks.top[i], position, true);
    }
    // Positions rise with the index, so the storage has to deliver this part with the best player
    // first and the one next to the caller last.
    for (size_t i = 0; i < ranks.above.size(); ++i)
        entry(ranks.above[i], firstWindowPosition + static_cast<int64_t>(i), true);
    // Starts right after the players above and leaves no gap for the caller. With nobody above,
    // the first of these rows has position 1.
    for (size_t i = 0; i < ranks.below.size(); ++i)
        entry(ranks.below[i], ranks.aboveCount + 1 + static_cast<int64_t>(i), false);
    writer.EndArray();
    writer.EndObject();
    return success(std::string(buffer.GetString(), buffer.GetSize()), prefix);
}

}  // namespace server
