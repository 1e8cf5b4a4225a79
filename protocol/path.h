// Paths on the PC: the terminal file name of a path (SplitPath), the folder part of a file
// path, and making the missing folders along a path (CreateFolderPath).
//
// Only the system's own separator divides a path: the backslash on Windows, '/' on POSIX.
// Paths are byte strings; a path of more than 259 characters is refused, never cut (a cut
// path would name another file).
#pragma once

#include <cstddef>
#include <string>

namespace termlink {

// Bytes of every text buffer these operations fill: a path of 259 characters and its zero.
constexpr std::size_t kPathBufferBytes = 260;
constexpr std::size_t kLongestPath = kPathBufferBytes - 1;

// Splits path into its last component (name), that component without its extension (base)
// and the text after the component's last '.' (extension), with A to Z lowered, no other byte
// changed. Each output is absent or a buffer of kPathBufferBytes; every present one is emptied
// first. false (all outputs empty) when path is absent or longer than kLongestPath.
bool SplitPath(const char* path, char* name, char* base, char* extension);

// The folder part of a file path: the text up to and including its last separator, into
// folder (kPathBufferBytes). false, with folder empty, when path is absent, longer than
// kLongestPath or holds no separator.
bool FolderPart(const char* path, char* folder);
// The same as a string; empty when there is no folder part.
std::string FolderPartOf(const char* path);

// Creates every missing folder along path: each text before a separator (but the one at the
// first position) and, unless path ends with a separator, path itself. Anything existing
// under a name counts as present. 0 when all exist afterwards, -1 on the first folder that
// cannot be made (those made before stay) or for an absent, empty or over-260-character path.
int CreateFolderPath(const char* path);

}  // namespace termlink
