// Whether this test program runs under AddressSanitizer, asked at run time:
// a sanitized build may link the tests' own code as a plain build compiled
// it, so the compiler's own answer would be the plain build's.
#pragma once

extern "C" void __asan_init() __attribute__((weak));

namespace test_support {

inline bool Sanitized() { return __asan_init != nullptr; }

}  // namespace test_support
