// Signals on a POSIX host: SIGXFSZ ignored, so that a write past a file-size
// limit fails and is reported instead of killing the run; SIGPIPE ignored, so
// that a console whose reader went away (velquist | head) only ends the
// console, never the compile; and on SIGINT, SIGTERM and SIGHUP the
// temporary files the run holds are removed before it dies by the same
// signal.
#include "platform/HiddenFiles.h"
#include "platform/RunHost.h"
#include "platform/posix/SystemCalls.h"

namespace {

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t FatalSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kFatalSignals) sigaddset(&set, signal);
  return set;
}

// Async-signal-safe: unlink, sigaction and raise only, through the table
// without the hook. The signal stays
// blocked while the handler runs, so the raise takes effect on return, with
// the default action: the process ends by this very signal.
void OnFatalSignal(int signal) {
  RemoveRememberedTemporaries();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  CallUnasked<Sys::sigaction>(signal, static_cast<const struct sigaction*>(&fallback),
                              static_cast<struct sigaction*>(nullptr));
  CallUnasked<Sys::raise>(signal);
}

sigset_t maskBeforeHolding;  // holds never nest: one pair is replaced at a time

}  // namespace

void HoldFatalSignals(bool hold) {
  if (!hold) {
    Call<Sys::sigprocmask>({}, SIG_SETMASK, static_cast<const sigset_t*>(&maskBeforeHolding),
                           static_cast<sigset_t*>(nullptr));
    return;
  }
  sigset_t set = FatalSignalSet();
  Call<Sys::sigprocmask>({}, SIG_BLOCK, static_cast<const sigset_t*>(&set), &maskBeforeHolding);
}

void InstallSignalHandling() {
  Call<Sys::signal>({}, SIGXFSZ, SIG_IGN);
  Call<Sys::signal>({}, SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_mask = FatalSignalSet();
  for (int fatal : kFatalSignals) {
    // A signal the run was started to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (Call<Sys::sigaction>({}, fatal, static_cast<const struct sigaction*>(nullptr), &current) == 0 &&
        current.sa_handler == SIG_IGN)
      continue;
    Call<Sys::sigaction>({}, fatal, static_cast<const struct sigaction*>(&action), static_cast<struct sigaction*>(nullptr));
  }
}
