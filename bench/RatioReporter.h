#pragma once
// A console reporter that also prints, after the run, each benchmark's time against a baseline
// measured in the same run (a ratio, so the figures do not depend on the machine's speed) or
// against a fixed budget (a share of it, such as the 33.3 ms of a 30 Hz frame). A benchmark that
// ends in an error has no time: it is listed as an error, and the run fails (failed()).

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string name, baseline;
        double goal;           // the figure the benchmark should stay within; 0 = none
        bool budget = false;   // the baseline is a fixed budget reported as a benchmark, not a measurement
    };

    explicit RatioReporter (std::vector<Ratio> ratios);

    void ReportRuns (std::vector<Run> const& runs) override;
    void Finalize() override;

    /** Whether any benchmark ended in an error. */
    bool failed() const { return ! errors.empty(); }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> times;        // name → real time per iteration, ns (whatever unit it printed in)
    std::map<std::string, std::string> errors;  // name → its error message
};
