#pragma once

// The window's status line: what runs now, then what the last step found or why it failed, with
// the time it took. One text per kind of failure; the message boxes stay as they are beside it.

#include <chrono>
#include <string>

#include "app/NetworkWork.h"
#include "text/Text.h"

namespace quillane {

// When the window starts: the origin its lookups go to ("站点 https://live.example.com"), after
// why the settings file was not used, where it was not (`settingsProblem`, UTF-8).
Text StartStatus(const Text& origin, const std::string& settingsProblem = {});

// While the work runs: "正在获取房间 123…", "正在获取分类…", "正在获取第 2 页…".
Text BusyStatus(const NetworkWork& work);

// When it ended: what it found ("3 个画质", "共 12 个分类", "第 2/7 页，120 个房间"), or why it
// failed, then the elapsed time ("（0.21 秒）").
Text DoneStatus(const WorkResult& result, std::chrono::milliseconds elapsed);

// When the user cancelled it: "已取消" and the elapsed time.
Text CancelledStatus(std::chrono::milliseconds elapsed);

// The player of 用播放器播放: none on the path, an address no player may take, a player that would
// not start, or the player now playing.
Text NoPlayerStatus();
Text NotPlayableStatus();
Text PlayerFailedStatus(const Text& player);
Text PlayingStatus(const Text& player);

// The elapsed time as the status line ends with it: "（0.21 秒）", two decimals.
Text ElapsedText(std::chrono::milliseconds elapsed);

}  // namespace quillane
