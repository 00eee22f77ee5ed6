// Temporary files of writes in progress, removed when a catchable signal whose default
// action ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, …) ends it, so
// an interrupted save or render leaves nothing hidden behind. The first registration installs
// the handlers for those signals the process has left at their default action; after
// removing the files a handler ends the process by that action. Unnamed temporaries
// (file_replace.h) need none of this but for the instant they carry a name.
#pragma once

// Remembers path (absolute) until temp_file_forget; it may be remembered just before it is
// created. Returns a slot number, or -1
// when the fixed table is full or the path too long; the write goes on without the cleanup.
int temp_file_remember(const char *path);

// The file of slot has been renamed or removed: the handlers no longer touch its name.
void temp_file_forget(int slot);

// Between these two, one of the signals above is held back until temp_files_release, on
// whichever thread it arrives: steps that must not be cut in the middle (the renames of a
// pair) run to their end first. Not nested.
void temp_files_hold();
void temp_files_release();
