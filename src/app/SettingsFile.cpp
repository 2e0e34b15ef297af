/*
 * Reads the settings file as bounded bytes, parses it as JSON and checks each known member. The
 * result holds either every setting or none, together with a problem that names the file.
 * SaveSetting reads the file the same way, changes one member, and writes the whole file again as
 * UTF-8.
 */
#include "app/SettingsFile.h"

#include <filesystem>
#include <fstream>

#include "app/SiteOrigin.h"
#include "platform/FileReplace.h"
#include "platform/Utf8Path.h"
#include "script/JsonLiteralParser.h"
#include "script/JsonMembers.h"
#include "script/JsonWriter.h"
#include "text/CodePage.h"
#include "text/CommandWords.h"

namespace quillane {
namespace {

// The settings come back empty, so a single bad member throws away the whole file.
SettingsFileRead Ignored(const std::string& path, const std::string& why) {
  SettingsFileRead read;
  read.problem = path + " " + why;
  return read;
}

}  // namespace

namespace {

// The file's bytes, at most kMaxSettingsFileBytes and one more; nullopt when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream file(platform::PathFromUtf8(path), std::ios::binary);
  // The buffer is one byte longer than the limit, so a longer file shows up as a full buffer
  // without reading the rest of it.
  std::string bytes(kMaxSettingsFileBytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A short file ends with eof and fail together, which is not an error; fail without eof, as when
  // opening failed, is.
  if (file.bad() || (!file && !file.eof())) return std::nullopt;
  // gcount gives the bytes actually read, e.g. 300 for a 300-byte file.
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

}  // namespace

SettingsFileRead ReadSettingsFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status =
      std::filesystem::status(platform::PathFromUtf8(path), error);
  // Only a missing file gives no settings and no problem. A folder, or a status that could not be
  // found out, falls to the next check.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  if (status.type() != std::filesystem::file_type::regular) return Ignored(path, "is no file");
  const std::optional<std::string> read = ReadBytes(path);
  if (!read) return Ignored(path, "cannot be read");
  const std::string& bytes = *read;
  // More than the limit means the extra byte was read, e.g. 65537 bytes; the message gives the
  // limit as 64 KiB.
  if (bytes.size() > kMaxSettingsFileBytes) {
    return Ignored(path, "is larger than " + std::to_string(kMaxSettingsFileBytes / 1024) + " KiB");
  }

  // The parser reads UTF-16, so the UTF-8 bytes are converted first.
  const std::u16string text = Utf8ToWide(bytes);
  const json::LiteralResult parsed = json::ParseLiteral(text);
  if (parsed.outcome != json::LiteralResult::Outcome::Parsed || !parsed.value.IsObject()) {
    return Ignored(path, "is no JSON object");
  }
  const json::Object& object = parsed.value.AsObject();
  // The flag is checked right after each call, so a set flag never carries over to the next
  // member.
  bool wrong = false;
  std::optional<std::string> origin = json::StringMember(object, u"origin", wrong);
  if (wrong) return Ignored(path, "names an \"origin\" that is no string");
  std::optional<std::string> caFile = json::StringMember(object, u"caFile", wrong);
  if (wrong) return Ignored(path, "names a \"caFile\" that is no string");
  std::optional<std::string> onPartDone = json::StringMember(object, u"onPartDone", wrong);
  // An empty onPartDone is accepted and later dropped. A non-empty one must split into command
  // words.
  if (wrong || (onPartDone && !onPartDone->empty() && !SplitCommandWords(*onPartDone))) {
    return Ignored(path, "names an \"onPartDone\" that is no command");
  }

  std::optional<bool> mp4AfterRecording;
  if (const json::Value* mp4 = object.Find(kMp4AfterRecordingSetting)) {
    if (!mp4->IsBoolean()) return Ignored(path, "names a \"mp4AfterRecording\" that is no boolean");
    mp4AfterRecording = mp4->AsBoolean();
  }

  SettingsFileRead settings;
  settings.settings.mp4AfterRecording = mp4AfterRecording;
  if (origin) {
    if (!TrimToHttpsOrigin(*origin)) {
      return Ignored(path, "names no https:// origin: \"" + *origin + "\"");
    }
    // The file is UTF-8; the program's texts are code page 936.
    settings.settings.origin = Utf8ToGbk(*origin);
  }
  if (caFile) {
    // A relative name is the settings file's neighbour, wherever the program was started from.
    if (!caFile->empty() && platform::PathFromUtf8(*caFile).is_relative()) {
      *caFile = platform::PathToUtf8(platform::PathFromUtf8(path).parent_path() /
                                     platform::PathFromUtf8(*caFile));
    }
    // An empty caFile skips the check and is stored empty.
    if (!caFile->empty() && !std::ifstream(platform::PathFromUtf8(*caFile), std::ios::binary)) {
      return Ignored(path, "names a CA file that cannot be read: \"" + *caFile + "\"");
    }
    settings.settings.caFile = std::move(caFile);
  }
  if (onPartDone && !onPartDone->empty()) settings.settings.onPartDone = std::move(onPartDone);
  return settings;
}

std::optional<std::string> SaveSetting(const std::string& path, std::u16string_view name,
                                       bool value) {
  const std::filesystem::path file = platform::PathFromUtf8(path);
  json::Object object;
  std::error_code error;
  // A file that does not exist, or whose existence could not be checked, starts from an empty
  // object.
  if (std::filesystem::exists(file, error)) {
    const std::optional<std::string> bytes = ReadBytes(path);
    // A file that is too long is reported as unreadable here instead of being cut short.
    if (!bytes || bytes->size() > kMaxSettingsFileBytes) return path + " cannot be read";
    json::LiteralResult parsed = json::ParseLiteral(Utf8ToWide(*bytes));
    if (parsed.outcome != json::LiteralResult::Outcome::Parsed || !parsed.value.IsObject()) {
      return path + " is no JSON object: it is left as it is";
    }
    object = std::move(parsed.value.AsObject());
  }
  // Set replaces the member if it is there and adds it otherwise; other members keep their values.
  object.Set(name, json::Value(value));
  json::String text;
  json::AppendJson(json::Value(std::move(object)), text);
  // The folder is made before writing, so a first save into a new configuration folder has
  // somewhere to go.
  std::filesystem::create_directories(file.parent_path(), error);
  // The result of the whole-file replacement is passed back as this function's result.
  return platform::ReplaceWholeFile(file, WideToCodePage(text, kCodePageUtf8) + "\n");
}

}  // namespace quillane
