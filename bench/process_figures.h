// SPDX-FileCopyrightText: 2026 The ФАРТОЛЁТ developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the benchmarks read of a process: its CPU time and its peak memory.
#pragma once

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/types.h>

// The CPU time of the whole process so far, all its threads, to the
// nanosecond that the scheduler keeps (/proc's figures come in 10 ms steps).
inline double ProcessCpuSeconds() {
    timespec used{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// The peak resident memory of a process, in KiB; -1 once it is gone.
inline long PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
