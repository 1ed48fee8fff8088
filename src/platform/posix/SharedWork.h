// Internal to the POSIX host: a batch's work shared among a few threads of
// the run's own (FlushTogether.cpp), for the calls whose waits on the disk
// overlap when they are made side by side.
#pragma once

#include <cstddef>
#include <functional>

// Runs work(0) to work(count - 1), each once, on up to threads threads (this
// one among them), each taking the next; returns when all have ended. The
// threads start with every signal blocked, so that a signal is always taken
// by the run's own thread, whose holds (HoldFatalSignals) then cover it. A
// thread that cannot be started leaves its share to the others, and to this
// thread.
void ShareAmongThreads(std::size_t count, std::size_t threads, const std::function<void(std::size_t)>& work);
