// Points at which the main thread measures the process while every worker thread is alive and
// waiting for it. The workers' first use of the library, with whatever the runtime sets up once
// for it, comes before the first point and their ends after the last, so that the measures
// compare like with like. The waits spin with short sleeps: synchronisation objects of the
// system would be counted themselves.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace termlink::testing {

class Checkpoints {
public:
    explicit Checkpoints(int workers) : workers_(workers) {}
    Checkpoints(const Checkpoints&) = delete;
    Checkpoints& operator=(const Checkpoints&) = delete;

    // A worker: waits here until the main thread has measured.
    void Reach() {
        const int generation = generation_.load();
        ++arrived_;
        while (generation_.load() == generation)
            Nap();
    }

    // The main thread: once every worker waits at this point, measures and lets them go on.
    template <typename Measure>
    void MeasureWhenAllWait(Measure measure) {
        while (arrived_.load() < workers_)
            Nap();
        measure();
        arrived_ = 0;
        ++generation_;
    }

private:
    static void Nap() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

    const int workers_;
    std::atomic<int> arrived_{0};
    std::atomic<int> generation_{0};
};

}  // namespace termlink::testing
