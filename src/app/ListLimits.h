#pragma once

// How many entries one page from the site may put into a list of the window (源地址, 主播列表,
// 组合框1). The JSON text limit alone still lets a 4 MB response name two million elements
// ("[0,0,...]"), and every row costs the window an item per cell and the time to insert it:
// millions of them would hold the window for minutes and take gigabytes. The site's live-list
// pages hold 120 rooms and a player configuration a handful of variants, so past this many the
// rest of a page is not listed.

namespace quillane {

inline constexpr int kMaxListEntries = 10'000;

}  // namespace quillane
