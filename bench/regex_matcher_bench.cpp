// RegexMatcher::Create with the category page's entry expression over a category block of a few
// hundred entries (the block of the site's category page), and over a whole page of text that
// holds no entry.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "directory/CategoryLoader.h"
#include "script/RegexMatcher.h"
#include "text/Literals.h"

namespace {

// Fetched once at static initialization and shared by both cases.
const std::string_view kCategoryPattern = quillane::CategoryPattern();

// Entry ids run from 1 to entries and appear in gid, href, the report JSON, the image path and
// alt. Lines break with CRLF, and the name is passed through Cp936.
std::string CategoryBlock(int entries) {
  const std::string name = quillane::Cp936("英雄联盟");
  std::string block;
  for (int i = 1; i <= entries; ++i) {
    const std::string id = std::to_string(i);
    block += "\r\n    <li class=\"game-list-item\" gid=\"" + id +
             "\">\r\n      <a target=\"_blank\" href=\"/g/" + id +
             "\" class=\"pic new-clickstat\" report='{\"eid\":\"click/game\",\"gid\":" + id +
             "}'>\r\n        <img class=\"pic-img\" data-original=\"/img/game/" + id +
             ".png\" src=\"/img/blank.png\" onerror=\"this.src='/img/default.png'\" alt=\"" + name +
             id + "\" title=\"" + name + "\">\r\n        <p class=\"title\">" + name +
             "</p>\r\n      </a>\r\n    </li>";
  }
  return block;
}

void BM_CategoryBlock(benchmark::State& state) {
  // The block is built before the loop, so only matching is timed.
  const std::string block = CategoryBlock(static_cast<int>(state.range(0)));
  int matches = 0;
  for (auto _ : state) {
    // A fresh matcher each iteration, so every Create is timed from scratch.
    quillane::RegexMatcher matcher;
    matcher.Create(kCategoryPattern, block);
    matches = matcher.MatchCount();
    benchmark::DoNotOptimize(matches);
  }
  // Set from the last iteration's count; 0 if the loop never ran.
  state.counters["matches"] = matches;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_CategoryBlock)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_PageWithoutEntries(benchmark::State& state) {
  // The same line repeated until the text reaches at least 1 MiB. It has anchors and Chinese
  // titles but no category entry.
  std::string page;
  while (page.size() < 1024 * 1024)
    page += "<div class=\"item\"><a href=\"/r/1\" title=\"" + quillane::Cp936("直播间") +
            "\">x</a></div>\r\n";
  for (auto _ : state) {
    quillane::RegexMatcher matcher;
    matcher.Create(kCategoryPattern, page);
    benchmark::DoNotOptimize(matcher.MatchCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_PageWithoutEntries)->Unit(benchmark::kMillisecond);

}  // namespace
