/*
 * Converts between property-list XML and ValueMap. For reading, pugixml parses the whole text into
 * a tree and Reader walks it, with readDict and readValue calling each other for nested
 * containers. The first failure stores its reason in error and returns false up the whole chain,
 * and readPlist then drops what was read so far. Writing runs the other way: writeDict and
 * writeValue append to one string, the depth giving the number of tabs.
 */
#include "engine/platform/PlistReader.h"

#include "engine/base/DecimalText.h"

#include <charconv>
#include <climits>
#include <cstring>

#include <pugixml.hpp>

namespace engine {

namespace {

// Deeper nesting than this is refused instead of recursing without bound.
constexpr int kMaxDepth = 256;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text, so that text must outlive it. Text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// All character data directly inside an element (text and CDATA pieces joined).
std::string textOf(const pugi::xml_node& node) {
    std::string text;
    // A comment or CDATA section splits the text into several nodes, so the pieces are joined in
    // order. Text inside nested elements is not collected.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        }
    }
    return text;
}

class Reader {
public:
    // The reason for the first failure; it stays empty while reading succeeds.
    std::string error;

    bool readValue(const pugi::xml_node& node, int depth, Value& out) {
        // The root dict is read at depth 0 and its values at depth 1, so a value at depth 256 is
        // still accepted and one at 257 is refused.
        if (depth > kMaxDepth) {
            return fail("nesting too deep");
        }
        std::string_view name = node.name();
        if (name == "dict") {
            ValueMap map;
            if (!readDict(node, depth, map)) {
                return false;
            }
            out = Value(std::move(map));
        } else if (name == "array") {
            ValueVector list;
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                // Text between the elements, such as the line break in an otherwise empty array,
                // is not an item.
                if (child.type() != pugi::node_element) {
                    continue;
                }
                Value item;
                if (!readValue(child, depth + 1, item)) {
                    return false;
                }
                list.push_back(std::move(item));
            }
            out = Value(std::move(list));
        } else if (name == "string" || name == "date") {
            out = Value(textOf(node));
        } else if (name == "data") {
            // Base64 text is often wrapped and indented over several lines. Only the blanks are
            // taken out; the text is not decoded.
            std::string text = textOf(node);
            std::string compact;
            for (char c : text) {
                if (!isBlank(c)) {
                    compact += c;
                }
            }
            out = Value(std::move(compact));
        } else if (name == "integer") {
            return readInteger(textOf(node), out);
        } else if (name == "real") {
            return readReal(textOf(node), out);
        } else if (name == "true") {
            out = Value(true);
        } else if (name == "false") {
            out = Value(false);
        } else {
            return fail("unknown element <" + std::string(name) + ">");
        }
        return true;
    }

    // Keys and values are siblings that must alternate. haveKey says that a key is waiting for its
    // value, so two keys in a row, a value without a key and a key at the end each fail.
    bool readDict(const pugi::xml_node& node, int depth, ValueMap& map) {
        bool haveKey = false;
        std::string key;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            if (std::strcmp(child.name(), "key") == 0) {
                if (haveKey) {
                    return fail("key \"" + key + "\" without a value");
                }
                key = textOf(child);
                haveKey = true;
                continue;
            }
            if (!haveKey) {
                return fail("value <" + std::string(child.name()) + "> without a key");
            }
            Value value;
            if (!readValue(child, depth + 1, value)) {
                return false;
            }
            map.set(key, std::move(value));
            haveKey = false;
        }
        if (haveKey) {
            return fail("key \"" + key + "\" without a value");
        }
        return true;
    }

private:
    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }

    // std::from_chars takes neither leading blanks nor a plus sign, so both are removed first: "
    // +42 " reads as 42.
    bool readInteger(const std::string& raw, Value& out) {
        std::string_view text = trimmed(raw);
        std::string_view digits = text;
        if (!digits.empty() && digits.front() == '+') {
            digits.remove_prefix(1);
        }
        long long v = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        bool whole = end == digits.data() + digits.size();
        // On overflow from_chars still moves its end past all the digits, so whole tells a long
        // number from a malformed one. 99999999999999999999 does not fit a long long and is read
        // again as a real; the same digits followed by "x" fail below.
        if (ec == std::errc::result_out_of_range && whole) {
            return readReal(raw, out);
        }
        if (ec != std::errc() || !whole || digits.empty() || digits.front() == '+') {
            return fail("integer \"" + raw + "\"");
        }
        // 3000000000 is above INT_MAX (2147483647), so it is kept as a double instead of being cut
        // to an int.
        if (v < INT_MIN || v > INT_MAX) {
            out = Value(static_cast<double>(v));
        } else {
            out = Value(static_cast<int>(v));
        }
        return true;
    }

    bool readReal(const std::string& raw, Value& out) {
        std::string_view text = trimmed(raw);
        if (!text.empty() && text.front() == '+') {
            text.remove_prefix(1);
        }
        double v = 0;
        auto [end, ec] = readDecimal(text.data(), text.data() + text.size(), v);
        // The emptiness test comes first because front() must not be called on empty text.
        // Characters left over after the number make the whole value fail.
        if (text.empty() || end != text.data() + text.size() || ec != std::errc() ||
            text.front() == '+') {
            return fail("real \"" + raw + "\"");
        }
        out = Value(v);
        return true;
    }
};

// Quotes need no escape because texts are written only as element content, not in attributes.
// Other bytes pass through as they are, which keeps multi-byte UTF-8 characters whole.
void appendEscaped(std::string& out, const std::string& text) {
    for (char c : text) {
        if (c == '\0') {
            break;  // a zero byte would make the whole document unreadable; the text ends there
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";  // a raw carriage return would read back as a line feed
                break;
            default:
                out += c;
        }
    }
}

// The text sits directly between its tags: a line break or tab added there would become part of a
// string when it is read back. The name is not escaped, so it must be a valid element name.
void appendElement(std::string& out, int depth, const char* name, const std::string& text) {
    out.append(static_cast<size_t>(depth), '\t');
    out += '<';
    out += name;
    out += '>';
    appendEscaped(out, text);
    out += "</";
    out += name;
    out += ">\n";
}

// Declared ahead because writeDict and writeValue call each other.
void writeValue(std::string& out, int depth, const Value& value);

void writeDict(std::string& out, int depth, const ValueMap& map) {
    out.append(static_cast<size_t>(depth), '\t');
    out += "<dict>\n";
    for (const auto& [key, value] : map) {
        // Each key is followed at once by its value, the alternation readDict insists on.
        appendElement(out, depth + 1, "key", key);
        writeValue(out, depth + 1, value);
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += "</dict>\n";
}

void writeValue(std::string& out, int depth, const Value& value) {
    switch (value.getType()) {
        case Value::Type::INTEGER:
            appendElement(out, depth, "integer", value.asString());
            break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
            appendElement(out, depth, "real", value.asString());
            break;
        case Value::Type::BOOLEAN:
            out.append(static_cast<size_t>(depth), '\t');
            out += value.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::STRING:
        // A none value still needs an element: without one its key would have no value and
        // readDict would refuse the document. It reads back as a string.
        case Value::Type::NONE:
            appendElement(out, depth, "string", value.asString());
            break;
        case Value::Type::VECTOR:
            out.append(static_cast<size_t>(depth), '\t');
            out += "<array>\n";
            for (const Value& item : value.asValueVector()) {
                writeValue(out, depth + 1, item);
            }
            out.append(static_cast<size_t>(depth), '\t');
            out += "</array>\n";
            break;
        case Value::Type::MAP:
            writeDict(out, depth, value.asValueMap());
            break;
    }
}

}  // namespace

ValueMap readPlist(std::string_view xml, std::string* error) {
    pugi::xml_document doc;
    // The default options drop text made only of blanks. The added flag keeps it when it is the
    // element's only child, so a string holding a single space survives a write and a read.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata_single;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), options);
    Reader reader;
    ValueMap map;
    bool ok = false;
    if (!parsed) {
        reader.error = std::string("not a readable XML document: ") + parsed.description() +
                       " at offset " + std::to_string(parsed.offset);
    } else {
        pugi::xml_node root = doc.document_element();
        // The plist wrapper is optional: a dict as the document element is accepted too. Inside a
        // wrapper only the first element counts, and an empty wrapper leaves a null node that the
        // next test refuses.
        if (std::strcmp(root.name(), "plist") == 0) {
            root = root.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
        }
        if (!root || std::strcmp(root.name(), "dict") != 0) {
            reader.error = "the root element is not a dict";
        } else {
            ok = reader.readDict(root, 0, map);
        }
    }
    if (!ok) {
        // Entries read before the failure are dropped, so the caller gets the whole document or an
        // empty map.
        map.clear();
    }
    if (error) {
        *error = ok ? std::string() : reader.error;
    }
    return map;
}

std::string writePlist(const ValueMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeDict(out, 0, map);
    out += "</plist>\n";
    return out;
}

}  // namespace engine
