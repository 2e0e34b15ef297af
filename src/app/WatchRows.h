#pragma once

// 录制列表: what the window shows of each watched room, one row each: 房间号, 画质, 状态
// (等待开播 / 录制中 / 重连中 / 已停止 / 读取失败), 文件, 大小, 时长.

#include <array>
#include <filesystem>
#include <string>

#include "record/Watcher.h"
#include "text/Text.h"

namespace quillane {

// A watched room as the window knows it from the watcher's reports.
struct WatchedRoomView {
  WatchEntry entry;
  WatchState state = WatchState::Waiting;
  std::string detail;          // why it failed, or why its last recording ended
  std::filesystem::path file;  // the file of its recording, the last one after it ended
  RecordingProgress progress;  // of its recording
};

inline constexpr std::array<const char*, 6> kWatchColumnCaptions = {"房间号", "画质", "状态",
                                                                    "文件",   "大小", "时长"};
inline constexpr std::array<int, 6> kWatchColumnWidths = {80, 80, 80, 250, 80, 70};

// The row's cells, in the columns' order (code page 936).
std::array<Text, 6> WatchRowCells(const WatchedRoomView& room);

// The state's name in the list.
Text WatchStateText(WatchState state);

// A report of the watcher applied to the room's view.
void ApplyChange(WatchedRoomView& room, const WatchChange& change);
void ApplyProgress(WatchedRoomView& room, const WatchProgress& progress);

}  // namespace quillane
