#pragma once
// The system's GL driver and SDL's video layer keep a few allocations until
// the process ends. Leak checking would report them at exit of every windowed
// sanitizer run, so calls into them are made inside this scope, which keeps
// the leak checker from counting what the current thread allocates there.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define ZIDI_HAS_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define ZIDI_HAS_LEAK_CHECKER 1
#endif
#endif

namespace Engine {

class DriverAllocations {
public:
#ifdef ZIDI_HAS_LEAK_CHECKER
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    // User-provided, so that a guard with nothing to do is not an unused variable.
    DriverAllocations() {}
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

}  // namespace Engine
