// The exchange pattern shared by every terminal command.
#include "protocol/exchange.h"

#include "link/transport.h"
#include "platform/platform.h"

namespace termlink {
namespace {

// A step's result once its table's failure column is applied to the transport's result.
ResultCode Outcome(ResultCode transfer, OnFailure onFailure) {
    if (transfer == Ok) return Ok;
    switch (onFailure) {
    case OnFailure::NotExamined: return Ok;
    case OnFailure::ItsCode: return transfer;
    case OnFailure::ProtocolError: return ProtocolError;
    case OnFailure::Timeout: return Timeout;
    }
    return transfer;
}

// Puts the link's wait back when a step that shortened it for its later transfers ends.
class WaitRestorer {
public:
    explicit WaitRestorer(LinkContext& context) : context_(context), wait_(context.timeoutMs) {}
    ~WaitRestorer() { context_.timeoutMs = wait_; }
    WaitRestorer(const WaitRestorer&) = delete;
    WaitRestorer& operator=(const WaitRestorer&) = delete;
    std::uint32_t Wait() const { return wait_; }

private:
    LinkContext& context_;
    std::uint32_t wait_;
};

// All n bytes within one wait. A reply split over several USB messages is put together from
// them, as a serial line puts it together from its bytes; a reply that never completes fails
// with the receive's code instead of passing zeros off as the bytes that did not arrive.
ResultCode ReceiveWithinOneWait(LinkContext& context, std::uint8_t* buffer, std::uint32_t n,
                                std::uint32_t* received) {
    WaitRestorer restorer(context);
    const std::uint64_t deadline = platform::MonotonicMs() + restorer.Wait();
    std::uint32_t count = 0;
    ResultCode result = ReceiveBytes(context, buffer, n, &count);
    while (result == Ok && count < n) {
        const std::uint64_t now = platform::MonotonicMs();
        if (now >= deadline) {
            result = Timeout;
            break;
        }
        context.timeoutMs = static_cast<std::uint32_t>(deadline - now);
        std::uint32_t more = 0;
        result = ReceiveBytes(context, buffer + count, n - count, &more);
        count += more < n - count ? more : n - count;
    }
    *received = count;
    return result;
}

}  // namespace

Exchange::Exchange(std::int32_t port, std::int32_t deviceSelector) {
    context_ = CurrentLinkContext();
    if (context_ == nullptr) {
        openResult_ = kNoContextCode;
        return;
    }
    openResult_ = OpenLink(*context_, port, deviceSelector);
}

Exchange::~Exchange() {
    if (context_ == nullptr) return;
    if (progressStarted_) ProgressClose(*context_, &windows_);
    // Harmless when the open failed: a failed open leaves no handle behind.
    CloseLink(*context_);
}

void Exchange::SetTimeout(std::uint32_t ms) {
    if (context_ != nullptr) SetLinkTimeout(*context_, ms);
}

ResultCode Exchange::Send(const void* data, std::uint32_t n, OnFailure onFailure) {
    if (Failed()) return openResult_;
    std::uint32_t moved = 0;
    const ResultCode sent = SendBytes(*context_, static_cast<const std::uint8_t*>(data), n, &moved);
    return Outcome(sent, onFailure);
}

ResultCode Exchange::Send(std::initializer_list<std::uint8_t> bytes, OnFailure onFailure) {
    return Send(bytes.begin(), static_cast<std::uint32_t>(bytes.size()), onFailure);
}

ResultCode Exchange::Receive(void* buffer, std::uint32_t n, OnFailure onFailure,
                             std::uint32_t* moved) {
    std::uint32_t received = 0;
    ResultCode result = openResult_;
    if (!Failed()) {
        result = Outcome(
            ReceiveWithinOneWait(*context_, static_cast<std::uint8_t*>(buffer), n, &received),
            onFailure);
    }
    if (moved != nullptr) *moved = received;
    return result;
}

ResultCode Exchange::ReceiveOnce(void* buffer, std::uint32_t n, OnFailure onFailure,
                                 std::uint32_t* moved) {
    std::uint32_t received = 0;
    ResultCode result = openResult_;
    if (!Failed()) {
        result = Outcome(ReceiveBytes(*context_, static_cast<std::uint8_t*>(buffer), n, &received),
                         onFailure);
    }
    *moved = received;
    return result;
}

ResultCode Exchange::ReceiveHead(std::uint8_t letter, std::uint8_t* head, std::uint32_t n,
                                 OnFailure onFailure) {
    if (const ResultCode r = Receive(head, n, onFailure); r != Ok) return r;
    return head[0] == letter ? Ok : ProtocolError;
}

ResultCode Exchange::ExpectEcho(std::uint8_t letter, OnFailure onFailure) {
    std::uint8_t echo = 0;
    return ReceiveHead(letter, &echo, 1, onFailure);
}

ResultCode Exchange::ExpectAck(OnFailure onFailure) {
    std::uint8_t ack = 0;
    return ReceiveHead(kAck, &ack, 1, onFailure);
}

void Exchange::StartProgress(const char* caption) {
    if (Failed()) return;
    ProgressStart(*context_, &windows_, caption);
    progressStarted_ = true;
    greatestPercent_ = 0;
}

void Exchange::ReportProgress(std::uint64_t done, std::uint64_t total) {
    if (!progressStarted_ || total == 0) return;
    // Exact integer share; 64 bits keep done * 100 from overflowing for any 32-bit length.
    const auto percent = static_cast<std::int32_t>(done * 100 / total);
    if (percent <= greatestPercent_) return;
    greatestPercent_ = percent;
    ProgressUpdate(*context_, windows_, percent);
}

}  // namespace termlink
