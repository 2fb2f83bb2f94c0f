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
template <class Item, class Result, class Produce, class Work, class Consume>
void RunInOrder(int helperCount, size_t window, Produce produce, Work work, Consume consume)
{
    struct SSlot
    {
        Item item;
        Result result;
        bool done = false;
    };
    // Items are taken a few at a time outside the guard.
    constexpr size_t kTakeAtOnce = 8;
    if (window < kTakeAtOnce * 2)
        window = kTakeAtOnce * 2;
    std::vector<SSlot> ring(window);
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
    bool consumerWaits = false;
    std::exception_ptr failure; // the first error of the producer or a helper

    auto producer = [&] {
        std::vector<Item> taken;
        Item item;
        for (bool more = true; more;) {
            {
                std::unique_lock<std::mutex> lock(guard);
                producerWaits = true;
                room.wait(lock, [&] { return quit || produced + kTakeAtOnce <= consumed + window; });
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
            if (idleHelpers)
                items.notify_all();
            if (produceOver && consumerWaits)
                ready.notify_one();
        }
    };
    auto helper = [&] {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(guard);
                ++idleHelpers;
                items.wait(lock, [&] { return quit || claimed < produced || produceOver; });
                --idleHelpers;
                if (quit || claimed >= produced)
                    return;
                index = claimed++;
            }
            // The slot stays this helper's until its result is consumed.
            SSlot &slot = ring[index % window];
            Result result;
            try {
                result = work(static_cast<const Item &>(slot.item));
            } catch (...) {
                std::lock_guard<std::mutex> lock(guard);
                if (!failure)
                    failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(guard);
            slot.result = std::move(result);
            slot.done = true;
            if (index == consumed && consumerWaits)
                ready.notify_one();
        }
    };

    std::vector<std::thread> threads;
    threads.emplace_back(producer);
    for (int i = 0; i < (helperCount < 1 ? 1 : helperCount); ++i)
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
            if (producerWaits)
                room.notify_one();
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

} // namespace Find
} // namespace TE
