/*
 * Implements a tagged value that holds one kind of data at a time, and an insertion-ordered map of
 * such values. The type tag decides which member is read: numbers and bools share a union, while
 * text, list and map have members of their own, the last two on the heap. Copies and moves go
 * through copyFrom() and moveFrom(), which expect a target that holds nothing yet, so assignment
 * resets first. The map keeps its entries in a vector and a hash index from key to position, and
 * the two must change together.
 */
#include "engine/base/Value.h"

#include "engine/base/DecimalText.h"
#include "engine/base/FloatText.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace engine {

const Value Value::Null;

namespace {

// Function-local statics, so that lookups are safe during static initialisation elsewhere.
const ValueVector& emptyVector() {
    static const ValueVector empty;
    return empty;
}

const ValueMap& emptyMap() {
    static const ValueMap empty;
    return empty;
}

const Value& nullValue() {
    static const Value none;
    return none;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Clamps after each digit, so a long run of digits cannot overflow the accumulator. "2147483650"
// passes the limit at its last digit and is cut to 2147483647; a further digit goes over the limit
// again and is cut again.
int intFromText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    // The negative side reaches one further: "-2147483648" gives exactly INT_MIN, because the
    // negation is done in long long before the cast.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > limit) {
            magnitude = limit;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

double doubleFromText(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    while (first < last && isBlank(*first)) {
        ++first;
    }
    // from_chars takes no "+" sign but otherwise reads what strtod reads (minus hexadecimal),
    // independent of the C locale.
    if (first < last && *first == '+') {
        ++first;
        // With the plus skipped, "+-5" would go on to be read as -5. Two signs do not make a
        // number, so the result is 0.
        if (first < last && *first == '-') {
            return 0.0;
        }
    }
    double result = 0.0;
    auto [end, error] = readDecimal(first, last, result);
    if (error == std::errc::result_out_of_range) {
        // Out of range: strtod gives the overflow and underflow results (infinity, zero).
        return std::strtod(std::string(first, end).c_str(), nullptr);
    }
    // An error other than out of range gives 0, whatever result holds by then.
    return error == std::errc() ? result : 0.0;
}

// The range is checked before the cast because casting a double outside the int range is
// undefined. NaN fails both comparisons, so it needs its own test. 2.9 gives 2, -2.9 gives -2 and
// 1e10 gives INT_MAX.
int intFromDouble(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    if (v >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (v <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

template <typename T>
std::string shortestText(T v) {
    return shortestFloatText(v);
}

}  // namespace

Value::Value() = default;
Value::Value(int v) : _type(Type::INTEGER), _int(v) {}
Value::Value(float v) : _type(Type::FLOAT), _float(v) {}
Value::Value(double v) : _type(Type::DOUBLE), _double(v) {}
Value::Value(bool v) : _type(Type::BOOLEAN), _bool(v) {}
// A null pointer becomes empty text, since building a std::string from null is undefined.
Value::Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
Value::Value(std::string v) : _type(Type::STRING), _string(std::move(v)) {}
Value::Value(std::string_view v) : _type(Type::STRING), _string(v) {}
Value::Value(const ValueVector& v)
    : _type(Type::VECTOR), _vector(std::make_unique<ValueVector>(v)) {}
Value::Value(ValueVector&& v)
    : _type(Type::VECTOR), _vector(std::make_unique<ValueVector>(std::move(v))) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(v)) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(std::move(v))) {}

// The member initialisers in the class have already made this an empty value, which copyFrom()
// relies on.
Value::Value(const Value& other) {
    copyFrom(other);
}
Value::Value(Value&& other) noexcept {
    moveFrom(other);
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // Copy first: other may live inside this value's own list or map.
        Value copy(other);
        reset();
        moveFrom(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // In v = std::move(v.asValueVector()[0]) the source lives in the list that reset()
        // destroys, so its content is moved to a local first.
        Value moved(std::move(other));
        reset();
        moveFrom(moved);
    }
    return *this;
}

Value::~Value() = default;

// Writing _double puts the union back into its initial state. clear() alone would keep the text's
// buffer; shrink_to_fit() asks for it to be given back.
void Value::reset() {
    _type = Type::NONE;
    _double = 0;
    _string.clear();
    _string.shrink_to_fit();
    _vector.reset();
    _map.reset();
}

// Lists and maps are cloned with all they contain, so the two values share nothing afterwards.
// Only the member that belongs to the type is written, so whatever a used target held in its other
// members would stay there.
void Value::copyFrom(const Value& other) {
    _type = other._type;
    switch (other._type) {
        case Type::INTEGER:
            _int = other._int;
            break;
        case Type::FLOAT:
            _float = other._float;
            break;
        case Type::DOUBLE:
            _double = other._double;
            break;
        case Type::BOOLEAN:
            _bool = other._bool;
            break;
        case Type::STRING:
            _string = other._string;
            break;
        case Type::VECTOR:
            _vector = std::make_unique<ValueVector>(*other._vector);
            break;
        case Type::MAP:
            _map = std::make_unique<ValueMap>(*other._map);
            break;
        default:
            break;
    }
}

// Text, list and map are taken over whatever the type is, since the ones not in use are simply
// empty.
void Value::moveFrom(Value& other) noexcept {
    _type = other._type;
    switch (other._type) {
        case Type::INTEGER:
            _int = other._int;
            break;
        case Type::FLOAT:
            _float = other._float;
            break;
        case Type::DOUBLE:
            _double = other._double;
            break;
        case Type::BOOLEAN:
            _bool = other._bool;
            break;
        default:
            break;
    }
    _string = std::move(other._string);
    _vector = std::move(other._vector);
    _map = std::move(other._map);
    // The source must become none: left as VECTOR or MAP it would have a null pointer that the
    // accessors dereference. The text is cleared because a moved-from string may still have
    // content.
    other._type = Type::NONE;
    other._string.clear();
}

int Value::asInt() const {
    switch (_type) {
        case Type::INTEGER:
            return _int;
        case Type::FLOAT:
            return intFromDouble(_float);
        case Type::DOUBLE:
            return intFromDouble(_double);
        case Type::BOOLEAN:
            return _bool ? 1 : 0;
        case Type::STRING:
            return intFromText(_string);
        default:
            return 0;
    }
}

// Only a stored float is returned as it is. The other kinds go through asDouble(), so text is
// parsed as a double and rounded to float at the end.
float Value::asFloat() const {
    switch (_type) {
        case Type::FLOAT:
            return _float;
        default:
            return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER:
            return _int;
        case Type::FLOAT:
            return _float;
        case Type::DOUBLE:
            return _double;
        case Type::BOOLEAN:
            return _bool ? 1.0 : 0.0;
        case Type::STRING:
            return doubleFromText(_string);
        default:
            return 0.0;
    }
}

// Text is compared whole, so "", "0.0" and "False" all count as true. NaN is true as well, since
// it differs from 0.
bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER:
            return _int != 0;
        case Type::FLOAT:
            return _float != 0.0f;
        case Type::DOUBLE:
            return _double != 0.0;
        case Type::BOOLEAN:
            return _bool;
        case Type::STRING:
            return _string != "0" && _string != "false";
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
        case Type::INTEGER:
            return std::to_string(_int);
        case Type::FLOAT:
            return shortestText(_float);
        case Type::DOUBLE:
            return shortestText(_double);
        case Type::BOOLEAN:
            return _bool ? "true" : "false";
        case Type::STRING:
            return _string;
        default:
            return std::string();
    }
}

// For another kind the reference leads to one shared static list, not to anything inside this
// value.
const ValueVector& Value::asValueVector() const {
    return _type == Type::VECTOR ? *_vector : emptyVector();
}

// Converting discards the old content: a value holding 5 becomes an empty list and the 5 is gone.
// The reference lasts only until this value is assigned another one, which drops the list.
ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        *this = Value(ValueVector());
    }
    return *_vector;
}

const ValueMap& Value::asValueMap() const {
    return _type == Type::MAP ? *_map : emptyMap();
}

ValueMap& Value::asValueMap() {
    if (_type != Type::MAP) {
        *this = Value(ValueMap());
    }
    return *_map;
}

// Lists and maps are compared element by element through this same operator. Floating numbers use
// plain ==, so NaN is unequal even to itself, and so is a list that contains it.
bool Value::operator==(const Value& other) const {
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
        case Type::NONE:
            return true;
        case Type::INTEGER:
            return _int == other._int;
        case Type::FLOAT:
            return _float == other._float;
        case Type::DOUBLE:
            return _double == other._double;
        case Type::BOOLEAN:
            return _bool == other._bool;
        case Type::STRING:
            return _string == other._string;
        case Type::VECTOR:
            // Both pointers are set here, because the types match and a VECTOR or MAP value owns
            // its container.
            return *_vector == *other._vector;
        case Type::MAP:
            return *_map == *other._map;
    }
    return false;
}

// With a duplicate key the last value wins but the first position stays: {a:1, b:2, a:3} becomes
// a:3, b:2.
ValueMap::ValueMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) {
        set(entry.first, entry.second);
    }
}

// Gives -1 for an absent key. The transparent hash lets a string_view be looked up without
// building a std::string.
long ValueMap::indexOf(std::string_view key) const {
    auto it = _index.find(key);
    return it == _index.end() ? -1 : static_cast<long>(it->second);
}

// Entries before first have not moved, so their positions in the index still hold.
void ValueMap::reindexFrom(size_t first) {
    for (size_t i = first; i < _entries.size(); ++i) {
        _index[_entries[i].first] = i;
    }
}

// The position of a new key is the size before the append, so the index is written first. The
// append may reallocate the entries, so references and iterators taken earlier must not be used
// after a new key goes in.
Value& ValueMap::operator[](const std::string& key) {
    long i = indexOf(key);
    if (i >= 0) {
        return _entries[static_cast<size_t>(i)].second;
    }
    _index.emplace(key, _entries.size());
    _entries.emplace_back(key, Value());
    return _entries.back().second;
}

// The value is this function's own copy, so a value that sits in this same map can be passed even
// when the append moves the entries.
void ValueMap::set(const std::string& key, Value value) {
    (*this)[key] = std::move(value);
}

ValueMap::iterator ValueMap::find(std::string_view key) {
    long i = indexOf(key);
    return i >= 0 ? _entries.begin() + i : _entries.end();
}

ValueMap::const_iterator ValueMap::find(std::string_view key) const {
    long i = indexOf(key);
    return i >= 0 ? _entries.begin() + i : _entries.end();
}

// A missing key and a key stored as none look alike here; count() tells them apart.
const Value& ValueMap::at(std::string_view key) const {
    long i = indexOf(key);
    return i >= 0 ? _entries[static_cast<size_t>(i)].second : nullValue();
}

size_t ValueMap::count(std::string_view key) const {
    return indexOf(key) >= 0 ? 1 : 0;
}

size_t ValueMap::erase(std::string_view key) {
    auto it = find(key);
    if (it == _entries.end()) {
        return 0;
    }
    erase(it);
    return 1;
}

// pos must point at an entry, not at end(). The index entry goes first because its key is read
// through pos, which erasing from the vector invalidates. Erasing b from a, b, c moves c from
// position 2 to 1, and reindexFrom(1) records that.
ValueMap::iterator ValueMap::erase(const_iterator pos) {
    size_t i = static_cast<size_t>(pos - _entries.cbegin());
    auto found = _index.find(std::string_view(pos->first));
    if (found != _index.end()) {
        _index.erase(found);
    }
    auto next = _entries.erase(pos);
    reindexFrom(i);
    return next;
}

void ValueMap::clear() {
    _entries.clear();
    _index.clear();
}

}  // namespace engine
