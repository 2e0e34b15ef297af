#pragma once

// The seven window events the program handles, and the operation each one runs. Both front ends
// deliver their events here, so the table exists once.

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
};

// Runs the event's operation to its end.
void HandleWindowEvent(ProgramState& state, WindowOperations& window, WindowEvent event);

}  // namespace quillane
