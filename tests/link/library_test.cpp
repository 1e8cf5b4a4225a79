// The shared library as a program loads it: every thread gets its own context, also a thread
// that was already running when the library was loaded.
#include <doctest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "termlink.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <stdlib.h>
#endif

namespace {

// The library loaded at run time, as an old program does it.
class LoadedLibrary {
public:
    LoadedLibrary() {
#if defined(_WIN32)
        module_ = LoadLibraryA(TERMLINK_LIBRARY_FILE);
#else
        module_ = dlopen(TERMLINK_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedLibrary() {
        if (module_ == nullptr) return;
#if defined(_WIN32)
        FreeLibrary(module_);
#else
        dlclose(module_);
#endif
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    template <typename Function>
    Function Find(const char* name) const {
#if defined(_WIN32)
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
#else
        return reinterpret_cast<Function>(dlsym(module_, name));
#endif
    }

private:
#if defined(_WIN32)
    HMODULE module_ = nullptr;
#else
    void* module_ = nullptr;
#endif
};

using GoRun = ResultCode(TL_API*)(std::int32_t);

}  // namespace

TEST_CASE("threads started after the library loaded each run the exports on their own") {
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&failures] {
            char message[26];
            std::int32_t linkOk = 0;
            if (tlGetErrMsg(-104, message, &linkOk) != -100 || linkOk != 1) ++failures;
            // No such port: the command gets as far as opening it.
            if (tlGoRun(99) != TL_NO_DEVICE) ++failures;
        });
    }
    for (auto& thread : threads) thread.join();
    CHECK(failures == 0);
}

TEST_CASE("a thread running before the library was loaded gets its context on first use") {
#if !defined(_WIN32)
    setenv("TERMLINK_COM99", "/nonexistent/com99", 1);
#endif
    std::mutex mutex;
    std::condition_variable changed;
    bool loaded = false;
    GoRun goRun = nullptr;
    ResultCode result = 0;

    std::thread early([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return loaded; });
        if (goRun != nullptr) result = goRun(99);
    });
    {
        LoadedLibrary library;
        REQUIRE(library.Loaded());
        {
            std::lock_guard<std::mutex> lock(mutex);
            goRun = library.Find<GoRun>("tlGoRun");
            loaded = true;
        }
        changed.notify_all();
        early.join();
        REQUIRE(static_cast<bool>(goRun));
    }
    CHECK(result == TL_NO_DEVICE);  // not the code of a thread without a context
}
