/*
 * Holds the message box texts as function-local statics, converted once on first use, and decides
 * which text, if any, a lookup's result brings up.
 */
#include "app/Messages.h"

#include "text/Literals.h"

namespace quillane {

std::optional<Text> MessageOf(const RoomResult& result) {
  static const Text replaying = Cp936("房间当前处于重播状态，不能解析流数据");
  static const Text offline = Cp936("房间当前未开播");
  switch (result.outcome) {
    case BroadcastOutcome::Replaying:
      return replaying;
    case BroadcastOutcome::Offline:
      return offline;
    // A room with streams gives no message; its rows are shown instead.
    case BroadcastOutcome::Streams:
      break;
  }
  return std::nullopt;
}

std::optional<Text> MessageOf(const CategoryResult& result) {
  static const Text failed = Cp936("分类解析失败!请检查网络连接状况");
  // Any category at all counts as success; only an empty list brings up the failure text.
  if (!result.categories.empty()) return std::nullopt;
  return failed;
}

const Text& NoMorePagesMessage() {
  static const Text message = Cp936("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ");
  return message;
}

const Text& NoCategoryMessage() {
  static const Text message = Cp936("请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ");
  return message;
}

const Text& FirstPageMessage() {
  static const Text message = Cp936("没有再前面的数据啦 ∑(っ°Д°;)っ");
  return message;
}

}  // namespace quillane
