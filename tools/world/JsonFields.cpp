/*
 * Parses JSON text, checks and reads the fields of its objects, and converts between UTF-8 and
 * 16-bit codes. ParseJsonText measures the nesting on the raw text before the parser runs. An
 * ObjectReader then wraps one object: required reads go through Get, which records the field name
 * and fails if the field is missing, and Finish, called last, rejects names that were not
 * recorded. Readers and the references they return point into the parsed value, which must outlive
 * them. DecodeCodes reports bad input by returning false, where the parsing and field reads throw
 * InputError.
 */
#include "tools/world/JsonFields.h"

#include "tools/world/SafeText.h"
#include "tools/world/ToolError.h"

namespace tarnvale::tool {

using nlohmann::json;

namespace {

// Where the nesting of arrays and objects in `text` first goes deeper than
// `limit` (the byte offset), or npos. Brackets inside strings do not count.
size_t TooDeepAt(const std::string& text, int limit) {
    // Both kinds of bracket share one count, and on malformed text it may fall below zero; the
    // parser runs afterwards and reports the mismatch.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string and a bracket after
            // it is not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // Depth equal to the limit is still allowed: with a limit of 64 the 65th open bracket
            // is the one returned.
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

// Appends a short rendering of `v` to `out`, stopping once `out` is longer
// than `limit`: nested values are cut off, never written out whole.
void ShownInto(const json& v, std::string& out, size_t limit, int depth) {
    if (out.size() > limit) return;
    if (v.is_object() || v.is_array()) {
        const bool object = v.is_object();
        // Empty containers are short enough to show at this depth too. [[[[1]]]] comes out as
        // [[[[...]]]].
        if (depth >= 3 && !v.empty()) {
            out += object ? "{...}" : "[...]";
            return;
        }
        out += object ? "{" : "[";
        bool first = true;
        // The length is tested between elements, so the last piece may run past the limit; Shown
        // cuts the result to size.
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first) out += ", ";
            first = false;
            if (object) out += json(it.key()).dump() + ": ";
            ShownInto(*it, out, limit, depth + 1);
        }
        out += object ? "}" : "]";
        return;
    }
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        out += json(s.size() > limit ? s.substr(0, limit) : s).dump();
        return;
    }
    out += v.dump();
}

}  // namespace

json ParseJsonText(const std::string& text, const std::string& file) {
    const size_t deep = TooDeepAt(text, kMaxJsonDepth);
    if (deep != std::string::npos) {
        size_t line = 1;
        // The comparison adds 1 for a newline and 0 otherwise, so the count ends at the 1-based
        // line of the bracket.
        for (size_t i = 0; i < deep; ++i) line += text[i] == '\n';
        throw InputError(file + ": line " + std::to_string(line) + ": arrays and objects nested deeper than " +
                         std::to_string(kMaxJsonDepth) + " levels; the tool reads no deeper");
    }
    try {
        return json::parse(text);
    } catch (const json::parse_error& e) {
        // Line and column of the byte where parsing stopped (1-based).
        size_t line = 1, column = 1;
        // e.byte counts from 1, so byte 5 leaves four characters before the error and, on the
        // first line, gives column 5. Zero means no position, and the cap covers an error reported
        // past the end of the text.
        const size_t end = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                // Columns count bytes, so a character of several UTF-8 bytes moves the column by
                // more than one.
                ++column;
            }
        }
        std::string what = e.what();
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line L, column C: REASON".
        const size_t colon = what.find(": ", what.find("parse error"));
        // Drops the library's own prefix and position, as both were worked out above; a text
        // without that pattern is kept whole.
        if (colon != std::string::npos) what = what.substr(colon + 2);
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) what = "the file is empty";
        throw InputError(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": not valid JSON: " + what);
    }
}

std::string FieldPath(const std::string& base, const std::string& name) {
    return base.empty() ? name : base + "." + name;
}

std::string IndexPath(const std::string& base, size_t index) {
    return base + "[" + std::to_string(index) + "]";
}

std::string Shown(const json& value) {
    std::string text;
    ShownInto(value, text, 40, 0);
    // 37 bytes and three dots make 40 before the text is made fit for a terminal.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return TerminalSafe(text);
}

ObjectReader::ObjectReader(const json& object, std::string file, std::string path)
    : object_(object), file_(std::move(file)), path_(std::move(path)) {
    // Later calls to contains and find rely on this check, so a reader that was constructed holds
    // an object.
    if (!object_.is_object())
        throw InputError(FieldMessage(file_, path_, "expected an object {...}, found " + Shown(object_)));
}

// Does not mark the field as known. A caller that finds it present must still read it or Ignore
// it, or Finish rejects it.
bool ObjectReader::Has(const char* name) const { return object_.contains(name); }

void ObjectReader::Fail(const std::string& field, const std::string& what) const {
    throw InputError(FieldMessage(file_, field, what));
}

const json& ObjectReader::Get(const char* name) {
    known_.insert(name);
    auto it = object_.find(name);
    // Fail throws, so the iterator below is dereferenced only when the field was found.
    if (it == object_.end()) Fail(Path(name), "is missing");
    return *it;
}

int64_t IntValue(const json& value, int64_t lo, int64_t hi, const std::string& file, const std::string& path) {
    const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
    if (!value.is_number_integer())
        throw InputError(FieldMessage(file, path, "expected an integer in " + range + ", found " + Shown(value)));
    // An unsigned value above INT64_MAX would turn negative in the conversion,
    // 18446744073709551615 into -1. Capped at INT64_MAX it fails the range check for any smaller
    // hi, and the message still shows the number as written.
    const bool unsignedBig = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX);
    const int64_t v = unsignedBig ? INT64_MAX : value.get<int64_t>();
    if (v < lo || v > hi)
        throw InputError(FieldMessage(file, path, Shown(value) + " is out of range " + range));
    return v;
}

// A number keeps its byte value, so 7 stays 7 while true becomes 1.
uint8_t FlagByte(const json& value, const std::string& file, const std::string& path) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return static_cast<uint8_t>(IntValue(value, 0, 255, file, path));
    throw InputError(FieldMessage(file, path, "expected true, false or a byte 0..255, found " + Shown(value)));
}

int64_t ObjectReader::Int(const char* name, int64_t lo, int64_t hi) {
    return IntValue(Get(name), lo, hi, file_, Path(name));
}

// The fallback serves an absent field and is not checked against the range. A field present as
// null fails the type check instead; the other reads with a fallback, and OptionalArray, work the
// same way.
int64_t ObjectReader::Int(const char* name, int64_t lo, int64_t hi, int64_t fallback) {
    known_.insert(name);
    return Has(name) ? Int(name, lo, hi) : fallback;
}

bool ObjectReader::Bool(const char* name) {
    const json& v = Get(name);
    if (!v.is_boolean()) Fail(Path(name), "expected true or false, found " + Shown(v));
    return v.get<bool>();
}

bool ObjectReader::Bool(const char* name, bool fallback) {
    known_.insert(name);
    return Has(name) ? Bool(name) : fallback;
}

std::string ObjectReader::String(const char* name) {
    const json& v = Get(name);
    if (!v.is_string()) Fail(Path(name), "expected a text \"...\", found " + Shown(v));
    return v.get<std::string>();
}

std::string ObjectReader::String(const char* name, const std::string& fallback) {
    known_.insert(name);
    return Has(name) ? String(name) : fallback;
}

const json& ObjectReader::Array(const char* name) {
    const json& v = Get(name);
    if (!v.is_array()) Fail(Path(name), "expected a list [...], found " + Shown(v));
    return v;
}

// Null means the field is absent; an empty list gives a pointer to an empty array.
const json* ObjectReader::OptionalArray(const char* name) {
    known_.insert(name);
    return Has(name) ? &Array(name) : nullptr;
}

void ObjectReader::Finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
        // Stops at the first unknown name, in key order because json sorts its keys, and reports
        // it with its full path, such as "terrain[0].color".
        if (!known_.count(it.key())) Fail(FieldPath(path_, it.key()), "is not a field the tool knows");
    }
}

}  // namespace tarnvale::tool

namespace tarnvale::tool {

// Writes one to three bytes by the size of the code: 0x43 stays one byte, 0xE9 becomes C3 A9 and
// 0x20AC becomes E2 82 AC.
void AppendCode(std::string& utf8, uint16_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x800) {
        utf8 += static_cast<char>(0xC0 | (code >> 6));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        utf8 += static_cast<char>(0xE0 | (code >> 12));
        utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool DecodeCodes(const std::string& utf8, std::vector<uint16_t>& codes) {
    // Replaces what the caller had in the vector; after a false result it holds the codes decoded
    // before the bad byte.
    codes.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        // The lead byte selects the length, and the bounds are tested before the following bytes
        // are read. E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
        const unsigned c = s[i];
        if (c < 0x80) {
            codes.push_back(static_cast<uint16_t>(c));
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            codes.push_back(static_cast<uint16_t>(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            codes.push_back(static_cast<uint16_t>(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
        } else {
            return false;  // invalid, or a character beyond 16 bits
        }
    }
    return true;
}

}  // namespace tarnvale::tool
