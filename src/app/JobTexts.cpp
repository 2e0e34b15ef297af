#include "app/JobTexts.h"

#include "text/Literals.h"

namespace quillane {

Text WindowEndText(RecordingEnd end) {
  switch (end) {
    case RecordingEnd::Stopped:
      return Cp936("已停止");
    case RecordingEnd::DurationReached:
      return Cp936("已到时长");
    case RecordingEnd::StreamEnded:
      return Cp936("直播流已结束");
    case RecordingEnd::RoomOffline:
      return Cp936("房间已下播");
    case RecordingEnd::GaveUp:
      return Cp936("多次重连失败");
    case RecordingEnd::StreamFailed:
      return Cp936("下载失败");
    case RecordingEnd::Unreadable:
      return Cp936("直播流不是 FLV");
    case RecordingEnd::WriteFailed:
      return Cp936("文件无法写入");
  }
  return {};
}

Text WindowStateText(JobState state) {
  switch (state) {
    case JobState::Waiting:
      return Cp936("等待开播");
    case JobState::Connecting:
      return Cp936("连接中");
    case JobState::Recording:
      return Cp936("录制中");
    case JobState::Reconnecting:
      return Cp936("重连中");
    case JobState::Stopping:
      return Cp936("正在停止");
    case JobState::Elsewhere:
      return Cp936("在别处录制");
    case JobState::Stopped:
      return Cp936("已停止");
    case JobState::ReadFailed:
      return Cp936("读取失败");
  }
  return {};
}

}  // namespace quillane
