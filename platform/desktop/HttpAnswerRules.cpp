/*
 * Builds an HttpAnswer from the parts of a finished exchange. Raw header lines go through
 * addHttpHeaderLine(), which gathers them in a list under canonical names; completeHttpAnswer()
 * then takes that list with the status and the body. Both steps depend on the canonical names:
 * they let repeated headers be joined and the hash prefix be found.
 */
#include "platform/desktop/HttpAnswerRules.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>

#include "platform/desktop/HttpCodes.h"

namespace {

std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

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

void addHttpHeaderLine(HttpHeaderList& headers, const std::string& line) {
    std::size_t colon = line.find(':');
    // Drops lines that are not headers, such as the status line "HTTP/1.1 200 OK" and the blank
    // line that ends the headers.
    if (colon == std::string::npos || colon == 0)
        return;
    std::string name = canonicalHeaderName(trim(line.substr(0, colon)));
    std::string value = trim(line.substr(colon + 1));
    if (name.empty())
        return;
    for (auto& h : headers) {
        if (h.first == name) {
            h.second += ", " + value;
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::string httpHeadersAsJson(const HttpHeaderList& headers) {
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

void completeHttpAnswer(HttpAnswer& answer, long status, const HttpHeaderList& headers,
                        std::string body) {
    answer.headers = httpHeadersAsJson(headers);
    for (const auto& h : headers) {
        // An exact comparison, so the names in the list must already be canonical, as
        // addHttpHeaderLine() leaves them.
        if (h.first == "X-Zun-Hash-Prefix")
            answer.hashPrefix = h.second;
    }
    answer.status = status;
    answer.body = std::move(body);
    // The body is kept for failures too. 204 gives kOk, 404 gives kHttpStatus with "HTTP status
    // 404", and 503 sets its own code without an error text.
    if (status >= 200 && status < 300) {
        answer.code = HttpCodes::kOk;
    } else if (status == 503) {
        answer.code = HttpCodes::kMaintenance;
    } else {
        answer.code = HttpCodes::kHttpStatus;
        answer.error = "HTTP status " + std::to_string(status);
    }
}
