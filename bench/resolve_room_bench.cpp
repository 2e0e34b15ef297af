// The whole room lookup on a 1 MiB live room page from the local site against a bare libcurl
// GET of the same page, in the same run (target: at most 1.5 times the bare GET).

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>

#include "DemoSite.h"
#include "MedianRatio.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "app/Presenter.h"
#include "room/RoomStreamResolver.h"
#include "support/CheckingWindow.h"

namespace {

// The site serves the 1 MiB page of room 100100 at /bench-1mib.
quillane::demo::DemoSite& Site() {
  static const std::unique_ptr<quillane::demo::DemoSite> site =
      std::make_unique<quillane::demo::DemoSite>();
  return *site;
}

// The lookup and the presenter that shows its rows, as a click on the button runs them.
void BM_ResolveRoom(benchmark::State& state) {
  quillane::ConnectionSettings settings;
  settings.origin = Site().Origin();
  settings.caFile = Site().CaFile();
  quillane::ProgramState program;
  quillane::support::CheckingWindow window;
  for (auto _ : state) {
    quillane::PresentResult(program, window, quillane::ResolveRoom(settings, "bench-1mib"));
    if (window.sourceRows != 3) state.SkipWithError("the lookup listed no streams");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ResolveRoom)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A new handle per GET, as the engine makes one per exchange.
void BM_BareCurlGet(benchmark::State& state) {
  const std::string url = Site().Origin() + "/bench-1mib";
  const std::string ca = Site().CaFile();
  for (auto _ : state) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (curl_easy_perform(curl) != CURLE_OK || body.size() < (1u << 20))
      state.SkipWithError("the GET failed");
    curl_easy_cleanup(curl);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_BareCurlGet)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  return quillane::bench::RunAndCompare(argc, argv, "BM_ResolveRoom", "BM_BareCurlGet", 1.5);
}
