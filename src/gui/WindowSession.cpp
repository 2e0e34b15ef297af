#include "gui/WindowSession.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "app/Player.h"
#include "app/Presenter.h"
#include "app/SettingsFile.h"
#include "app/StatusLine.h"
#include "gui/QtText.h"
#include "platform/Environment.h"
#include "platform/Utf8Path.h"
#include "service/WatchList.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {

namespace {

// Where the window's watched rooms are recorded: Quillane in the user's videos folder.
std::filesystem::path RecordingsFolder() {
  const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
  return platform::PathFromUtf8(videos.toStdString()) / "Quillane";
}

}  // namespace

WindowSession::WindowSession(MainWindow& window, ConnectionSettings settings, Clock clock,
                             std::vector<std::string> onPartDone)
    : window_(window),
      settings_(std::move(settings)),
      clock_(std::move(clock)),
      service_({settings_, std::move(onPartDone), platform::EnvironmentValue("PATH").value_or("")}),
      watcher_(service_, WatchListPath(), RecordingsFolder()) {
  window_.SetEventHandler([this](WindowEvent event) { OnEvent(event); });
  window_.SetCancelHandler([this] { OnCancel(); });
  window_.SetPlayHandler([this] { OnPlay(); });
  window_.SetCloseHandler([this] { worker_.Stop(); });
  window_.SetCloseGuard([this] { return MayClose(); });
  window_.SetWatchListHandler([this] { OpenWatchList(); });
  window_.SetAddToWatchListHandler([this](const Text& room) {
    watcher_.Add({GbkToUtf8(room), ""});
    OpenWatchList();
  });
  question_ = [this] {
    return QMessageBox::question(&window_, Chinese("信息："), Chinese("是否停止录制并关闭？"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  watcher_.SetChangedHandler([this] {
    if (watchList_) watchList_->Refresh();
  });
  ApplyMp4(false);
  watcher_.Start();
  window_.SetStatusText(StartStatus(settings_.origin));
}

void WindowSession::UseSettings(std::optional<std::filesystem::path> file, bool mp4AfterRecording) {
  settingsFile_ = std::move(file);
  ApplyMp4(mp4AfterRecording);
}

// One choice for the recording's dialog, 录制列表 and the watches.
void WindowSession::ApplyMp4(bool mp4) {
  mp4_ = mp4;
  const auto chosen = [this](bool choice) { ChooseMp4(choice); };
  recorder_.SetMp4Choice(mp4, chosen);
  if (watchList_) watchList_->SetMp4Choice(mp4, chosen);
  watcher_.SetConversion({mp4, false});
}

// The user's choice, wherever it was made: used everywhere and kept in the settings file.
void WindowSession::ChooseMp4(bool mp4) {
  if (mp4 == mp4_) return;
  ApplyMp4(mp4);
  if (!settingsFile_) return;
  if (const auto problem =
          SaveSetting(platform::PathToUtf8(*settingsFile_), kMp4AfterRecordingSetting, mp4)) {
    window_.SetStatusText(Cp936("无法保存设置：") + Utf8ToGbk(*problem));
  }
}

void WindowSession::OpenWatchList() {
  if (!watchList_) {
    watchList_ = std::make_unique<WatchListWindow>(watcher_, &window_);
    watchList_->SetMp4Choice(mp4_, [this](bool chosen) { ChooseMp4(chosen); });
  }
  watchList_->Refresh();
  watchList_->show();
  watchList_->raise();
}

// Closing while something records asks first; yes ends every recording cleanly.
bool WindowSession::MayClose() {
  if (!recorder_.Running() && !watcher_.Recording()) return true;
  if (!question_()) return false;
  recorder_.Stop();
  watcher_.StopAll();
  return true;
}

void WindowSession::ShowSettingsProblem(const std::string& problem) {
  window_.SetStatusText(StartStatus(settings_.origin, problem));
}

WindowSession::~WindowSession() {
  worker_.Stop();
  window_.SetEventHandler(nullptr);
  window_.SetCancelHandler(nullptr);
  window_.SetPlayHandler(nullptr);
  window_.SetCloseHandler(nullptr);
  window_.SetCloseGuard(nullptr);
  window_.SetWatchListHandler(nullptr);
  window_.SetAddToWatchListHandler(nullptr);
  watcher_.SetChangedHandler(nullptr);
  window_.SetBusy(false);
}

void WindowSession::OnEvent(WindowEvent event) {
  // While work runs, nothing else reaches the network: the controls are greyed, and a
  // double-click in 主播列表 or Enter in the edit box does nothing. A copy still works.
  const bool copies =
      event == WindowEvent::SourceDoubleClicked || event == WindowEvent::SourceCopyPressed;
  if (Busy() && !copies) return;
  std::optional<NetworkWork> work = BeginWindowEvent(state_, window_, event);
  if (!work) return;
  window_.SetStatusText(BusyStatus(*work));
  started_ = clock_();
  window_.SetBusy(true);
  worker_.Start(settings_, std::move(*work), [this](WorkResult result, bool cancelled) {
    OnDone(std::move(result), cancelled);
  });
}

void WindowSession::OnCancel() {
  worker_.Cancel();
}

// The first player on the path gets the address as its last argument, detached: it outlives the
// window if the user wants. Never a shell: the address comes from the site.
void WindowSession::OnPlay() {
  const std::optional<Text> address = AddressToPlay(window_);
  if (!address) {
    window_.SetStatusText(NotPlayableStatus());
    return;
  }
  const std::optional<std::string> player = FindDefaultPlayer(platform::ProgramSearchPath());
  if (!player) {
    window_.SetStatusText(NoPlayerStatus());
    return;
  }
  const QString program = QString::fromStdString(*player);  // UTF-8
  const Text name = ToText(QFileInfo(program).fileName());
  const bool started = QProcess::startDetached(program, {ToQString(*address)});
  window_.SetStatusText(started ? PlayingStatus(name) : PlayerFailedStatus(name));
}

// A cancelled result is dropped whole: no row is cleared and no message box shows.
void WindowSession::OnDone(WorkResult result, bool cancelled) {
  window_.SetBusy(false);
  if (cancelled) {
    window_.SetStatusText(CancelledStatus(Elapsed()));
    return;
  }
  window_.SetStatusText(DoneStatus(result, Elapsed()));
  PresentResult(state_, window_, result);
}

std::chrono::milliseconds WindowSession::Elapsed() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_() - started_);
}

}  // namespace quillane
