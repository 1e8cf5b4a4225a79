// A shared library loaded at run time by its file name, as an old program loads termlink.dll,
// through the platform layer's loader; its reference is given back when the object goes.
//
//   LoadedLibrary library(TERMLINK_LIBRARY_FILE);
//   REQUIRE(library.Loaded());
//   auto goRun = library.Find<ResultCode(TL_API*)(std::int32_t)>("tlGoRun");
#pragma once

#include "platform/library_loader.h"

namespace termlink::testing {

class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* fileName)
        : library_(platform::LoadSharedLibrary(fileName)) {}
    ~LoadedLibrary() { Free(); }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return library_ != platform::kNoHandle; }

    // The entry point of that name as a function pointer of type Function; nullptr when the
    // library exports no such name.
    template <typename Function>
    Function Find(const char* name) const {
        return reinterpret_cast<Function>(platform::FindSharedLibraryEntry(library_, name));
    }

    // Gives the reference back now: the library's unload notification runs if it was the last.
    void Free() {
        platform::FreeSharedLibrary(library_);
        library_ = platform::kNoHandle;
    }

private:
    platform::Handle library_;
};

}  // namespace termlink::testing
