/*
 * Turns one WatchedRoomView into the six cells of its row in the watched rooms list, converting
 * UTF-8 fields to code page 936.
 */
#include "app/WatchRows.h"

#include "app/JobTexts.h"
#include "platform/Utf8Path.h"
#include "record/ProgressFigures.h"
#include "text/CodePage.h"
#include "text/Literals.h"

namespace quillane {
Text WatchStateCell(const WatchedRoomView& room) {
  Text cell = WindowStateText(room.state);
  // The note shows only while connecting or recording, and the detail only for a room recorded
  // elsewhere; the conversion suffix is added in every state.
  const bool live = room.state == JobState::Connecting || room.state == JobState::Recording;
  if (live && !room.note.empty()) {
    cell += Cp936("（") + Utf8ToGbk(room.note) + Cp936("）");
  }
  // Which program records it: "在别处录制（process 4242）".
  if (room.state == JobState::Elsewhere && !room.detail.empty()) {
    cell += Cp936("（") + Utf8ToGbk(room.detail) + Cp936("）");
  }
  return cell + ConversionSuffix(room.converting > 0, room.conversionProblem);
}

std::array<Text, 6> WatchRowCells(const WatchedRoomView& room) {
  // Until the room has a file, its file name, size and stream time cells stay empty.
  const bool recorded = !room.file.empty();
  return {Utf8ToGbk(room.entry.room),
          Utf8ToGbk(room.entry.quality),
          WatchStateCell(room),
          recorded ? Utf8ToGbk(platform::PathToUtf8(room.file.filename())) : Text(),
          recorded ? SizeFigure(room.progress.bytes) : Text(),
          recorded ? StreamTimeFigure(room.progress.streamTime) : Text()};
}

}  // namespace quillane
