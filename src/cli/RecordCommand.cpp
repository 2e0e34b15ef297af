#include "cli/RecordCommand.h"

#include <ctime>
#include <filesystem>

#include "app/Messages.h"
#include "app/Player.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ProgressLine.h"
#include "cli/QualityChoice.h"
#include "http/StopSource.h"
#include "platform/LocalTime.h"
#include "platform/Utf8Path.h"
#include "record/Recorder.h"
#include "room/RoomStreamResolver.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

int Refuse(std::ostream& err, const std::string& line) {
  err << "quillane-cli: " << line << '\n';
  return kExitUsage;
}

// The wall-clock time now, "HH:MM:SS" in local time, for the lines of a long recording.
std::string ClockTime() {
  const std::tm local = platform::LocalTime(std::time(nullptr));
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string Seconds(std::chrono::milliseconds span) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(span.count()) / 1000.0);
  return text;
}

// The recording's events as the console shows them: one line per reconnection (the time, the
// reason, the gap); on a terminal the progress line also says while the stream is being sought.
class EventLines {
 public:
  explicit EventLines(ProgressLine& progress) : progress_(progress) {}

  void operator()(const RecordingEvent& event) const {
    if (const auto* resumed = std::get_if<StreamResumed>(&event)) {
      progress_.Note(ClockTime() + " reconnected after a gap of " + Seconds(resumed->gap) + " (" +
                     resumed->reason + ")");
    } else if (const auto* waiting = std::get_if<RetryWaiting>(&event)) {
      progress_.Status("reconnecting in " + Seconds(waiting->wait) + " (" + waiting->reason + ")");
    } else if (const auto* notice = std::get_if<FileNotice>(&event)) {
      progress_.Note(ClockTime() + " " + FileNoticeText(*notice));
    }
  }

 private:
  ProgressLine& progress_;
};

int ExitOf(const RecordingResult& result, std::ostream& err) {
  const ConsoleOutcome download{result.address, result.failure, std::nullopt, std::nullopt};
  switch (result.end) {
    case RecordingEnd::Stopped:
    case RecordingEnd::DurationReached:
    case RecordingEnd::StreamEnded:
      break;
    case RecordingEnd::RoomOffline:
      err << "quillane-cli: " << result.reason << '\n';
      break;
    case RecordingEnd::WriteFailed:
      err << "quillane-cli: " << result.reason << '\n';
      return kExitUsage;
    case RecordingEnd::Unreadable:
      err << "quillane-cli: " << result.reason << " (" << ConsoleCell(result.address) << ")\n";
      return kExitUnreadable;
    case RecordingEnd::GaveUp:
    case RecordingEnd::StreamFailed:
      if (const auto problem = ReportProblem(download, false, err, err)) return *problem;
      err << "quillane-cli: " << result.reason << " (" << ConsoleCell(result.address) << ")\n";
      return kExitDownloadFailed;
  }
  if (!result.kept) err << "quillane-cli: nothing was recorded\n";
  return kExitDone;
}

}  // namespace

int RunRecord(const CliCommand& command, const ConnectionSettings& settings,
              const CliContext& context, std::ostream& err) {
  const Text room = Utf8ToGbk(command.room);
  const RoomResult result = ResolveRoom(settings, room);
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

  OutputPlan plan;
  plan.nameTemplate = command.output;
  plan.room = GbkToUtf8(result.room);  // the room asked for: the default one for none
  plan.quality = GbkToUtf8(chosen->quality);
  plan.replace = command.force;
  plan.segmentTime = command.segmentTime;
  plan.segmentSize = command.segmentSize;
  RecordingOutput output(std::move(plan));
  if (!output.Good()) return Refuse(err, output.Error());
  RecordingSource source;
  source.address = chosen->address;
  source.quality = chosen->quality;
  source.lookUp = [&] { return ResolveRoom(settings, room); };
  source.fetch = [&](const StreamRequest& request) { return StreamFetch(request, settings); };
  RecordingOptions options;
  options.duration = command.duration;
  options.retry = !command.noRetry;
  if (command.retryFor) options.retryFor = *command.retryFor;
  Recorder recorder(std::move(source), std::move(options), output);

  ProgressLine progress(err, context.errIsTerminal);
  const EventLines lines(progress);
  // Shared with the stop request's thread, which may outlive this command.
  const auto stop = std::make_shared<StopSource>();
  if (context.whenStopRequested) context.whenStopRequested([stop] { stop->Stop(); });
  const RecordingResult recorded = recorder.Run(*stop, lines, [&](const RecordingProgress& now) {
    progress.Update(now.bytes, now.streamTime);
  });
  if (recorded.kept) progress.Finish(recorded.progress.bytes, recorded.progress.streamTime);
  return ExitOf(recorded, err);
}

}  // namespace quillane
