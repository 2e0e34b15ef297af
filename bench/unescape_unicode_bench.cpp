// UnescapeUnicode over a player configuration of about 200 KB, shaped as the site writes it:
// addresses with "\/", anti-codes with percent escapes and \u0026, names as \u escapes.

#include <benchmark/benchmark.h>

#include <string>

#include "text/UnescapeUnicode.h"

namespace {

std::string EscapedConfiguration(std::size_t targetBytes) {
  std::string config = "{stream:{data:[{gameStreamInfoList:[";
  for (int i = 0; config.size() < targetBytes; ++i) {
    const std::string n = std::to_string(i);
    config += "{sCdnType:\"AL\",sStreamName:\"1394575-" + n +
              "-5989656310331736064\",sFlvUrl:\"https:\\/\\/al.flv.example.com\\/src\","
              "sFlvUrlSuffix:\"flv\",sFlvAntiCode:\"wsSecret=7abc" +
              n +
              "%3D%3D\\u0026wsTime=65f0a1b2\\u0026fm=RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw"
              "%3D%3D\\u0026ctype=web\",sNick:\"\\u76f4\\u64ad\\u95f4" +
              n + "\",sIntroduction:\"\\u4eca\\u5929\\u4e5f\\u8981\\u52a0\\u6cb9'\"},";
  }
  config += "]}]},vMultiStreamInfo:[{sDisplayName:\"\\u84dd\\u5149\",iBitRate:0}]}";
  return config;
}

void BM_UnescapeUnicode(benchmark::State& state) {
  const std::string config = EscapedConfiguration(200 * 1024);
  for (auto _ : state) {
    benchmark::DoNotOptimize(quillane::UnescapeUnicode(config));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * config.size()));
}
BENCHMARK(BM_UnescapeUnicode)->Unit(benchmark::kMicrosecond);

}  // namespace
