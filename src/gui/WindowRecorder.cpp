#include "gui/WindowRecorder.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <ctime>

#include "gui/QtExecutor.h"
#include "gui/QtText.h"
#include "platform/LocalTime.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
WindowRecorder::WindowRecorder(MainWindow& window, const ProgramState& state,
                               RecordingService& service)
    : window_(window),
      state_(state),
      service_(service),
      subscription_(
          service.Subscribe(PostTo(&context_), [this](const JobEvent& event) { OnEvent(event); })) {
  chooser_ = [this](const std::string& suggested) { return ChooseWithDialog(suggested); };
  window_.SetRecordHandler([this] { OnRecord(); });
  window_.SetStopRecordingHandler([this] { OnStop(); });
}

WindowRecorder::~WindowRecorder() {
  if (job_ != 0) service_.StopAndWait(job_);
  window_.SetRecordHandler(nullptr);
  window_.SetStopRecordingHandler(nullptr);
  window_.SetRecording(false);
}

std::optional<std::string> WindowRecorder::ChooseWithDialog(const std::string& suggested) {
  const QString path = QFileDialog::getSaveFileName(
      &window_, Chinese("录制到"), QString::fromUtf8(suggested), Chinese("FLV 视频 (*.flv)"));
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

void WindowRecorder::OnRecord() {
  if (Running()) return;
  const std::optional<RecordingRequest> request = RecordingToStart(state_, window_);
  if (!request) {
    window_.SetRecordingLine(Cp936("只有 http 或 https 地址能录制"));
    return;
  }
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  const std::filesystem::path folder = platform::PathFromUtf8(videos.toStdString());
  const std::string name =
      SuggestedRecordingName(*request, platform::LocalTime(std::time(nullptr)));
  const std::optional<std::string> chosen =
      chooser_(platform::PathToUtf8(folder / platform::PathFromUtf8(name)));
  if (!chosen) return;

  // The dialog has asked before replacing a file of the chosen name.
  RecordRequest recording;
  recording.room = request->room;
  recording.row = request->row;
  recording.output.nameTemplate = *chosen;
  recording.output.replace = true;
  const JobStart started = service_.Record(std::move(recording));
  if (started.failure) {
    window_.SetRecordingLine(Cp936("无法写入文件：") + Utf8ToGbk(*started.failure));
    return;
  }
  job_ = started.job;
  recording_ = *request;
  progress_ = {};
  reconnecting_ = false;
  notice_.reset();
  window_.SetRecording(true);
  ShowLine();
}

void WindowRecorder::OnEvent(const JobEvent& event) {
  if (event.job != job_ || job_ == 0) return;  // another front end's, or an ended recording's
  if (const auto* progressed = std::get_if<Progressed>(&event.what)) {
    progress_ = progressed->progress;
  } else if (const auto* told = std::get_if<RecordingEvent>(&event.what)) {
    if (const auto* notice = std::get_if<FileNotice>(told)) {
      notice_ = *notice;
    } else if (!std::holds_alternative<PartFinished>(*told)) {
      reconnecting_ = std::holds_alternative<StreamLost>(*told) ||
                      std::holds_alternative<RetryWaiting>(*told) ||
                      (reconnecting_ && std::holds_alternative<StreamConnecting>(*told));
    }
  } else if (const auto* ended = std::get_if<RecordingEnded>(&event.what)) {
    job_ = 0;
    ShowEnd(ended->result);
    return;
  } else {
    return;
  }
  ShowLine();
}

void WindowRecorder::ShowLine() {
  window_.SetRecordingLine(RecordingLine(recording_, progress_, reconnecting_, notice_));
}

void WindowRecorder::OnStop() {
  if (job_ == 0) return;
  const JobId job = job_;
  job_ = 0;
  if (const std::optional<RecordingResult> result = service_.StopAndWait(job)) ShowEnd(*result);
}

void WindowRecorder::ShowEnd(const RecordingResult& result) {
  window_.SetRecording(false);
  const std::string file =
      result.files.empty() ? std::string() : platform::PathToUtf8(result.files.back().filename());
  window_.SetRecordingLine(RecordingEndLine(result, file));
}

}  // namespace quillane
