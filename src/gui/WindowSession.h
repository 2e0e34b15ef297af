#pragma once

// The running program behind the window: the program's state, the worker that runs network work
// off the window's thread, and the status line. An event begins on the window's thread (its
// inputs are read there); its network work runs on the worker; the result is presented on the
// window's thread by PresentResult (app/Presenter.h). One piece of network work at a
// time: while it runs the controls that would start more are greyed.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/ProgramState.h"
#include "gui/MainWindow.h"
#include "gui/NetworkWorker.h"
#include "gui/WatchListWindow.h"
#include "gui/WindowRecorder.h"
#include "gui/WindowWatcher.h"
#include "http/ConnectionSettings.h"
#include "service/RecordingService.h"

namespace quillane {

class WindowSession {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Takes over the window's event, cancel and close handlers. `clock` times each step for the
  // status line (tests give their own).
  // Every lookup runs under `settings`; the status line names their origin.
  // Recordings run on the service made with `settings` and `onPartDone` (the program run on each
  // finished part: its words; none when empty).
  WindowSession(MainWindow& window, ConnectionSettings settings,
                Clock clock = &std::chrono::steady_clock::now,
                std::vector<std::string> onPartDone = {});
  // Cancels the running work and waits for its thread: the network never holds the program.
  ~WindowSession();
  WindowSession(const WindowSession&) = delete;
  WindowSession& operator=(const WindowSession&) = delete;

  // Says on the status line, before the origin, why the settings file was not used.
  void ShowSettingsProblem(const std::string& problem);

  // The choices made in the window are kept in `file` (none: not kept); `mp4AfterRecording` is
  // the one it holds, offered by the recording's dialog and 录制列表 and used by the watches.
  void UseSettings(std::optional<std::filesystem::path> file, bool mp4AfterRecording);

  bool Busy() const { return worker_.Running(); }
  const ProgramState& State() const { return state_; }
  WindowRecorder& Recorder() { return recorder_; }
  WindowWatcher& Watcher() { return watcher_; }
  // 录制列表, made when it is first opened (null until then).
  WatchListWindow* WatchList() { return watchList_.get(); }

  // Whether to stop the recordings and close (是否停止录制并关闭？), asked when the window closes
  // while something records. Tests give their own instead of the message box.
  using CloseQuestion = std::function<bool()>;
  void SetCloseQuestion(CloseQuestion question) { question_ = std::move(question); }

 private:
  void OnEvent(WindowEvent event);
  void OnCancel();
  void OnPlay();
  void OnDone(WorkResult result, bool cancelled);
  void OpenWatchList();
  void ApplyMp4(bool mp4);
  void ChooseMp4(bool mp4);
  bool MayClose();
  std::chrono::milliseconds Elapsed() const;

  MainWindow& window_;
  ProgramState state_;
  ConnectionSettings settings_;
  Clock clock_;
  NetworkWorker worker_;
  RecordingService service_;
  WindowRecorder recorder_{window_, state_, service_};
  WindowWatcher watcher_;
  std::unique_ptr<WatchListWindow> watchList_;
  CloseQuestion question_;
  std::chrono::steady_clock::time_point started_{};
  std::optional<std::filesystem::path> settingsFile_;
  bool mp4_ = false;
};

}  // namespace quillane
