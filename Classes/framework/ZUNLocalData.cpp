/*
 * Keeps a JSON object in memory, reads and writes typed values in it, and moves it to and from a
 * file. Loading runs the file's bytes through endecString when the format asks for it, cuts the
 * text at a zero byte, parses it and swaps the result in; save does the reverse. Value setters
 * change memory only, so save or reset must follow to reach the disk. Set the data format before
 * setFileName, which loads at once. A flag raised by a failed load tells the next save to move the
 * unreadable file aside before writing.
 */
#include "framework/ZUNLocalData.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <ctime>

#include "engine/base/Value.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "framework/ZunCipher.h"
#include "framework/ZunConfig.h"
#include "framework/ZunJson.h"

namespace {

// Used both to name a kept copy and to recognise older copies in the directory listing, so
// changing it leaves copies with the old infix uncounted.
constexpr const char* kDamagedInfix = ".damaged-";
constexpr size_t kDamagedCopiesKept = 3;

// Refers to the key's characters without copying them, so the result is for lookups only and must
// not outlive key. setMember makes a real copy when it adds a name.
rapidjson::Value nameRef(const std::string& key) {
    return rapidjson::Value(rapidjson::StringRef(key.data(), key.size()));
}

void cutAtZero(std::string& text) {
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
}

// IsInt is false for fractions and for numbers outside the int range, so 1.5 and 3000000000 both
// read as 0.
int elementAsInt(const rapidjson::Value& v) {
    return v.IsInt() ? v.GetInt() : 0;
}

std::string elementAsString(const rapidjson::Value& v) {
    return v.IsString() ? std::string(v.GetString(), v.GetStringLength()) : std::string();
}

// Elements of the wrong kind are converted, not skipped, so positions are kept: [1,"x",3] read as
// ints gives 1, 0, 3.
template <typename T, typename Convert>
std::vector<T> arrayElements(const rapidjson::Value& array, Convert convert) {
    std::vector<T> out;
    out.reserve(array.Size());
    for (const auto& element : array.GetArray())
        out.push_back(convert(element));
    return out;
}

// Swapping hands the old memory pool to fresh, which frees it on return. Calling SetObject on the
// document itself would drop the members but keep their pool memory.
void emptyObject(rapidjson::Document& document) {
    rapidjson::Document fresh;
    fresh.SetObject();
    document.Swap(fresh);
}

}  // namespace

// A new rapidjson document is null, not an object; this makes an unloaded store read as empty and
// serialize as {}.
ZUNLocalData::ZUNLocalData() {
    _document.SetObject();
}

ZUNLocalData::~ZUNLocalData() = default;

bool ZUNLocalData::setFileName(const std::string& name) {
    _fileName = name;
    _path = engine::FileUtils::getInstance()->getWritablePath() +
            ZunConfig::getInstance()->getWorkdir() + "/" + name;
    engine::FileUtils::getInstance()->removeStaleTemporaryFiles(_path);
    return loadFromFile(_path);
}

// Content and flag are reset first, so whichever way a load fails the store holds an empty object
// and nothing of the previous file. A file that cannot be read at all counts as missing and leaves
// the flag false.
bool ZUNLocalData::loadFromFile(const std::string& path) {
    clear();
    emptyObject(_document);
    _loadFailedOnFile = false;
    std::string bytes;
    if (!engine::FileUtils::getInstance()->readFile(path, bytes))
        return false;
    // From here on the file exists: any failure leaves it damaged.
    _loadFailedOnFile = true;

    std::string text;
    switch (_dataFormat) {
        case kFormatPlain:
            text = std::move(bytes);
            break;
        case kFormatDes:
            text = std::move(bytes);
            if (!endecString(text, false, false))
                return false;
            break;
        case kFormatDesBase64:
            text = std::move(bytes);
            if (!endecString(text, false, true))
                return false;
            break;
        default:
            return false;
    }
    // The text ends at its first zero byte, as a zero-terminated buffer would.
    cutAtZero(text);
    _rawData = std::move(text);

    // Parsed into a separate document, so a failure leaves the empty object in place. The flag is
    // lowered only after the swap.
    rapidjson::Document parsed;
    if (!parseJson(_rawData, parsed) || !parsed.IsObject()) {
        clear();
        return false;
    }
    _document.Swap(parsed);
    _loadFailedOnFile = false;
    return true;
}

// Does not touch the failed-load flag: if the file was unreadable, filling the store from text and
// saving still moves that file aside first.
bool ZUNLocalData::loadFromString(const std::string& text) {
    rapidjson::Document parsed;
    if (!parseJson(text, parsed) || !parsed.IsObject())
        return false;
    _document.Swap(parsed);
    return true;
}

// Format, path and encryption are all checked before the disk is touched, so a refusal there
// leaves the existing file and the failed-load flag as they were.
bool ZUNLocalData::save() {
    if (_dataFormat != kFormatPlain && _dataFormat != kFormatDes && _dataFormat != kFormatDesBase64)
        return false;
    if (_path.empty())
        return false;
    const std::string json = toString();

    // Replaced values stay in the document's pool until it is rebuilt; rebuild it from the text
    // when the pool has grown far beyond the content, so a long session stays small.
    if (_document.GetAllocator().Size() > 8 * json.size() + 64 * 1024) {
        // With 1,000 bytes of JSON the limit is 8 * 1000 + 65536 = 73536 bytes of pool. The swap
        // frees the old pool, so pointers from member() must not be held across a save.
        rapidjson::Document rebuilt;
        if (parseJson(json, rebuilt) && rebuilt.IsObject())
            _document.Swap(rebuilt);
    }

    std::string data = json;
    if (_dataFormat == kFormatDes && !endecString(data, true, false))
        return false;
    if (_dataFormat == kFormatDesBase64 && !endecString(data, true, true))
        return false;

    auto* files = engine::FileUtils::getInstance();
    size_t slash = _path.rfind('/');
    if (slash != std::string::npos && slash > 0)
        files->createDirectory(_path.substr(0, slash));
    // Must come before the write, which would otherwise replace the unreadable file. The flag is
    // lowered even if the rename fails, so this is tried once per failed load.
    if (_loadFailedOnFile) {
        keepDamagedFile();
        _loadFailedOnFile = false;
    }
    return files->writeStringToFile(data, _path);
}

// Works from _path: for "/data/work/save" the directory is "/data/work" and copies start with
// "save.damaged-".
void ZUNLocalData::keepDamagedFile() {
    auto* files = engine::FileUtils::getInstance();
    const size_t slash = _path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : _path.substr(0, slash);
    const std::string prefix =
        _path.substr(slash == std::string::npos ? 0 : slash + 1) + kDamagedInfix;
    // Seconds and microseconds of fixed width: the names sort by the time they were kept.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Joins both parts into one count so that it can be stepped. For example, 12 s and 34000 ns
    // give 12000034, printed as "0000000012.000034".
    long long micros = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
    std::string name;
    // Steps on by one microsecond until the name is free, so an earlier copy is not overwritten.
    do {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%010lld.%06lld", micros / 1000000, micros % 1000000);
        name = prefix + stamp;
        ++micros;
    } while (files->isFileExist(dir + "/" + name));
    if (!files->renameFile(_path, dir + "/" + name)) {
        std::fprintf(stderr, "%s could not be read and could not be kept: it is replaced\n",
                     _path.c_str());
        return;
    }
    std::fprintf(stderr, "%s could not be read: kept as %s\n", _path.c_str(), name.c_str());
    std::vector<std::string> kept;
    for (const std::string& file : files->listFiles(dir)) {
        if (file.compare(0, prefix.size(), prefix) == 0)
            kept.push_back(file);
    }
    // Removes from the front of the list and leaves the last three: with five copies, indexes 0
    // and 1 go. This relies on listFiles returning names in ascending order, oldest first.
    for (size_t i = 0; i + kDamagedCopiesKept < kept.size(); ++i)
        files->removeFile(dir + "/" + kept[i]);
}

// Loading "{}" swaps in a new document, which also frees the old pool. After a failed load, the
// save here still keeps the damaged file.
bool ZUNLocalData::reset() {
    loadFromString("{}");
    setVersion(0);
    return save();
}

// Leaves the JSON document alone: only the text copy is dropped, and stored values stay readable.
void ZUNLocalData::clear() {
    _rawData.clear();
    _rawData.shrink_to_fit();
}

std::string ZUNLocalData::toString() const {
    return serialize(_document);
}

// The value setters do not call this; the caller marks changes itself. The mark's key is the bare
// file name, so stores with the same name share one mark, and before setFileName there is no key
// to write under.
void ZUNLocalData::setIsDirty(bool dirty) {
    if (_fileName.empty())
        return;
    auto* store = engine::UserDefault::getInstance();
    store->setBoolForKey(_fileName, dirty);
    store->flush();
}

bool ZUNLocalData::getIsDirty() const {
    if (_fileName.empty())
        return false;
    return engine::UserDefault::getInstance()->getBoolForKey(_fileName, false);
}

int ZUNLocalData::getVersion() const {
    const rapidjson::Value* v = member("version");
    return v != nullptr && v->IsInt() ? v->GetInt() : 0;
}

void ZUNLocalData::setVersion(int version) {
    rapidjson::Value v(version);
    setMember("version", v);
}

// The pointer leads into the document and is good only until the next change, load or save, since
// each of these can move or free the members.
const rapidjson::Value* ZUNLocalData::member(const std::string& key) const {
    if (!_document.IsObject())
        return nullptr;
    auto it = _document.FindMember(nameRef(key));
    return it == _document.MemberEnd() ? nullptr : &it->value;
}

// Assigning a rapidjson value moves it and empties the source, so the caller's const value is
// copied first.
void ZUNLocalData::checkAndSet(const std::string& key, const rapidjson::Value& value) {
    rapidjson::Value copy(value, _document.GetAllocator());
    setMember(key, copy);
}

// The value must be a plain number or have been allocated from this document's pool, because the
// document takes over its memory. It is null afterwards.
void ZUNLocalData::setMember(const std::string& key, rapidjson::Value& value) {
    auto& allocator = _document.GetAllocator();
    if (!_document.IsObject())
        _document.SetObject();
    auto it = _document.FindMember(nameRef(key));
    if (it != _document.MemberEnd()) {
        it->value = value;  // moves the value; the member keeps its place
        return;
    }
    rapidjson::Value name(key.data(), static_cast<rapidjson::SizeType>(key.size()), allocator);
    _document.AddMember(name, value, allocator);
}

// Takes text by value because endecString works in place. When encryption fails, the key keeps its
// earlier value.
void ZUNLocalData::setEncrypted(const std::string& key, std::string text) {
    if (!endecString(text, true, true))
        return;
    rapidjson::Value v(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                       _document.GetAllocator());
    setMember(key, v);
}

// Encrypted, 42 becomes the text "42", is padded to one 8-byte block and is stored as 12 Base64
// characters. Plain, it stays a JSON number, and getIntForKey tells the two apart by that kind.
void ZUNLocalData::setIntForKey(const std::string& key, int value, bool encrypt) {
    if (encrypt) {
        setEncrypted(key, std::to_string(value));
        return;
    }
    rapidjson::Value v(value);
    setMember(key, v);
}

void ZUNLocalData::setStringForKey(const std::string& key, const char* value, bool encrypt) {
    setStringForKey(key, std::string(value != nullptr ? value : ""), encrypt);
}

void ZUNLocalData::setStringForKey(const std::string& key, const std::string& value, bool encrypt) {
    if (encrypt) {
        setEncrypted(key, value);
        return;
    }
    rapidjson::Value v(value.data(), static_cast<rapidjson::SizeType>(value.size()),
                       _document.GetAllocator());
    setMember(key, v);
}

// An encrypted list becomes one string member holding its encrypted JSON text, a plain one a JSON
// array; the getter picks its path by this difference.
void ZUNLocalData::setIntVectorForKey(const std::string& key, const std::vector<int>& value,
                                      bool encrypt) {
    if (encrypt) {
        setEncrypted(key, serialize(value));
        return;
    }
    auto& allocator = _document.GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    // The pool does not reclaim blocks that an array outgrows, so the full size is reserved at
    // once.
    array.Reserve(static_cast<rapidjson::SizeType>(value.size()), allocator);
    for (int element : value)
        array.PushBack(element, allocator);
    setMember(key, array);
}

void ZUNLocalData::setStringVectorForKey(const std::string& key,
                                         const std::vector<std::string>& value, bool encrypt) {
    if (encrypt) {
        setEncrypted(key, serialize(value));
        return;
    }
    auto& allocator = _document.GetAllocator();
    rapidjson::Value array(rapidjson::kArrayType);
    array.Reserve(static_cast<rapidjson::SizeType>(value.size()), allocator);
    for (const std::string& element : value) {
        // Copies the characters into the pool, since the caller's strings may be gone before the
        // document is.
        rapidjson::Value s(element.data(), static_cast<rapidjson::SizeType>(element.size()),
                           allocator);
        array.PushBack(s, allocator);
    }
    setMember(key, array);
}

// The result of endecString can be ignored because a failure leaves empty text. A string member
// therefore goes through the number conversion and does not fall back to defaultValue.
int ZUNLocalData::getIntForKey(const std::string& key, int defaultValue) const {
    const rapidjson::Value* v = member(key);
    if (v == nullptr)
        return defaultValue;
    if (v->IsString()) {
        std::string text(v->GetString(), v->GetStringLength());
        endecString(text, false, true);
        return engine::Value(text).asInt();
    }
    if (v->IsInt())
        return v->GetInt();
    return defaultValue;
}

// The stored kind does not show whether a string is encrypted, so decrypt must match the encrypt
// flag used when it was set.
std::string ZUNLocalData::getStringForKey(const std::string& key, bool decrypt) const {
    const rapidjson::Value* v = member(key);
    if (v == nullptr || !v->IsString())
        return {};
    std::string text(v->GetString(), v->GetStringLength());
    if (decrypt)
        endecString(text, false, true);
    return text;
}

std::vector<int> ZUNLocalData::getIntVectorForKey(const std::string& key) const {
    const rapidjson::Value* v = member(key);
    if (v == nullptr)
        return {};
    if (v->IsString()) {
        // When decryption fails the text is empty, which is no JSON array, so the list comes back
        // empty.
        std::string text(v->GetString(), v->GetStringLength());
        endecString(text, false, true);
        return deserialize<std::vector<int>>(text);
    }
    if (v->IsArray())
        return arrayElements<int>(*v, elementAsInt);
    return {};
}

std::vector<std::string> ZUNLocalData::getStringVectorForKey(const std::string& key) const {
    const rapidjson::Value* v = member(key);
    if (v == nullptr)
        return {};
    if (v->IsString()) {
        std::string text(v->GetString(), v->GetStringLength());
        endecString(text, false, true);
        return deserialize<std::vector<std::string>>(text);
    }
    if (v->IsArray())
        return arrayElements<std::string>(*v, elementAsString);
    return {};
}

// Encryption applies DES and then Base64, and decryption undoes them in the opposite order. A
// 10-byte text is padded to 16 bytes and becomes 24 Base64 characters.
bool ZUNLocalData::endecString(std::string& text, bool encrypt, bool base64) {
    const uint32_t* key = ZunConfig::getInstance()->getLocalKey();
    // Clearing the text keeps callers that ignore the result from taking unprocessed input for the
    // answer.
    if (key == nullptr) {
        text.clear();
        return false;
    }
    if (encrypt) {
        text = des(key, kDesSingleKeyWords, text, 1, DesModeEcb, "", DesPadZero);
        if (base64) {
            std::string encoded;
            Base64Encode(text, encoded);
            text = std::move(encoded);
        }
        return true;
    }
    if (base64) {
        // A text that is not valid Base64 decodes to the groups read before the fault.
        std::string decoded;
        Base64Decode(text, decoded);
        text = std::move(decoded);
    }
    // DES works on 8-byte blocks, so 12 decoded bytes are refused, while 0 bytes pass this test.
    if (text.size() % 8 != 0) {
        text.clear();
        return false;
    }
    text = des(key, kDesSingleKeyWords, text, 0, DesModeEcb, "", DesPadZero);
    // Removes the zero padding. The original length is not stored, so a value with a zero byte of
    // its own comes back cut there.
    cutAtZero(text);
    return true;
}

std::string ZUNLocalData::serialize(const rapidjson::Value& value) {
    return writeJson(value);
}

// Writes straight to a buffer without building a document: the values 1 and -2 give "[1,-2]".
std::string ZUNLocalData::serialize(const std::vector<int>& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (int element : value)
        writer.Int(element);
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string ZUNLocalData::serialize(const std::vector<std::string>& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    // The explicit length keeps text with embedded zero bytes whole, and the writer escapes quotes
    // and control characters.
    for (const std::string& element : value)
        writer.String(element.data(), static_cast<rapidjson::SizeType>(element.size()));
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Elements that are not ints become 0 here too, so encrypted and plain lists read alike.
template <>
std::vector<int> ZUNLocalData::deserialize<std::vector<int>>(const std::string& text) {
    rapidjson::Document doc;
    if (!parseJson(text, doc) || !doc.IsArray())
        return {};
    return arrayElements<int>(doc, elementAsInt);
}

template <>
std::vector<std::string> ZUNLocalData::deserialize<std::vector<std::string>>(
    const std::string& text) {
    rapidjson::Document doc;
    if (!parseJson(text, doc) || !doc.IsArray())
        return {};
    return arrayElements<std::string>(doc, elementAsString);
}
