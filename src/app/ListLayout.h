#pragma once

// The layout of the lists the lookups fill, defined once: which columns, in which order, what
// each holds, its caption and width in the window, and its field name in the console front end's
// JSON. The window, the presenter, the event table and the console all read it from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "room/RoomResult.h"
#include "text/TextOps.h"

namespace quillane {

template <typename Row>
struct Column {
  std::string_view caption;             // UTF-8; the window's column header
  int width;                            // the window's column width in pixels
  std::string_view jsonName;            // the console's JSON field name
  Text Row::*cell;                      // what the column shows: a text of the row ...
  std::int64_t Row::*number = nullptr;  // ... or, where `cell` is null, a number of it
};

// The text the column shows for the row: every cell is a text, a number in decimal.
template <typename Row>
Text CellText(const Row& row, const Column<Row>& column) {
  return column.cell != nullptr ? row.*column.cell : text::IntegerToText(row.*column.number);
}

// 源地址: one row per quality variant of a room.
inline constexpr std::array<Column<StreamRow>, 2> kSourceColumns{{
    {"画质", 60, "quality", &StreamRow::quality},
    {"地址", 530, "url", &StreamRow::address},
}};

// 主播列表: one row per live room of a category's page.
inline constexpr std::array<Column<LiveRoom>, 4> kStreamerColumns{{
    {"主播", 100, "nick", &LiveRoom::nick},
    {"直播标题", 280, "title", &LiveRoom::title},
    {"在线人数", 80, "viewers", &LiveRoom::viewers},
    {"房间号", 80, "room", &LiveRoom::room},
}};

// The categories: the combo box shows the names; the console writes both fields.
inline constexpr std::array<Column<Category>, 2> kCategoryColumns{{
    {"", 0, "id", nullptr, &Category::id},
    {"", 0, "name", &Category::name},
}};

// The position of the column that shows `cell`.
template <typename Row, std::size_t N>
constexpr int ColumnOf(const std::array<Column<Row>, N>& columns, Text Row::*cell) {
  for (std::size_t i = 0; i < N; ++i) {
    if (columns[i].cell == cell) return static_cast<int>(i);
  }
  return -1;
}

// 主播列表's 房间号 and 源地址's 地址: what a double-click takes from the selected row.
inline constexpr int kRoomNumberColumn = ColumnOf(kStreamerColumns, &LiveRoom::room);
inline constexpr int kAddressColumn = ColumnOf(kSourceColumns, &StreamRow::address);

}  // namespace quillane
