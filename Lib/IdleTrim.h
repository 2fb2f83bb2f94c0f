#pragma once
// What the program frees lies between the blocks it still holds, and stays resident until
// the heap is told to give it back. Work that frees much late (indexes dropped after a
// while unused) asks for a trim; it runs a moment later on the application's thread, and
// the requests that come before it are served by the same trim.

namespace TE {
namespace Base {

// How long after a request the heap is trimmed.
constexpr int kIdleTrimDelayMs = 1000;

// Asks for a trim of the heap delayMs from now, unless one is already due. Safe from any
// thread; without an application object the heap is trimmed at once.
void TrimHeapWhenIdle(int delayMs = kIdleTrimDelayMs);

} // namespace Base
} // namespace TE
