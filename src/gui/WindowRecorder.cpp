#include "gui/WindowRecorder.h"

#include <QFileDialog>
#include <QStandardPaths>
#include <ctime>

#include "gui/QtText.h"
#include "platform/LocalTime.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
namespace {

QString Chinese(std::string_view utf8) {
  return ToQString(Cp936(utf8));
}

}  // namespace

WindowRecorder::WindowRecorder(MainWindow& window, const ProgramState& state,
                               const ConnectionSettings& settings)
    : window_(window), state_(state), settings_(settings) {
  chooser_ = [this](const std::string& suggested) { return ChooseWithDialog(suggested); };
  window_.SetRecordHandler([this] { OnRecord(); });
  window_.SetStopRecordingHandler([this] { OnStop(); });
}

WindowRecorder::~WindowRecorder() {
  runner_.Stop();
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
  if (runner_.Running()) return;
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
  OutputPlan plan;
  plan.nameTemplate = *chosen;
  plan.room = GbkToUtf8(request->room);
  plan.quality = GbkToUtf8(request->row.quality);
  plan.replace = true;
  auto output = std::make_unique<RecordingOutput>(std::move(plan));
  if (!output->Good()) {
    window_.SetRecordingLine(Cp936("无法写入文件：") + Utf8ToGbk(output->Error()));
    return;
  }
  RecordingSource source;
  source.address = request->row.address;
  source.quality = request->row.quality;
  recording_ = *request;
  progress_ = {};
  reconnecting_ = false;
  RecordingRunner::Reports reports;
  notice_.reset();
  reports.progress = [this](const RecordingProgress& progress) {
    progress_ = progress;
    window_.SetRecordingLine(RecordingLine(recording_, progress_, reconnecting_, notice_));
  };
  reports.event = [this](const RecordingEvent& event) {
    if (const auto* notice = std::get_if<FileNotice>(&event)) {
      notice_ = *notice;
    } else {
      reconnecting_ = std::holds_alternative<StreamLost>(event) ||
                      std::holds_alternative<RetryWaiting>(event) ||
                      (reconnecting_ && std::holds_alternative<StreamConnecting>(event));
    }
    window_.SetRecordingLine(RecordingLine(recording_, progress_, reconnecting_, notice_));
  };
  reports.ended = [this](const RecordingResult& result) { ShowEnd(result); };
  runner_.Start(settings_, request->room, std::move(source), std::move(output), std::move(reports));
  window_.SetRecording(true);
  window_.SetRecordingLine(RecordingLine(recording_, progress_, false));
}

void WindowRecorder::OnStop() {
  if (const std::optional<RecordingResult> result = runner_.Stop()) ShowEnd(*result);
}

void WindowRecorder::ShowEnd(const RecordingResult& result) {
  window_.SetRecording(false);
  const std::string file =
      result.files.empty() ? std::string() : platform::PathToUtf8(result.files.back().filename());
  window_.SetRecordingLine(RecordingEndLine(result, file));
}

}  // namespace quillane
