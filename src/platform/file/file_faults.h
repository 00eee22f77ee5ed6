// The faults that the test hooks (file_test_hooks.h) plant, shared by file_replace.cpp, which
// consults them, and file_testapi.cpp, which sets them; the program never sets them.
#pragma once

#include <atomic>

// Bytes still to be written by handle before writes fail; negative: none fails.
inline std::atomic<long> write_budget{-1};
// Renames still to succeed before one fails; negative: none fails.
inline std::atomic<int> rename_failure_after{-1};
// Temporaries are named from the start, as without unnamed files.
inline std::atomic<bool> named_temporaries_only{false};
// Milliseconds a pair waits between its two renames, so a test can meet it half-way.
inline std::atomic<int> pause_between_pair_renames{0};
