#pragma once

// Recording from the window. 录制… on a row of 源地址 asks where to save the stream (a name from
// the room and the time, in the user's videos folder) and records it on a thread of its own,
// with the console's reconnects; the strip under 源地址 says how it goes; 停止 and 停止录制 end
// it cleanly, the file finished and renamed. One recording at a time; lookups go on meanwhile.

#include <functional>
#include <optional>
#include <string>

#include "app/ProgramState.h"
#include "app/WindowRecording.h"
#include "gui/MainWindow.h"
#include "gui/RecordingRunner.h"
#include "http/ConnectionSettings.h"

namespace quillane {

class WindowRecorder {
 public:
  // Where to save: given the suggested path, the chosen one (UTF-8), or nullopt when the user
  // cancelled. Tests give their own instead of the dialog.
  using FileChooser = std::function<std::optional<std::string>(const std::string& suggested)>;
  // Takes over the window's record and stop handlers.
  WindowRecorder(MainWindow& window, const ProgramState& state, const ConnectionSettings& settings);
  ~WindowRecorder();  // a recording that runs is stopped cleanly
  WindowRecorder(const WindowRecorder&) = delete;
  WindowRecorder& operator=(const WindowRecorder&) = delete;

  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }

  bool Running() const { return runner_.Running(); }
  // Ends the recording cleanly, as 停止 does.
  void Stop() { OnStop(); }

 private:
  void OnRecord();
  void OnStop();
  void ShowEnd(const RecordingResult& result);
  std::optional<std::string> ChooseWithDialog(const std::string& suggested);

  MainWindow& window_;
  const ProgramState& state_;
  const ConnectionSettings& settings_;
  FileChooser chooser_;
  RecordingRunner runner_;
  RecordingRequest recording_;
  RecordingProgress progress_;
  bool reconnecting_ = false;
  std::optional<FileNotice> notice_;
};

}  // namespace quillane
