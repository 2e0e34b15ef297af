#include "cli/RecordCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/Messages.h"
#include "app/Player.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ProgressLine.h"
#include "cli/QualityChoice.h"
#include "cli/StreamRecorder.h"
#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

int Refuse(std::ostream& err, const std::string& line) {
  err << "quillane-cli: " << line << '\n';
  return kExitUsage;
}

// Where the stream goes until it is done: the .part file, removed again unless it is kept.
class PartFile {
 public:
  explicit PartFile(std::string path) : path_(std::move(path)) {}
  ~PartFile() {
    if (!kept_) std::remove(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::string& Path() const { return path_; }
  // Renames it to `target`; false (and errno set) when that fails.
  bool KeepAs(const std::string& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
    kept_ = true;
    return true;
  }

 private:
  std::string path_;
  bool kept_ = false;
};

}  // namespace

int RunRecord(const CliCommand& command, const ConnectionSettings& settings,
              const CliContext& context, std::ostream& err) {
  const std::string& target = command.output;
  std::error_code ignored;
  if (!command.force && std::filesystem::exists(target, ignored)) {
    return Refuse(err, "\"" + target + "\" exists; --force replaces it");
  }

  const RoomResult result = ResolveRoom(settings, Utf8ToGbk(command.room));
  const ConsoleOutcome lookup{result.address, result.failure, Unreadable(result),
                              MessageOf(result)};
  if (const auto problem = ReportProblem(lookup, false, err, err)) return *problem;
  const std::optional<StreamRow> chosen = ChooseRow(result.rows, command.quality);
  if (!chosen) {
    err << "quillane-cli: " << NoSuchQualityReason(result.rows, command.quality) << '\n';
    return kExitNoSuchQuality;
  }
  if (!IsPlayableAddress(chosen->address)) {
    err << "quillane-cli: the stream address is not http or https (" << ConsoleCell(chosen->address)
        << ")\n";
    return kExitUnreadable;
  }

  PartFile part(target + ".part");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(part.Path().c_str(), "wb"));
  if (!file) return Refuse(err, "cannot write \"" + part.Path() + "\": " + std::strerror(errno));

  StreamRecorder recorder(file.get(), command.duration);
  ProgressLine progress(err, context.errIsTerminal);
  if (context.catchInterrupt) context.catchInterrupt();
  StreamRequest request;
  request.url = chosen->address;
  request.stop = context.stop;
  request.write = [&](std::string_view piece) {
    const StreamWrite answer = recorder.Write(piece);
    progress.Update(recorder.BytesWritten(), recorder.StreamTime());
    return answer;
  };
  StreamResult stream = StreamFetch(request, settings);
  const bool closed = std::fclose(file.release()) == 0;
  if (!closed && !stream.failure) {
    stream.failure = FetchFailure{FailureKind::Other, "the file could not be written"};
  }

  const ConsoleOutcome download{chosen->address, stream.failure, std::nullopt, std::nullopt};
  if (recorder.NotFlv()) {
    err << "quillane-cli: the stream is not FLV (" << ConsoleCell(chosen->address) << ")\n";
    return kExitUnreadable;
  }
  if (recorder.TagsWritten() == 0) {
    if (const auto problem = ReportProblem(download, false, err, err)) return *problem;
    err << "quillane-cli: nothing was recorded\n";
    return kExitDone;
  }
  if (!part.KeepAs(target)) {
    return Refuse(err, "cannot rename \"" + part.Path() + "\" to \"" + target +
                           "\": " + std::strerror(errno));
  }
  progress.Finish(recorder.BytesWritten(), recorder.StreamTime());
  if (const auto problem = ReportProblem(download, false, err, err)) return *problem;
  return kExitDone;
}

}  // namespace quillane
