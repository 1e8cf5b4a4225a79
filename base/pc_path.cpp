// Path splitting and folder creation over the platform's attribute query and folder creation.
#include "base/pc_path.h"

#include <cstring>
#include <optional>

#include "base/bounded_text.h"
#include "platform/platform.h"

namespace termlink {
namespace {

// CreateFolderPath takes one character more than the other operations: a folder part of 259
// characters plus a separator still names folders that the system can make.
constexpr std::size_t kLongestFolderPath = 260;

void ClearOutput(char* output) {
    if (output != nullptr) output[0] = '\0';
}

void CopyOutput(char* output, const char* text, std::size_t length) {
    if (output == nullptr) return;
    std::memcpy(output, text, length);
    output[length] = '\0';
}

}  // namespace

bool PcPathAcceptable(const char* path) {
    if (path == nullptr || path[0] == '\0') return false;
    // A longer path would be cut by the system's path limit, naming another file.
    return LengthAtMost(path, kLongestPath).has_value();
}

bool SplitPath(const char* path, char* name, char* base, char* extension) {
    ClearOutput(name);
    ClearOutput(base);
    ClearOutput(extension);
    if (path == nullptr) return false;
    const std::optional<std::size_t> measured = LengthAtMost(path, kLongestPath);
    if (!measured) return false;
    const std::size_t length = *measured;

    char lowered[kPathBufferBytes];
    for (std::size_t i = 0; i < length; ++i) {
        const char c = path[i];
        lowered[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lowered[length] = '\0';

    const char* last = std::strrchr(lowered, platform::PathSeparator());
    const char* component = last != nullptr ? last + 1 : lowered;
    const std::size_t componentLength = std::strlen(component);
    const char* dot = std::strrchr(component, '.');

    CopyOutput(name, component, componentLength);
    if (dot != nullptr) {
        CopyOutput(base, component, static_cast<std::size_t>(dot - component));
        CopyOutput(extension, dot + 1, std::strlen(dot + 1));
    } else {
        CopyOutput(base, component, componentLength);
    }
    return true;
}

bool FolderPart(const char* path, char* folder) {
    folder[0] = '\0';
    if (path == nullptr || !LengthAtMost(path, kLongestPath)) return false;
    const char* last = std::strrchr(path, platform::PathSeparator());
    if (last == nullptr) return false;
    CopyOutput(folder, path, static_cast<std::size_t>(last - path) + 1);
    return true;
}

void CreateFolderPath(const char* path) {
    if (path == nullptr || path[0] == '\0') return;
    const std::optional<std::size_t> measured = LengthAtMost(path, kLongestFolderPath);
    if (!measured) return;
    const std::size_t length = *measured;

    // Each folder along the path is named by the path cut just before one of its separators.
    char prefix[kLongestFolderPath + 1];
    std::memcpy(prefix, path, length + 1);
    const char separator = platform::PathSeparator();
    for (std::size_t i = 1; i < length; ++i) {
        if (prefix[i] != separator) continue;
        prefix[i] = '\0';
        const bool present = platform::PathExists(prefix) || platform::MakeFolder(prefix);
        prefix[i] = separator;
        if (!present) return;
    }
    if (path[length - 1] == separator) return;
    if (!platform::PathExists(path)) (void)platform::MakeFolder(path);
}

void MakeFolderOfFile(const char* path) {
    char folder[kPathBufferBytes];
    if (FolderPart(path, folder) && !platform::PathExists(folder)) CreateFolderPath(folder);
}

}  // namespace termlink
