#include "engine/MemoryBudget.h"

#include <algorithm>

#include "engine/XSurface.h"

std::uint64_t MemoryBudget::defaultBytes() {
    return std::max<std::uint64_t>(XSurface::availableMemory() / 4, 256ull << 20);
}

void MemoryBudget::take(std::uint64_t bytes) {
    std::unique_lock<std::mutex> guard(lock_);
    // A job above the whole budget waits until it would be alone, then runs.
    freed_.wait(guard, [&] { return used_ == 0 || used_ + bytes <= total_; });
    used_ += bytes;
}

void MemoryBudget::give(std::uint64_t bytes) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        used_ -= std::min(used_, bytes);
    }
    freed_.notify_all();
}
