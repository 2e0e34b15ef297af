/*
 * Turns one room option's text into a list of room texts and a RoomScript, or into a problem
 * message. ParseRoomOption splits the rooms part from the fields at the first colon and hands the
 * rooms part to Rooms. It then walks the comma-separated fields and passes each to ApplyField,
 * which tries the bare flags, then the kScriptTimes table, then the two spans, and finally
 * ApplyValuedField. The first field that cannot be read ends parsing with its message. Otherwise
 * ScriptProblem judges the finished script. Numbers pass a digit check before from_chars, so
 * signs, spaces and exponents are refused.
 */
#include "RoomScriptOption.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace quillane::demo {
namespace {

bool IsDigits(std::string_view text) {
  // An empty text is not digits, so every reader built on Number refuses an empty value, such as a
  // valued field written without '='.
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsRoomText(std::string_view text) {
  // Room texts are 1 to 32 ASCII letters or digits, the same rule as IsRoomText in
  // ScriptedRooms.cpp.
  if (text.empty() || text.size() > 32) return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  if (!IsDigits(text)) return std::nullopt;
  // from_chars reports result_out_of_range for a value above UINT64_MAX. The end check makes sure
  // every character was read.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "12", "0.5", "2.125": whole milliseconds, read without the C locale.
std::optional<Milliseconds> Seconds(std::string_view text) {
  // Splits at the first dot. "2.125" gives whole "2" and fraction "125", so 2125 ms. "12" has no
  // dot, so the whole text is seconds and the fraction is padded from "" to "000", giving 12000
  // ms. "12." has an empty fraction after a dot and is refused. ".5" has an empty whole part,
  // which Number refuses.
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string fraction(dot == std::string_view::npos ? "" : text.substr(dot + 1));
  if (dot != std::string_view::npos && (fraction.empty() || !IsDigits(fraction))) return {};
  // At most three decimals and nine whole digits, so the result is at most 999999999999 ms, well
  // inside int64.
  if (fraction.size() > 3 || whole.size() > 9) return std::nullopt;
  const std::optional<std::uint64_t> seconds = Number(whole);
  // Padding to three digits turns "5" into "500" thousandths, so "0.5" is 500 ms.
  fraction.resize(3, '0');
  const std::optional<std::uint64_t> thousandths = Number(fraction);
  if (!seconds || !thousandths) return std::nullopt;
  return Milliseconds(static_cast<std::int64_t>(*seconds * 1000 + *thousandths));
}

// "0.3", "-0.3": an offset either way.
std::optional<Milliseconds> SignedSeconds(std::string_view text) {
  // "-0.3" gives -300 ms. Only one leading minus is taken, so "--1", "+0.3" and a lone "-" all
  // fail in Seconds.
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::optional<Milliseconds> time = Seconds(text);
  if (!time) return std::nullopt;
  return negative ? -*time : *time;
}

// "20+12": from 20 s, for 12 s.
std::optional<TimeSpan> Span(std::string_view text) {
  // Splits at the first '+'. "20+12" becomes from 20000 ms with a length of 12000 ms. A second '+'
  // stays in the length and fails its digit check.
  const std::size_t plus = text.find('+');
  if (plus == std::string_view::npos) return std::nullopt;
  const std::optional<Milliseconds> from = Seconds(text.substr(0, plus));
  const std::optional<Milliseconds> length = Seconds(text.substr(plus + 1));
  if (!from || !length) return std::nullopt;
  return TimeSpan{*from, *length};
}

std::optional<MetadataPlace> Metadata(std::string_view text) {
  // Exact, case-sensitive matches only.
  if (text == "first") return MetadataPlace::First;
  if (text == "after-headers") return MetadataPlace::AfterHeaders;
  if (text == "none") return MetadataPlace::None;
  return std::nullopt;
}

// A count with an optional suffix of the given base: "8M", "500k", "1024".
std::optional<std::uint64_t> Amount(std::string_view text, std::uint64_t base) {
  // The suffix's place in the units list plus one is the power of the base. With base 1000, "8M"
  // is at index 1, so the factor is 1000^2 and the result is 8000000. With base 1024, "64M" gives
  // 67108864. Lower-case 'k' belongs to base 1000 only. With base 1024 it stays in the text, and
  // Number refuses it. A bare suffix such as "M" leaves an empty text, which is also refused.
  std::uint64_t factor = 1;
  if (!text.empty()) {
    const char unit = text.back();
    const std::string_view units = base == 1000 ? "kMG" : "KMG";
    const std::size_t at = units.find(unit);
    if (at != std::string_view::npos) {
      for (std::size_t i = 0; i <= at; ++i)
        factor *= base;
      text.remove_suffix(1);
    }
  }
  const std::optional<std::uint64_t> count = Number(text);
  // Refuses a count whose product with the factor would pass UINT64_MAX instead of letting it
  // wrap.
  if (!count || *count > UINT64_MAX / factor) return std::nullopt;
  return *count * factor;
}

std::optional<RoomState> State(std::string_view text) {
  if (text == "on") return RoomState::Live;
  if (text == "off") return RoomState::Offline;
  if (text == "replay") return RoomState::Replay;
  return std::nullopt;
}

// Items are split by '/', and each is STATE or STATE:S; a bare STATE has no length. "on:30/off:10"
// gives two stretches of 30000 and 10000 ms. An empty text or a trailing slash leaves an empty
// item, which State refuses, so a returned schedule is never empty.
std::optional<std::vector<Stretch>> Schedule(std::string_view text) {
  std::vector<Stretch> schedule;
  while (true) {
    const std::size_t slash = text.find('/');
    const std::string_view item = text.substr(0, slash);
    const std::size_t colon = item.find(':');
    const std::optional<RoomState> state = State(item.substr(0, colon));
    if (!state) return std::nullopt;
    Stretch stretch{*state, std::nullopt};
    if (colon != std::string_view::npos) {
      stretch.length = Seconds(item.substr(colon + 1));
      if (!stretch.length) return std::nullopt;
    }
    schedule.push_back(stretch);
    if (slash == std::string_view::npos) return schedule;
    text.remove_prefix(slash + 1);
  }
}

// The fields with a value of their own form (a schedule, an amount, a signed time, a count, a
// place); the problem when the value cannot be read or the name is none of them.
std::optional<std::string> ApplyValuedField(std::string_view name, std::string_view value,
                                            const std::string& bad, RoomScript& script) {
  // A valued field given without '=' arrives with an empty value, and every reader here refuses
  // that.
  if (name == "schedule") {
    const auto schedule = Schedule(value);
    if (!schedule) return bad + ": stretches such as on:30/off:10, each on, off or replay";
    script.schedule = *schedule;
  } else if (name == "bit-rate") {
    script.bitRate = Amount(value, 1000);
    if (!script.bitRate) return bad + ": bits per second, such as 8M or 500k";
  } else if (name == "end-after-bytes") {
    script.endAfterBytes = Amount(value, 1024);
    if (!script.endAfterBytes) return bad + ": bytes, such as 64M";
  } else if (name == "audio-shift") {
    const std::optional<Milliseconds> shift = SignedSeconds(value);
    if (!shift) return bad + ": seconds either way, such as 0.3 or -0.3";
    script.audioShift = *shift;
  } else if (name == "early-video-every") {
    const std::optional<std::uint64_t> every = Number(value);
    // The count is checked against UINT32_MAX before narrowing, so the cast never truncates.
    if (!every || *every > UINT32_MAX) return bad + ": a number of video frames";
    script.earlyVideoEvery = static_cast<std::uint32_t>(*every);
  } else if (name == "metadata") {
    const std::optional<MetadataPlace> place = Metadata(value);
    if (!place) return bad + ": first, after-headers or none";
    script.metadata = *place;
  } else {
    // Any name not matched by ApplyField's tables or the branches above ends up here.
    return "unknown field \"" + std::string(name) + "\"";
  }
  return std::nullopt;
}

// Applies one FIELD to the script; the problem when it cannot.
std::optional<std::string> ApplyField(std::string_view field, RoomScript& script) {
  // Splits at the first '=', so any later '=' stays in the value for its reader to refuse. A field
  // named twice simply overwrites the earlier value.
  const std::size_t equals = field.find('=');
  const std::string_view name = field.substr(0, equals);
  const bool valued = equals != std::string_view::npos;
  const std::string_view value = valued ? field.substr(equals + 1) : std::string_view();
  // The message quotes the whole field as written, name and value together.
  const std::string bad = "cannot read \"" + std::string(field) + "\"";
  const std::pair<std::string_view, bool*> flags[] = {
      {"restart-timestamps", &script.restartTimestamps},
      {"change-resolution", &script.changeResolution},
      {"hevc", &script.hevc},
      {"unpaced", &script.unpaced},
      {"not-flv", &script.notFlv},
      {"start-inside-gop", &script.startInsideGop},
      {"rtmp-sample-access", &script.sampleAccess},
      {"end-of-sequence-each-loop", &script.endOfSequenceEachLoop},
  };
  for (const auto& [flag, target] : flags) {
    if (name != flag) continue;
    // A flag given a value, such as "hevc=1", is an error rather than being ignored.
    if (valued) return bad + ": " + std::string(flag) + " takes no value";
    *target = true;
    return std::nullopt;
  }
  for (const ScriptTime& time : kScriptTimes) {
    if (name != time.name) continue;
    // Each kScriptTimes entry names a pointer to an optional-milliseconds member of RoomScript, so
    // one loop serves every plain time field.
    std::optional<Milliseconds>& target = script.*time.field;
    target = Seconds(value);
    if (!target) return bad + ": seconds, with up to three decimals";
    return std::nullopt;
  }
  const std::pair<std::string_view, std::optional<TimeSpan>*> spans[] = {
      {"audio-gap", &script.audioGap},
      {"video-pause", &script.videoPause},
  };
  for (const auto& [span, target] : spans) {
    if (name != span) continue;
    *target = Span(value);
    if (!*target) return bad + ": a start and a length in seconds, such as 20+12";
    return std::nullopt;
  }
  return ApplyValuedField(name, value, bad, script);
}

// The rooms of ROOMS: one room text, or FIRST-LAST of numbers of one width.
std::optional<std::vector<std::string>> Rooms(std::string_view text, std::string& problem) {
  // Splits at the first dash. Without one, the text must be a single room text. With one, both
  // ends must be digits, and each room is padded with zeros to the first number's width only.
  // "007-010" gives "007" to "010", and "98-102" gives "98", "99", "100", "101", "102".
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!IsRoomText(text)) return std::nullopt;
    return std::vector<std::string>{std::string(text)};
  }
  const std::string_view firstText = text.substr(0, dash);
  const std::optional<std::uint64_t> first = Number(firstText);
  const std::optional<std::uint64_t> last = Number(text.substr(dash + 1));
  // With the first number at most 18 digits and the range under 1000 apart, the last number stays
  // far below UINT64_MAX, so the loop's ++number cannot wrap.
  if (!first || !last || firstText.size() > 18 || *last < *first) return std::nullopt;
  // The range is inclusive, so 700100-701099 (1000 rooms) passes and 700100-701100 does not. Only
  // this failure writes `problem`; the others leave it empty for the caller's general message.
  if (*last - *first >= kMaxRoomsInRange) {
    problem = "a range holds at most " + std::to_string(kMaxRoomsInRange) + " rooms";
    return std::nullopt;
  }
  std::vector<std::string> rooms;
  for (std::uint64_t number = *first; number <= *last; ++number) {
    std::string room = std::to_string(number);
    if (room.size() < firstText.size()) room.insert(0, firstText.size() - room.size(), '0');
    rooms.push_back(std::move(room));
  }
  return rooms;
}

}  // namespace

ParsedRoomOption ParseRoomOption(std::string_view text) {
  // An empty `problem` means success. On a field failure the rooms are already filled in, so
  // callers must check `problem` and not the rooms.
  ParsedRoomOption parsed;
  const std::size_t colon = text.find(':');
  const auto rooms = Rooms(text.substr(0, colon), parsed.problem);
  if (!rooms) {
    if (parsed.problem.empty())
      parsed.problem = "\"" + std::string(text.substr(0, colon)) +
                       "\" is neither a room nor a range of room numbers such as 700100-700149";
    return parsed;
  }
  parsed.rooms = *rooms;
  // "700100" and "700100:" both give a room with the default script. A trailing comma, as in
  // "700100:hevc,", leaves nothing after it, so the loop ends.
  std::string_view fields = colon == std::string_view::npos ? "" : text.substr(colon + 1);
  while (!fields.empty()) {
    const std::size_t comma = fields.find(',');
    if (const auto problem = ApplyField(fields.substr(0, comma), parsed.script)) {
      parsed.problem = *problem;
      return parsed;
    }
    if (comma == std::string_view::npos) break;
    fields.remove_prefix(comma + 1);
  }
  // ScriptProblem runs once on the finished script, so fields are judged in combination and not
  // field by field.
  if (const auto problem = ScriptProblem(parsed.script)) parsed.problem = *problem;
  return parsed;
}

}  // namespace quillane::demo
