#pragma once

// The value tree of a JSON document, in the script language's terms: strings are UTF-16,
// numbers doubles, objects keep their members in insertion order, and arrays may hold holes
// (elements never assigned, which enumeration skips and the writer writes as null).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace quillane::json {

using String = std::u16string;
using StringView = std::u16string_view;

struct Array;
struct Object;

// Undefined: absent, or a member explicitly set to undefined. Hole: an array slot never set.
struct Undefined {};
struct Hole {};
struct Null {};

class Value {
 public:
  Value() = default;  // undefined
  Value(Null) : data_(Null{}) {}
  Value(Hole) : data_(Hole{}) {}
  explicit Value(bool boolean) : data_(boolean) {}
  explicit Value(double number) : data_(number) {}
  explicit Value(String text);
  explicit Value(Array array);
  explicit Value(Object object);

  bool IsUndefined() const { return std::holds_alternative<Undefined>(data_); }
  bool IsHole() const { return std::holds_alternative<Hole>(data_); }
  bool IsNull() const { return std::holds_alternative<Null>(data_); }
  // Undefined, a hole or null: what the script language compares equal to null.
  bool IsNullish() const { return data_.index() <= 2; }
  bool IsBoolean() const { return std::holds_alternative<bool>(data_); }
  bool IsNumber() const { return std::holds_alternative<double>(data_); }
  bool IsString() const { return std::holds_alternative<String>(data_); }
  bool IsArray() const { return std::holds_alternative<std::unique_ptr<Array>>(data_); }
  bool IsObject() const { return std::holds_alternative<std::unique_ptr<Object>>(data_); }

  bool AsBoolean() const { return std::get<bool>(data_); }
  double AsNumber() const { return std::get<double>(data_); }
  const String& AsString() const { return std::get<String>(data_); }
  const Array& AsArray() const { return *std::get<std::unique_ptr<Array>>(data_); }
  Array& AsArray() { return *std::get<std::unique_ptr<Array>>(data_); }
  const Object& AsObject() const { return *std::get<std::unique_ptr<Object>>(data_); }
  Object& AsObject() { return *std::get<std::unique_ptr<Object>>(data_); }

 private:
  // A string is held in place (one allocation fewer per string than boxed, none when short);
  // containers are boxed, as they hold values themselves.
  std::variant<Undefined, Hole, Null, bool, double, String, std::unique_ptr<Array>,
               std::unique_ptr<Object>>
      data_;
};

struct Array {
  std::vector<Value> elements;
};

// A member's name. Names of a page repeat in every object and are short: they are kept in place
// up to kInlineUnits units, so that building an object allocates nothing for them.
class MemberName {
 public:
  static constexpr std::size_t kInlineUnits = 22;

  explicit MemberName(StringView name);
  MemberName(const MemberName& other) : MemberName(other.View()) {}
  MemberName(MemberName&& other) noexcept;
  MemberName& operator=(const MemberName& other);
  MemberName& operator=(MemberName&& other) noexcept;
  ~MemberName() = default;

  StringView View() const { return {heap_ ? heap_.get() : inline_, size_}; }
  operator StringView() const { return View(); }
  bool operator==(StringView other) const { return View() == other; }

 private:
  std::uint32_t size_ = 0;
  char16_t inline_[kInlineUnits];
  std::unique_ptr<char16_t[]> heap_;  // a longer name
};

struct Member {
  Member(StringView memberName, Value&& memberValue, std::uint32_t nameFingerprint)
      : name(memberName), value(std::move(memberValue)), fingerprint(nameFingerprint) {}

  MemberName name;
  Value value;
  // A short fingerprint of the name: a small object's search compares these before any name.
  std::uint32_t fingerprint = 0;
};

// Hashes names without copying them for a lookup.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(StringView name) const { return std::hash<StringView>{}(name); }
};

// Members in insertion order. A name given again keeps its first position and takes the new
// value. Large objects get a hash index so that building one stays linear.
struct Object {
  Object();
  ~Object();
  Object(Object&&) noexcept;
  Object& operator=(Object&&) noexcept;

  const std::vector<Member>& Members() const { return members_; }
  const Value* Find(StringView name) const;
  Value* Find(StringView name);
  void Set(StringView name, Value&& value);

 private:
  std::ptrdiff_t IndexOf(StringView name) const;

  std::vector<Member> members_;
  std::unique_ptr<std::unordered_map<String, std::uint32_t, NameHash, std::equal_to<>>> index_;
};

// The undefined value, for lookups that find nothing.
const Value& UndefinedValue();

}  // namespace quillane::json
