// A hint that memory about to be read at random should start coming into
// the cache now. It changes nothing but timing.
#pragma once

namespace halvane {

inline void prefetchRead(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

}  // namespace halvane
