// Test hooks of the files by handle. The program itself never includes this header.
#pragma once

// From now on, writes by handle fail once another `bytes` bytes have been written in all:
// the write that crosses the limit writes up to it and reports a short count, as on a full
// disk. A negative value turns the failure off.
void test_fail_writes_after(long bytes);
