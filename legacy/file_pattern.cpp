/*
 * Sorts a pattern into one of three matching modes once, at construction, so that testing a file
 * name takes one split and at most two comparisons.
 */
#include "legacy/file_pattern.h"

#include "base/pc_path.h"

namespace termlink::legacy {
namespace {

struct SplitName {
    char name[kPathBufferBytes];
    char base[kPathBufferBytes];
    char extension[kPathBufferBytes];
};

}  // namespace

FilePattern::FilePattern(const char* pattern) {
    SplitName split;
    valid_ = SplitPath(pattern, split.name, split.base, split.extension);
    // After a failed split the buffers are not read, and Matches refuses every name.
    if (!valid_) return;
    name_ = split.name;
    extension_ = split.extension;
    if (split.base[0] == '*') {
        mode_ = (extension_.empty() || extension_[0] == '*') ? Mode::AllFiles : Mode::ByExtension;
    }
}

bool FilePattern::Matches(const char* fileName) const {
    if (!valid_) return false;
    // Decided before the split, so a name that SplitPath rejects still matches here.
    if (mode_ == Mode::AllFiles) return true;
    // SplitPath lowers A to Z on both sides, which is how letter case is ignored.
    SplitName file;
    if (!SplitPath(fileName, file.name, file.base, file.extension)) return false;
    if (mode_ == Mode::ByExtension && extension_ == file.extension) return true;
    return name_ == file.name;
}

}  // namespace termlink::legacy
