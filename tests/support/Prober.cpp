/*
 * Runs ffprobe and ffmpeg on a media file through RunFromPath and turns their text output into a
 * Probe, a string of decoder complaints or a list of frame sizes. ProbeFile reads the format, the
 * stream kinds and the duration from key=value lines. ProbePackets starts from ProbeFile's result
 * and adds one packet per CSV line of a second ffprobe run. VideoFrameSizes reads width,height CSV
 * lines.
 */
#include "support/Prober.h"

#include <charconv>
#include <sstream>

#include "support/ProgramRun.h"

namespace quillane::support {
namespace {

// A number as the prober writes it, whatever the C library's locale (the window's toolkit sets
// it from the environment).
double Number(const std::string& text) {
  // std::from_chars ignores the locale and leaves `value` untouched when the text does not start
  // with a number, so "N/A" or an empty field gives -1.
  double value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

int Integer(const std::string& text) {
  int value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Splits at every comma with no quoting; std::getline yields no final empty field, so "1,2," gives
// two fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; std::getline(in, field, ',');)
    fields.push_back(field);
  return fields;
}

}  // namespace

Probe ProbeFile(const std::filesystem::path& file) {
  const ProgramRun run = RunFromPath({"ffprobe", "-v", "error", "-show_entries",
                                      "format=format_name,duration:stream=codec_type", "-of",
                                      "default=noprint_wrappers=1", file.string()});
  Probe probe;
  // exitStatus is empty when a signal ended ffprobe, and an empty optional never equals 0, so that
  // case counts as not ran.
  probe.ran = run.started && run.exitStatus == 0;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    // rfind at position 0 tests for a prefix, and 12, 11 and 9 are the prefix lengths, so
    // "codec_type=audio" adds "audio".
    if (line.rfind("format_name=", 0) == 0) probe.format = line.substr(12);
    if (line.rfind("codec_type=", 0) == 0) probe.streams.push_back(line.substr(11));
    if (line.rfind("duration=", 0) == 0 && line != "duration=N/A")
      probe.duration = Number(line.substr(9));
  }
  return probe;
}

std::string DecodeErrors(const std::filesystem::path& file) {
  const ProgramRun run = RunFromPath(
      {"ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"}, true);
  if (!run.started) return "ffmpeg did not start: " + run.failure;
  // A failure that says nothing still returns text, so an empty result keeps meaning the decode
  // was clean.
  if (run.exitStatus != 0 && run.output.empty()) return "ffmpeg failed without a word";
  return run.output;
}

Probe ProbePackets(const std::filesystem::path& file) {
  Probe probe = ProbeFile(file);
  const ProgramRun run =
      RunFromPath({"ffprobe", "-v", "error", "-show_entries",
                   "packet=codec_type,pts_time,dts_time,flags", "-of", "csv=p=0", file.string()});
  // Either ffprobe run failing marks the whole probe as not ran; any packets read are still kept.
  probe.ran = probe.ran && run.started && run.exitStatus == 0;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Fields(line);
    // The prober writes the fields in its own order: the presentation time before the decoding
    // time.
    if (fields.size() < 4) continue;
    // For "video,0.040,0.000,K__" this gives time 0 from the third field, shown 0.04 from the
    // second, and key because the flags hold K.
    probe.packets.push_back({fields[0], Number(fields[2]), fields[3].find('K') != std::string::npos,
                             Number(fields[1])});
  }
  return probe;
}

std::vector<std::pair<int, int>> VideoFrameSizes(const std::filesystem::path& file) {
  const ProgramRun run =
      RunFromPath({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                   "frame=width,height", "-of", "csv=p=0", file.string()});
  std::vector<std::pair<int, int>> sizes;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = Fields(line);
    // Lines with fewer than two fields are skipped; the exit status is not checked, so a run that
    // wrote nothing gives an empty list.
    if (fields.size() >= 2) sizes.emplace_back(Integer(fields[0]), Integer(fields[1]));
  }
  return sizes;
}

}  // namespace quillane::support
