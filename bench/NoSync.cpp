// Preloaded into velquist by the benchmarks (LD_PRELOAD) to make every flush
// to disk a no-op: the time that is left is the program's own work. A run with
// it keeps no durability promise; it only explains where time goes.
#include <unistd.h>

extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }
