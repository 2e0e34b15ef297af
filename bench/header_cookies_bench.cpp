// MergeCookies over responses that set ever more cookies. A hostile response may set very many,
// so the merge must grow linearly with the number of items: the complexity fit over the sizes
// gives the per-item cost and how far the times stray from a straight line (RMS).

#include <benchmark/benchmark.h>

#include <string>

#include "http/HeaderCookies.h"

namespace {

// "k0=v; k1=v; ...": `items` distinct cookies as the collected Set-Cookie items arrive.
std::string ReceivedItems(std::int64_t items) {
  std::string received;
  for (std::int64_t i = 0; i < items; ++i)
    received += "k" + std::to_string(i) + "=v; ";
  return received;
}

void BM_MergeManyReceivedCookies(benchmark::State& state) {
  const std::string received = ReceivedItems(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::MergeCookies("old=1", received));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeManyReceivedCookies)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same items sent and received again: every received item replaces a sent one.
void BM_MergeManyCookiesSentAndReceived(benchmark::State& state) {
  const std::string items = ReceivedItems(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(quillane::MergeCookies(items, items));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeManyCookiesSentAndReceived)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
