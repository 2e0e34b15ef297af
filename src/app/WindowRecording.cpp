/*
 * Builds recording requests and texts for the window from the 源地址 list and the recording's
 * progress. RecordingToStart reads the selected row back out of the list through WindowOperations.
 * The request it returns then feeds SuggestedRecordingName, RecordingLine while recording runs,
 * and RecordingEndLine at the end.
 */
#include "app/WindowRecording.h"

#include "app/JobTexts.h"
#include "app/ListLayout.h"
#include "app/Player.h"
#include "platform/Utf8Path.h"
#include "record/FileNameTemplate.h"
#include "record/ProgressFigures.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextOps.h"

namespace quillane {
std::optional<RecordingRequest> RecordingToStart(const ProgramState& state,
                                                 WindowOperations& window) {
  const int row = window.SelectedRow(ListView::Sources);
  // No selected row, or further down an address that is not playable, means nothing is recorded.
  if (row < 0) return std::nullopt;
  RecordingRequest request;
  request.room = state.sourceRoom;
  // The quality cell is found as the column holding StreamRow::quality; the address comes from
  // kAddressColumn.
  request.row.quality =
      window.CellText(ListView::Sources, row, ColumnOf(kSourceColumns, &StreamRow::quality));
  request.row.address = window.CellText(ListView::Sources, row, kAddressColumn);
  if (!IsPlayableAddress(request.row.address)) return std::nullopt;
  return request;
}

std::string SuggestedRecordingName(const RecordingRequest& request, const std::tm& start) {
  NameFields fields;
  // The request holds code page 936 text, while the name template takes UTF-8.
  fields.room = GbkToUtf8(request.room);
  fields.quality = GbkToUtf8(request.row.quality);
  fields.start = start;
  return ExpandNameTemplate("{room}-{date}-{time}.flv", fields, false);
}

Text RecordingLine(const RecordingRequest& request, const RecordingProgress& progress,
                   bool reconnecting, const std::optional<FileNotice>& notice) {
  Text line = Cp936("录制中  ") + request.room + "  " + request.row.quality + "  " +
              SizeFigure(progress.bytes) + "  " + StreamTimeFigure(progress.streamTime) +
              Cp936("  重连 ") + text::IntegerToText(progress.reconnections) + Cp936(" 次");
  if (reconnecting) line += Cp936("，重连中…");
  if (notice) {
    const Text file = Utf8ToGbk(platform::PathToUtf8(notice->file));
    // A Restored notice says the file was written again in place; any other kind says the file
    // could not be renamed and names what it was kept as.
    line += notice->kind == FileNotice::Kind::Restored
                ? Cp936("；文件曾被删除或移走，已在原处重新写入：") + file
                : Cp936("；文件无法改名，保留为 ") + file;
  }
  return line;
}

Text RecordingEndLine(const RecordingResult& result, const std::string& file) {
  Text line = Cp936("录制已结束（") + WindowEndText(result.end) + Cp936("）");
  // An empty name means nothing was recorded, and the line says so instead.
  if (!file.empty()) {
    line += Cp936("：") + Utf8ToGbk(file);
  } else {
    line += Cp936("，没有录到内容");
  }
  return line;
}

}  // namespace quillane
