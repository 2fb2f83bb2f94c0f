#pragma once
// Work on a stream of items spread over helper threads, with the results handed on in the
// order of the items.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace TE {
namespace Find {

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
        bool done = false;
    };
    // Items are taken a few at a time outside the guard.
    constexpr size_t kTakeAtOnce = 8;
    constexpr size_t kClaimAtOnce = 4;
    if (window < kTakeAtOnce * 2)
        window = kTakeAtOnce * 2;
    std::vector<SSlot> ring(window);
    // The producer waits for half the ring to be free, so that it is woken seldom.
    const size_t roomNeeded = window / 2;
    std::mutex guard;
    std::condition_variable room;  // the producer waits for room in the ring
    std::condition_variable items; // helpers wait for items
    std::condition_variable ready; // consume waits for the next item's result
    size_t produced = 0;           // items in the ring so far
    size_t claimed = 0;            // items handed to helpers
    size_t consumed = 0;           // results handed to consume
    bool produceOver = false;
    bool quit = false;
    bool producerWaits = false;
    int idleHelpers = 0;
    size_t waiting = 0;            // the weight of results done and not yet consumed
    bool consumerWaits = false;
    std::exception_ptr failure; // the first error of the producer or a helper

    auto producer = [&] {
        std::vector<Item> taken;
        Item item;
        for (bool more = true; more;) {
            {
                std::unique_lock<std::mutex> lock(guard);
                producerWaits = true;
                room.wait(lock, [&] { return quit || produced + roomNeeded <= consumed + window; });
                producerWaits = false;
                if (quit)
                    return;
            }
            taken.clear();
            try {
                while (taken.size() < kTakeAtOnce && (more = produce(item)))
                    taken.push_back(std::move(item));
            } catch (...) {
                // Production ends here; the error reaches the caller.
                std::lock_guard<std::mutex> lock(guard);
                if (!failure)
                    failure = std::current_exception();
                more = false;
            }
            std::lock_guard<std::mutex> lock(guard);
            for (Item &next : taken) {
                SSlot &slot = ring[produced++ % window];
                slot.item = std::move(next);
                slot.done = false;
            }
            produceOver = !more;
            // As many helpers as there are new items.
            if (produceOver || taken.size() >= static_cast<size_t>(idleHelpers))
                items.notify_all();
            else
                for (size_t i = 0; i < taken.size(); ++i)
                    items.notify_one();
            if (produceOver && consumerWaits)
                ready.notify_one();
        }
    };
    const int helpers = helperCount < 1 ? 1 : helperCount;
    auto helper = [&] {
        for (;;) {
            size_t first, count;
            {
                std::unique_lock<std::mutex> lock(guard);
                ++idleHelpers;
                items.wait(lock, [&] {
                    return quit || ((claimed < produced || produceOver) && (claimed == consumed || waiting <= budget));
                });
                --idleHelpers;
                if (quit || claimed >= produced)
                    return;
                // A few items at once while there are many for every helper: fewer turns at the
                // guard.
                first = claimed;
                const size_t share = (produced - claimed) / static_cast<size_t>(helpers * 2);
                count = waiting <= budget ? std::max<size_t>(1, std::min(share, kClaimAtOnce)) : 1;
                claimed += count;
            }
            // The slots stay this helper's until their results are consumed; the guard
            // hands them over when they are marked done.
            for (size_t index = first; index < first + count; ++index) {
                SSlot &slot = ring[index % window];
                slot.result = Result();
                slot.weight = 0;
                try {
                    slot.result = work(static_cast<const Item &>(slot.item));
                    slot.weight = weigh(static_cast<const Result &>(slot.result));
                } catch (...) {
                    std::lock_guard<std::mutex> lock(guard);
                    if (!failure)
                        failure = std::current_exception();
                }
                // The first of them as soon as it is ready, for the consumer may wait for it;
                // the others together.
                if (index == first || index + 1 == first + count) {
                    std::lock_guard<std::mutex> lock(guard);
                    for (size_t done = index == first ? first : first + 1; done <= index; ++done) {
                        SSlot &finished = ring[done % window];
                        waiting += finished.weight;
                        finished.done = true;
                    }
                    if (first <= consumed && consumed <= index && consumerWaits)
                        ready.notify_one();
                }
            }
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(producer);
    for (int i = 0; i < helpers; ++i)
        threads.emplace_back(helper);
    std::vector<SSlot> results;
    for (bool going = true; going;) {
        results.clear();
        {
            std::unique_lock<std::mutex> lock(guard);
            consumerWaits = true;
            ready.wait(lock, [&] {
                return (consumed < produced && ring[consumed % window].done) || (produceOver && consumed >= produced);
            });
            consumerWaits = false;
            // Every result that is ready in order, in one go.
            while (consumed < produced && ring[consumed % window].done) {
                SSlot &slot = ring[consumed++ % window];
                results.push_back(std::move(slot));
                slot.done = false;
            }
            if (producerWaits && produced + roomNeeded <= consumed + window)
                room.notify_one();
            // Helpers wait here only for results to be taken over the budget.
            if (idleHelpers && !results.empty() && waiting > budget)
                items.notify_all();
            if (failure)
                break;
        }
        if (results.empty())
            break;
        try {
            for (SSlot &slot : results) {
                if (!consume(slot.item, slot.result)) {
                    going = false;
                    break;
                }
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(guard);
            if (!failure)
                failure = std::current_exception();
            going = false;
        }
        // The results are handed on: their weight makes room for helpers again.
        size_t handed = 0;
        for (const SSlot &slot : results)
            handed += slot.weight;
        results.clear();
        {
            std::lock_guard<std::mutex> lock(guard);
            const bool over = waiting > budget;
            waiting -= handed;
            if (idleHelpers && over)
                items.notify_all();
        }
    }
    {
        std::lock_guard<std::mutex> lock(guard);
        quit = true;
        room.notify_all();
        items.notify_all();
    }
    for (std::thread &thread : threads)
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
