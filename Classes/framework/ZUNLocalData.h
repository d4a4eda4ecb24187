#pragma once

// The persistent key/value store: one JSON object kept in memory and saved to one file under
// the writable directory, in one of three data formats, with optional encryption of single
// values inside it. Members keep insertion order; setting an existing key replaces its value in
// place. A dirty mark (kept in the engine's key-value store under the file name) records local
// changes that the server has not seen yet. Main thread only.

#include <rapidjson/document.h>

#include <string>
#include <vector>

class ZUNLocalData {
public:
    // Data formats of the file.
    static constexpr char kFormatPlain = 0;      // the JSON text
    static constexpr char kFormatDes = 1;        // DES-ECB of the JSON text, zero-padded
    static constexpr char kFormatDesBase64 = 2;  // Base64 of the format-1 bytes

    ZUNLocalData();
    virtual ~ZUNLocalData();
    ZUNLocalData(const ZUNLocalData&) = delete;
    ZUNLocalData& operator=(const ZUNLocalData&) = delete;

    // Remembers the name, builds the path (writable path + work directory + "/" + name), removes
    // temporary files that interrupted saves of it left behind, and loads the file; the result is
    // that of loadFromFile.
    bool setFileName(const std::string& name);
    const std::string& getFileName() const { return _fileName; }
    const std::string& getPath() const { return _path; }
    void setDataFormat(char format) { _dataFormat = format; }
    char getDataFormat() const { return _dataFormat; }

    // True when the file existed, decoded and parsed as a JSON object. A missing file gives an
    // empty object; a damaged one gives an empty object too, and the first save after it keeps
    // the damaged file beside the new one (see save).
    bool loadFromFile(const std::string& path);
    // Replaces the content by the parsed text (which must be a JSON object). On failure the
    // content is left as it was and the result is false.
    bool loadFromString(const std::string& text);
    // Writes the content in the data format, atomically (temporary file, flush, rename), creating
    // the work directory when needed. False when nothing was written: an unknown data format, an
    // encrypted format without a local key, or a file that could not be written. The first save
    // over a file that failed to load first renames it to "<name>.damaged-<time>" (the newest
    // three such copies are kept) and logs one line, so the player's data is never lost to it.
    bool save();
    // Empty object with "version" 0, saved; the result is that of save.
    bool reset();
    // Releases the decoded text of the last load.
    void clear();
    // The content as compact JSON text.
    std::string toString() const;
    void dump() const {}

    void setIsDirty(bool dirty);
    bool getIsDirty() const;

    int getVersion() const;
    void setVersion(int version);

    // Setters: with encrypt, the value is stored as a JSON string holding Base64 of
    // DES-ECB (local key, zero padding) of the value's text form (decimal, the text itself, or
    // the compact JSON array). An encryption that cannot run (no local key) stores nothing.
    void setIntForKey(const std::string& key, int value, bool encrypt);
    void setStringForKey(const std::string& key, const char* value, bool encrypt);
    void setStringForKey(const std::string& key, const std::string& value, bool encrypt);
    void setIntVectorForKey(const std::string& key, const std::vector<int>& value, bool encrypt);
    void setStringVectorForKey(const std::string& key, const std::vector<std::string>& value,
                               bool encrypt);

    // A string member is taken as encrypted and parsed as a decimal integer (0 when it does not
    // parse); an integer member gives its value; absent or of another kind gives defaultValue.
    int getIntForKey(const std::string& key, int defaultValue) const;
    // Empty when absent or not a string; decrypted when decrypt is set.
    std::string getStringForKey(const std::string& key, bool decrypt) const;
    // A string member is decrypted and read as JSON array text; an array gives its elements
    // (elements of another kind read as 0 / empty text); anything else gives an empty list.
    std::vector<int> getIntVectorForKey(const std::string& key) const;
    std::vector<std::string> getStringVectorForKey(const std::string& key) const;

    // Replaces the value of the member named key in place, or appends a new member. The value
    // is copied into the store's own memory.
    void checkAndSet(const std::string& key, const rapidjson::Value& value);

    // Encrypts (DES-ECB, local key, zero padding, then Base64 when base64 is set) or decrypts
    // (Base64-decode when base64 is set, DES, cut at the first zero byte) text in place. False
    // when there is no local key or the DES input is not a whole number of blocks; text is then
    // empty.
    static bool endecString(std::string& text, bool encrypt, bool base64);

    // Compact JSON text.
    static std::string serialize(const rapidjson::Value& value);
    static std::string serialize(const std::vector<int>& value);
    static std::string serialize(const std::vector<std::string>& value);
    // The list from JSON array text; text that is not an array gives an empty list.
    template <typename T>
    static T deserialize(const std::string& text);

private:
    const rapidjson::Value* member(const std::string& key) const;
    void setEncrypted(const std::string& key, std::string text);
    // checkAndSet for a value already in the store's memory: the value is moved, not copied.
    void setMember(const std::string& key, rapidjson::Value& value);
    // Renames the file that failed to load out of the way and drops all but the newest copies.
    void keepDamagedFile();

    rapidjson::Document _document;
    std::string _fileName;
    char _dataFormat = kFormatPlain;
    std::string _rawData;  // the decoded text of the last load
    std::string _path;
    bool _loadFailedOnFile = false;  // the last load found a file it could not read
};

template <>
std::vector<int> ZUNLocalData::deserialize<std::vector<int>>(const std::string& text);
template <>
std::vector<std::string> ZUNLocalData::deserialize<std::vector<std::string>>(
    const std::string& text);
