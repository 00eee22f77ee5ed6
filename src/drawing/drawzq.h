// The row kernel's input as the program-wide variables hold it, and the rows computed ahead.
#pragma once

#include "core/zq11.h"
#include "engine/zq11sub.h"

// Row cj's input: the pass that zq_start set up, and the row's own y and iy.
ZqRowInput zq_row_input();

// Row cj's records from the workers, waiting for them; FALSE with one thread, whose rows
// DrawZQ computes itself.
BOOL zq_take(DWORD *rec);
