#include "app/WatchRows.h"

#include "platform/Utf8Path.h"
#include "record/ProgressFigures.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {

Text WatchStateText(WatchState state) {
  switch (state) {
    case WatchState::Waiting:
      return Cp936("等待开播");
    case WatchState::Recording:
      return Cp936("录制中");
    case WatchState::Reconnecting:
      return Cp936("重连中");
    case WatchState::Stopped:
      return Cp936("已停止");
    case WatchState::ReadFailed:
      return Cp936("读取失败");
  }
  return {};
}

std::array<Text, 6> WatchRowCells(const WatchedRoomView& room) {
  const bool recorded = !room.file.empty();
  return {Utf8ToGbk(room.entry.room),
          Utf8ToGbk(room.entry.quality),
          WatchStateText(room.state),
          recorded ? Utf8ToGbk(platform::PathToUtf8(room.file.filename())) : Text(),
          recorded ? SizeFigure(room.progress.bytes) : Text(),
          recorded ? StreamTimeFigure(room.progress.streamTime) : Text()};
}

void ApplyChange(WatchedRoomView& room, const WatchChange& change) {
  room.state = change.state;
  room.detail = change.detail;
  if (change.state == WatchState::Recording && change.file != room.file) {
    room.file = change.file;
    room.progress = {};
  }
}

void ApplyProgress(WatchedRoomView& room, const WatchProgress& progress) {
  room.file = progress.file;
  room.progress = progress.progress;
}

}  // namespace quillane
