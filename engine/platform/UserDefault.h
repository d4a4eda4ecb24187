#pragma once

#include <string>

#include "engine/base/Value.h"

namespace engine {

// The persistent typed key-value store of the installation. The values live in memory and are
// written by flush() to "UserDefault.xml" in the writable directory: a property list whose root
// dict maps each key to <true/>/<false/>, <integer>, <real> or <string>, in the order the keys
// were first set. The file is read on first use (temporary files that interrupted writes left
// behind are removed then); a missing, damaged or truncated file reads as an empty store and is
// replaced at the next flush. Getters convert a value stored under another
// kind the way Value does. Main thread only.
class UserDefault {
public:
    static UserDefault* getInstance();

    bool getBoolForKey(const std::string& key);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    int getIntegerForKey(const std::string& key);
    int getIntegerForKey(const std::string& key, int defaultValue);
    float getFloatForKey(const std::string& key);
    float getFloatForKey(const std::string& key, float defaultValue);
    double getDoubleForKey(const std::string& key);
    double getDoubleForKey(const std::string& key, double defaultValue);
    std::string getStringForKey(const std::string& key);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    // A text (or key) holding a zero byte cannot be kept in the file: it is refused (false) and
    // the store is left as it was.
    bool setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Writes the store atomically when it changed since the last write or was read damaged.
    // False when the file could not be written (the values stay in memory).
    bool flush();

    // The store file's full path ("UserDefault.xml" in the writable or test directory).
    std::string getFilePath() const;

    // Tests: forget everything in memory and use directory (which must exist) for the file from
    // now on; the file is read again on next use. Empty text means the writable path.
    static void resetForTests(const std::string& directory);

private:
    UserDefault();
    const Value* find(const std::string& key);
    // False, changing nothing, for a key holding a zero byte.
    bool set(const std::string& key, Value value);
    void ensureLoaded();

    ValueMap _values;
    std::string _directory;  // empty: FileUtils' writable path
    bool _loaded = false;
    bool _needsWrite = false;
};

}  // namespace engine
