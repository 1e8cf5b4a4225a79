// Paths on the PC as every layer takes them from its callers: their limits, the terminal file
// name of a path (SplitPath), the folder part of a file path, and making the missing folders
// along a path.
//
// Only the system's own separator divides a path: the backslash on Windows, '/' on POSIX.
// Paths are byte strings; a path of more than 259 characters is refused, never cut (a cut
// path would name another file).
#pragma once

#include <cstddef>

namespace termlink {

// Bytes of every text buffer these operations fill: a path of 259 characters and its zero.
constexpr std::size_t kPathBufferBytes = 260;
// Longest path that the file commands and the conversions accept, without its zero.
constexpr std::size_t kLongestPath = kPathBufferBytes - 1;

// True when path names a usable PC path: present, not empty, at most kLongestPath characters.
bool PcPathAcceptable(const char* path);

// Splits path into its last component (name), that component without its extension (base)
// and the text after the component's last '.' (extension), with A to Z lowered, no other byte
// changed. Each output is absent or a buffer of kPathBufferBytes; every present one is emptied
// first. false (all outputs empty) when path is absent or longer than kLongestPath.
bool SplitPath(const char* path, char* name, char* base, char* extension);

// The folder part of a file path: the text up to and including its last separator, into
// folder (kPathBufferBytes). false, with folder empty, when path is absent, longer than
// kLongestPath or holds no separator.
bool FolderPart(const char* path, char* folder);

// Creates every missing folder along path: each text before a separator (but the one at the
// first position) and, unless path ends with a separator, path itself. Anything existing
// under a name counts as present. Stops at the first folder that cannot be made (those made
// before stay); an absent, empty or over-260-character path makes nothing. Callers learn
// whether it worked from the file they open next, so nothing is returned.
void CreateFolderPath(const char* path);

// Makes the missing folders of the folder part of path, when that folder does not exist yet.
// A folder that cannot be made shows when the file itself is opened.
void MakeFolderOfFile(const char* path);

}  // namespace termlink
