/*
 * Gathers a time or an error message for each benchmark as runs are reported, then compares them
 * at the end. ReportRuns fills two maps keyed by benchmark name; Finalize looks up both sides of
 * each pair there, so a pair's benchmarks may run in either order.
 */
#include "RatioReporter.h"

#include <cstdio>

RatioReporter::RatioReporter (std::vector<Ratio> r) : ratios (std::move (r)) {}

void RatioReporter::ReportRuns (std::vector<Run> const& runs)
{
    for (auto const& run : runs)
    {
        // With repetitions, the last good time stays and an error outlasts later successes;
        // aggregates such as the mean are skipped. The adjusted time is in the run's own unit, so
        // 250 µs becomes 250 / 1e6 * 1e9 = 250000 ns.
        if (run.error_occurred)
            errors[run.benchmark_name()] = run.error_message;
        else if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            times[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1e9;
    }
    ConsoleReporter::ReportRuns (runs);
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    std::printf ("\nRatios against a baseline measured in the same run, and shares of fixed budgets:\n");
    for (auto const& r : ratios)
    {
        // Names must match benchmark_name() exactly, including suffixes the library adds, such as
        // /manual_time.
        const auto a = times.find (r.name), b = times.find (r.baseline);
        // Tested before the times, since a failed benchmark may have none and would read as not
        // run.
        if (errors.count (r.name) != 0 || errors.count (r.baseline) != 0)
        {
            std::printf ("  %-40s ERROR: %s\n", r.name.c_str(),
                         (errors.count (r.name) != 0 ? r.name : r.baseline).c_str());
            continue;
        }
        if (a == times.end() && b == times.end())
            continue;   // neither was run (a filter)
        if (a == times.end() || b == times.end() || b->second <= 0.0)
        {
            std::printf ("  %-40s not compared: %s was not run\n", r.name.c_str(),
                         (a == times.end() ? r.name : r.baseline).c_str());
            continue;
        }

        // 0.5 ms against a 33.3 ms budget gives 0.015, printed as 1.5 %.
        const double figure = a->second / b->second;
        if (r.budget)
        {
            std::printf ("  %-40s %6.1f %% of the budget %s", r.name.c_str(), 100.0 * figure, r.baseline.c_str());
            if (r.goal > 0.0)
                std::printf (100.0 * r.goal < 10.0 ? ", goal <= %.1f %%: %s" : ", goal <= %.0f %%: %s",   // 0.5 %, not 0 %
                             100.0 * r.goal, figure <= r.goal ? "met" : "NOT met");
        }
        else
        {
            std::printf ("  %-40s %6.2fx of %s", r.name.c_str(), figure, r.baseline.c_str());
            if (r.goal > 0.0)
                std::printf (", goal <= %.2fx: %s", r.goal, figure <= r.goal ? "met" : "NOT met");
        }
        std::printf ("\n");
    }

    // Also covers failed benchmarks that belong to no pair.
    if (! errors.empty())
    {
        std::printf ("\nBenchmarks that ended in an error (the run fails):\n");
        for (auto const& [name, message] : errors)
            std::printf ("  %s: %s\n", name.c_str(), message.c_str());
    }
}
