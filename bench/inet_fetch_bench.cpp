// The engine's cost over a bare libcurl GET: both fetch the same 1 MiB page from the local HTTPS
// site on a fresh handle and connection each time (as the engine does on every call), so the
// difference is what the engine adds: address splitting, header block, its redirect loop, the
// header and cookie collection.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "DemoSite.h"
#include "http/InetFetch.h"

namespace {

constexpr std::size_t kPageBytes = 1024 * 1024;

quillane::demo::DemoSite& Site() {
  static const std::unique_ptr<quillane::demo::DemoSite> site = [] {
    auto started = std::make_unique<quillane::demo::DemoSite>();
    auto page = std::make_shared<const std::string>(kPageBytes, 'x');
    started->Route("GET", "/bench/page", [page](const quillane::demo::DemoRequest&) {
      quillane::demo::DemoResponse response;
      response.headerLines = {"Content-Type: text/html; charset=utf-8"};
      response.body = *page;
      return response;
    });
    return started;
  }();
  return *site;
}

// The site's authority trusted, the default limits.
quillane::ConnectionSettings SiteSettings() {
  quillane::ConnectionSettings settings;
  settings.caFile = Site().CaFile();
  return settings;
}

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// The plainest libcurl GET that checks the certificate and speaks HTTP/1.1 like the engine.
std::string DirectGet(const std::string& url, const std::string& caFile) {
  std::string body;
  CURL* handle = curl_easy_init();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Append);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
  curl_easy_perform(handle);
  curl_easy_cleanup(handle);
  return body;
}

void BM_InetFetchGet1MiB(benchmark::State& state) {
  const std::string url = Site().Origin() + "/bench/page";
  for (auto _ : state) {
    const quillane::InetResult result = quillane::InetFetch(url, SiteSettings());
    if (result.body.size() != kPageBytes) state.SkipWithError("incomplete page");
    benchmark::DoNotOptimize(result.body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}

void BM_DirectCurlGet1MiB(benchmark::State& state) {
  const std::string url = Site().Origin() + "/bench/page";
  const std::string caFile = Site().CaFile();
  for (auto _ : state) {
    const std::string body = DirectGet(url, caFile);
    if (body.size() != kPageBytes) state.SkipWithError("incomplete page");
    benchmark::DoNotOptimize(body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPageBytes));
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Both GETs in turn within each iteration, in alternating order, so that the load of a shared
// machine falls on both alike. Reports the medians and the engine's overhead in percent, by
// wall-clock time and by the calling thread's CPU time (the engine's own work).
void BM_PairedOverhead(benchmark::State& state) {
  const std::string url = Site().Origin() + "/bench/page";
  const std::string caFile = Site().CaFile();
  std::vector<double> directWall, engineWall, directCpu, engineCpu;
  bool engineFirst = false;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool engine = (turn == 0) == engineFirst;
      const double wall0 = WallMs(), cpu0 = ThreadCpuMs();
      const std::size_t size = engine ? quillane::InetFetch(url, SiteSettings()).body.size()
                                      : DirectGet(url, caFile).size();
      const double wall = WallMs() - wall0, cpu = ThreadCpuMs() - cpu0;
      if (size != kPageBytes) state.SkipWithError("incomplete page");
      (engine ? engineWall : directWall).push_back(wall);
      (engine ? engineCpu : directCpu).push_back(cpu);
    }
    engineFirst = !engineFirst;
  }
  const auto percent = [](double engine, double direct) {
    return direct > 0 ? (engine / direct - 1.0) * 100.0 : 0.0;
  };
  state.counters["direct_wall_ms"] = Median(directWall);
  state.counters["engine_wall_ms"] = Median(engineWall);
  state.counters["wall_overhead_%"] = percent(Median(engineWall), Median(directWall));
  state.counters["direct_cpu_ms"] = Median(directCpu);
  state.counters["engine_cpu_ms"] = Median(engineCpu);
  state.counters["cpu_overhead_%"] = percent(Median(engineCpu), Median(directCpu));
}

BENCHMARK(BM_DirectCurlGet1MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_InetFetchGet1MiB)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PairedOverhead)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

}  // namespace
