/*
 * Turns settings text into a BuildSettings in stages: parse the JSON, read each member by type,
 * check the form of the keys, address and folder, and only then hand the result out. The first
 * failure stops the work with its message in error and leaves out untouched. Reading from a file
 * only loads the text and goes through the same checks.
 */
#include "framework/BuildSettings.h"
#include "framework/ZunJson.h"

#include <rapidjson/document.h>

#include <fstream>
#include <sstream>

namespace {

// The length must match exactly and capitals are refused, so "0a" passes for 2 digits while "0A"
// and "0a1" fail.
bool isLowerHex(const std::string& text, size_t digits) {
    if (text.size() != digits)
        return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// Slashes and backslashes are outside the allowed characters, so the name stays one path segment:
// "game-1.2" passes and "a/b" fails. The names "." and ".." consist of allowed characters and so
// need their own test.
bool isPlainName(const std::string& text) {
    if (text.empty() || text == "." || text == "..")
        return false;
    for (char c : text) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

bool readString(const rapidjson::Value& root, const char* name, std::string& out,
                std::string& error) {
    auto it = root.FindMember(name);
    if (it == root.MemberEnd() || !it->value.IsString()) {
        error = std::string("settings: \"") + name + "\" must be a string";
        return false;
    }
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// IsInt accepts only whole numbers in the int range: "5" in quotes, 5.5 and 3000000000 all fail.
bool readInt(const rapidjson::Value& root, const char* name, int& out, std::string& error) {
    auto it = root.FindMember(name);
    if (it == root.MemberEnd() || !it->value.IsInt()) {
        error = std::string("settings: \"") + name + "\" must be an integer";
        return false;
    }
    out = it->value.GetInt();
    return true;
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(std::string& error, const char* name, const char* form) {
    error = std::string("settings: \"") + name + "\" must be " + form;
    return false;
}

}  // namespace

bool parseBuildSettings(const std::string& json, BuildSettings& out, std::string& error) {
    rapidjson::Document doc;
    if (json.find('\0') != std::string::npos) {
        error = "settings: not a JSON object";
        return false;
    }
    if (!parseJson(json, doc) || !doc.IsObject()) {
        error = "settings: not a JSON object";
        return false;
    }
    BuildSettings s;
    // The chain stops at the first member that fails, so error names that one. All members are
    // required, even those with a default in BuildSettings; a string may be empty here unless a
    // later check refuses it.
    if (!readInt(doc, "features", s.features, error) ||
        !readString(doc, "localKey", s.localKey, error) ||
        !readString(doc, "appSecretKey", s.appSecretKey, error) ||
        !readString(doc, "apiUrl", s.apiUrl, error) ||
        !readString(doc, "apiKey", s.apiKey, error) ||
        !readString(doc, "releaseVersion", s.releaseVersion, error) ||
        !readString(doc, "socialAppId", s.socialAppId, error) ||
        !readString(doc, "workDir", s.workDir, error) ||
        !readInt(doc, "storeType", s.storeType, error) || !readInt(doc, "appId", s.appId, error) ||
        !readInt(doc, "appVersion", s.appVersion, error) ||
        !readString(doc, "conversionId", s.conversionId, error) ||
        !readString(doc, "conversionLabel", s.conversionLabel, error) ||
        !readInt(doc, "conversionValue", s.conversionValue, error) ||
        !readString(doc, "xorKey", s.xorKey, error)) {
        return false;
    }
    if (!isLowerHex(s.localKey, 16))
        return fail(error, "localKey", "16 lower-case hex digits");
    if (!isLowerHex(s.appSecretKey, 32)) {
        return fail(error, "appSecretKey", "32 lower-case hex digits");
    }
    if (!isLowerHex(s.xorKey, 16))
        return fail(error, "xorKey", "16 lower-case hex digits");
    // The API key is a segment of every request path, so it must not carry a separator.
    if (!isLowerHex(s.apiKey, 32))
        return fail(error, "apiKey", "32 lower-case hex digits");
    bool webAddress = s.apiUrl.rfind("http://", 0) == 0 || s.apiUrl.rfind("https://", 0) == 0;
    // The order matters: back() may not be called on an empty string, and an empty apiUrl already
    // fails the webAddress test. A final slash is refused because backendUrl adds its own, which
    // would give "//" before the API key.
    if (!webAddress || s.apiUrl.back() == '/') {
        return fail(error, "apiUrl", "an http or https address without a final \"/\"");
    }
    // The work directory becomes part of local file paths.
    if (!isPlainName(s.workDir))
        return fail(error, "workDir", "a plain folder name");
    out = s;
    error.clear();
    return true;
}

bool readBuildSettingsFile(const std::string& path, BuildSettings& out, std::string& error) {
    // Binary mode keeps the bytes as they are, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "settings: cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseBuildSettings(text.str(), out, error);
}
