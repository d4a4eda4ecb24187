// HTTP through the browser (emscripten's fetch over XMLHttpRequest), for the web build: the
// same requests as libcurl sends on the desktop, answered asynchronously on the page's thread.

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/desktop/HttpAnswerRules.h"
#include "platform/desktop/HttpCodes.h"
#include "platform/desktop/HttpTransfer.h"

namespace {

// Everything a request needs after startBrowserHttpTransfer has returned. The fetch holds plain
// pointers into it, so it lives on the heap, owned through userData, until finished() takes it
// back.
struct PendingTransfer {
    std::function<void(HttpAnswer)> done;
    std::vector<std::string> headerTexts;  // name, value, name, value, ...
    // Points into headerTexts and ends with a null pointer, so headerTexts must not change once
    // this is filled.
    std::vector<const char*> headerPointers;
    std::string body;
};

HttpHeaderList responseHeaders(emscripten_fetch_t* fetch) {
    HttpHeaderList headers;
    const size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length == 0)
        return headers;
    // The reported length leaves out the closing zero, which the copy writes too, hence one byte
    // more; the text is then cut at that zero.
    std::string text(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
    text.resize(std::strlen(text.c_str()));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Hands over one line at a time, without its line feed. With "a: 1\nb: 2" the first line
        // ends at 4 and the next starts at 5; no further line feed is found, so end becomes 9,
        // start becomes 10 and the loop stops.
        addHttpHeaderLine(headers, text.substr(start, end - start));
        start = end + 1;
    }
    return headers;
}

// Serves success and error alike, because the fetch reports a status such as 404 as an error
// although an answer came. The status alone decides: 404 goes through completeHttpAnswer like 200,
// and only a status of 0 or less means no answer.
void finished(emscripten_fetch_t* fetch) {
    std::unique_ptr<PendingTransfer> pending(static_cast<PendingTransfer*>(fetch->userData));
    HttpAnswer answer;
    const long status = fetch->status;
    if (status <= 0) {
        // The browser tells no more than that nothing came back: no connection, a refused
        // cross-origin answer or the time limit.
        answer.code = HttpCodes::kConnectFailed;
        answer.headers = "{}";
        answer.error = std::string("no answer (") + fetch->statusText + ")";
    } else if (fetch->numBytes > kMaxAnswerBytes) {
        answer.code = HttpCodes::kTransferFailed;
        answer.headers = "{}";
        answer.status = status;
        answer.error = "answer larger than the limit";
    } else {
        completeHttpAnswer(answer, status, responseHeaders(fetch),
                           std::string(fetch->data, static_cast<size_t>(fetch->numBytes)));
    }
    // Closing frees the fetch with its data, headers and status text, so it must follow the last
    // read of them. The answer holds its own copies by now, and done runs last.
    emscripten_fetch_close(fetch);
    pending->done(std::move(answer));
}

}  // namespace

void startBrowserHttpTransfer(const HttpRequestPlan& plan, const HttpTimeouts& timeouts,
                              std::function<void(HttpAnswer)> done) {
    auto pending = std::make_unique<PendingTransfer>();
    pending->done = std::move(done);
    for (const auto& [name, value] : plan.headers) {
        pending->headerTexts.push_back(name);
        pending->headerTexts.push_back(value);
    }
    if (!plan.contentType.empty()) {
        pending->headerTexts.push_back("Content-Type");
        pending->headerTexts.push_back(plan.contentType);
    }
    // Pointers are taken only after the last text is added: a growing vector moves its strings,
    // and a short string keeps its characters inside itself, so earlier pointers would dangle.
    for (const std::string& text : pending->headerTexts)
        pending->headerPointers.push_back(text.c_str());
    pending->headerPointers.push_back(nullptr);
    pending->body = plan.body;

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, plan.post ? "POST" : "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = pending->headerPointers.data();
    if (plan.post) {
        // Points into the pending copy, not into plan.body, which the caller may destroy as soon
        // as this function returns.
        attr.requestData = pending->body.data();
        attr.requestDataSize = pending->body.size();
    }
    attr.timeoutMSecs = static_cast<unsigned long>(
        plan.reachabilityCheck ? timeouts.reachabilityTotalMs : timeouts.totalMs);
    attr.onsuccess = finished;
    attr.onerror = finished;
    // Ownership passes to the fetch here, and finished() takes it back. pending is null from now
    // on, so everything read from it has to be set above.
    attr.userData = pending.release();
    emscripten_fetch(&attr, plan.url.c_str());
}
