// LZH expansion and encoding speed, in bytes of expanded data per second.
#include <benchmark/benchmark.h>

#include "load/LzhEncode.h"
#include "tests/load/LoadFixtures.h"

namespace {

void ExpandBench(benchmark::State& state, const Bytes& data)
{
    Bytes stream = LzhEncode(data.data(), data.size());
    Bytes out(data.size());
    for (auto _ : state) {
        uint32_t n = LzhExpand(PtrMemory(stream.data()), PtrMemory(out.data()), static_cast<uint32_t>(data.size()),
                               static_cast<uint32_t>(stream.size()), IN_MEMORY | OUT_MEMORY);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != data)
        state.SkipWithError("expansion differs from the input");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}

void BM_ExpandText60K(benchmark::State& state)
{
    ExpandBench(state, CrLfText(60000));
}

void BM_ExpandMixed1M(benchmark::State& state)
{
    ExpandBench(state, Mixed(1 << 20));
}

void EncodeBench(benchmark::State& state, const Bytes& data, bool classic)
{
    size_t packed = 0;
    for (auto _ : state) {
        Bytes stream = classic ? LzhEncodeClassic(data.data(), data.size(), false)
                               : LzhEncode(data.data(), data.size());
        packed = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
    state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(data.size());
}

void BM_EncodeText60K(benchmark::State& state)
{
    EncodeBench(state, CrLfText(60000), false);
}

void BM_EncodeClassicText60K(benchmark::State& state)
{
    EncodeBench(state, CrLfText(60000), true);
}

void BM_EncodeMixed1M(benchmark::State& state)
{
    EncodeBench(state, Mixed(1 << 20), false);
}

void BM_EncodeClassicMixed1M(benchmark::State& state)
{
    EncodeBench(state, Mixed(1 << 20), true);
}

}  // namespace

BENCHMARK(BM_ExpandText60K);
BENCHMARK(BM_ExpandMixed1M);
BENCHMARK(BM_EncodeText60K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeClassicText60K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeMixed1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeClassicMixed1M)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
