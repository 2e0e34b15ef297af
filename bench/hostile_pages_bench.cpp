// Time and peak memory of the hostile pages: each case runs the steps after the download (and,
// for the 100 MiB room page, the whole lookup through the local site) once per iteration. Run a
// single case per process (--benchmark_filter) to read its peak memory: the counter peak_MiB is
// the process's high-water mark, the page the case builds included.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <string>

#include "DemoSite.h"
#include "app/Presenter.h"
#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "room/RoomStreamResolver.h"
#include "support/CheckingWindow.h"
#include "support/HostilePages.h"

namespace {

using quillane::support::CheckingWindow;
namespace hostile = quillane::support;

// 100 << 20 is 104,857,600 bytes. It is passed to RoomPageWith as its size argument, used as the
// filler total of the streamed page, and used as the length of the configuration's display name.
constexpr std::size_t kHundredMiB = std::size_t{100} << 20;

// Divides the KiB figure by 1024, so 204,800 KiB reads as 200.0. The figure is the process's
// high-water mark since it started and never falls, so a case run after a larger one reports the
// larger one's peak.
double PeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

// Called once after the timed loop, so the counters show the window as the last iteration left it
// rather than a per-iteration average. "rows" adds the source rows and the streamer rows.
void Report(benchmark::State& state, const CheckingWindow& window) {
  state.counters["rows"] = window.sourceRows + window.streamerRows;
  state.counters["combo"] = window.comboEntries;
  state.counters["messages"] = window.messages;
  state.counters["peak_MiB"] = PeakMiB();
}

// The caller builds the page before this runs, so its construction is not timed but does count in
// peak_MiB. The same program state and window are reused by every iteration.
void ResolvePage(benchmark::State& state, const std::string& page) {
  quillane::ProgramState program;
  CheckingWindow window;
  for (auto _ : state)
    quillane::PresentResult(program, window, quillane::ReadRoomPage(page));
  Report(state, window);
}

void BM_RoomPage100MiB(benchmark::State& state) {
  ResolvePage(state, hostile::RoomPageWith(
                         hostile::ConfigWithVariants(hostile::ManyVariants(3, true)), kHundredMiB));
}
// A fixed count of three iterations rather than the library's own choice, as for most of the heavy
// cases below.
BENCHMARK(BM_RoomPage100MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The 100 MiB page streamed by the local site: download, conversion and the steps after it.
void BM_RoomPage100MiBThroughTheSite(benchmark::State& state) {
  quillane::demo::DemoSite site;
  // The page is built with size argument 0 and cut where the player configuration's script begins.
  // The handler then serves the head, the filler and the tail in that order, so the filler lies
  // before the configuration.
  const std::string whole =
      hostile::RoomPageWith(hostile::ConfigWithVariants(hostile::ManyVariants(3, true)), 0);
  const std::size_t cut = whole.find("<script>\nvar hyPlayerConfig");
  const std::string head = whole.substr(0, cut);
  const std::string tail = whole.substr(cut);
  site.Route("GET", "/huge", [head, tail](const quillane::demo::DemoRequest&) {
    quillane::demo::DemoResponse response = quillane::demo::HtmlResponse(200, head);
    // The filler is built per request by repeating the 40-byte paragraph until it reaches 64 KiB.
    // 1,639 paragraphs give 65,560 bytes.
    std::string filler;
    while (filler.size() < 64 * 1024)
      filler += "<p class=\"intro\">\xE7\x9B\xB4\xE6\x92\xAD filler text</p>\n";
    // Integer division keeps the filler within 100 MiB. 104,857,600 / 65,560 gives 1,599 pieces,
    // which is 104,830,440 bytes.
    const std::size_t pieces = kHundredMiB / filler.size();
    response.contentLength = head.size() + pieces * filler.size() + tail.size();
    // Indexes 0 to pieces-1 give filler and index pieces gives the tail. Anything later gives
    // nullopt, so there are pieces + 1 calls with data.
    response.piece = [filler, tail, pieces](std::size_t index) -> std::optional<std::string> {
      if (index < pieces) return filler;
      if (index == pieces) return tail;
      return std::nullopt;
    };
    return response;
  });
  quillane::ConnectionSettings settings;
  settings.origin = site.Origin();
  settings.caFile = site.CaFile();
  quillane::ProgramState program;
  CheckingWindow window;
  for (auto _ : state)
    quillane::PresentResult(program, window, quillane::ResolveRoom(settings, "huge"));
  Report(state, window);
}
// Real time is reported because the download's waiting does not show in the main thread's CPU
// time.
BENCHMARK(BM_RoomPage100MiBThroughTheSite)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One variant whose display name alone is 100 MiB of 'n', a single huge string rather than many
// items.
void BM_RoomConfiguration100MiB(benchmark::State& state) {
  const std::string name(kHundredMiB, 'n');
  ResolvePage(state, hostile::RoomPageWith(hostile::ConfigWithVariants(
                         "[{\"sDisplayName\":\"" + name + "\",\"iBitRate\":1}]")));
}
BENCHMARK(BM_RoomConfiguration100MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The largest configuration the body limit lets through (TransferLimits::maxBodyBytes).
void BM_RoomConfigurationAtTheBodyLimit(benchmark::State& state) {
  // 255 << 20 is 267,386,880 bytes of name, and only one iteration is run.
  const std::string name(std::size_t{255} << 20, 'n');
  ResolvePage(state, hostile::RoomPageWith(hostile::ConfigWithVariants(
                         "[{\"sDisplayName\":\"" + name + "\",\"iBitRate\":1}]")));
}
BENCHMARK(BM_RoomConfigurationAtTheBodyLimit)->Unit(benchmark::kMillisecond)->Iterations(1);

// The variant list is replaced by NestedArrays(100000), so the configuration parse meets deep
// nesting.
void BM_ConfigurationNested100k(benchmark::State& state) {
  ResolvePage(state,
              hostile::RoomPageWith(hostile::ConfigWithVariants(hostile::NestedArrays(100000))));
}
BENCHMARK(BM_ConfigurationNested100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ConfigurationNestedObjects100k(benchmark::State& state) {
  // Wrapped in brackets so the variant list is still an array, holding the nested objects as its
  // one element.
  ResolvePage(state, hostile::RoomPageWith(
                         hostile::ConfigWithVariants("[" + hostile::NestedObjects(100000) + "]")));
}
BENCHMARK(BM_ConfigurationNestedObjects100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Variants100kCompact(benchmark::State& state) {
  ResolvePage(state, hostile::RoomPageWith(
                         hostile::ConfigWithVariants(hostile::ManyVariants(100000, true))));
}
BENCHMARK(BM_Variants100kCompact)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Variants100kFull(benchmark::State& state) {
  // Differs from the case above only in ManyVariants' second argument, false here and true there.
  ResolvePage(state, hostile::RoomPageWith(
                         hostile::ConfigWithVariants(hostile::ManyVariants(100000, false))));
}
BENCHMARK(BM_Variants100kFull)->Unit(benchmark::kMillisecond)->Iterations(3);

// Same pattern as ResolvePage, but over ReadCategoryPage.
void LoadCategoryPage(benchmark::State& state, const std::string& page) {
  quillane::ProgramState program;
  CheckingWindow window;
  for (auto _ : state)
    quillane::PresentResult(program, window, quillane::ReadCategoryPage(page));
  Report(state, window);
}

void BM_CategoryNearMatches1MiBOneALine(benchmark::State& state) {
  // 1u << 20 is 1,048,576. The two cases differ only in the final flag, false here and true below.
  LoadCategoryPage(state, hostile::NearMatchCategoryPage(1u << 20, false));
}
BENCHMARK(BM_CategoryNearMatches1MiBOneALine)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CategoryNearMatches1MiBOnOneLine(benchmark::State& state) {
  LoadCategoryPage(state, hostile::NearMatchCategoryPage(1u << 20, true));
}
BENCHMARK(BM_CategoryNearMatches1MiBOnOneLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten sound entries, then a line of 1 MiB of near-matches: every start on the line reaches the
// per-start limit until the scan's budget ends it; the ten entries stay (combo = 10).
void BM_CategorySoundThenNearMatches1MiBOnOneLine(benchmark::State& state) {
  // (1u << 20) / 150 truncates to 6,990 near-matches after the ten sound entries.
  LoadCategoryPage(state, hostile::SoundThenNearMatchLine(10, (1u << 20) / 150));
}
BENCHMARK(BM_CategorySoundThenNearMatches1MiBOnOneLine)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The parsed list is wrapped in a LivePageOutcome with its second member left empty. The page
// counters read the program state after the last iteration.
void ShowList(benchmark::State& state, const std::string& response) {
  quillane::ProgramState program;
  CheckingWindow window;
  for (auto _ : state)
    quillane::PresentResult(program, window,
                            quillane::LivePageOutcome{quillane::ReadLiveList(response), {}});
  Report(state, window);
  state.counters["page"] = program.currentPage;
  state.counters["total"] = program.totalPages;
}

void BM_LiveList100kCompact(benchmark::State& state) {
  ShowList(state, hostile::LiveListWithRooms(100000, true));
}
BENCHMARK(BM_LiveList100kCompact)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveList100kFull(benchmark::State& state) {
  ShowList(state, hostile::LiveListWithRooms(100000, false));
}
BENCHMARK(BM_LiveList100kFull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LiveListNested100k(benchmark::State& state) {
  // The nested arrays stand as the "datas" value inside an otherwise ordinary envelope of page 1
  // of 2.
  ShowList(state,
           R"({"data":{"page":1,"totalPage":2,"datas":)" + hostile::NestedArrays(100000) + "}}");
}
BENCHMARK(BM_LiveListNested100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// The page is 2,147,483,647, and the total and count are 1e300. 12345678901234567890 exceeds the
// signed 64-bit maximum of 9,223,372,036,854,775,807. The "page" and "total" counters show what
// the reader made of them.
void BM_LiveListEdgeNumbers(benchmark::State& state) {
  ShowList(
      state,
      R"({"data":{"page":2147483647,"totalPage":1e300,"datas":[{"nick":"n","totalCount":1e300,)"
      R"("profileRoom":12345678901234567890}]}})");
}
// No fixed count here, so the library chooses the iterations for this small input.
BENCHMARK(BM_LiveListEdgeNumbers)->Unit(benchmark::kMicrosecond);

void BM_RoomEdgeBitRates(benchmark::State& state) {
  // Bit rates of -1e300 and 1e300, far outside every integer type.
  ResolvePage(
      state,
      hostile::RoomPageWith(hostile::ConfigWithVariants(
          R"([{"sDisplayName":"a","iBitRate":-1e300},{"sDisplayName":"b","iBitRate":1e300}])")));
}
BENCHMARK(BM_RoomEdgeBitRates)->Unit(benchmark::kMicrosecond);

// The most rows a response within the JSON text limit can name: two bytes a row.
void BM_LiveListOfTwoMillionZeros(benchmark::State& state) {
  ShowList(state, R"({"data":{"page":1,"totalPage":1,"datas":)" + hostile::Zeros(2000000) + "}}");
}
BENCHMARK(BM_LiveListOfTwoMillionZeros)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_VariantsOfTwoMillionZeros(benchmark::State& state) {
  // The same two million zeros as the list case, but as the room's variant list.
  ResolvePage(state, hostile::RoomPageWith(hostile::ConfigWithVariants(hostile::Zeros(2000000))));
}
BENCHMARK(BM_VariantsOfTwoMillionZeros)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
