// Reading JSON files field by field, with messages that name the file and the
// field (or, for a syntax error, the line and column).
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnvale::tool {

// Deepest nesting of arrays and objects a rules or world file may have.
constexpr int kMaxJsonDepth = 64;

// Parses `text`; a syntax error becomes an InputError "FILE: line L, column C: ...",
// and so does nesting deeper than kMaxJsonDepth.
nlohmann::json ParseJsonText(const std::string& text, const std::string& file);

// "a.b", "a[3]": the field paths used in messages.
std::string FieldPath(const std::string& base, const std::string& name);
std::string IndexPath(const std::string& base, size_t index);

// A short rendering of a JSON value for messages (at most 40 characters, safe
// for a terminal).
std::string Shown(const nlohmann::json& value);

// One JSON object read field by field. Every read marks the field as known;
// Finish() rejects any field that was not read, so a misspelt name is caught.
class ObjectReader {
public:
    ObjectReader(const nlohmann::json& object, std::string file, std::string path);

    bool Has(const char* name) const;
    const nlohmann::json& Get(const char* name);  // required
    int64_t Int(const char* name, int64_t lo, int64_t hi);
    int64_t Int(const char* name, int64_t lo, int64_t hi, int64_t fallback);
    bool Bool(const char* name);
    bool Bool(const char* name, bool fallback);
    std::string String(const char* name);
    std::string String(const char* name, const std::string& fallback);
    const nlohmann::json& Array(const char* name);  // required
    const nlohmann::json* OptionalArray(const char* name);
    void Ignore(const char* name) { known_.insert(name); }
    void Finish() const;

    [[noreturn]] void Fail(const std::string& field, const std::string& what) const;
    std::string Path(const char* name) const { return FieldPath(path_, name); }
    const std::string& file() const { return file_; }

private:
    const nlohmann::json& object_;
    std::string file_;
    std::string path_;
    std::set<std::string> known_;
};

// An integer value in lo..hi at `path`, or an InputError naming it.
int64_t IntValue(const nlohmann::json& value, int64_t lo, int64_t hi, const std::string& file,
                 const std::string& path);
// A flag written as true/false or as a byte value 0..255 (nonzero = set).
uint8_t FlagByte(const nlohmann::json& value, const std::string& file, const std::string& path);

}  // namespace tarnvale::tool

namespace tarnvale::tool {

// Terrain codes in JSON texts: each 16-bit code is one character (UTF-8 in
// the file; the built-in codes are ASCII letters).
void AppendCode(std::string& utf8, uint16_t code);
// Decodes `utf8` into codes; false when it is not valid UTF-8 or holds a
// character beyond 16 bits.
bool DecodeCodes(const std::string& utf8, std::vector<uint16_t>& codes);

}  // namespace tarnvale::tool
