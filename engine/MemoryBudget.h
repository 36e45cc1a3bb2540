// MemoryBudget: bytes shared by worker threads, so that jobs running at once do not together take more
// memory than the process should. A job takes its estimate before it starts and gives it back when it
// ends; one larger than the whole budget runs once nothing else holds any of it.
// Threading: any thread; take() blocks until the bytes are free.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t bytes) : total_(bytes) {}

    // The budget of batch exports: a quarter of the memory available when asked, at least 256 MiB.
    static std::uint64_t defaultBytes();

    void take(std::uint64_t bytes);
    void give(std::uint64_t bytes);

    // Holds bytes of the budget while it lives.
    class Share {
    public:
        Share(MemoryBudget& budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) { budget_.take(bytes_); }
        ~Share() { budget_.give(bytes_); }
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        MemoryBudget& budget_;
        std::uint64_t bytes_;
    };

private:
    std::mutex lock_;
    std::condition_variable freed_;
    std::uint64_t total_;
    std::uint64_t used_ = 0;
};
