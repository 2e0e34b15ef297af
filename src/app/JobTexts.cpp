/*
 * Maps recording ends and job states to fixed window texts, and builds the texts of a part's MP4
 * conversion and of a file repair from code-page-936 pieces. RepairReportText adds one piece for
 * each nonzero counter, in a fixed order, and joins them with full-width commas. RepairFileText
 * puts that report between the file's name and the written files, then adds a line for each failed
 * conversion. Names and failure reasons arrive as UTF-8 and go through Utf8ToGbk before joining,
 * so the whole result is in one code page.
 */
#include "app/JobTexts.h"

#include <vector>

#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextOps.h"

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
  // Reached only for a value outside the listed enumerators, such as a cast integer; it gives
  // empty text.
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
  // As above, a value outside the listed states gives empty text.
  return {};
}

Text ConversionSuffix(bool converting, const std::string& failure) {
  // Converting wins over a failure: with both set, only "，转换中" is returned.
  if (converting) return Cp936("，转换中");
  if (!failure.empty())
    return Cp936("；未能转为 MP4（") + Utf8ToGbk(failure) + Cp936("），保留 FLV");
  return {};
}

Text RepairReportText(const RepairReport& report) {
  std::vector<Text> parts;
  // Every counter is shown in decimal through the signed IntegerToText.
  const auto count = [](std::uint64_t n) {
    return text::IntegerToText(static_cast<std::int64_t>(n));
  };
  if (report.breaksClosed > 0) {
    parts.push_back(Cp936("闭合时钟跳变 ") +
                    count(static_cast<std::uint64_t>(report.breaksClosed)) + Cp936(" 处"));
  }
  const DroppedTags& dropped = report.dropped;
  // Once the total is nonzero, all three parts are listed, zeros included: counts 3, 1 and 0 give
  // "丢弃标签 4 个（关键帧之前 3 个，重复的解码配置 1 个，其他脚本数据 0 个）".
  const std::uint64_t tags =
      dropped.beforeKeyFrame + dropped.repeatedHeaders + dropped.otherScriptData;
  if (tags > 0) {
    parts.push_back(Cp936("丢弃标签 ") + count(tags) + Cp936(" 个（关键帧之前 ") +
                    count(dropped.beforeKeyFrame) + Cp936(" 个，重复的解码配置 ") +
                    count(dropped.repeatedHeaders) + Cp936(" 个，其他脚本数据 ") +
                    count(dropped.otherScriptData) + Cp936(" 个）"));
  }
  if (report.bytesSkipped > 0) {
    parts.push_back(Cp936("跳过无法读取的字节 ") + count(report.bytesSkipped) + Cp936(" 个（") +
                    count(static_cast<std::uint64_t>(report.placesSkipped)) + Cp936(" 处）"));
  }
  if (report.unreadableTail > 0) {
    parts.push_back(Cp936("文件末尾 ") + count(report.unreadableTail) +
                    Cp936(" 个字节不成完整标签"));
  }
  // A report without metadata counts as a repair, because onMetaData had to be written.
  if (!report.hadMetadata) parts.push_back(Cp936("补写了 onMetaData"));
  if (parts.empty()) return Cp936("无需修复");
  Text joined;
  for (const Text& part : parts)
    joined += (joined.empty() ? Text() : Cp936("，")) + part;
  return joined;
}

Text RepairFileText(const std::filesystem::path& input, const RepairOutcome& outcome) {
  const auto name = [](const std::filesystem::path& path) {
    // Only the last path component is shown, never the folder.
    return Utf8ToGbk(platform::PathToUtf8(path.filename()));
  };
  Text text = name(input) + Cp936("：");
  // A failed repair gives just this one line, with no report and no files.
  if (outcome.failure)
    return text + Cp936("无法修复（") + Utf8ToGbk(*outcome.failure) + Cp936("）\n");
  text += RepairReportText(outcome.report) + "\n" + Cp936("写入 ");
  for (std::size_t i = 0; i < outcome.files.size(); ++i)
    text += (i == 0 ? Text() : Cp936("、")) + name(outcome.files[i]);
  text += "\n";
  for (const ConversionEnded& converted : outcome.conversions) {
    // Only failed conversions add a line; a successful one adds nothing.
    if (converted.failure) {
      text += name(converted.flv) + Cp936("：未能转为 MP4（") + Utf8ToGbk(*converted.failure) +
              Cp936("），保留 FLV\n");
    }
  }
  return text;
}

}  // namespace quillane
