/*
 * Performs one HTTP transfer with libcurl on the calling thread and blocks until it ends, fails or
 * is cancelled. During curl_easy_perform libcurl calls onHeader, onBody and onProgress, which
 * share a TransferState on the caller's stack. Afterwards the collected headers and body, the curl
 * result and the HTTP status are combined into one HttpAnswer. Each call has its own handle and
 * state, so several workers can transfer at once.
 */
#include "platform/desktop/HttpTransfer.h"

#include <curl/curl.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/desktop/HttpCodes.h"

namespace {

struct TransferState {
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // libcurl reports a stop requested by onBody as a general write error; this flag keeps the
    // real cause.
    bool tooLarge = false;
    // Owned by the caller and must be set before the transfer starts, because onProgress
    // dereferences it directly.
    const std::atomic<bool>* cancel = nullptr;
};

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    // A body of exactly kMaxAnswerBytes is still accepted. Beyond that, returning fewer bytes than
    // were offered makes libcurl end the transfer, so memory use stays bounded.
    if (state->body.size() + n > kMaxAnswerBytes) {
        state->tooLarge = true;
        return 0;
    }
    state->body.append(data, n);
    return n;
}

// libcurl calls this once per header line, including the status line and the blank line that
// closes the block. Lines without a colon are skipped, but n is still returned, since anything
// else would abort the transfer.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after an interim answer): only the final answer's headers count.
        state->headers.clear();
        return n;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0)
        return n;
    std::string name = canonicalHeaderName(trim(line.substr(0, colon)));
    std::string value = trim(line.substr(colon + 1));
    // Repeated headers are joined so that the JSON object has one key per name: "x-a: 1" followed
    // by "X-A: 2" gives "X-A" with the value "1, 2".
    for (auto& h : state->headers) {
        if (h.first == name) {
            h.second += ", " + value;
            return n;
        }
    }
    state->headers.emplace_back(std::move(name), std::move(value));
    return n;
}

// A nonzero result makes libcurl abort. It is also called while no data flows, so a stalled
// transfer can be cancelled; the resulting error falls to the default case of codeForCurlError.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    return state->cancel->load() ? 1 : 0;
}

std::string headersAsJson(const std::vector<std::pair<std::string, std::string>>& headers) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    for (const auto& h : headers) {
        writer.Key(h.first.c_str(), static_cast<rapidjson::SizeType>(h.first.size()));
        writer.String(h.second.c_str(), static_cast<rapidjson::SizeType>(h.second.size()));
    }
    writer.EndObject();
    return buffer.GetString();
}

int codeForCurlError(CURLcode rc) {
    switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpCodes::kHostNotFound;
        case CURLE_COULDNT_CONNECT:
            return HttpCodes::kConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpCodes::kTimedOut;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpCodes::kBadRequest;
        default:
            return HttpCodes::kTransferFailed;
    }
}

// Global initialization is not thread-safe in every libcurl build, so the first worker performs it
// while others arriving at that moment wait.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Upper-cases the first letter and each one after a hyphen and lowers the rest: "x-ZUN-hash"
// becomes "X-Zun-Hash". Merging headers and finding the hash prefix both depend on this one
// spelling.
std::string canonicalHeaderName(const std::string& name) {
    std::string out = name;
    bool upper = true;
    for (char& c : out) {
        unsigned char u = static_cast<unsigned char>(c);
        c = static_cast<char>(upper ? std::toupper(u) : std::tolower(u));
        upper = c == '-';
    }
    return out;
}

HttpAnswer performHttpTransfer(const HttpRequestPlan& plan, const HttpTimeouts& timeouts,
                               const std::atomic<bool>& cancel) {
    initCurlOnce();
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.code = HttpCodes::kTransferFailed;
        answer.error = "cannot create a transfer";
        answer.headers = "{}";
        return answer;
    }
    TransferState state;
    state.cancel = &cancel;
    // curl_slist_append copies its text, so temporary strings will do. The list itself is not
    // copied by the handle and must stay alive until the transfer is over.
    curl_slist* headerList = nullptr;
    for (const auto& [name, value] : plan.headers)
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    if (!plan.contentType.empty())
        headerList = curl_slist_append(headerList, ("Content-Type: " + plan.contentType).c_str());
    // No "Expect: 100-continue" pause before a body.
    headerList = curl_slist_append(headerList, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, plan.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    // Keeps libcurl from using signals for its timeouts, which would not work with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect is handed back as an answer of its own: a 302 ends as kHttpStatus, with its
    // Location header among the headers.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     plan.reachabilityCheck ? timeouts.reachabilityTotalMs : timeouts.totalMs);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "PawPairs-desktop");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
    // Progress calls are off by default; without this line onProgress would not run and cancel
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    if (plan.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body with null bytes go out whole. CURLOPT_POSTFIELDS keeps
        // only the pointer, so plan.body must not change during the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(plan.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, plan.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = curl_easy_perform(curl);
    // Stays 0 when no response arrived, which is how deliverAnswer tells a silent failure from a
    // server's reply.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    answer.headers = headersAsJson(state.headers);
    for (const auto& h : state.headers) {
        if (h.first == "X-Zun-Hash-Prefix")
            answer.hashPrefix = h.second;
    }
    // Headers and status received before the failure are kept, but the partial body is dropped. A
    // timeout in the middle of a body thus gives -118 together with status 200.
    if (rc != CURLE_OK) {
        answer.code = state.tooLarge ? HttpCodes::kTransferFailed : codeForCurlError(rc);
        answer.error = state.tooLarge ? "answer larger than the limit" : curl_easy_strerror(rc);
        answer.status = status;
        answer.body.clear();
        return answer;
    }
    answer.status = status;
    answer.body = std::move(state.body);
    // The body is kept whatever the status: 204 gives kOk, 503 gives kMaintenance, and 404 gives
    // kHttpStatus with the text "HTTP status 404".
    if (status >= 200 && status < 300) {
        answer.code = HttpCodes::kOk;
    } else if (status == 503) {
        answer.code = HttpCodes::kMaintenance;
    } else {
        answer.code = HttpCodes::kHttpStatus;
        answer.error = "HTTP status " + std::to_string(status);
    }
    return answer;
}
