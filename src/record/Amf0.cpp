/*
 * Writes AMF0 values big-endian into a string and reads back the flat properties of an onMetaData
 * script tag. Reading goes through a bounds-checked Reader. ReadMetaData reads the name, then an
 * object or ECMA array marker, then Properties. Properties calls Value for each property, and
 * Value calls back into Properties for nested objects and arrays. A short read, an unknown marker
 * or too-deep nesting sets one failed flag, which ends every loop and refuses the whole read.
 */
#include "record/Amf0.h"

#include <bit>
#include <cstring>

namespace quillane::amf0 {
namespace {

enum Marker : std::uint8_t {
  kNumber = 0x00,
  kBoolean = 0x01,
  kString = 0x02,
  kObject = 0x03,
  kNull = 0x05,
  kUndefined = 0x06,
  kEcmaArray = 0x08,
  kObjectEnd = 0x09,
  kStrictArray = 0x0A,
  kDate = 0x0B,
  kLongString = 0x0C,
};

// Nested arrays and objects deeper than this are no metadata a player writes.
constexpr int kMaxDepth = 16;

void PutUint16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void PutUint32(std::string& out, std::uint32_t value) {
  PutUint16(out, static_cast<std::uint16_t>(value >> 16));
  PutUint16(out, static_cast<std::uint16_t>(value));
}

// Reads AMF0 from a view, never past its end.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  bool AtEnd() const { return at_ >= data_.size(); }
  bool Failed() const { return failed_; }

  // A read past the end gives zero and sets the failed flag, so callers can go on reading and
  // check Failed once at the end.
  std::uint8_t Byte() {
    if (!Need(1)) return 0;
    return static_cast<std::uint8_t>(data_[at_++]);
  }
  std::uint32_t Uint(int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value = value << 8 | Byte();
    return value;
  }
  std::string_view Bytes(std::size_t count) {
    if (!Need(count)) return {};
    const std::string_view bytes = data_.substr(at_, count);
    at_ += count;
    return bytes;
  }
  // An AMF0 number is a big-endian IEEE double, with its high four bytes first.
  double Number() {
    std::uint64_t bits = static_cast<std::uint64_t>(Uint(4)) << 32;
    bits |= Uint(4);
    return std::bit_cast<double>(bits);
  }
  // The end marker of an object, after its properties: an empty name and 0x09.
  bool TakeObjectEnd() {
    // The comparison uses a three-byte view because the marker holds NUL bytes, where a C string
    // would stop.
    if (data_.size() - at_ >= 3 && data_.substr(at_, 3) == std::string_view("\0\0\x09", 3)) {
      at_ += 3;
      return true;
    }
    return false;
  }

  // Reads a value: a flat one into `value`, anything else passed over.
  void Value(std::optional<amf0::Value>& value, int depth);
  // Reads properties up to the object end; flat ones go to `properties` when it is given.
  void Properties(std::vector<Property>* properties, int depth);

 private:
  // The subtraction cannot wrap, because at_ only advances after a successful check. Once the read
  // has failed, every later Need fails too, whatever the count.
  bool Need(std::size_t count) {
    if (data_.size() - at_ < count) failed_ = true;
    return !failed_;
  }

  std::string_view data_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

void Reader::Value(std::optional<amf0::Value>& value, int depth) {
  // Nesting deeper than kMaxDepth fails the read rather than recursing further; each object or
  // array level adds one.
  if (depth > kMaxDepth) {
    failed_ = true;
    return;
  }
  switch (Byte()) {
    case kNumber:
      value = Number();
      return;
    case kBoolean:
      value = Byte() != 0;
      return;
    case kString:
      value = std::string(Bytes(Uint(2)));
      return;
    // Long strings, dates, null and undefined are read over without giving a value, so only
    // numbers, booleans and short strings are kept.
    case kLongString:
      Bytes(Uint(4));
      return;
    case kNull:
    case kUndefined:
      return;
    case kDate:
      Bytes(10);
      return;
    case kObject:
      Properties(nullptr, depth + 1);
      return;
    case kEcmaArray:
      Uint(4);  // a count that writers often get wrong: the end marker decides
      Properties(nullptr, depth + 1);
      return;
    case kStrictArray: {
      const std::uint32_t count = Uint(4);
      // The loop also stops on failure, so a huge count read from bad data ends at the first short
      // read.
      for (std::uint32_t i = 0; i < count && !failed_; ++i) {
        std::optional<amf0::Value> ignored;
        Value(ignored, depth + 1);
      }
      return;
    }
    default:
      failed_ = true;
  }
}

void Reader::Properties(std::vector<Property>* properties, int depth) {
  while (!failed_ && !TakeObjectEnd()) {
    const std::string_view name = Bytes(Uint(2));
    std::optional<amf0::Value> value;
    Value(value, depth);
    // Each property is read in full even when it is not kept, which keeps the reader aligned with
    // the next name. Properties past the 64th are skipped, as are names or strings over 256 bytes;
    // none are cut short.
    if (failed_ || !properties || !value || properties->size() >= kMaxProperties) continue;
    if (name.size() > kMaxStringBytes) continue;
    if (const auto* text = std::get_if<std::string>(&*value);
        text && text->size() > kMaxStringBytes)
      continue;
    properties->push_back({std::string(name), std::move(*value)});
  }
}

}  // namespace

void PutNumber(std::string& out, double value) {
  out += static_cast<char>(kNumber);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  PutUint32(out, static_cast<std::uint32_t>(bits >> 32));
  PutUint32(out, static_cast<std::uint32_t>(bits));
}

void PutBoolean(std::string& out, bool value) {
  out += static_cast<char>(kBoolean);
  out += static_cast<char>(value ? 1 : 0);
}

void PutString(std::string& out, std::string_view value) {
  out += static_cast<char>(kString);
  PutName(out, value);
}

void PutValue(std::string& out, const Value& value) {
  if (const auto* number = std::get_if<double>(&value)) {
    PutNumber(out, *number);
  } else if (const auto* boolean = std::get_if<bool>(&value)) {
    PutBoolean(out, *boolean);
  } else {
    PutString(out, std::get<std::string>(value));
  }
}

void PutName(std::string& out, std::string_view name) {
  // Names and strings longer than 65535 bytes are cut, because the length field is 16 bits.
  name = name.substr(0, 0xFFFF);
  PutUint16(out, static_cast<std::uint16_t>(name.size()));
  out += name;
}

void PutObjectEnd(std::string& out) {
  out.append("\0\0\x09", 3);
}

// The count is written as given; Reader skips it and relies on the end marker.
void PutEcmaArrayStart(std::string& out, std::uint32_t count) {
  out += static_cast<char>(kEcmaArray);
  PutUint32(out, count);
}

void PutObjectStart(std::string& out) {
  out += static_cast<char>(kObject);
}

void PutStrictArray(std::string& out, const std::vector<double>& numbers) {
  out += static_cast<char>(kStrictArray);
  PutUint32(out, static_cast<std::uint32_t>(numbers.size()));
  for (const double number : numbers)
    PutNumber(out, number);
}

std::optional<std::vector<Property>> ReadMetaData(std::string_view data) {
  Reader reader(data);
  std::optional<Value> name;
  reader.Value(name, 0);
  const auto* text = name ? std::get_if<std::string>(&*name) : nullptr;
  // The tag must begin with the string onMetaData; any other first value gives nullopt.
  if (reader.Failed() || !text || *text != "onMetaData") return std::nullopt;
  const std::uint8_t marker = reader.Byte();
  if (marker == kEcmaArray) {
    reader.Uint(4);
  } else if (marker != kObject) {
    return std::nullopt;
  }
  std::vector<Property> properties;
  // Depth 1 stands for the top-level array or object itself.
  reader.Properties(&properties, 1);
  if (reader.Failed()) return std::nullopt;
  return properties;
}

}  // namespace quillane::amf0
