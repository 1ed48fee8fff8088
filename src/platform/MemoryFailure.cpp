// A run that finds no memory, the same on every host: never an abort. The
// new handler gives back a reserve kept for this moment, so that what
// follows can still allocate a little: the temporary files of the run are
// removed (as for a fatal signal; a pair being replaced is settled by the
// next run, as after a kill), "Not enough memory" is said as a failure of
// the run, the console flushed, and the process ends with status 1. And
// large blocks go back to the system when freed.
#include <cstdlib>
#include <new>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "report/Complaints.h"
#include "platform/HiddenFiles.h"
#include "platform/HostFiles.h"
#include "platform/RunHost.h"

namespace {

constexpr std::size_t kReserve = 256 * 1024;
char* reserve = nullptr;

[[noreturn]] void OnMemoryRunOut() {
  std::set_new_handler(nullptr);  // a second failure meanwhile: no handler, and the reserve is gone
  delete[] reserve;
  reserve = nullptr;
  RemoveRememberedTemporaries();
  ReportFailure("Not enough memory");
  ConsoleFlush();
  std::_Exit(1);
}

}  // namespace

// Also: a large block (the tables of the directory index, the lists of
// sources) is taken from the system by itself and given back when freed.
// The C library would otherwise raise its threshold for that with every
// such block freed, and keep the next ones in its heap, resident after
// they are freed: 5 MB more at the peak of a run of 100,000 sources.
void EndRunWhenMemoryRunsOut() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  if (reserve == nullptr) reserve = new (std::nothrow) char[kReserve];
  std::set_new_handler(OnMemoryRunOut);
}

void FailAllocation() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}
