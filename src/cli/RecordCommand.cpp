#include "cli/RecordCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/Messages.h"
#include "app/Player.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ProgressLine.h"
#include "cli/QualityChoice.h"
#include "cli/StreamRecorder.h"
#include "platform/FileOpen.h"
#include "platform/FileReplace.h"
#include "platform/Utf8Path.h"
#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

int Refuse(std::ostream& err, const std::string& line) {
  err << "quillane-cli: " << line << '\n';
  return kExitUsage;
}

// Where the stream goes until it is done: the .part file, removed again unless it is kept.
// Names are UTF-8.
class PartFile {
 public:
  explicit PartFile(std::string path) : path_(std::move(path)) {}
  ~PartFile() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(platform::PathFromUtf8(path_), ignored);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  const std::string& Path() const { return path_; }
  // Renames it to `target`, replacing a file there.
  platform::FileOutcome KeepAs(const std::string& target) {
    platform::FileOutcome outcome = platform::RenameOver(path_, target);
    kept_ = outcome.done;
    return outcome;
  }

 private:
  std::string path_;
  bool kept_ = false;
};

}  // namespace

int RunRecord(const CliCommand& command, const CliContext& context, std::ostream& err) {
  const std::string& target = command.output;
  std::error_code ignored;
  if (!command.force && std::filesystem::exists(platform::PathFromUtf8(target), ignored)) {
    return Refuse(err, "\"" + target + "\" exists; --force replaces it");
  }

  const RoomResult result = ResolveRoom(command.start.siteOrigin, Utf8ToGbk(command.room));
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
  platform::File file = platform::OpenFile(part.Path(), "wb");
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
  StreamResult stream = StreamFetch(request);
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
  if (const platform::FileOutcome kept = part.KeepAs(target); !kept.done) {
    return Refuse(err,
                  "cannot rename \"" + part.Path() + "\" to \"" + target + "\": " + kept.reason);
  }
  progress.Finish(recorder.BytesWritten(), recorder.StreamTime());
  if (const auto problem = ReportProblem(download, false, err, err)) return *problem;
  return kExitDone;
}

}  // namespace quillane
