// The readable record of what crossed a terminal's link: one line per step, with the command,
// the step, the direction and the bytes in hex. Thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace termlink::termsim {

class ExchangeLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Lines also go to the sink (the command line prints them); they are kept unless keeping is
    // turned off. The sink is called outside the log's lock, so it may use the log itself.
    void SetSink(Sink sink);
    void SetKeeping(bool keep);
    // Whether a line would go anywhere: the steps build their lines only then.
    bool Wanted() const { return wanted_.load(std::memory_order_relaxed); }
    void Add(const std::string& line);
    std::vector<std::string> Lines() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    Sink sink_;
    std::vector<std::string> lines_;
    bool keeping_ = true;
    std::atomic<bool> wanted_{true};
};

// "31 20 00 04", long data shortened to its first bytes and its length.
std::string HexText(const std::uint8_t* data, std::size_t n);

}  // namespace termlink::termsim
