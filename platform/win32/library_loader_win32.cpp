#include <windows.h>

#include <string>
#include <vector>

#include "platform/library_loader.h"

// The module that holds this code (the linker's symbol for its image): termlink.dll, or the
// program when the code is linked into it.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace termlink::platform {
namespace {

// Paths are taken as UTF-16 from the system and given back to it so: a folder whose name the
// ANSI code page cannot spell is still found.
std::wstring ModuleFolder(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        // Cut short (Windows XP does not say so otherwise): try again with more room, up to the
        // longest path there is.
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
    const std::size_t last = path.find_last_of(L"\\/");
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

// A folder that one of the GetXxxDirectoryW functions names (size asked first).
template <typename Query>
std::wstring SystemNamedFolder(Query query) {
    const UINT size = query(nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring folder(size, L'\0');
    const UINT length = query(folder.data(), size);
    if (length == 0 || length >= size) return std::wstring();
    folder.resize(length);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    return folder;
}

// The folders of a bare name, in order, each once: the program's, this library's, then the
// system folders as the system's own search order has them (system, 16-bit system, Windows).
std::vector<std::wstring> SearchFolders() {
    std::vector<std::wstring> folders;
    const auto add = [&folders](const std::wstring& folder) {
        if (folder.empty()) return;
        for (const std::wstring& present : folders) {
            if (::lstrcmpiW(present.c_str(), folder.c_str()) == 0) return;
        }
        folders.push_back(folder);
    };
    add(ModuleFolder(nullptr));
    add(ModuleFolder(reinterpret_cast<HMODULE>(&__ImageBase)));
    add(SystemNamedFolder(::GetSystemDirectoryW));
    const std::wstring windows = SystemNamedFolder(::GetWindowsDirectoryW);
    if (!windows.empty()) add(windows + L"\\System");
    add(windows);
    return folders;
}

// How a library loaded by its full path finds its own dependencies: its folder first, then the
// program's and the system folder. Systems without these flags (before the update that brought
// them to Windows 7) refuse them, so there the older rule applies: its folder first, then the
// system's usual order.
DWORD DependencySearchFlags() {
    const HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const bool searchFlagsOffered =
        kernel != nullptr && ::GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    return searchFlagsOffered
               ? (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
               : LOAD_WITH_ALTERED_SEARCH_PATH;
}

Handle LoadFullPath(const std::wstring& path) {
    return reinterpret_cast<Handle>(
        ::LoadLibraryExW(path.c_str(), nullptr, DependencySearchFlags()));
}

std::wstring Wide(const char* text) {
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    if (::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size) != size)
        return std::wstring();
    wide.resize(static_cast<std::size_t>(size - 1));
    return wide;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsFullPath(const std::wstring& name) {
    const bool drive = name.size() >= 3 && name[1] == L':' && IsSeparator(name[2]);
    const bool share = name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
    return drive || share;
}

bool IsBareName(const std::wstring& name) {
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

}  // namespace

Handle LoadSharedLibrary(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') return kNoHandle;
    const std::wstring name = Wide(fileName);
    if (name.empty()) return kNoHandle;
    if (IsFullPath(name)) return LoadFullPath(name);
    if (!IsBareName(name)) return kNoHandle;
    for (const std::wstring& folder : SearchFolders()) {
        if (const Handle library = LoadFullPath(folder + L"\\" + name); library != kNoHandle) {
            return library;
        }
    }
    return kNoHandle;
}

void* FindSharedLibraryEntry(Handle library, const char* entryName) {
    if (library == kNoHandle || entryName == nullptr) return nullptr;
    const FARPROC entry = ::GetProcAddress(reinterpret_cast<HMODULE>(library), entryName);
    return reinterpret_cast<void*>(entry);
}

void FreeSharedLibrary(Handle library) {
    if (library != kNoHandle) ::FreeLibrary(reinterpret_cast<HMODULE>(library));
}

}  // namespace termlink::platform
