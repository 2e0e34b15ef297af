#pragma once

// Recording from the window. 录制… on a row of 源地址 asks where to save the stream (a name from
// the room and the time, in the user's videos folder) and records it on a thread of its own,
// with the console's reconnects; the strip under 源地址 says how it goes; 停止 and 停止录制 end
// it cleanly, the file finished and renamed. One recording at a time; lookups go on meanwhile.

#include <QObject>
#include <functional>
#include <optional>
#include <string>

#include "app/ProgramState.h"
#include "app/WindowRecording.h"
#include "gui/MainWindow.h"
#include "service/RecordingService.h"

namespace quillane {

class WindowRecorder {
 public:
  // Where to save: given the suggested path, the chosen one (UTF-8), or nullopt when the user
  // cancelled. Tests give their own instead of the dialog.
  using FileChooser = std::function<std::optional<std::string>(const std::string& suggested)>;
  // Takes over the window's record and stop handlers.
  WindowRecorder(MainWindow& window, const ProgramState& state, RecordingService& service);
  ~WindowRecorder();  // a recording that runs is stopped cleanly
  WindowRecorder(const WindowRecorder&) = delete;
  WindowRecorder& operator=(const WindowRecorder&) = delete;

  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  bool Running() const { return job_ != 0; }
  // Ends the recording cleanly, as 停止 does.
  void Stop() { OnStop(); }

 private:
  void OnRecord();
  void OnStop();
  void OnEvent(const JobEvent& event);
  void ShowLine();
  void ShowEnd(const RecordingResult& result);
  std::optional<std::string> ChooseWithDialog(const std::string& suggested);

  MainWindow& window_;
  const ProgramState& state_;
  RecordingService& service_;
  FileChooser chooser_;
  JobId job_ = 0;  // the recording that runs; 0 when none does
  RecordingRequest recording_;
  RecordingProgress progress_;
  bool reconnecting_ = false;
  std::optional<FileNotice> notice_;
  QObject context_;  // where the service's events arrive
  // Last: gone first, so that no event is posted while the rest goes.
  RecordingService::Subscription subscription_;
};

}  // namespace quillane
