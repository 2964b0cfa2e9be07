#pragma once

namespace common {

// A hint to the processor that memory will be read soon; it changes nothing else. On x86 the
// instruction is written out: GCC 12 silently drops __builtin_prefetch for addresses computed
// from a load and a scaled index, which are exactly the ones that matter here.
inline void Prefetch(const void* address)
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#elif defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

} // namespace common
