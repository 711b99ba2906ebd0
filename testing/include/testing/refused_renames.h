// Renames refused as a network folder, a full disk or another program
// refuses them, or a program killed at a rename: the shared library
// lumeno_refused_renames puts its own `rename` in front of the C library's.
// Linked into a test program, it is set with `refuseRenames`; preloaded
// into a started program (LD_PRELOAD, with ASan's link-order check off),
// with the variable kRefusedRenamesVariable = "<suffix>:<errno>", where
// errno 0 kills the program at the rename instead.  A rename whose source
// ends in the suffix fails with that errno; every other rename is made.
#pragma once

namespace lumeno::testing {

inline constexpr const char kRefusedRenamesVariable[] = "LUMENO_REFUSED_RENAMES";

}  // namespace lumeno::testing

// An empty suffix refuses nothing.  Not thread-safe against renames under
// way: set it while no rename of the suffix can run.
extern "C" void lumenoRefuseRenames(const char* suffix, int error);
