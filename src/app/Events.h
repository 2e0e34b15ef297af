#pragma once

// The window events the program handles, and what each one does. Both the window and the tests
// deliver their events here, so the table exists once.

#include <optional>

#include "app/NetworkWork.h"
#include "app/ProgramState.h"
#include "app/WindowOperations.h"

namespace quillane {

enum class WindowEvent {
  RoomButtonClicked,      // 按钮1 click
  CategoryButtonClicked,  // 按钮2 click
  CategoryChosen,         // the user picked an entry of 组合框1
  PreviousPagePressed,    // left button down on 上一页
  NextPagePressed,        // left button down on 下一页
  StreamerDoubleClicked,  // double-click in 主播列表 (on a row or on its empty area)
  SourceDoubleClicked,    // double-click in 源地址 (on a row or on its empty area)
  SourceCopyPressed,      // Ctrl+C in 源地址, or 复制地址 of its menu
  CopyAllPressed,         // 复制全部 of 源地址's menu
};

// The event's first half, on the window's thread: takes its inputs from the window, does at once
// what needs no network (a copy, a paging message) and returns the network work it asks for.
std::optional<NetworkWork> BeginWindowEvent(const ProgramState& state, WindowOperations& window,
                                            WindowEvent event);

// 用播放器播放 of 源地址's menu: the selected row's address, when one is selected and it may go to
// a player.
std::optional<Text> AddressToPlay(WindowOperations& window);

// Every row of 源地址 as "quality TAB address", each line ending in LF.
Text AllSourceRowsText(WindowOperations& window);

// Runs the event to its end on this thread: begins it, runs its work under the settings,
// presents the result.
void HandleWindowEvent(const ConnectionSettings& settings, ProgramState& state,
                       WindowOperations& window, WindowEvent event);

}  // namespace quillane
