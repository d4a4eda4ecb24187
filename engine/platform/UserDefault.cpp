/*
 * Keeps settings in a map in memory, backed by a property-list file. The first access loads the
 * file through ensureLoaded; getters then look up through find and setters store through set,
 * neither writing to disk. _needsWrite records that map and file may differ, and flush writes the
 * whole map only when it is set.
 */
#include "engine/platform/UserDefault.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistReader.h"

namespace engine {

namespace {
const char* const kFileName = "UserDefault.xml";
}

UserDefault* UserDefault::getInstance() {
    static UserDefault instance;
    return &instance;
}

// Touching FileUtils here makes it outlive this store during static destruction.
UserDefault::UserDefault() {
    FileUtils::getInstance();
}

std::string UserDefault::getFilePath() const {
    // The name is appended directly, so the directory must end with "/"; resetForTests adds it
    // where needed.
    std::string dir = _directory.empty() ? FileUtils::getInstance()->getWritablePath() : _directory;
    return dir + kFileName;
}

// Discards values not yet flushed. The next access loads from the given directory, or from the
// writable path when the text is empty.
void UserDefault::resetForTests(const std::string& directory) {
    UserDefault* store = getInstance();
    store->_values.clear();
    store->_directory = directory;
    if (!store->_directory.empty() && store->_directory.back() != '/') {
        store->_directory += '/';
    }
    store->_loaded = false;
    store->_needsWrite = false;
}

void UserDefault::ensureLoaded() {
    if (_loaded) {
        return;
    }
    // Set before reading, so a missing file is looked for once and not on each access.
    _loaded = true;
    _values.clear();
    _needsWrite = false;
    std::string text;
    FileUtils::getInstance()->removeStaleTemporaryFiles(getFilePath());
    if (!FileUtils::getInstance()->readFile(getFilePath(), text)) {
        return;  // no store yet
    }
    std::string error;
    _values = readPlist(text, &error);
    // A damaged file is replaced by the next flush even when nothing is set before it.
    _needsWrite = !error.empty();
}

// The pointer leads into _values and may dangle once the map changes, so the getters convert the
// value at once.
const Value* UserDefault::find(const std::string& key) {
    ensureLoaded();
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

bool UserDefault::set(const std::string& key, Value value) {
    // The file ends a text at a zero byte: such a key could never be read back.
    if (key.find('\0') != std::string::npos) {
        return false;
    }
    ensureLoaded();
    auto it = _values.find(key);
    // Storing an equal value leaves _needsWrite alone, which spares the next flush a write.
    if (it != _values.end() && it->second == value) {
        return true;
    }
    _values.set(key, std::move(value));
    _needsWrite = true;
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key) {
    return getBoolForKey(key, false);
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* v = find(key);
    // The default stands in only for a missing key; a stored value of another type goes through
    // Value's conversion. The other getters work the same way.
    return v ? v->asBool() : defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key) {
    return getIntegerForKey(key, 0);
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* v = find(key);
    return v ? v->asInt() : defaultValue;
}

float UserDefault::getFloatForKey(const std::string& key) {
    return getFloatForKey(key, 0.0f);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const Value* v = find(key);
    return v ? v->asFloat() : defaultValue;
}

double UserDefault::getDoubleForKey(const std::string& key) {
    return getDoubleForKey(key, 0.0);
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* v = find(key);
    return v ? v->asDouble() : defaultValue;
}

std::string UserDefault::getStringForKey(const std::string& key) {
    return getStringForKey(key, std::string());
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* v = find(key);
    return v ? v->asString() : defaultValue;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    set(key, Value(value));
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    set(key, Value(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    set(key, Value(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    set(key, Value(value));
}

bool UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    // The file format would cut the text at the zero byte, so it is refused and the old value
    // stays.
    if (value.find('\0') != std::string::npos) {
        return false;
    }
    return set(key, Value(value));
}

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    // Deleting an absent key changes nothing and causes no write.
    if (_values.erase(key) > 0) {
        _needsWrite = true;
    }
}

bool UserDefault::flush() {
    // Loading first lets a flush replace a damaged file even if no value was ever asked for.
    ensureLoaded();
    if (!_needsWrite) {
        return true;
    }
    if (!FileUtils::getInstance()->writeValueMapToFile(_values, getFilePath())) {
        // _needsWrite stays set, so a later flush tries again.
        return false;
    }
    _needsWrite = false;
    return true;
}

}  // namespace engine
