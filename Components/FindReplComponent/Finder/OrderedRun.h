#pragma once
// Work on a stream of items spread over helper threads, with the results handed on in the
// order of the items.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <climits>
#include <cstdint>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace TE {
namespace Find {

namespace OrderedRunDetail {
// Sleeps while word holds seen (at once back when it does not); may wake for no reason.
inline void WaitWhile(std::atomic<uint32_t> &word, uint32_t seen)
{
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain word");
    ::syscall(SYS_futex,
              reinterpret_cast<uint32_t *>(&word),
              FUTEX_WAIT_PRIVATE,
              seen,
              nullptr,
              nullptr,
              0);
}
// Wakes at most count threads asleep on word.
inline void Wake(std::atomic<uint32_t> &word, int count)
{
    ::syscall(SYS_futex,
              reinterpret_cast<uint32_t *>(&word),
              FUTEX_WAKE_PRIVATE,
              count,
              nullptr,
              nullptr,
              0);
}
} // namespace OrderedRunDetail

// One thread takes items from produce (bool(Item &), false once there are none), helpers
// turn each into a Result with work (Result(const Item &)), and consume
// (bool(Item &, Result &), false to end early) gets them on the calling thread in the order
// produce gave them. At most window items are taken ahead of consume. The first exception of
// any of them ends the run and is thrown again here once the threads have ended.
//
// weigh (size_t(const Result &)) tells what a result holds in bytes: helpers take no new
// item while the results waiting for consume weigh more than budget, unless consume waits
// for that very item.
template <class Item, class Result, class Produce, class Work, class Consume, class Weigh>
void RunInOrder(int helperCount, size_t window, Produce produce, Work work, Consume consume, Weigh weigh,
                size_t budget)
{
    struct SSlot
    {
        Item item;
        Result result;
        size_t weight = 0;
        std::atomic<bool> done{false};
    };
    // Items are taken a few at a time outside the guard.
    constexpr size_t kTakeAtOnce = 8;
    constexpr size_t kClaimAtOnce = 4;
    if (window < kTakeAtOnce * 2)
        window = kTakeAtOnce * 2;
    // The ring's slots are made as the producer first reaches them: a short run touches no
    // more of it than it uses.
    struct SRing
    {
        SSlot *slots = nullptr;
        size_t made = 0;
        explicit SRing(size_t size)
            : slots(static_cast<SSlot *>(::operator new(size * sizeof(SSlot))))
        {
        }
        ~SRing()
        {
            for (size_t i = 0; i < made; ++i)
                slots[i].~SSlot();
            ::operator delete(slots);
        }
        SSlot &operator[](size_t index) { return slots[index]; }
    } ring(window);
    // The producer fills the ring, and once it is full waits for half of it to be free, so
    // that it is woken seldom.
    const size_t roomNeeded = window / 2;
    // The counters move without the guard; the producer and consume sleep under it, and
    // whoever changes what they wait for wakes them under the guard, so that no wake-up falls
    // between a test and its sleep.
    std::mutex guard;
    std::condition_variable room;  // the producer waits for room in the ring
    std::condition_variable ready; // consume waits for the next item's result
    // Helpers wait for items on a word that every change they wait for moves on: a helper
    // reads it, tests, and sleeps only while it has not moved, so that no wake-up falls between
    // its test and its sleep, and nobody takes a guard to wake it.
    std::atomic<uint32_t> itemsMoved{0};
    std::atomic<size_t> produced{0}; // items in the ring so far
    std::atomic<size_t> claimed{0};  // items handed to helpers
    std::atomic<size_t> consumed{0}; // results handed to consume
    std::atomic<size_t> waiting{0};  // the weight of results done and not yet consumed
    std::atomic<bool> produceOver{false};
    std::atomic<bool> quit{false};
    std::atomic<bool> producerWaits{false};
    std::atomic<bool> consumerWaits{false};
    std::atomic<int> idleHelpers{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure; // the first error of the producer or a helper, under the guard
    auto fail = [&](std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(guard);
        if (!failure)
            failure = error;
        failed = true;
        ready.notify_one();
    };
    const int helpers = helperCount < 1 ? 1 : helperCount;
    // Wakes count helpers asleep (all of them for a count of the helpers or more). A helper
    // counts itself idle before it tests: one that tested before what it waits for changed is
    // counted here, and the word has moved once it reads it again.
    auto wakeAll = [&] {
        ++itemsMoved;
        OrderedRunDetail::Wake(itemsMoved, INT_MAX);
    };
    auto wakeHelpers = [&](size_t count) {
        const int idle = idleHelpers.load();
        if (idle == 0)
            return;
        ++itemsMoved;
        const bool all = count >= static_cast<size_t>(idle);
        OrderedRunDetail::Wake(itemsMoved, all ? INT_MAX : static_cast<int>(count));
    };
    // Waking a helper costs more than reading a file's name: while the helpers keep up with
    // the walk, the producer wakes one once a few claims are waiting (or at once when consume
    // waits, or no helper is awake), and each helper woken wakes the next while items are left.
    constexpr size_t kWakeBacklog = kClaimAtOnce * 4;

    // Helpers are started by the producer while more items wait than those started take at
    // once: a short run starts few of them. It alone adds to the list, which is read once it
    // has ended.
    std::vector<std::thread> helperThreads;
    std::function<void()> helperLoop;
    auto startHelpers = [&] {
        while (static_cast<int>(helperThreads.size()) < helpers) {
            const size_t unclaimed = produced.load() - claimed.load();
            if (unclaimed <= helperThreads.size() * kClaimAtOnce)
                return;
            try {
                helperThreads.emplace_back(helperLoop);
            } catch (...) {
                // Without a helper the run cannot go on; with some, it goes on with them.
                if (helperThreads.empty())
                    fail(std::current_exception());
                return;
            }
        }
    };

    auto producer = [&] {
        std::vector<Item> taken;
        Item item;
        for (bool more = true; more;) {
            if (produced.load() + kTakeAtOnce > consumed.load() + window) {
                std::unique_lock<std::mutex> lock(guard);
                producerWaits = true;
                room.wait(lock, [&] { return quit || produced.load() + roomNeeded <= consumed.load() + window; });
                producerWaits = false;
            }
            if (quit)
                return;
            taken.clear();
            try {
                while (taken.size() < kTakeAtOnce && (more = produce(item)))
                    taken.push_back(std::move(item));
            } catch (...) {
                // Production ends here; the error reaches the caller.
                fail(std::current_exception());
                more = false;
            }
            // Only the producer writes these slots until it counts them in.
            size_t next = produced.load();
            for (Item &one : taken) {
                if (next < window && next == ring.made) {
                    new (&ring.slots[next]) SSlot();
                    ++ring.made;
                }
                SSlot &slot = ring[next++ % window];
                slot.item = std::move(one);
                slot.done.store(false, std::memory_order_relaxed);
            }
            produced = next;
            startHelpers();
            if (!more) {
                produceOver = true;
                wakeAll();
                std::lock_guard<std::mutex> lock(guard);
                ready.notify_one();
            } else if (next - claimed.load() >= kWakeBacklog || consumerWaits.load()
                       || idleHelpers.load() >= static_cast<int>(helperThreads.size())) {
                wakeHelpers(1);
            }
        }
    };
    // Takes the next few items when a helper may; false when there is none to take now.
    auto claim = [&](size_t &first, size_t &count) {
        size_t c = claimed.load();
        for (;;) {
            const size_t p = produced.load();
            if (quit || c >= p)
                return false;
            const bool underBudget = waiting.load() <= budget;
            if (!underBudget && c != consumed.load())
                return false;
            // A few items at once while there are many for every helper: fewer turns at the
            // shared counter.
            const size_t share = (p - c) / static_cast<size_t>(helpers * 2);
            count = underBudget ? std::max<size_t>(1, std::min(share, kClaimAtOnce)) : 1;
            if (claimed.compare_exchange_weak(c, c + count)) {
                first = c;
                return true;
            }
        }
    };
    helperLoop = [&] {
        for (;;) {
            size_t first = 0, count = 0;
            if (!claim(first, count)) {
                ++idleHelpers;
                bool got = false;
                for (;;) {
                    const uint32_t seen = itemsMoved.load();
                    if (quit || (got = claim(first, count))
                        || (produceOver && claimed.load() >= produced.load()))
                        break;
                    OrderedRunDetail::WaitWhile(itemsMoved, seen);
                }
                --idleHelpers;
                if (!got)
                    return;
            }
            if (produced.load() > claimed.load())
                wakeHelpers(1);
            for (size_t index = first; index < first + count; ++index) {
                SSlot &slot = ring[index % window];
                slot.weight = 0;
                try {
                    slot.result = work(static_cast<const Item &>(slot.item));
                    slot.weight = weigh(static_cast<const Result &>(slot.result));
                } catch (...) {
                    fail(std::current_exception());
                }
                if (slot.weight)
                    waiting += slot.weight;
                slot.done = true;
                if (consumerWaits.load() && consumed.load() == index) {
                    std::lock_guard<std::mutex> lock(guard);
                    ready.notify_one();
                }
            }
        }
    };

    std::thread producerThread(producer);
    try {
        for (size_t next = 0;; ++next) {
            SSlot &slot = ring[next % window];
            if (next >= produced.load() || !slot.done.load()) {
                // Nobody took the item consume waits for: a helper asleep takes it, whatever
                // the budget.
                if (claimed.load() <= next)
                    wakeHelpers(1);
                std::unique_lock<std::mutex> lock(guard);
                consumerWaits = true;
                ready.wait(lock, [&] {
                    return failed || (next < produced.load() && slot.done.load()) ||
                           (produceOver && next >= produced.load());
                });
                consumerWaits = false;
            }
            if (failed || next >= produced.load())
                break;
            const bool going = consume(slot.item, slot.result);
            // The slot is given back empty: what the result held is not kept for the ring's
            // next turn.
            slot.item = Item();
            slot.result = Result();
            slot.done = false;
            const size_t weight = slot.weight;
            // Helpers asleep over the budget are woken once the results weigh half of it,
            // not for every result taken.
            const bool underAgain = weight && waiting.fetch_sub(weight) > budget / 2 && waiting.load() <= budget / 2;
            consumed = next + 1;
            if (!going)
                break;
            if (producerWaits.load() && produced.load() + roomNeeded <= next + 1 + window) {
                std::lock_guard<std::mutex> lock(guard);
                room.notify_one();
            }
            if (underAgain)
                wakeHelpers(static_cast<size_t>(helpers));
        }
    } catch (...) {
        fail(std::current_exception());
    }
    {
        std::lock_guard<std::mutex> lock(guard);
        quit = true;
        room.notify_all();
    }
    wakeAll();
    producerThread.join();
    for (std::thread &thread : helperThreads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure);
}

template <class Item, class Result, class Produce, class Work, class Consume>
void RunInOrder(int helperCount, size_t window, Produce produce, Work work, Consume consume)
{
    RunInOrder<Item, Result>(helperCount, window, produce, work, consume, [](const Result &) { return size_t(0); },
                             size_t(0));
}

} // namespace Find
} // namespace TE
