/*
 * Stores test settings in shared variables for the file code to load later; a negative write
 * budget lets writes through uncut.
 */
#include "platform/file/file_faults.h"
#include "platform/file/file_test_hooks.h"

void test_fail_writes_after(long bytes) {
    write_budget.store(bytes);
}

void test_fail_rename_after(int renames) {
    rename_failure_after.store(renames);
}

void test_use_named_temporaries(bool named) {
    named_temporaries_only.store(named);
}

void test_pause_between_pair_renames(int milliseconds) {
    pause_between_pair_renames.store(milliseconds);
}
