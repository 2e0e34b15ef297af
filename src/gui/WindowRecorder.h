#pragma once

// Recording from the window. 录制… on a row of 源地址 asks where to save the stream (a name from
// the room and the time, in the user's videos folder) and records it on a thread of its own,
// with the console's reconnects; the strip under 源地址 says how it goes; 停止 and 停止录制 end
// it cleanly, the file finished and renamed. One recording at a time; lookups go on meanwhile.
// The dialog's 录制结束后转为 MP4 makes the file into MP4 when it is finished (the strip says
// 转换中 meanwhile); the choice is remembered for the next time.

#include <QObject>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/ProgramState.h"
#include "app/WindowRecording.h"
#include "gui/MainWindow.h"
#include "service/RecordingService.h"

namespace quillane {

class WindowRecorder {
 public:
  // Where to save (UTF-8), and whether to make it into MP4.
  struct Choice {
    std::string path;
    bool mp4 = false;
  };
  // Given the suggested path and the MP4 choice offered, the user's; nullopt when the user
  // cancelled. Tests give their own instead of the dialog.
  using FileChooser = std::function<std::optional<Choice>(const std::string& suggested, bool mp4)>;
  // Takes over the window's record and stop handlers.
  WindowRecorder(MainWindow& window, const ProgramState& state, RecordingService& service);
  ~WindowRecorder();  // a recording that runs is stopped cleanly
  WindowRecorder(const WindowRecorder&) = delete;
  WindowRecorder& operator=(const WindowRecorder&) = delete;

  void SetFileChooser(FileChooser chooser) { chooser_ = std::move(chooser); }
  // The MP4 choice the dialog offers first, and what is told of each choice made (to keep it).
  void SetMp4Choice(bool mp4, std::function<void(bool)> remember) {
    mp4_ = mp4;
    remember_ = std::move(remember);
  }

  bool Running() const { return job_ != 0; }
  // Ends the recording cleanly, as 停止 does.
  void Stop() { OnStop(); }

 private:
  void OnRecord();
  void OnStop();
  void OnEvent(const JobEvent& event);
  void ShowLine();
  void ShowEnd();
  void OnConversion(const JobEvent& event);
  std::optional<Choice> ChooseWithDialog(const std::string& suggested, bool mp4);

  MainWindow& window_;
  const ProgramState& state_;
  RecordingService& service_;
  FileChooser chooser_;
  JobId job_ = 0;  // the recording that runs; 0 when none does
  bool mp4_ = false;
  std::function<void(bool)> remember_;
  // The last recording's: its parts' MP4 are made after it may have ended.
  JobId lastJob_ = 0;
  int converting_ = 0;
  std::string conversionProblem_;
  std::optional<RecordingResult> ended_;
  std::map<std::filesystem::path, std::filesystem::path> madeMp4_;  // FLV -> its MP4
  RecordingRequest recording_;
  RecordingProgress progress_;
  bool reconnecting_ = false;
  std::optional<FileNotice> notice_;
  QObject context_;  // where the service's events arrive
  // Last: gone first, so that no event is posted while the rest goes.
  RecordingService::Subscription subscription_;
};

}  // namespace quillane
