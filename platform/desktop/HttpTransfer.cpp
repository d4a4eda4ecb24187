/*
 * Runs one HTTP request to its end on the calling thread and packs the result into an HttpAnswer.
 * performHttpTransfer turns the plan into curl options. While curl works, three callbacks share
 * one TransferState on its stack: they gather body and headers and watch the cancel flag.
 * Afterwards a failed transfer is mapped to one of the HttpCodes here, while a finished one goes
 * to completeHttpAnswer, whatever its HTTP status.
 */
#include "platform/desktop/HttpTransfer.h"

#include <curl/curl.h>

#include <mutex>
#include <utility>
#include <vector>

#include "platform/desktop/HttpAnswerRules.h"
#include "platform/desktop/HttpCodes.h"

namespace {

// What the callbacks share during one transfer. The cancel pointer must be set before
// curl_easy_perform, since onProgress reads it without a null check.
struct TransferState {
    std::string body;
    HttpHeaderList headers;
    bool tooLarge = false;
    const std::atomic<bool>* cancel = nullptr;
};

// Tests the size before appending, so the body never grows past kMaxAnswerBytes. Returning fewer
// bytes than were offered makes curl stop with a write error; tooLarge records the real cause.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    if (state->body.size() + n > kMaxAnswerBytes) {
        state->tooLarge = true;
        return 0;
    }
    state->body.append(data, n);
    return n;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* state = static_cast<TransferState*>(user);
    size_t n = size * count;
    // curl's header data is not null-terminated, so the length has to be given.
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after an interim answer): only the final answer's headers count.
        state->headers.clear();
        return n;
    }
    addHttpHeaderLine(state->headers, line);
    return n;
}

// Any result but 0 makes curl abort; codeForCurlError turns that abort into kTransferFailed
// through its default case.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<TransferState*>(user);
    return state->cancel->load() ? 1 : 0;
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

// Transfers may start on several worker threads at once, and curl's global set-up must run once
// before any of them uses curl.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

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
    curl_slist* headerList = nullptr;
    // curl_slist_append copies the text, so the temporary strings may go at once.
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
    // Keeps curl from using signals for its timeouts, which would be unsafe away from the main
    // thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A redirect comes back as the answer with its 3xx status, and the request's headers do not
    // travel on to another address.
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
    // curl calls the progress function only when this is 0; without it cancel would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
    if (plan.post) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // With the size given, the body may hold zero bytes. curl does not copy the data, so
        // plan.body must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(plan.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, plan.body.data());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // curl uses the list during the transfer without copying it, so it is freed only now.
    curl_slist_free_all(headerList);
    curl_easy_cleanup(curl);

    // tooLarge goes first, because curl itself reports that case only as a write error. The status
    // is kept even here, as it may have arrived before the failure.
    if (rc != CURLE_OK) {
        answer.headers = httpHeadersAsJson(state.headers);
        answer.code = state.tooLarge ? HttpCodes::kTransferFailed : codeForCurlError(rc);
        answer.error = state.tooLarge ? "answer larger than the limit" : curl_easy_strerror(rc);
        answer.status = status;
        return answer;
    }
    completeHttpAnswer(answer, status, state.headers, std::move(state.body));
    return answer;
}
