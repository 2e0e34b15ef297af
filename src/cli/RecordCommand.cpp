/*
 * Runs the record command in three stages. First the room is looked up and a quality and playable
 * address are chosen. Then a RecordingService records it while this thread runs an EventQueue that
 * carries the service's events to the progress line. Finally the result is turned into an exit
 * code. The main loop ends once a RecordingEnded event fills recorded or a stop request makes
 * StopAndWait return it. Conversions are then awaited with the service still alive, and the queue
 * is drained once more after the service is gone.
 */
#include "cli/RecordCommand.h"

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/Messages.h"
#include "app/Player.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/ConversionWait.h"
#include "cli/JobLines.h"
#include "cli/ProgressLine.h"
#include "platform/Utf8Path.h"
#include "room/QualityChoice.h"
#include "room/RoomStreamResolver.h"
#include "service/EventQueue.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

// One decimal place: 1234 ms gives "1.2 s".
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
      // A pending retry is a Status, not a Note, so the next Update replaces it once data flows
      // again.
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
      // An offline room prints its reason but still goes on to the kept check below, as a clean
      // end.
      ConsoleLine(err) << ConsoleEndText(result.end, result.reason) << '\n';
      break;
    case RecordingEnd::WriteFailed:
      ConsoleLine(err) << ConsoleEndText(result.end, result.reason) << '\n';
      return kExitUsage;
    case RecordingEnd::Unreadable:
      ConsoleLine(err) << result.reason << " (" << ConsoleCell(result.address) << ")\n";
      return kExitUnreadable;
    case RecordingEnd::GaveUp:
    case RecordingEnd::StreamFailed:
      // ReportProblem gets the first say, with only the address and failure filled in; only when
      // it returns nothing is the reason printed with kExitDownloadFailed.
      if (const auto problem = ReportProblem(download, false, err, err)) return *problem;
      ConsoleLine(err) << result.reason << " (" << ConsoleCell(result.address) << ")\n";
      return kExitDownloadFailed;
  }
  // Clean ends still say so when no file was kept, though the exit stays kExitDone.
  if (!result.kept) ConsoleLine(err) << "nothing was recorded\n";
  return kExitDone;
}

}  // namespace

int RunRecord(const CliCommand& command, const ServiceSettings& settings, const CliContext& context,
              std::ostream& err) {
  const Text room = Utf8ToGbk(command.room);
  const RoomResult result = ResolveRoom(settings.connection, room);
  const ConsoleOutcome lookup{result.address, result.failure, Unreadable(result),
                              MessageOf(result)};
  // Lookup failures end the command here with whatever code ReportProblem chose.
  if (const auto problem = ReportProblem(lookup, false, err, err)) return *problem;
  const std::optional<StreamRow> chosen =
      ChooseQuality(result.rows, command.quality, MissingQuality::Refuse).row;
  if (!chosen) {
    ConsoleLine(err) << NoSuchQualityReason(result.rows, command.quality) << '\n';
    return kExitNoSuchQuality;
  }
  // The address must be http or https before anything is opened.
  if (!IsPlayableAddress(chosen->address)) {
    ConsoleLine(err) << "the stream address is not http or https (" << ConsoleCell(chosen->address)
                     << ")\n";
    return kExitUnreadable;
  }

  RecordRequest request;
  request.room = result.room;  // the room asked for: the default one for none
  request.row = *chosen;
  request.output.nameTemplate = command.output;
  request.output.replace = command.force;
  request.output.segmentTime = command.segmentTime;
  request.output.segmentSize = command.segmentSize;
  request.options.duration = command.duration;
  request.options.retry = !command.noRetry;
  // retryFor is set only when given; otherwise the request keeps its own value.
  if (command.retryFor) request.options.retryFor = *command.retryFor;
  request.conversion = {command.mp4, command.keepFlv};

  ProgressLine progress(err, context.errIsTerminal);
  const EventLines lines(progress);
  // Shared with the stop request's thread, which may outlive this command.
  const auto queue = std::make_shared<EventQueue>();
  // This is filled by the handler when RecordingEnded arrives, or by StopAndWait; the loop below
  // runs until it holds a value.
  std::optional<RecordingResult> recorded;
  // Outlives the service: the programs run on the last parts report as the service ends.
  RecordingService::Subscription subscription;
  {
    RecordingService service(settings);
    // The handler is given the queue's poster, and each kind of event goes to one writer: progress
    // figures to Update, recording events to EventLines, program runs and conversions to Note, and
    // the end result into recorded.
    subscription = service.Subscribe(queue->Poster(), [&](const JobEvent& event) {
      if (const auto* now = std::get_if<Progressed>(&event.what)) {
        progress.Update(now->progress.bytes, now->progress.streamTime);
      } else if (const auto* told = std::get_if<RecordingEvent>(&event.what)) {
        lines(*told);
      } else if (const auto* ran = std::get_if<HookRan>(&event.what)) {
        progress.Note(ClockTime() + " " + HookLine(*ran));
      } else if (const auto* began = std::get_if<ConversionBegan>(&event.what)) {
        progress.Note(ClockTime() + " " + ConversionLine(*began));
      } else if (const auto* converted = std::get_if<ConversionEnded>(&event.what)) {
        progress.Note(ClockTime() + " " + ConversionLine(*converted));
      } else if (const auto* ended = std::get_if<RecordingEnded>(&event.what)) {
        recorded = ended->result;
      }
    });
    const JobStart started = service.Record(std::move(request));
    // When the service refuses the job, Refuse gives the exit code, and the service is destroyed
    // on leaving the block.
    if (started.failure) return Refuse(err, *started.failure);
    // A stop request comes on a thread of its own: it wakes this thread, which ends the
    // recording.
    const auto stopAsked = std::make_shared<std::atomic<bool>>(false);
    if (context.whenStopRequested) {
      // The callback holds copies of the shared pointers, so it stays valid if it fires after this
      // function has returned.
      context.whenStopRequested([stopAsked, queue] {
        *stopAsked = true;
        queue->Wake();
      });
    }
    bool told = false;
    // RunFor returns at least every 500 ms or on Wake, so a stop is noticed promptly; told makes
    // sure StopAndWait is called only once.
    while (!recorded) {
      queue->RunFor(std::chrono::milliseconds(500));
      if (*stopAsked && !told) {
        told = true;
        recorded = service.StopAndWait(started.job);
      }
    }
    // Conversions of the finished parts are awaited while the service still exists.
    WaitForConversions(service, *queue);
  }
  queue->RunPending();  // the last parts' conversions, and what the programs run on them said
  // The final line appears only when something was kept.
  if (recorded->kept) progress.Finish(recorded->progress.bytes, recorded->progress.streamTime);
  return ExitOf(*recorded, err);
}

}  // namespace quillane
