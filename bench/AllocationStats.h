// Memory statistics for the benchmarks: the allocator's bytes in use (glibc's mallinfo2) and
// the peak of the bytes held through operator new while counting.
#pragma once

#include <cstddef>

namespace DiredozBench {

/// Bytes the allocator hands out now: small blocks in every arena plus mapped blocks.
std::size_t AllocatedBytes();

/// Starts counting the bytes taken and given back through operator new (by this program and
/// every library it loads) from zero; the timing runs leave counting off.
void StartCounting();
/// Stops counting; answers the peak of the bytes held above the start since StartCounting.
long long StopCounting();

}  // namespace DiredozBench
