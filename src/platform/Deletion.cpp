// Deleting files by name and by pattern, the same on every host: check mode
// deletes nothing, a file already gone is no fault, and a file that stays is
// named and fails the run; another user's file is passed over. Each host
// removes one name (RemoveEntry).
#include "report/Complaints.h"
#include "platform/HostFiles.h"
#include "platform/Platform.h"

namespace {

// A stale file of another user (in a shared home) is not this run's to
// delete: it is named once and left alone, and fails nothing. A root run
// tends the files of the home's user, so it deletes them as before.
bool OthersFile(const std::string& host) {
  if (RunsAsRoot() || LookAtName(host, false, NameDetail::Owner).owner != Owner::Other) return false;
  ReportCaution("Passed over %s, a file of another user: it is not deleted", VisibleName(host).c_str());
  return true;
}

bool RemoveHostFile(const std::string& host) {
  if (OthersFile(host)) return false;
  if (CheckMode()) {
    ReportDeletedFile(host);
    return true;
  }
  if (RemoveNoted(host)) {
    ReportDeletedFile(host);
    return true;
  }
  const std::string reason = SystemFailureReason();
  ReportFailure("Cannot delete %s%s%s", VisibleName(host).c_str(), reason.empty() ? "" : ": ", reason.c_str());
  return false;
}

}  // namespace

int DeleteMatching(const char* dosPattern) {
  HostLocation where = LocateHost(dosPattern);
  int deleted = 0;
  for (const std::string& name : FindFiles(dosPattern)) {
    if (RemoveHostFile(JoinHost(where.directory, name))) ++deleted;
  }
  return deleted;
}

bool DeleteFile(const char* dosPath) {
  std::string host = HostPath(dosPath);
  return !host.empty() && RemoveHostFile(host);
}
