// The text model over a 1 MiB page of mixed ASCII and Chinese HTML: Utf8ToGbk against a bare
// glibc iconv conversion of the same page (the ratio is printed at the end), and find, replace
// and TextBetween throughput.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "MedianRatio.h"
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
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::text::Find(page, "</body>"));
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

}  // namespace

int main(int argc, char** argv) {
  return quillane::bench::RunAndCompare(argc, argv, "BM_Utf8ToGbk", "BM_IconvUtf8ToCp936", 1.0);
}
