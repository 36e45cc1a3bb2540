// The memory budget of worker threads: shares within it run together, a share waits until enough is
// given back, and one larger than the whole budget runs once it would be alone.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/MemoryBudget.h"

namespace {

TEST(MemoryBudget, AShareWaitsUntilEnoughIsGivenBack) {
    MemoryBudget budget(100);
    budget.take(60);
    budget.take(40);  // exactly the budget: no wait
    std::atomic<bool> taken{false};
    std::thread waiting([&] {
        budget.take(50);
        taken = true;
        budget.give(50);
    });
    budget.give(40);  // 60 held: 50 more would pass the budget
    EXPECT_FALSE(taken.load());
    budget.give(60);
    waiting.join();
    EXPECT_TRUE(taken.load());
}

TEST(MemoryBudget, AShareLargerThanTheBudgetRunsAlone) {
    MemoryBudget budget(100);
    {
        const MemoryBudget::Share big(budget, 500);  // nothing else held: runs at once
    }
    budget.take(10);
    std::atomic<bool> bigRan{false};
    std::thread waiting([&] {
        const MemoryBudget::Share big(budget, 500);
        bigRan = true;
    });
    EXPECT_FALSE(bigRan.load());
    budget.give(10);
    waiting.join();
    EXPECT_TRUE(bigRan.load());
}

}  // namespace
