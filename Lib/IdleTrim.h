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

// The heap's settings for the program, made before anything else runs; a setting the user
// made in the environment is kept.
// - Every thread that parses a copy of a document (background checks, project files)
//   would take a heap arena of its own, and what those parses leave between live blocks
//   stays resident in each: a few arenas shared by those threads hold tens of MB less.
// - What a thread's arena frees at its top goes back to the system only when it passes
//   the trim threshold (malloc_trim leaves the tops of those arenas alone), and by default
//   that threshold grows with the large blocks the program frees, up to 64 MiB: after the
//   background checks of a hundred documents the arenas kept 5 to 12 MiB, more or less
//   from run to run. The threshold is fixed instead; large blocks still come from the
//   heap, as they did once the threshold had grown.
void SetHeapPolicy();

} // namespace Base
} // namespace TE
