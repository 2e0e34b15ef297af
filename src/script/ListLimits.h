#pragma once

// How many entries the readers of one page from the site yield at most: stream variants of a
// player configuration, categories of the category page, rooms of a live-list page. The JSON
// text limit alone still lets a 4 MB response name two million elements ("[0,0,...]"), and every
// entry becomes a row of the window, an item per cell and the time to insert it: millions of them
// would hold the window for minutes and take gigabytes. The site's live-list pages hold 120 rooms
// and a player configuration a handful of variants, so past this many the rest of a page is not
// read.

namespace quillane {

inline constexpr int kMaxListEntries = 10'000;

}  // namespace quillane
