/*
 * Implements the value tree's storage. Strings sit inside the Value's variant, while arrays and
 * objects are boxed. Member names are stored inline when short. An Object searches its members
 * linearly, comparing fingerprints before names, until a Set pushes it past 16 members; from then
 * on a hash map from name to position answers IndexOf.
 */
#include "script/JsonValue.h"

#include <algorithm>

namespace quillane::json {
namespace {

// Below this many members a linear search beats hashing.
constexpr std::size_t kIndexThreshold = 16;

// The name's length and its first and last characters: different names of the kind member names
// are differ here, and computing it costs nothing.
std::uint32_t FingerprintOf(StringView name) {
  if (name.empty()) return 0;
  // Here `<<` binds tighter than `^`. For "ab" the fingerprint is (2 << 20) ^ (97 << 10) ^ 98 =
  // 2196578. Equal fingerprints still require comparing the names.
  return static_cast<std::uint32_t>(name.size()) << 20 ^
         static_cast<std::uint32_t>(name.front()) << 10 ^ static_cast<std::uint32_t>(name.back());
}

}  // namespace

Value::Value(String text) : data_(std::move(text)) {}
Value::Value(Array array) : data_(std::make_unique<Array>(std::move(array))) {}
Value::Value(Object object) : data_(std::make_unique<Object>(std::move(object))) {}

MemberName::MemberName(StringView name) : size_(static_cast<std::uint32_t>(name.size())) {
  if (name.size() <= kInlineUnits) {
    std::copy(name.begin(), name.end(), inline_);
  } else {
    heap_ = std::make_unique<char16_t[]>(name.size());
    std::copy(name.begin(), name.end(), heap_.get());
  }
}

MemberName::MemberName(MemberName&& other) noexcept
    : size_(other.size_), heap_(std::move(other.heap_)) {
  // Only a heap name can move by pointer; an inline name's units must be copied out of `other`.
  if (!heap_) std::copy(other.inline_, other.inline_ + size_, inline_);
}

MemberName& MemberName::operator=(const MemberName& other) {
  // The copy is built as a temporary first, then moved in, so a heap name gets its own buffer.
  if (this != &other) *this = MemberName(other.View());
  return *this;
}

MemberName& MemberName::operator=(MemberName&& other) noexcept {
  if (this != &other) {
    size_ = other.size_;
    heap_ = std::move(other.heap_);
    if (!heap_) std::copy(other.inline_, other.inline_ + size_, inline_);
  }
  return *this;
}

Object::Object() = default;
Object::~Object() = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(Object&&) noexcept = default;

std::ptrdiff_t Object::IndexOf(StringView name) const {
  // The map stores positions in `members_`. This works because Set only appends and never removes
  // or reorders members.
  if (index_) {
    const auto found = index_->find(name);
    return found == index_->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  const std::uint32_t fingerprint = FingerprintOf(name);
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].fingerprint == fingerprint && members_[i].name == name)
      return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

const Value* Object::Find(StringView name) const {
  const std::ptrdiff_t i = IndexOf(name);
  return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)].value;
}

Value* Object::Find(StringView name) {
  const std::ptrdiff_t i = IndexOf(name);
  return i < 0 ? nullptr : &members_[static_cast<std::size_t>(i)].value;
}

void Object::Set(StringView name, Value&& value) {
  const std::ptrdiff_t i = IndexOf(name);
  // Setting a name that already exists keeps its position and replaces only the value, so the map
  // needs no update.
  if (i >= 0) {
    members_[static_cast<std::size_t>(i)].value = std::move(value);
    return;
  }
  if (index_) {
    index_->emplace(String(name), static_cast<std::uint32_t>(members_.size()));
  } else if (members_.size() + 1 > kIndexThreshold) {
    index_ =
        std::make_unique<std::unordered_map<String, std::uint32_t, NameHash, std::equal_to<>>>();
    for (std::size_t k = 0; k < members_.size(); ++k)
      index_->emplace(String(members_[k].name.View()), static_cast<std::uint32_t>(k));
    index_->emplace(String(name), static_cast<std::uint32_t>(members_.size()));
  }
  const std::uint32_t fingerprint = FingerprintOf(name);
  // Most objects of a page have a dozen members or so: room for them at once.
  if (members_.empty()) members_.reserve(8);
  // MemberName copies the name, so `name` need not outlive the call.
  members_.emplace_back(name, std::move(value), fingerprint);
}

const Value& UndefinedValue() {
  // One shared instance is used. LookupForChange tells "absent" apart from a stored undefined by
  // comparing this address.
  static const Value undefined;
  return undefined;
}

}  // namespace quillane::json
