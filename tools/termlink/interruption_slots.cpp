#include "interruption_slots.h"

#include <atomic>

#include "interruption.h"

namespace termlink::cli {
namespace {

// A command has an output file and at most one intermediate file; the dock has one part file
// for each terminal it serves, at most 256.
constexpr int kPartFileSlots = 260;
std::atomic<const char*> partFiles[kPartFileSlots] = {};
// Set while a DeferredInterruption lives; the first interruption takes it.
std::atomic<std::atomic<bool>*> deferredTo{nullptr};

}  // namespace

bool PassToDeferral() {
    if (std::atomic<bool>* requested = deferredTo.exchange(nullptr)) {
        requested->store(true);
        return true;
    }
    return false;
}

void RemovePartFiles(void (*removeFile)(const char* path), void (*removeFolder)(const char* path)) {
    for (auto& slot : partFiles) {
        if (const char* path = slot.load()) {
            removeFile(path);
        }
    }
    for (auto& slot : partFiles) {
        if (const char* path = slot.load()) {
            removeFolder(path);
        }
    }
}

DeferredInterruption::DeferredInterruption(std::atomic<bool>& requested) {
    deferredTo.store(&requested);
}

DeferredInterruption::~DeferredInterruption() { deferredTo.store(nullptr); }

PartFileGuard::PartFileGuard(const char* path) : path_(path) {
    for (auto& slot : partFiles) {
        const char* empty = nullptr;
        if (slot.compare_exchange_strong(empty, path)) {
            return;
        }
    }
}

PartFileGuard::~PartFileGuard() {
    for (auto& slot : partFiles) {
        const char* mine = path_;
        slot.compare_exchange_strong(mine, nullptr);
    }
}

}  // namespace termlink::cli
