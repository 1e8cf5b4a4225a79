// The shared library as a program loads it: every thread gets its own context, also a thread
// that was already running when the library was loaded.
#include <doctest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "loaded_library.h"
#include "termlink.h"

#if !defined(_WIN32)
#include <stdlib.h>
#endif

using termlink::testing::LoadedLibrary;

namespace {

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
    for (auto& thread : threads)
        thread.join();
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
        LoadedLibrary library(TERMLINK_LIBRARY_FILE);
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
