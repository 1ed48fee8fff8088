// Console controls on a Windows host, the counterpart of POSIX's fatal
// signals: on Ctrl+C, Ctrl+Break, a closed console window, a logoff or a
// shutdown, the temporary files of the outputs being written are removed
// (after a pair being replaced is done), then the process ends as the
// system's own handler would end it. A process started with Ctrl+C ignored
// is never given it, so it stays ignored. Windows has no file-size limit,
// hence nothing like SIGXFSZ, and a closed pipe fails the write instead of
// ending the process (no SIGPIPE).
#include "platform/HiddenFiles.h"
#include "platform/OutputFile.h"
#include "platform/RunHost.h"
#include "platform/windows/WideNames.h"

namespace {

// The exit code of a process that the system ends by a console control.
constexpr UINT kControlExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// Runs on a thread of its own while the run's thread goes on.
BOOL WINAPI OnConsoleControl(DWORD control) {
  switch (control) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  HoldFatalSignals(true);  // never released: the process ends
  RemoveRememberedTemporaries();
  CallUnasked<Sys::TerminateProcess>(CallUnasked<Sys::GetCurrentProcess>(), kControlExit);
  return TRUE;
}

}  // namespace

void InstallSignalHandling() { Call<Sys::SetConsoleCtrlHandler>({}, &OnConsoleControl, TRUE); }
