#pragma once

// The few AMF0 values an FLV file's script data uses: numbers, booleans, strings, and the
// arrays and objects that hold them. Writing, and reading the flat properties of a stream's
// onMetaData (its size, frame rate, codecs) so that a recording's own metadata can keep them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillane::amf0 {

// A flat value: a number, a boolean or a string.
using Value = std::variant<double, bool, std::string>;

struct Property {
  std::string name;
  Value value;

  bool operator==(const Property&) const = default;
};

// Appends the encoding of a value or a part of one to `out`.
void PutNumber(std::string& out, double value);
void PutBoolean(std::string& out, bool value);
void PutString(std::string& out, std::string_view value);  // at most 65535 bytes are kept
void PutValue(std::string& out, const Value& value);
void PutName(std::string& out, std::string_view name);  // a property's name
void PutObjectEnd(std::string& out);                    // ends an object or ECMA array
void PutEcmaArrayStart(std::string& out, std::uint32_t count);
void PutObjectStart(std::string& out);
void PutStrictArray(std::string& out, const std::vector<double>& numbers);

// Limits of what is kept of a stream's metadata: it is the site's data, and the recording's
// own metadata must have room for it.
constexpr std::size_t kMaxProperties = 64;
constexpr std::size_t kMaxStringBytes = 256;

// The flat properties of a script data tag that says "onMetaData" (an ECMA array or an
// object), in order, up to the limits; nested values are passed over. nullopt when the data is
// not an onMetaData tag that reads to its end marker.
std::optional<std::vector<Property>> ReadMetaData(std::string_view data);

}  // namespace quillane::amf0
