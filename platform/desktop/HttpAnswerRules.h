#pragma once

// How an HTTP exchange becomes the answer handed to the game, whatever carried it (libcurl on
// the desktop, the browser's fetch on the web): header names in canonical case with repeated
// headers joined, the headers as a JSON object, the hash prefix, and the result code of the
// status.

#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/HttpTransfer.h"

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// "x-zun-hash" and "X-ZUN-HASH" both give "X-Zun-Hash".
std::string canonicalHeaderName(const std::string& name);

// Adds one "Name: value" line (surrounding blanks and the line end trimmed); a value of a name
// already present is joined to it with ", ". Lines without a name are ignored.
void addHttpHeaderLine(HttpHeaderList& headers, const std::string& line);

// Fills the answer of a completed exchange: headers (JSON), hash prefix, status, body and the
// code (kOk for 2xx, kMaintenance for 503, kHttpStatus otherwise).
void completeHttpAnswer(HttpAnswer& answer, long status, const HttpHeaderList& headers,
                        std::string body);
std::string httpHeadersAsJson(const HttpHeaderList& headers);
