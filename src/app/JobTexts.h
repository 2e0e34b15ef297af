#pragma once

// The window's words for how a recording ended, what state a watched room is in, what became
// of a part's MP4 and what a repair mended: the one table of them (code page 936).

#include <filesystem>
#include <string>

#include "record/FlvRepair.h"
#include "record/RecordingEvents.h"
#include "service/FileRepair.h"
#include "service/JobEvents.h"
#include "text/Text.h"

namespace quillane {

// "已停止", "房间已下播", ...
Text WindowEndText(RecordingEnd end);

// 等待开播 / 连接中 / 录制中 / 重连中 / 在别处录制 / 正在停止 / 已停止 / 读取失败.
Text WindowStateText(JobState state);

// What became of the parts' MP4, after a recording's line or a watched room's state: "，转换中"
// while one is made, "；未能转为 MP4（REASON），保留 FLV" when the last could not be; empty else.
Text ConversionSuffix(bool converting, const std::string& failure);

// What a repair mended, for the window: "闭合时钟跳变 2 处，跳过无法读取的字节 5000 个（1 处）";
// "无需修复" when nothing was.
Text RepairReportText(const RepairReport& report);

// One file's repair, a line or two: "a.flv：无需修复\n写入 a.repaired.flv\n", or why it could not
// be.
Text RepairFileText(const std::filesystem::path& input, const RepairOutcome& outcome);

}  // namespace quillane
