/*
 * Connects the main window's record and stop buttons to a RecordingService job and turns the job's
 * events into the window's recording line. OnRecord works out the request from the program state,
 * asks where to write through chooser_ and starts the job; the service's events come back through
 * PostTo on the window's thread, and OnEvent sorts them. job_ is the running job, zero when none;
 * lastJob_ stays on the last started one, so its MP4 conversions still update the line after the
 * recording has ended. The destructor stops a running job and removes its handlers from the
 * window.
 */
#include "gui/WindowRecorder.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QStandardPaths>
#include <ctime>

#include "app/JobTexts.h"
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
  chooser_ = [this](const std::string& suggested, bool mp4) {
    return ChooseWithDialog(suggested, mp4);
  };
  window_.SetRecordHandler([this] { OnRecord(); });
  window_.SetStopRecordingHandler([this] { OnStop(); });
}

WindowRecorder::~WindowRecorder() {
  // Waits for the recording to end before the handlers and this object go away.
  if (job_ != 0) service_.StopAndWait(job_);
  window_.SetRecordHandler(nullptr);
  window_.SetStopRecordingHandler(nullptr);
  window_.SetRecording(false);
}

// Qt's own dialog, which takes a widget of ours: the system's takes none.
std::optional<WindowRecorder::Choice> WindowRecorder::ChooseWithDialog(const std::string& suggested,
                                                                       bool mp4) {
  // The suggested path is given both as the dialog's starting place and, through selectFile, as
  // the file name.
  QFileDialog dialog(&window_, Chinese("录制到"), QString::fromUtf8(suggested),
                     Chinese("FLV 视频 (*.flv)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(QString::fromUtf8(suggested));
  auto* convert = new QCheckBox(Chinese("录制结束后转为 MP4"), &dialog);
  convert->setObjectName(Chinese("录制结束后转为 MP4"));
  convert->setChecked(mp4);
  // The checkbox is added only when the dialog's layout is a grid; it takes a new bottom row
  // spanning every column.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    grid->addWidget(convert, grid->rowCount(), 0, 1, grid->columnCount());
  }
  // A cancel or an empty selection chooses nothing, and the caller then starts no recording.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Choice{dialog.selectedFiles().front().toStdString(), convert->isChecked()};
}

void WindowRecorder::OnRecord() {
  if (Running()) return;
  // Without a request no dialog is shown; the line tells why instead.
  const std::optional<RecordingRequest> request = RecordingToStart(state_, window_);
  if (!request) {
    window_.SetRecordingLine(Cp936("只有 http 或 https 地址能录制"));
    return;
  }
  // The suggested file goes in the user's videos folder, named from the request and the local time
  // now.
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  const std::filesystem::path folder = platform::PathFromUtf8(videos.toStdString());
  const std::string name =
      SuggestedRecordingName(*request, platform::LocalTime(std::time(nullptr)));
  const std::optional<Choice> chosen =
      chooser_(platform::PathToUtf8(folder / platform::PathFromUtf8(name)), mp4_);
  if (!chosen) return;
  // The dialog's choice becomes the default for the next recording; remember_ is told only when it
  // changed.
  if (chosen->mp4 != mp4_) {
    mp4_ = chosen->mp4;
    // A copy: telling it sets the choice here again, which replaces remember_.
    if (const std::function<void(bool)> remember = remember_) remember(mp4_);
  }

  // The dialog has asked before replacing a file of the chosen name.
  RecordRequest recording;
  recording.room = request->room;
  recording.row = request->row;
  recording.output.nameTemplate = chosen->path;
  recording.output.replace = true;
  recording.conversion.mp4 = chosen->mp4;
  const JobStart started = service_.Record(std::move(recording));
  // On failure the last recording's state is left as it was and the window is not put into
  // recording.
  if (started.failure) {
    window_.SetRecordingLine(Cp936("无法写入文件：") + Utf8ToGbk(*started.failure));
    return;
  }
  job_ = started.job;
  lastJob_ = job_;
  // The per-recording state is reset only once the job has started, so counts, problems and made
  // MP4s never carry over from the last recording.
  converting_ = 0;
  conversionProblem_.clear();
  madeMp4_.clear();
  ended_.reset();
  recording_ = *request;
  progress_ = {};
  reconnecting_ = false;
  notice_.reset();
  window_.SetRecording(true);
  ShowLine();
}

void WindowRecorder::OnEvent(const JobEvent& event) {
  if (std::holds_alternative<ConversionBegan>(event.what) ||
      std::holds_alternative<ConversionEnded>(event.what)) {
    OnConversion(event);
    return;
  }
  if (event.job != job_ || job_ == 0) return;  // another front end's, or an ended recording's
  if (const auto* progressed = std::get_if<Progressed>(&event.what)) {
    progress_ = progressed->progress;
  } else if (const auto* told = std::get_if<RecordingEvent>(&event.what)) {
    if (const auto* notice = std::get_if<FileNotice>(told)) {
      notice_ = *notice;
    } else if (!std::holds_alternative<PartFinished>(*told)) {
      // A lost stream or a retry wait sets reconnecting, which stays set through the following
      // connecting event; any other event clears it, while a file notice or a finished part leave
      // it as it is.
      reconnecting_ = std::holds_alternative<StreamLost>(*told) ||
                      std::holds_alternative<RetryWaiting>(*told) ||
                      (reconnecting_ && std::holds_alternative<StreamConnecting>(*told));
    }
  } else if (const auto* ended = std::get_if<RecordingEnded>(&event.what)) {
    // Cleared first, so later events of this job fail the check above, while its conversions still
    // reach OnConversion through lastJob_.
    job_ = 0;
    ended_ = ended->result;
    ShowEnd();
    return;
  } else {
    return;
  }
  ShowLine();
}

void WindowRecorder::OnConversion(const JobEvent& event) {
  if (event.job != lastJob_ || lastJob_ == 0) return;
  if (const auto* converted = std::get_if<ConversionEnded>(&event.what)) {
    // Never below zero, even if more ends arrive than beginnings.
    converting_ = std::max(0, converting_ - 1);
    // The latest conversion's outcome replaces the problem, so a success clears an earlier
    // failure.
    conversionProblem_ = converted->failure.value_or("");
    // Each MP4 made is kept under its FLV, so ShowEnd can name the MP4 instead.
    if (!converted->failure) madeMp4_[converted->flv] = converted->mp4;
  } else {
    ++converting_;
  }
  // While recording, the running line is redrawn; after an end with a result, the end line; with
  // neither, nothing is shown.
  if (job_ != 0) {
    ShowLine();
  } else if (ended_) {
    ShowEnd();
  }
}

void WindowRecorder::ShowLine() {
  // ShowLine and ShowEnd both append the conversion state, so it shows during and after recording.
  window_.SetRecordingLine(RecordingLine(recording_, progress_, reconnecting_, notice_) +
                           ConversionSuffix(converting_ > 0, conversionProblem_));
}

void WindowRecorder::OnStop() {
  if (job_ == 0) return;
  const JobId job = job_;
  // Cleared before waiting, so events of this job handled later are ignored and its RecordingEnded
  // does not show the end a second time.
  job_ = 0;
  // ShowEnd needs a result, so the end is shown only when StopAndWait gives one.
  if (std::optional<RecordingResult> result = service_.StopAndWait(job)) {
    ended_ = std::move(result);
    ShowEnd();
  }
}

// Its last file: the MP4 once that is made.
void WindowRecorder::ShowEnd() {
  window_.SetRecording(false);
  std::string file;
  // With no files no name is shown. For files a.flv and b.flv, with b.flv converted to b.mp4, the
  // line names b.mp4.
  if (!ended_->files.empty()) {
    const auto made = madeMp4_.find(ended_->files.back());
    const std::filesystem::path& last =
        made != madeMp4_.end() ? made->second : ended_->files.back();
    file = platform::PathToUtf8(last.filename());
  }
  window_.SetRecordingLine(RecordingEndLine(*ended_, file) +
                           ConversionSuffix(converting_ > 0, conversionProblem_));
}

}  // namespace quillane
