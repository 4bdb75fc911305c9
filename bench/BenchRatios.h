/*
 * Builds the table that main hands to RatioReporter before the benchmarks run, pairing a benchmark
 * with its baseline by name alone. The compiler cannot check these strings against the names the
 * benchmark files register, so a rename there has to be repeated here.
 */
#pragma once
// The figures the benchmark run prints: each benchmark against a baseline measured in the same run
// (a ratio), or against a fixed budget reported as a benchmark (a share of it), with the goal.
#include "RatioReporter.h"

#include <vector>

// Names are the full ones Google Benchmark reports: Iterations (n) appends "/iterations:n", then
// UseManualTime() appends "/manual_time". "Library/Second" with one iteration thus becomes
// "Library/Second/iterations:1/manual_time", and changing an iteration count changes the name
// needed here.
inline std::vector<RatioReporter::Ratio> benchRatios()
{
    // Goals multiply the baseline's time: 2.0 / 16.667 allows a keystroke 2 ms of a 60 Hz frame,
    // 0.25 of the 1/30 s Panel/Frame is about 8.3 ms, and 0.005 of Library/Second is 5 ms. The 1.2
    // for backup and restore is also written out in OperationsBench.cpp's printed verdict, so both
    // must change together.
    return {
        { "ProcessBlock/ScopesOff", "ProcessBlock/PlainCopy", 1.1 },
        { "ProcessBlock/ScopesOn",  "ProcessBlock/PlainCopy", 2.0 },
        { "SyncTick/Idle",          "SyncTick/ParameterRead", 3.0 },
        { "SyncTick/AllDirty",      "SyncTick/ParameterRead", 100.0 },
        { "Operations/Backup/manual_time",  "Operations/BackupBudget/manual_time", 1.2, true },
        { "Operations/Restore/manual_time", "Operations/RestoreBudget/manual_time", 1.2, true },
        { "Scope/SpectrumTick",     "Scope/Frame/manual_time", 0.03, true },
        { "Scope/SignalPaint",      "Scope/Frame/manual_time", 0.0, true },
        { "Scope/SignalPaint192k",  "Scope/Frame/manual_time", 0.0, true },
        { "Scope/SpectrumPaint",    "Scope/Frame/manual_time", 0.0, true },
        { "Scope/BothPaints",       "Scope/Frame/manual_time", 0.10, true },
        { "Tuner/AnalyseLowE48k",   "Scope/Frame/manual_time", 0.05, true },
        { "Tuner/AnalyseHighE48k",  "Scope/Frame/manual_time", 0.05, true },
        { "Tuner/AnalyseLowE96k",   "Scope/Frame/manual_time", 0.05, true },
        { "Panel/Paint1100x680",          "Panel/Frame/iterations:1/manual_time", 0.25, true },
        { "Panel/Paint2200x1360",         "Panel/Frame/iterations:1/manual_time", 0.0, true },
        { "Panel/PaintScopes1510x680",    "Panel/Frame/iterations:1/manual_time", 0.25, true },
        { "Panel/PaintScopes3020x1360",   "Panel/Frame/iterations:1/manual_time", 0.0, true },
        { "Library/ScanCold10k/iterations:3", "Library/ListAndRead10k/iterations:3", 3.0 },
        { "Library/ScanWarm10k/iterations:5", "Library/ListAndRead10k/iterations:3", 3.0 },
        { "Library/SearchKeystroke10k/manual_time", "Library/Frame60Hz/manual_time", 2.0 / 16.667, true },
        { "Library/QuietFolderSecond10k/iterations:3/manual_time", "Library/Second/iterations:1/manual_time", 0.005, true },
        { "Library/SelectAll10k/iterations:3/manual_time", "Library/Frame60Hz/manual_time", 2.0, true },
        { "Library/AuditionFromTheList/iterations:20/manual_time", "Library/OpenTheSameFile/iterations:20/manual_time", 1.1 },
        { "ProgramChange/WholeSound/iterations:20/manual_time", "Library/OpenTheSameFile/iterations:20/manual_time", 1.2 },
    };
}
