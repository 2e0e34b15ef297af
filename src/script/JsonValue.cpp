#include "script/JsonValue.h"

namespace quillane::json {
namespace {

// Below this many members a linear search beats hashing.
constexpr std::size_t kIndexThreshold = 16;

}  // namespace

Value::Value(String text) : data_(std::make_unique<String>(std::move(text))) {}
Value::Value(Array array) : data_(std::make_unique<Array>(std::move(array))) {}
Value::Value(Object object) : data_(std::make_unique<Object>(std::move(object))) {}

Object::Object() = default;
Object::~Object() = default;
Object::Object(Object&&) noexcept = default;
Object& Object::operator=(Object&&) noexcept = default;

std::ptrdiff_t Object::IndexOf(StringView name) const {
  if (index_) {
    const auto found = index_->find(name);
    return found == index_->end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
  }
  for (std::size_t i = 0; i < members_.size(); ++i) {
    if (members_[i].name == name) return static_cast<std::ptrdiff_t>(i);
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

void Object::Set(String name, Value value) {
  const std::ptrdiff_t i = IndexOf(name);
  if (i >= 0) {
    members_[static_cast<std::size_t>(i)].value = std::move(value);
    return;
  }
  if (index_) {
    index_->emplace(name, static_cast<std::uint32_t>(members_.size()));
  } else if (members_.size() + 1 > kIndexThreshold) {
    index_ =
        std::make_unique<std::unordered_map<String, std::uint32_t, NameHash, std::equal_to<>>>();
    for (std::size_t k = 0; k < members_.size(); ++k)
      index_->emplace(members_[k].name, static_cast<std::uint32_t>(k));
    index_->emplace(name, static_cast<std::uint32_t>(members_.size()));
  }
  members_.push_back(Member{std::move(name), std::move(value)});
}

const Value& UndefinedValue() {
  static const Value undefined;
  return undefined;
}

}  // namespace quillane::json
