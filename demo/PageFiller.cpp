/*
 * Builds the filler HTML that surrounds the player on a room page: a list of recommended rooms,
 * then a script that defines a gift table. Every line ends in CR LF, and only the closing owner
 * line depends on the room.
 */
#include "PageFiller.h"

#include <array>

namespace quillane::demo {
namespace {

constexpr int kRecommendedRooms = 900;
constexpr int kGifts = 600;

constexpr std::array<const char*, 6> kTitles = {"今晚不下播",     "技术流教学局", "新人主播求关注",
                                                "陪你聊天到天亮", "周末通宵冲榜", "老玩家怀旧局"};

constexpr std::array<const char*, 5> kGiftNames = {"荧光棒", "小心心", "飞机", "火箭", "超级跑车"};

}  // namespace

std::string RoomPageFiller(const DemoRoom& room) {
  std::string filler = "<section class=\"recommend\">\r\n  <h2>猜你喜欢</h2>\r\n  <ul>\r\n";
  // Room i gets the number 700000 + i, so the list runs from "700000" to "700899". Titles cycle
  // through the six entries, so room 700007 takes kTitles[1].
  for (int i = 0; i < kRecommendedRooms; ++i) {
    const std::string number = std::to_string(700000 + i);
    filler += "    <li class=\"rec-item\" data-room=\"" + number + "\"><a href=\"/" + number +
              "\" title=\"" + kTitles[static_cast<std::size_t>(i) % kTitles.size()] +
              "\"><img src=\"//img.example.com/cover/" + number +
              ".jpg\" alt=\"\"><span class=\"rec-title\">" +
              kTitles[static_cast<std::size_t>(i) % kTitles.size()] +
              "</span><span class=\"rec-host\">主播" + number + "</span></a></li>\r\n";
  }
  filler += "  </ul>\r\n</section>\r\n<script>\r\nwindow.giftTable = [\r\n";
  for (int i = 0; i < kGifts; ++i) {
    // Gift ids start at 4000. Prices repeat every 50 gifts: gift 0 costs 100, gift 49 costs 5000,
    // and gift 50 costs 100 again.
    filler += "  {id: " + std::to_string(4000 + i) + ", name: '" +
              kGiftNames[static_cast<std::size_t>(i) % kGiftNames.size()] +
              "', price: " + std::to_string((i % 50 + 1) * 100) +
              ", icon: '//img.example.com/gift/" + std::to_string(4000 + i) + ".png'},\r\n";
  }
  filler += "];\r\nwindow.roomOwner = '" + room.number + "';\r\n</script>\r\n";
  return filler;
}

}  // namespace quillane::demo
