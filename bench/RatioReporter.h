#pragma once
// A console reporter that also prints, after the run, each benchmark's time as a ratio against a
// baseline measured in the same run, so the figures do not depend on the machine's speed.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string name, baseline;
        double goal;   // the ratio the benchmark should stay within; 0 = none
    };

    explicit RatioReporter (std::vector<Ratio> ratios);

    void ReportRuns (std::vector<Run> const& runs) override;
    void Finalize() override;

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> times;   // name → real time per iteration, ns
};
