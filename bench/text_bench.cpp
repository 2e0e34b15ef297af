// The text model over a 1 MiB page of mixed ASCII and Chinese HTML: Utf8ToGbk against a bare
// glibc iconv conversion of the same page (the ratio is printed at the end), and find, replace
// and TextBetween throughput.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace {

// A room-page-like document: markup, attribute values and runs of Chinese text.
const std::string& Utf8Page() {
  static const std::string page = [] {
    const std::vector<std::string> words = {"直播", "主播",     "在线人数", "房间号", "画质",
                                            "超清", "英雄联盟", "分类",     "热门",   "推荐"};
    std::string out = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>\n";
    std::size_t i = 0;
    while (out.size() < (1u << 20) - 200) {
      out += "<li class=\"game-list-item\"><a href=\"/g/" + std::to_string(i) + "\" title=\"" +
             words[i % words.size()] + "\">";
      out += words[(i * 7) % words.size()] + words[(i * 3) % words.size()];
      out += "</a><span class=\"num\">" + std::to_string(i * 37 % 100000) + "</span></li>\r\n";
      ++i;
    }
    out += "<script>var marker = {\"state\":\"ON\"};</script></body></html>";
    return out;
  }();
  return page;
}

const std::string& GbkPage() {
  static const std::string page = quillane::Utf8ToGbk(Utf8Page());
  return page;
}

void BM_Utf8ToGbk(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::Utf8ToGbk(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Utf8ToGbk);

// The reference: one iconv call over the page into a buffer of the input's size.
void BM_IconvUtf8ToCp936(benchmark::State& state) {
  const std::string& page = Utf8Page();
  iconv_t cd = iconv_open("CP936", "UTF-8");
  std::string out(page.size(), '\0');
  for (auto _ : state) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(page.data());
    size_t inLeft = page.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    benchmark::DoNotOptimize(outPtr);
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_IconvUtf8ToCp936);

// A marker that stands only near the end: the whole page is scanned.
void BM_Find(benchmark::State& state) {
  const std::string& page = GbkPage();
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::text::Find(page, "var marker"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_Find);

// A marker whose first byte ("<") is on every line: each candidate is compared.
void BM_FindCommonFirstByte(benchmark::State& state) {
  const std::string& page = GbkPage();
  for (auto _ : state) benchmark::DoNotOptimize(quillane::text::Find(page, "</body>"));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FindCommonFirstByte);

void BM_TextBetween(benchmark::State& state) {
  const std::string& page = GbkPage();
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillane::TextBetween(page, "\"state\":\"", "\""));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_TextBetween);

void BM_ReplaceLineBreaks(benchmark::State& state) {
  const std::string& page = GbkPage();
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::text::Replace(page, "\r\n", ""));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ReplaceLineBreaks);

// Keeps the median time of each benchmark so that main can print the conversion ratio.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median")
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).rfind("--benchmark_repetitions", 0) == 0;
      })) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto ours = reporter.medians.find("BM_Utf8ToGbk");
  const auto iconvTime = reporter.medians.find("BM_IconvUtf8ToCp936");
  if (ours != reporter.medians.end() && iconvTime != reporter.medians.end()) {
    std::printf("Utf8ToGbk median time / iconv median time: %.3f (%s)\n",
                ours->second / iconvTime->second,
                ours->second <= iconvTime->second ? "at least as fast" : "SLOWER than iconv");
  }
  benchmark::Shutdown();
  return 0;
}
