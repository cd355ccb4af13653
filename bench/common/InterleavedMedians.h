#pragma once
// Two benchmarks compared in one run: each repeated in rounds, the rounds
// shuffled among each other so that a busy moment of the machine falls on
// both, and compared by the median of their rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace svbench {

class MedianCollector : public benchmark::ConsoleReporter {
    using Run_ = benchmark::BenchmarkReporter::Run;

public:
    // Microseconds per iteration, one entry per round, by function name.
    std::map<std::string, std::vector<double>> perRunUs;
    void ReportRuns(const std::vector<Run_>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run_::RT_Iteration && r.iterations > 0)
                perRunUs[r.run_name.function_name].push_back(r.real_accumulated_time * 1e6 / double(r.iterations));
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 when the benchmark did not run.
    double median(const std::string& name) const {
        auto it = perRunUs.find(name);
        if (it == perRunUs.end() || it->second.empty()) return 0;
        auto v = it->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

// Runs the registered benchmarks in `rounds` shuffled rounds each into
// `collector`; flags on the command line come later and win.
inline void runInterleaved(int argc, char** argv, MedianCollector& collector, int rounds = 7) {
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=" + std::to_string(rounds),
                mix = "--benchmark_enable_random_interleaving=true";
    args.push_back(reps.data());
    args.push_back(mix.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks(&collector);
}

// Prints the two medians and their ratio; 0 when `subject` costs at most
// `limit` times `floor`, 2 above it, 1 when either did not run.
inline int compare(const MedianCollector& collector, const std::string& subject, const std::string& floor,
                   double limit, const std::string& what) {
    double a = collector.median(subject), b = collector.median(floor);
    if (a <= 0 || b <= 0) return 1;
    double ratio = a / b;
    std::printf("medians%s: %s %.1f us, %s %.1f us, ratio %.2f (limit %.2f)\n", what.c_str(), subject.c_str(), a,
                floor.c_str(), b, ratio, limit);
    return ratio > limit ? 2 : 0;
}

} // namespace svbench
