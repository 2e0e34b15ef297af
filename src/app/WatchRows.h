#pragma once

// 录制列表: what the window shows of each watched room, one row each: 房间号, 画质, 状态
// (app/JobTexts.h; while it records on a quality it was not asked for, the
// substitution too), 文件, 大小, 时长.

#include <array>
#include <filesystem>
#include <string>

#include "service/WatchController.h"
#include "text/Text.h"

namespace quillane {

inline constexpr std::array<const char*, 6> kWatchColumnCaptions = {"房间号", "画质", "状态",
                                                                    "文件",   "大小", "时长"};
inline constexpr std::array<int, 6> kWatchColumnWidths = {80, 80, 80, 250, 80, 70};

// The 状态 cell: "录制中（画质 蓝光 不存在，录制 超清）" while it records on another quality,
// "在别处录制（process 4242）", with "，转换中" while a part is made into MP4 (code page 936).
Text WatchStateCell(const WatchedRoomView& room);

// The row's cells, in the columns' order (code page 936).
std::array<Text, 6> WatchRowCells(const WatchedRoomView& room);

}  // namespace quillane
