// JsonDocument on a player configuration of about 200 KB, the size a room page embeds: the
// whole Parse, and the four-step GetText the room lookup makes for every quality variant; and
// how the parse of an object grows with its number of members.

#include <benchmark/benchmark.h>

#include <string>

#include "script/JsonDocument.h"
#include "text/Literals.h"

namespace {

using quillane::Cp936;
using quillane::JsonDocument;
using quillane::Text;

// A configuration as pages embed it: a script object literal with unquoted member names,
// Chinese texts in code page 936, long addresses with query strings, numbers of every kind.
Text PlayerConfiguration() {
  const Text title = Cp936("英雄联盟 全球总决赛 直播间 蓝光原画");
  Text streams;
  for (int cdn = 0; cdn < 6; ++cdn) {
    if (cdn > 0) streams += ",";
    const std::string n = std::to_string(cdn);
    streams += "{sCdnType:\"CDN" + n + "\",iIsMaster:" + std::to_string(cdn % 2) +
               ",lChannelId:1346609715,lSubChannelId:1346609715,lPresenterUid:1346609715,"
               "sStreamName:\"1346609715-1346609715-5783563710427701248-2693343886-10057-A-0-1\","
               "sFlvUrl:\"https://cdn" +
               n +
               ".live.example.com/src\",sFlvUrlSuffix:\"flv\","
               "sFlvAntiCode:\"wsSecret=6c3a5f1e8b7d2c4a9e0f1b2c3d4e5f60&wsTime=65f1a2b3&fm="
               "RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw%3D%3D&ctype=live&fs=bgct&t=100\","
               "iLineIndex:" +
               n +
               ",iIsMultiStream:0,iMobilePriorityRate:15,"
               "iPCPriorityRate:" +
               std::to_string(10 + cdn) + ",iWebPriorityRate:0.5}";
  }
  Text room;
  room += "{gameLiveInfo:{uid:1346609715,sex:1,gameFullName:\"" + title +
          "\",totalCount:8801234,introduction:'" + title + "\t" + title +
          "',profileRoom:666,level:40,isSecret:0,screenshot:\"https://img.example.com/a.jpg\","
          "bitRate:4000,startTime:1700000000,activityCount:1.25e3,attendeeCount:0x1F40},"
          "gameStreamInfoList:[" +
          streams + "]}";
  Text data;
  // Room entries until the configuration reaches about 200 KB.
  while (data.size() < 200 * 1024) {
    if (!data.empty()) data += ",";
    data += room;
  }
  return "{stream:{status:200,msg:\"\",data:[" + data + "],vMultiStreamInfo:[{sDisplayName:\"" +
         Cp936("蓝光4M") + "\",iBitRate:4000},{sDisplayName:\"" + Cp936("超清") +
         "\",iBitRate:2000}]}}";
}

void BM_ParsePlayerConfiguration(benchmark::State& state) {
  const Text configuration = PlayerConfiguration();
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.Parse(configuration));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(configuration.size()));
  state.counters["bytes"] = static_cast<double>(configuration.size());
}
BENCHMARK(BM_ParsePlayerConfiguration)->Unit(benchmark::kMillisecond);

void BM_GetTextFourStepPath(benchmark::State& state) {
  JsonDocument document;
  if (!document.Parse(PlayerConfiguration())) state.SkipWithError("configuration did not parse");
  const Text path = "stream.data[0].gameStreamInfoList[3].sFlvUrl";
  if (document.GetText(path) != "https://cdn3.live.example.com/src")
    state.SkipWithError("unexpected address");
  for (auto _ : state)
    benchmark::DoNotOptimize(document.GetText(path));
}
BENCHMARK(BM_GetTextFourStepPath);

void BM_CountOfTheStreamList(benchmark::State& state) {
  JsonDocument document;
  if (!document.Parse(PlayerConfiguration())) state.SkipWithError("configuration did not parse");
  for (auto _ : state)
    benchmark::DoNotOptimize(document.Count("stream.data[0].gameStreamInfoList"));
}
BENCHMARK(BM_CountOfTheStreamList);

void BM_ToJsonPlayerConfiguration(benchmark::State& state) {
  JsonDocument document;
  if (!document.Parse(PlayerConfiguration())) state.SkipWithError("configuration did not parse");
  std::int64_t bytes = 0;
  for (auto _ : state) {
    const Text json = document.ToJson();
    bytes += static_cast<std::int64_t>(json.size());
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ToJsonPlayerConfiguration)->Unit(benchmark::kMillisecond);

// An object of N members written as a page's script would (unquoted names), with one name again
// at the end: the parse must grow linearly with N, whatever the members' order and repeats.
void BM_ParseObjectOfManyMembers(benchmark::State& state) {
  Text text = "{";
  for (std::int64_t i = 0; i < state.range(0); ++i)
    text += "k" + std::to_string(i) + ":" + std::to_string(i) + ",";
  text += "k5:'again'}";
  for (auto _ : state) {
    JsonDocument document;
    benchmark::DoNotOptimize(document.Parse(text));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseObjectOfManyMembers)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
