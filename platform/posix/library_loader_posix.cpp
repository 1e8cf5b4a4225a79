#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/library_loader.h"

namespace termlink::platform {
namespace {

// Local binding: an older library's names must not stand in for this library's own.
constexpr int kLoadMode = RTLD_NOW | RTLD_LOCAL;

// The folder part of a full path, with its closing '/'.
std::string FolderOf(const std::string& path) {
    const std::size_t last = path.find_last_of('/');
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// The folder of the process's program file.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length <= 0) return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            return FolderOf(std::string(path.data(), static_cast<std::size_t>(length)));
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
}

// The folder of the shared object that holds this code, as the loader recorded it. Empty when
// the code is linked into the program (the program's folder is searched anyway), and when the
// object was loaded by a relative path: that path would now be read against the current
// folder, which may have changed since.
std::string OwnFolder() {
    Dl_info info{};
    link_map* object = nullptr;
    if (::dladdr1(reinterpret_cast<const void*>(&OwnFolder), &info,
                  reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 ||
        object == nullptr || object->l_name == nullptr || object->l_name[0] != '/') {
        return std::string();
    }
    return FolderOf(object->l_name);
}

Handle FirstLoadable(const char* fileName) {
    const std::string program = ProgramFolder();
    const std::string own = OwnFolder();
    for (const std::string& folder : {program, own == program ? std::string() : own}) {
        if (folder.empty()) continue;
        const std::string path = folder + fileName;
        if (void* library = ::dlopen(path.c_str(), kLoadMode))
            return reinterpret_cast<Handle>(library);
    }
    // A name without '/' makes the loader search its own folders; never the current folder
    // (unless the user's LD_LIBRARY_PATH names it).
    return reinterpret_cast<Handle>(::dlopen(fileName, kLoadMode));
}

}  // namespace

Handle LoadSharedLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return kNoHandle;
    if (fileName[0] == '/') return reinterpret_cast<Handle>(::dlopen(fileName, kLoadMode));
    if (std::strchr(fileName, '/') != nullptr) return kNoHandle;
    return FirstLoadable(fileName);
}

void* FindSharedLibraryEntry(Handle library, const char* entryName) {
    if (library == kNoHandle || entryName == nullptr) return nullptr;
    return ::dlsym(reinterpret_cast<void*>(library), entryName);
}

void FreeSharedLibrary(Handle library) {
    if (library != kNoHandle) ::dlclose(reinterpret_cast<void*>(library));
}

}  // namespace termlink::platform
