#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;

// A variant of none, int, float, double, bool, text, list and ordered map. Conversions between
// the kinds never throw: a value that cannot be converted reads as 0, false or empty text.
class Value {
public:
    enum class Type { NONE, INTEGER, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    static const Value Null;

    Value();
    Value(int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    Value(const char* v);
    Value(std::string v);
    Value(std::string_view v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    Value(ValueMap&& v);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    // Numbers convert by truncation (clamped to the int range); a bool is 0 or 1; text reads an
    // optional sign and the leading decimal digits after any leading blanks (0 when there is no
    // digit, clamped on overflow); lists and maps give 0.
    int asInt() const;
    // Text is read like strtod (the longest valid prefix, 0 when there is none).
    float asFloat() const;
    double asDouble() const;
    // Text is false only for "0" and "false"; numbers are true when nonzero; none, lists and
    // maps are false.
    bool asBool() const;
    // Integers in decimal, floating numbers in their shortest round-trip form ("0.5", "3",
    // "1e+20"), bools as "true"/"false"; none, lists and maps give empty text.
    std::string asString() const;

    // The const forms give an empty list/map for a value of another kind. The non-const forms
    // turn a value of another kind into an empty list/map first, so the result can be filled.
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();

    // Same kind and same content; an int never equals a float of the same magnitude.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    void reset();
    void copyFrom(const Value& other);
    void moveFrom(Value& other) noexcept;

    Type _type = Type::NONE;
    union {
        int _int;
        float _float;
        double _double = 0;
        bool _bool;
    };
    std::string _string;
    std::unique_ptr<ValueVector> _vector;
    std::unique_ptr<ValueMap> _map;
};

// A map from text to Value that keeps insertion order. Setting an existing key replaces its value
// in place; a new key goes to the end. Iteration yields std::pair<std::string, Value> entries in
// order (do not change an entry's key through an iterator).
class ValueMap {
public:
    using Entry = std::pair<std::string, Value>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueMap() = default;
    ValueMap(std::initializer_list<Entry> entries);

    // The value under key, inserted as none at the end when absent.
    Value& operator[](const std::string& key);
    // Replaces the value of an existing key in place or appends a new entry.
    void set(const std::string& key, Value value);

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    // The value under key, or Value::Null when absent.
    const Value& at(std::string_view key) const;
    size_t count(std::string_view key) const;
    // Removes the entry; the others keep their order. Returns the number removed (0 or 1).
    size_t erase(std::string_view key);
    iterator erase(const_iterator pos);

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear();

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

    // Same entries in the same order.
    bool operator==(const ValueMap& other) const { return _entries == other._entries; }
    bool operator!=(const ValueMap& other) const { return !(*this == other); }

private:
    long indexOf(std::string_view key) const;
    void reindexFrom(size_t first);

    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> _entries;
    std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> _index;
};

}  // namespace engine
