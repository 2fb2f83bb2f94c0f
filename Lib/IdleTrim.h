#pragma once
// What the program frees lies between the blocks it still holds, and stays resident until
// the heap is told to give it back. Work that frees much (background checks, indexes
// dropped after a while, documents closed) asks for a trim; it runs once the requests
// have stopped for a while, on the application's thread, so that a burst of work costs
// one trim at its end.

namespace TE {
namespace Base {

// How long after the last request the heap is trimmed.
constexpr int kIdleTrimDelayMs = 2000;

// Asks for a trim of the heap delayMs after the last request. Safe from any thread;
// without an application object the heap is trimmed at once.
void TrimHeapWhenIdle(int delayMs = kIdleTrimDelayMs);

} // namespace Base
} // namespace TE
