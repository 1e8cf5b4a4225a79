// The folder of an output file is made when it is missing.
#pragma once

namespace termlink {

// Makes the missing folders of the folder part of path (the text up to and including its
// last separator). What cannot be made shows when the file itself is created.
void MakeFolderOfFile(const char* path);

// true when path is present, not empty and at most 259 characters long.
bool UsablePath(const char* path);

}  // namespace termlink
