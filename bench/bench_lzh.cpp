// LZH expansion and encoding speed, in bytes of expanded data per second,
// against the classic codec in bench/ClassicLzh.cpp.  Under load, run with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/ClassicLzh.h"
#include "tests/load/LoadFixtures.h"
#include "tools/lzh/LzhEncode.h"

namespace {

// English-like prose: words of a few thousand drawn by a Zipf law, made of
// syllables, in sentences and paragraphs, lines of at most 72 columns.
Bytes Prose(size_t size)
{
    // Thirty syllables, to match the rng() % 30 below.
    static const char* syllables[] = {"an", "ber", "ca", "de", "el", "for", "ga", "ho", "in",  "jo",
                                      "ka", "lo", "mi", "ne", "or", "pa", "qui", "ra", "st", "te",
                                      "un", "ve", "wa", "xe", "yo", "ze", "th", "sh", "ing", "ed"};
    // A fixed seed makes every run build the same text, so timings compare the same data.
    std::mt19937 rng(17);
    std::vector<std::string> words;
    for (int w = 0; w < 3000; w++) {
        std::string word;
        // One to three syllables for the 201 commonest words, two to four for the rest.
        int n = 1 + static_cast<int>(rng() % 3) + (w > 200);
        for (int i = 0; i < n; i++)
            word += syllables[rng() % 30];
        words.push_back(word);
    }
    // Zipf weights 1/(rank + 1).
    std::vector<double> weights;
    // Word i gets weight 1/(i+1): the first is drawn twice as often as the second and 100 times as
    // often as the hundredth.
    for (size_t i = 0; i < words.size(); i++)
        weights.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::string out, line;
    bool capital = true;
    int inParagraph = 0;
    while (out.size() < size) {
        std::string word = words[pick(rng)];
        if (capital)
            word[0] = static_cast<char>(word[0] - 'a' + 'A');
        capital = false;
        // About 7 words in 100 end a sentence and capitalize the next; about 5 take a comma.
        unsigned r = rng() % 100;
        if (r < 7) {
            word += '.';
            capital = true;
        } else if (r < 12) {
            word += ',';
        }
        // A word that would take the line past 72 columns, counting its space, first ends the line
        // with CRLF. Every sixth such break that comes as a word ends a sentence adds a blank
        // line.
        if (line.size() + 1 + word.size() > 72) {
            out += line + "\r\n";
            line.clear();
            if (capital && ++inParagraph % 6 == 0)
                out += "\r\n";
        }
        line += line.empty() ? word : " " + word;
    }
    // out can pass size by the last line added; the cut makes the length exact, possibly mid-line.
    out.resize(size);
    return ToBytes(out);
}

struct Sample {
    Bytes data;
    Bytes stream;  // from the classic encoder
};

const Sample& GetSample(const std::string& name)
{
    // Each sample and its classic stream are built once per process, on first use, outside any
    // timing loop. The classic and own benchmarks of the same name share them.
    static std::map<std::string, Sample> samples;
    auto it = samples.find(name);
    if (it != samples.end())
        return it->second;
    Sample s;
    // Any name not listed, such as text60K, gets CrLfText(60000).
    if (name == "mixed20M")
        s.data = Mixed(20 << 20);
    else if (name == "prose20M")
        s.data = Prose(20 << 20);
    else if (name == "mixed1M")
        s.data = Mixed(1 << 20);
    else if (name == "prose1M")
        s.data = Prose(1 << 20);
    else
        s.data = CrLfText(60000);
    // Both expanders read this classic stream, and Encode measures stream sizes against it.
    s.stream = classic::Encode(s.data.data(), s.data.size());
    // A std::map node does not move on later inserts, so the returned reference stays valid.
    return samples.emplace(name, std::move(s)).first->second;
}

void Expand(benchmark::State& state, const std::string& name, bool isClassic)
{
    const Sample& s = GetSample(name);
    // Each iteration reuses the buffer; only the last result is checked, after timing.
    Bytes out(s.data.size());
    for (auto _ : state) {
        if (isClassic) {
            classic::Expand(s.stream.data(), s.stream.size(), out.data(), out.size());
        } else {
            uint32_t n = LzhExpand(PtrMemory(const_cast<uint8_t*>(s.stream.data())), PtrMemory(out.data()),
                                   static_cast<uint32_t>(out.size()), static_cast<uint32_t>(s.stream.size()),
                                   IN_MEMORY | OUT_MEMORY);
            benchmark::DoNotOptimize(n);
        }
        // ClobberMemory makes the compiler treat the writes to out as needed, so the expansion is
        // not optimized away.
        benchmark::ClobberMemory();
    }
    if (out != s.data)
        state.SkipWithError("expansion differs from the input");
    // The rate is in expanded bytes, so encoding and expansion rates use the same measure.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
}

void Encode(benchmark::State& state, const std::string& name, bool isClassic)
{
    const Sample& s = GetSample(name);
    size_t packed = 0;
    for (auto _ : state) {
        Bytes stream = isClassic ? classic::Encode(s.data.data(), s.data.size())
                                 : LzhEncode(s.data.data(), s.data.size());
        // Only the last stream's size is kept, since every iteration encodes the same data. For
        // vs_classic, 380000 bytes against the classic 400000 gives 0.95; below 1 means a smaller
        // stream.
        packed = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.data.size()));
    // Size against the classic encoder's.
    state.counters["vs_classic"] = static_cast<double>(packed) / static_cast<double>(s.stream.size());
}

}  // namespace

// The 20 MB expansions report milliseconds; the 60 KB ones keep the default unit.
BENCHMARK_CAPTURE(Expand, mixed20M_classic, "mixed20M", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, mixed20M_ours, "mixed20M", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, prose20M_classic, "prose20M", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, prose20M_ours, "prose20M", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Expand, text60K_classic, "text60K", true);
BENCHMARK_CAPTURE(Expand, text60K_ours, "text60K", false);
// Encoding uses the 60 KB and 1 MB samples, not the 20 MB ones.
BENCHMARK_CAPTURE(Encode, text60K_classic, "text60K", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, text60K_ours, "text60K", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, mixed1M_classic, "mixed1M", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, mixed1M_ours, "mixed1M", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, prose1M_classic, "prose1M", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, prose1M_ours, "prose1M", false)->Unit(benchmark::kMillisecond);

// "bench_lzh --write-samples DIR" writes the samples as files (mixed20M,
// prose20M) for the whole-process comparison in bench/lzh_whole.sh.
int main(int argc, char** argv)
{
    // With --write-samples and a directory, the program writes the two 20 MB samples and runs no
    // benchmark.
    if (argc == 3 && std::string(argv[1]) == "--write-samples") {
        for (const char* name : {"mixed20M", "prose20M"}) {
            // The data is generated afresh, without the classic stream GetSample would also build.
            Bytes data = name == std::string("mixed20M") ? Mixed(20 << 20) : Prose(20 << 20);
            std::string path = std::string(argv[2]) + "/" + name;
            std::FILE* f = std::fopen(path.c_str(), "wb");
            // A failure to open, to write fully or to close reports the path and exits with 1.
            if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
                std::perror(path.c_str());
                return 1;
            }
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Arguments the library does not recognize end the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
