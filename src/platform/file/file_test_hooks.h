// Test hooks of the files by handle. The program itself never includes this header.
#pragma once

// From now on, writes by handle fail once another `bytes` bytes have been written in all:
// the write that crosses the limit writes up to it and reports a short count, as on a full
// disk. A negative value turns the failure off.
void test_fail_writes_after(long bytes);

// After `renames` more renames that put a file in place succeed, the next one fails once,
// as when another user's file in a sticky directory is in the way. Negative: off.
void test_fail_rename_after(int renames);

// true: temporaries get names from the start, as where the filesystem has no unnamed files.
void test_use_named_temporaries(bool named);

// A pair put in place waits this long between its two renames, as a slow disk might.
void test_pause_between_pair_renames(int milliseconds);
