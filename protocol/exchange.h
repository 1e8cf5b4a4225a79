// The exchange pattern every terminal command follows: open the link, send the request,
// check the echoed reply head and the ACK bytes, close everything on every way out.
// A command body reads like its exchange table:
//
//     Exchange x(port, selector);
//     if (x.Failed()) return x.OpenResult();
//     x.SendUnchecked({'7'});
//     if (auto r = x.ExpectEcho('7'); r != Ok) return r;
//     x.SendUnchecked(dateTime, 6);
//     return x.ExpectAck();
#pragma once

#include <cstdint>
#include <initializer_list>

#include "link/link_context.h"
#include "link/progress.h"

namespace termlink {

constexpr std::uint8_t kAck = 0xFE;

// Scope of one command on the calling thread: opens the link in its constructor and, in its
// destructor, closes the progress window (if any) and the link. Holds nothing else: the
// command's own buffers and files are RAII objects declared after it, so they go first.
class Exchange {
public:
    Exchange(std::int32_t port, std::int32_t deviceSelector);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    bool Failed() const { return openResult_ != Ok; }
    ResultCode OpenResult() const { return openResult_; }
    LinkContext& Context() { return *context_; }

    void SetTimeout(std::uint32_t ms);

    // A send whose outcome the protocol does not examine (a failure shows in the next receive).
    void SendUnchecked(const void* data, std::uint32_t n);
    void SendUnchecked(std::initializer_list<std::uint8_t> bytes);
    // A send whose failure ends the command with its code.
    ResultCode Send(const void* data, std::uint32_t n);
    ResultCode Send(std::initializer_list<std::uint8_t> bytes);

    // Receives exactly n bytes (the transport zero-fills first); returns the transport's code.
    ResultCode Receive(void* buffer, std::uint32_t n, std::uint32_t* moved = nullptr);
    // Receives an n-byte reply head into head: a failing receive gives its code, a first byte
    // other than letter gives ProtocolError.
    ResultCode ReceiveHead(std::uint8_t letter, std::uint8_t* head, std::uint32_t n);
    // One-byte echo of the command letter.
    ResultCode ExpectEcho(std::uint8_t letter);
    // One byte that must be the ACK byte: a failing receive gives its code, another byte
    // ProtocolError.
    ResultCode ExpectAck();
    // As ExpectAck, but a failing receive also gives ProtocolError.
    ResultCode ExpectAckStrict();

    // Progress of this command: StartProgress once before the data phase; Report with the
    // amount done so far (strictly rising percentages are passed on).
    void StartProgress(const char* caption);
    void ReportProgress(std::uint64_t done, std::uint64_t total);

private:
    LinkContext* context_ = nullptr;
    ResultCode openResult_ = Ok;
    bool progressStarted_ = false;
    platform::ProgressWindowParts windows_;
    std::int32_t greatestPercent_ = 0;
};

}  // namespace termlink
