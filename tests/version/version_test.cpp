// The version a program can read: tlGetVersion() against the header's, and on Windows the
// version resource of termlink.dll and termlink.exe, as an installer or the Properties dialog
// reads it (GetFileVersionInfo).
#include <doctest.h>

#include <cstdio>
#include <string>

#include "termlink.h"

#if defined(_WIN32)
#include <windows.h>
#endif

TEST_CASE("tlGetVersion gives the header's version, made of its three numbers") {
    // The function answers from the library, the macro from the header compiled into this test, so
    // a library and header that do not belong together show up here.
    CHECK(tlGetVersion() == TL_VERSION);
    // Version 1.2.3 packs to 0x010203. Minor and patch have 8 bits each, so either one above 255
    // would run into its neighbour.
    CHECK(TL_VERSION == ((TL_VERSION_MAJOR << 16) | (TL_VERSION_MINOR << 8) | TL_VERSION_PATCH));
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", TL_VERSION_MAJOR, TL_VERSION_MINOR,
                  TL_VERSION_PATCH);
    CHECK(std::string(text) == TL_VERSION_TEXT);
}

#if defined(_WIN32)

namespace {

// Keeps the closing separator, so a file name can be appended directly. Without a separator, npos
// + 1 wraps to 0 and the result is empty.
std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

// A null module stands for the running program. The zeroed buffer makes a failed call give an
// empty path.
std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    return path;
}

// The version resource of one file.
class VersionInfo {
public:
    // Both ways of failing, no resource or an unreadable one, leave data_ empty, which is what
    // Present() reports.
    explicit VersionInfo(const std::string& path) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoA(path.c_str(), 0, size, data_.data())) data_.clear();
    }
    bool Present() const { return !data_.empty(); }
    // The pointer leads into data_, so it is valid only as long as this object lives.
    const VS_FIXEDFILEINFO* Fixed() const {
        void* value = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(data_.data(), "\\", &value, &length) ||
            length < sizeof(VS_FIXEDFILEINFO))
            return nullptr;
        return static_cast<const VS_FIXEDFILEINFO*>(value);
    }
    // The key names the US English, Unicode string table (0409 and 04B0), so strings stored under
    // another language are not found. A missing string gives an empty text, which then fails the
    // comparison.
    std::string Text(const char* name) const {
        void* value = nullptr;
        UINT length = 0;
        const std::string key = std::string("\\StringFileInfo\\040904B0\\") + name;
        if (!VerQueryValueA(data_.data(), key.c_str(), &value, &length) || length == 0) return "";
        return static_cast<const char*>(value);
    }

private:
    std::string data_;
};

}  // namespace

TEST_CASE("termlink.dll and termlink.exe carry the version, product, description and copyright") {
    // The library is linked: its module is the one loaded under its own name.
    REQUIRE(tlGetVersion() == TL_VERSION);
    const std::string library = ModulePath(GetModuleHandleA("termlink.dll"));
    // The tool is looked for in the folder of the test program itself, so the two must be built
    // side by side.
    const std::string tool = Folder(ModulePath(nullptr)) + "termlink.exe";
    struct FileCase {
        std::string path;
        const char* fileName;
        DWORD type;
    };
    for (const FileCase& file :
         {FileCase{library, "termlink.dll", VFT_DLL}, FileCase{tool, "termlink.exe", VFT_APP}}) {
        CAPTURE(file.path);
        const VersionInfo info(file.path);
        REQUIRE(info.Present());
        const VS_FIXEDFILEINFO* fixed = info.Fixed();
        REQUIRE(fixed != nullptr);
        CHECK(fixed->dwSignature == 0xFEEF04BDu);
        // The resource packs differently from TL_VERSION: two 16-bit halves per word. Version
        // 1.2.3 gives 0x00010002 here and 0x00030000 in the low word, whose last part stays 0.
        CHECK(fixed->dwFileVersionMS ==
              static_cast<DWORD>((TL_VERSION_MAJOR << 16) | TL_VERSION_MINOR));
        CHECK(fixed->dwFileVersionLS == static_cast<DWORD>(TL_VERSION_PATCH << 16));
        CHECK(fixed->dwProductVersionMS == fixed->dwFileVersionMS);
        CHECK(fixed->dwProductVersionLS == fixed->dwFileVersionLS);
        CHECK(fixed->dwFileType == file.type);
        CHECK(info.Text("FileVersion") == TL_VERSION_TEXT);
        CHECK(info.Text("ProductVersion") == TL_VERSION_TEXT);
        CHECK(info.Text("ProductName") == "termlink");
        CHECK(info.Text("OriginalFilename") == file.fileName);
        CHECK(info.Text("FileDescription").find("termlink") != std::string::npos);
        const std::string copyright = info.Text("LegalCopyright");
        // rfind with position 0 can match only at the start, so this is a starts-with test; the
        // year after it is left open.
        CHECK(copyright.rfind("Copyright (c) ", 0) == 0);
        CHECK(copyright.find("MIT License") != std::string::npos);
    }
}

#endif
