#pragma once

// The window's words for how a recording ended and what state a watched room is in: the one
// table of them (code page 936).

#include "record/RecordingEvents.h"
#include "service/JobEvents.h"
#include "text/Text.h"

namespace quillane {

// "已停止", "房间已下播", ...
Text WindowEndText(RecordingEnd end);

// 等待开播 / 连接中 / 录制中 / 重连中 / 在别处录制 / 正在停止 / 已停止 / 读取失败.
Text WindowStateText(JobState state);

}  // namespace quillane
