// Temporary files of writes in progress, removed when SIGINT, SIGTERM or SIGHUP ends the
// process, so an interrupted save or render leaves nothing hidden behind. The first
// registration installs the handlers for those of the three signals the process has left at
// their default action; after removing the files a handler ends the process by that action.
#pragma once

// Remembers path (absolute) until temp_file_forget; it may be remembered just before it is
// created. Returns a slot number, or -1
// when the fixed table is full or the path too long; the write goes on without the cleanup.
int temp_file_remember(const char *path);

// The file of slot has been renamed or removed: the handlers no longer touch its name.
void temp_file_forget(int slot);
