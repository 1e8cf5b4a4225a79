// The exchange pattern every terminal command follows: open the link, send the request,
// check the echoed reply head and the ACK bytes, close everything on every way out.
//
// Each step names what its failure ends the command with: the last column of the exchange
// table at the top of every command file, written there as
//   not examined   the step never ends the command (a send that did not go out shows as the
//                  failure of the receive after it)
//   its code       the transport's own code: -102 when the wait ran out, -108 or -109 when
//                  the platform refused the transfer
//   -103, -102     that code, whatever the transport reported
// A step that receives a fixed number of bytes has them all within one wait, or fails with the
// receive's code: a reply the terminal cut short is never taken for a whole one (Receive).
// A byte that arrives but is not the one expected ends the command with -103, unless the table
// says otherwise. So a command body reads like its table:
//
//     Exchange x(port, selector);
//     if (x.Failed()) return x.OpenResult();
//     x.Send({'7'}, OnFailure::NotExamined);
//     if (auto r = x.ExpectEcho('7', OnFailure::ItsCode); r != Ok) return r;
//     x.Send(dateTime, 6, OnFailure::NotExamined);
//     return x.ExpectAck(OnFailure::ItsCode);
#pragma once

#include <cstdint>
#include <initializer_list>

#include "link/link_context.h"
#include "link/progress.h"

namespace termlink {

constexpr std::uint8_t kAck = 0xFE;

// What a failing transfer of one step ends the command with.
enum class OnFailure {
    NotExamined,    // nothing: the step gives Ok
    ItsCode,        // the transport's code
    ProtocolError,  // -103
    Timeout,        // -102
};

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

    void SetTimeout(std::uint32_t ms);

    ResultCode Send(const void* data, std::uint32_t n, OnFailure onFailure);
    ResultCode Send(std::initializer_list<std::uint8_t> bytes, OnFailure onFailure);

    // Receives the n bytes of one step within one wait of the link's timeoutMs. A serial line
    // delivers them in one transfer; a USB read ends with the terminal's message, which may carry
    // only part of them, so the messages that follow complete the reply until the same wait runs
    // out. Ok means all n bytes arrived; otherwise the receive's code (-102 when the wait ran
    // out), the bytes that came in place and zeros for the rest. *moved, when asked for, is the
    // count that arrived.
    [[nodiscard]] ResultCode Receive(void* buffer, std::uint32_t n, OnFailure onFailure,
                                     std::uint32_t* moved = nullptr);
    // One transfer, whose count the caller judges: for the memory upload's blocks, where a
    // block that came short moves the next one up. The transport zero-fills the buffer first.
    [[nodiscard]] ResultCode ReceiveOnce(void* buffer, std::uint32_t n, OnFailure onFailure,
                                         std::uint32_t* moved);
    // An n-byte reply head into head whose first byte must be letter.
    [[nodiscard]] ResultCode ReceiveHead(std::uint8_t letter, std::uint8_t* head, std::uint32_t n,
                                         OnFailure onFailure);
    // The one-byte echo of the command letter.
    [[nodiscard]] ResultCode ExpectEcho(std::uint8_t letter, OnFailure onFailure);
    // One byte that must be the ACK byte.
    [[nodiscard]] ResultCode ExpectAck(OnFailure onFailure);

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
