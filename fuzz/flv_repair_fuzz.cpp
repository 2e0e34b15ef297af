// A file of any bytes repaired as an FLV and, when something came out, made into MP4. Nothing
// may crash or hang, the file read is never changed, and what comes out is whole: a repaired
// file begins as an FLV file, and an MP4 is made of it or refused with a reason, never half left.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "record/FlvRepair.h"
#include "record/Mp4Conversion.h"

namespace {

namespace fs = std::filesystem;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// In memory where the system has it: the recording's writes are synced, which a disk would
// make slow.
fs::path Folder() {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("flv_repair_fuzz_" + std::to_string(getpid()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path folder = Folder();
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const fs::path input = folder / "in.flv";
  std::ofstream(input, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));

  quillane::OutputPlan plan;
  plan.nameTemplate = (folder / "out.flv").string();
  const quillane::RepairResult result = quillane::RepairFlv(input, plan);
  Check(Read(input) == bytes);
  Check(result.failure.has_value() == result.files.empty());
  for (const fs::path& file : result.files) {
    Check(Read(file).compare(0, 3, "FLV") == 0);
    const quillane::Mp4Conversion made = quillane::ConvertToMp4(file, true);
    Check(made.failure.has_value() == made.mp4.empty());
    Check(!fs::exists(quillane::Mp4NameFor(file).string() + ".part"));
  }
  fs::remove_all(folder);
  return 0;
}
