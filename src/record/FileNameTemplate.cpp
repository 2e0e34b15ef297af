#include "record/FileNameTemplate.h"

#include <cstdio>
#include <system_error>

namespace quillane {
namespace {

bool CannotBeInAName(unsigned char c) {
  return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
         c == '"' || c == '<' || c == '>' || c == '|';
}

// A field's value as a piece of a file name.
std::string SafeValue(std::string_view value) {
  std::string safe;
  bool leading = true;  // still among the dots the value begins with
  for (const char c : value) {
    leading = leading && c == '.';
    safe += leading || CannotBeInAName(static_cast<unsigned char>(c)) ? '_' : c;
  }
  if (safe.empty()) safe = "_";
  return safe;
}

std::string Digits(const char* format, int a, int b, int c) {
  char text[32];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

std::string PartText(int part) {
  return Digits("%03d", part, 0, 0);
}

// Where the extension of the template's last name begins; its end when it has none.
std::size_t ExtensionAt(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= base) return name.size();
  return dot;
}

}  // namespace

std::string ExpandNameTemplate(std::string_view nameTemplate, const NameFields& fields,
                               bool segmented) {
  const std::tm& t = fields.start;
  const struct {
    std::string_view name;
    std::string value;
  } known[] = {
      {"{room}", SafeValue(fields.room)},
      {"{quality}", SafeValue(fields.quality)},
      {"{date}", Digits("%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday)},
      {"{time}", Digits("%02d%02d%02d", t.tm_hour, t.tm_min, t.tm_sec)},
      {"{part}", PartText(fields.part)},
  };
  const std::size_t templateExtension = ExtensionAt(nameTemplate);
  bool hasPart = false;
  std::string name;
  std::size_t extensionAt = std::string::npos;
  for (std::size_t at = 0; at < nameTemplate.size();) {
    bool replaced = false;
    for (const auto& field : known) {
      if (nameTemplate.substr(at, field.name.size()) == field.name) {
        name += field.value;
        at += field.name.size();
        hasPart = hasPart || field.name == "{part}";
        replaced = true;
        break;
      }
    }
    if (replaced) continue;
    // The extension is the template's own, not a dot inside a field's value.
    if (at == templateExtension) extensionAt = name.size();
    name += nameTemplate[at++];
  }
  std::string suffix;
  if (fields.copy > 1) suffix += " (" + std::to_string(fields.copy) + ")";
  if (segmented && !hasPart) suffix += "-" + PartText(fields.part);
  name.insert(extensionAt == std::string::npos ? name.size() : extensionAt, suffix);
  return name;
}

std::filesystem::path FreeName(const std::filesystem::path& path) {
  auto taken = [](const std::filesystem::path& candidate) {
    std::error_code ignored;
    std::filesystem::path part = candidate;
    part += ".part";
    // The .part first: a recording that finishes renames it to the name itself, so that one of
    // the two is there at every moment and a name finished between the two looks is still seen.
    return std::filesystem::exists(part, ignored) || std::filesystem::exists(candidate, ignored);
  };
  if (!taken(path)) return path;
  const std::filesystem::path stem = path.parent_path() / path.stem();
  const std::filesystem::path extension = path.extension();
  for (int n = 2;; ++n) {
    std::filesystem::path candidate = stem;
    candidate += " (" + std::to_string(n) + ")";
    candidate += extension;
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace quillane
