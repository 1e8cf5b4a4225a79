// The file patterns of GetHcDirInfo and GetHcFileInfo: the last component of a path, where
// only a leading '*' is a wildcard.
//   all files      base begins with '*', extension empty or beginning with '*'  (*, *.*, *.)
//   by extension   base begins with '*', any other extension                    (*.dbf)
//   by name        every other pattern                                          (meter.dbf)
// Letter case is ignored. In the mode by extension a file whose whole name equals the
// pattern's name matches too.
#pragma once

#include <string>

namespace termlink::legacy {

class FilePattern {
public:
    // An absent pattern, or one longer than a path may be, matches no file.
    explicit FilePattern(const char* pattern);

    bool Matches(const char* fileName) const;

private:
    enum class Mode { AllFiles, ByExtension, ByName };
    Mode mode_ = Mode::ByName;
    bool valid_ = false;
    std::string name_;       // lower case
    std::string extension_;  // lower case
};

}  // namespace termlink::legacy
