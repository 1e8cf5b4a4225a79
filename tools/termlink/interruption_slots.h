// What both interruption handlers share: the registered part files and the deferral. Read by a
// signal handler, so lock-free atomics only, and nothing here allocates or locks.
#pragma once

namespace termlink::cli {

// Hands the interruption to a live DeferredInterruption, if there is one: true when it did (the
// handler then returns and the command stops on its own).
bool PassToDeferral();

// Removes every registered part file with removeFile, then every registered folder (empty by
// then) with removeFolder: the files go first, so a folder made for a part file goes too.
void RemovePartFiles(void (*removeFile)(const char* path), void (*removeFolder)(const char* path));

}  // namespace termlink::cli
