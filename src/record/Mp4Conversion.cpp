#include "record/Mp4Conversion.h"

#include <cstdlib>
#include <system_error>

#include "platform/FileReplace.h"
#include "platform/FileSync.h"
#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "record/FileNameTemplate.h"
#include "record/FlvFormat.h"
#include "record/FlvReader.h"
#include "record/Mp4Probe.h"

namespace quillane {
namespace {

constexpr std::size_t kReadPiece = 1024 * 1024;
// The room kept for an MP4's index: what any file needs, and what each frame can add at most
// (its size, time, composition time, key frame mark, and a chunk of its own with its offset).
constexpr std::uint64_t kIndexRoom = 64 * 1024;
constexpr std::uint64_t kIndexBytesPerFrame = 40;
constexpr const char* kRepairHint = " (quillane-cli repair mends it)";

void Remove(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

// What the FLV's tag headers tell before it is written into MP4.
struct FlvCount {
  std::uint64_t frames = 0;        // audio and video frames (not decoder configurations, not ends)
  std::int64_t earliestShown = 0;  // the most negative composition time of its video, ms (or 0)
};

// Walks the FLV's tag headers alone, a few bytes a tag, read in small windows. nullopt when the
// headers do not lead from one to the next to the end (the file is broken).
std::optional<FlvCount> CountFrames(const platform::OwnedFile& file) {
  // Small windows where tags are large (most of a tag is skipped), larger ones where they are
  // small (a window holds many).
  constexpr std::size_t kWindow = 4096;
  constexpr std::size_t kWideWindow = 64 * 1024;
  constexpr std::uint32_t kSmallTag = 2048;
  // Of a tag's data: its first bytes, up to a video tag's composition time in either form.
  constexpr std::size_t kDataLooked = 8;
  std::size_t windowSize = kWindow;
  std::string window;
  std::uint64_t windowAt = 0;
  FlvCount count;
  for (std::uint64_t at = flv::kFileHeaderSize + flv::kPreviousTagSizeBytes;;) {
    const auto inWindow = [&](std::size_t bytes) {
      return at >= windowAt && at + bytes <= windowAt + window.size();
    };
    if (!inWindow(flv::kTagHeaderSize)) {
      if (file.ReadAt(at, windowSize, window)) return std::nullopt;
      windowAt = at;
      if (window.empty()) return count;                         // the end, after a whole tag
      if (!inWindow(flv::kTagHeaderSize)) return std::nullopt;  // cut in a tag's header
    }
    const std::uint32_t size =
        flv::ReadUint24(std::string_view(window).substr(at - windowAt + 1, 3), 0);
    const std::size_t looked = flv::kTagHeaderSize + std::min<std::size_t>(size, kDataLooked);
    if (!inWindow(looked)) {
      if (file.ReadAt(at, windowSize, window)) return std::nullopt;
      windowAt = at;
      if (!inWindow(looked)) return std::nullopt;  // cut in the middle of a tag
    }
    const std::string_view tag = std::string_view(window).substr(at - windowAt, looked);
    const auto type = static_cast<std::uint8_t>(tag[0]);
    const std::string_view data = tag.substr(flv::kTagHeaderSize);
    if ((type == 8 || type == 9) && !flv::IsSequenceHeader(type, data) &&
        !flv::IsEndOfSequence(type, data)) {
      ++count.frames;
      count.earliestShown = std::min(count.earliestShown, flv::CompositionTime(type, data));
    }
    windowSize = size < kSmallTag ? kWideWindow : kWindow;
    at += flv::kTagHeaderSize + size + flv::kPreviousTagSizeBytes;
  }
}

// Feeds the FLV's tags, in order, to the writer. Why it could not, when it could not.
std::optional<std::string> Remux(const platform::OwnedFile& file, const std::string& name,
                                 Mp4Writer& writer) {
  FlvReader reader(
      [](std::string_view) { return true; },
      [&](const FlvTag& tag) { return writer.Add(tag.type, tag.timestamp, tag.data); });
  std::string piece;
  for (std::uint64_t at = 0;; at += piece.size()) {
    if (const auto failure = file.ReadAt(at, kReadPiece, piece)) {
      return "cannot read " + name + ": " + failure->reason;
    }
    if (piece.empty()) break;
    if (!reader.Feed(piece)) {
      if (!writer.Error().empty()) return writer.Error();
      return name + " cannot be read: " + FlvProblemText(reader) + kRepairHint;
    }
  }
  if (reader.Pending() > 0) return name + " ends in the middle of a tag" + kRepairHint;
  if (!writer.Finish()) return writer.Error();
  return std::nullopt;
}

// Writes the MP4 with room for its index in front, as much as its frames can need, so that the
// file is written once; should the index not fit after all, once more with it moved there.
std::optional<std::string> WriteMp4(const platform::OwnedFile& file, const std::string& name,
                                    const std::optional<FlvCount>& count,
                                    const std::filesystem::path& part, const Mp4Limits& limits,
                                    Mp4Tally& tally) {
  Mp4Layout layout;
  layout.fragments = count && count->frames > limits.mostFramesInOneIndex;
  layout.indexRoom =
      limits.indexRoom.value_or(count ? kIndexRoom + kIndexBytesPerFrame * count->frames : 0);
  layout.decodeLead = count ? -count->earliestShown : 0;
  for (;;) {
    std::optional<std::string> failure;
    bool roomTooSmall = false;
    {
      Mp4Writer writer(part, layout);
      failure = Remux(file, name, writer);
      tally = writer.Tally();
      roomTooSmall = writer.IndexRoomTooSmall();
    }  // closed before it is removed: Windows removes no file that is open
    if (!failure || !roomTooSmall) return failure;
    Remove(part);
    layout.indexRoom = 0;
  }
}

std::string Count(std::uint64_t frames, const char* what) {
  return std::to_string(frames) + " " + what;
}

// Whether the MP4 holds what was written into it.
std::optional<std::string> Verify(const std::filesystem::path& mp4, const Mp4Tally& tally,
                                  const std::optional<FlvCount>& count) {
  // Every frame the FLV holds went in (none was passed over as of a kind MP4 does not take).
  if (count && count->frames != tally.video.frames + tally.audio.frames) {
    return "the FLV holds " + Count(count->frames, "frames, ") +
           Count(tally.video.frames + tally.audio.frames, "went into the MP4");
  }
  const Mp4ProbeResult probe = ProbeMp4(mp4);
  if (!probe.contents) return probe.error;
  const Mp4Contents& contents = *probe.contents;
  const auto frames = [](const std::optional<Mp4Track>& track) {
    return track ? track->frames : 0;
  };
  if (frames(contents.video) != tally.video.frames ||
      frames(contents.audio) != tally.audio.frames) {
    return "the MP4 holds " + Count(frames(contents.video), "video and ") +
           Count(frames(contents.audio), "audio frames, the FLV ") +
           Count(tally.video.frames, "and ") + Count(tally.audio.frames, "");
  }
  if (!contents.indexFirst) return std::string("the MP4's index is not at its front");
  // Each track as long as in the FLV within a frame: its length with one index, where it ends
  // with fragments.
  for (const bool video : {true, false}) {
    const std::optional<Mp4Track>& track = video ? contents.video : contents.audio;
    const TrackTally& flv = video ? tally.video : tally.audio;
    if (flv.frames == 0) continue;
    const std::int64_t frame = (flv.end - flv.first) / static_cast<std::int64_t>(flv.frames);
    const std::int64_t expected = contents.fragments ? flv.end : flv.end - flv.first;
    const std::int64_t found = !track ? 0 : contents.fragments ? track->end : track->length;
    if (std::llabs(found - expected) > frame + 2) {
      return std::string("the MP4's ") + (video ? "video" : "audio") + " lasts " +
             std::to_string(found) + " ms, the FLV's " + std::to_string(expected) + " ms";
    }
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path Mp4NameFor(const std::filesystem::path& flv) {
  std::filesystem::path mp4 = flv;
  mp4.replace_extension(".mp4");
  return mp4;
}

Mp4Conversion ConvertToMp4(const std::filesystem::path& flv, bool keepFlv,
                           const Mp4Limits& limits) {
  Mp4Conversion result;
  const std::filesystem::path target = Mp4NameFor(flv);
  std::filesystem::path part = target;
  part += ".part";
  Remove(part);  // one a conversion cut short left
  const std::string name = platform::PathToUtf8(flv);
  // Open until the end: the FLV removed is the one converted, never one put in its place since.
  platform::OwnedFile file;
  if (const auto failure = file.Open(name, platform::OwnedFile::Mode::Read)) {
    result.failure = "cannot read " + name + ": " + failure->reason;
    return result;
  }
  const std::optional<FlvCount> count = CountFrames(file);
  result.failure = WriteMp4(file, name, count, part, limits, result.tally);
  if (!result.failure) result.failure = Verify(part, result.tally, count);
  if (!result.failure) {
    if (const auto failure = platform::SyncFile(platform::PathToUtf8(part))) {
      result.failure = "cannot write " + platform::PathToUtf8(part) + ": " + failure->reason;
    }
  }
  // Its name, or the next free one: a file that has the name is never replaced.
  std::filesystem::path mp4 = target;
  for (int tries = 0; !result.failure; ++tries) {
    const auto failure =
        platform::RenameWithoutReplacing(platform::PathToUtf8(part), platform::PathToUtf8(mp4));
    if (!failure) break;
    if (failure->problem != platform::FileProblem::NameTaken || tries == 100) {
      result.failure = "cannot name " + platform::PathToUtf8(mp4) + ": " + failure->reason;
    }
    mp4 = FreeName(mp4);
  }
  if (result.failure) {
    Remove(part);
    return result;
  }
  platform::SyncFolder(platform::PathToUtf8(mp4.parent_path()));
  result.mp4 = mp4;
  if (keepFlv) return result;
  if (!file.StillAt(name)) {
    result.flvKept = name + " is another file now: it is left as it is";
    return result;
  }
  file.Close();  // Windows removes no file that is open
  std::error_code error;
  std::filesystem::remove(flv, error);
  if (error) result.flvKept = "cannot remove " + name + ": " + error.message();
  return result;
}

}  // namespace quillane
