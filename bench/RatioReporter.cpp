#include "RatioReporter.h"

#include <cstdio>

RatioReporter::RatioReporter (std::vector<Ratio> r) : ratios (std::move (r)) {}

void RatioReporter::ReportRuns (std::vector<Run> const& runs)
{
    for (auto const& run : runs)
        if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns (runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf ("\nRatios against a baseline measured in the same run:\n");
    for (auto const& r : ratios)
    {
        const auto a = times.find (r.name), b = times.find (r.baseline);
        if (a == times.end() || b == times.end() || b->second <= 0.0)
            continue;
        const double ratio = a->second / b->second;
        std::printf ("  %-40s %6.2fx %-28s", r.name.c_str(), ratio, ("of " + r.baseline).c_str());
        if (r.goal > 0.0)
            std::printf ("goal <= %.2fx: %s", r.goal, ratio <= r.goal ? "met" : "NOT met");
        std::printf ("\n");
    }
}
