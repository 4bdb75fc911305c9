#pragma once
// The ratios the benchmark run prints: each benchmark against its baseline, with the goal.
#include "RatioReporter.h"

#include <vector>

inline std::vector<RatioReporter::Ratio> benchRatios()
{
    return {
        { "ProcessBlock/ScopesOff", "ProcessBlock/PlainCopy", 1.1 },
        { "ProcessBlock/ScopesOn",  "ProcessBlock/PlainCopy", 2.0 },
        { "SyncTick/Idle",          "SyncTick/ParameterRead", 3.0 },
        { "SyncTick/AllDirty",      "SyncTick/ParameterRead", 100.0 },
        { "Operations/Backup/manual_time",  "Operations/BackupBudget/manual_time", 1.2 },
        { "Operations/Restore/manual_time", "Operations/RestoreBudget/manual_time", 1.2 },
        { "Scope/SpectrumTick",     "Scope/Frame/manual_time", 0.03 },
        { "Scope/SignalPaint",      "Scope/Frame/manual_time", 0.0 },
        { "Scope/SignalPaint192k",  "Scope/Frame/manual_time", 0.0 },
        { "Scope/SpectrumPaint",    "Scope/Frame/manual_time", 0.0 },
        { "Scope/BothPaints",       "Scope/Frame/manual_time", 0.10 },
        { "Panel/Paint1100x680",          "Panel/Frame/manual_time/iterations:1", 0.25 },
        { "Panel/Paint2200x1360",         "Panel/Frame/manual_time/iterations:1", 0.0 },
        { "Panel/PaintScopes1510x680",    "Panel/Frame/manual_time/iterations:1", 0.25 },
        { "Panel/PaintScopes3020x1360",   "Panel/Frame/manual_time/iterations:1", 0.0 },
    };
}
