// What the layer decides from what stands at a name, the same on every host
// above the facts the host gives (LookAtName): whether
// something is there, whether a hidden file is one this user's runs made,
// whether an output's name can be replaced, what check mode foresees, and
// whether two paths lead to one file.
#include <string>

#include "platform/HostFiles.h"
#include "platform/OutputFile.h"

namespace {

// Why a commit could never replace what stands at a name: a directory, a
// file that is neither regular nor a link (a fifo, a device, a socket: no
// compiled file, so it is left alone), a read-only file (Windows, as DOS);
// empty when nothing is in the way.
std::string RefusalOf(const EntryFacts& facts) {
  if (facts.kind == EntryKind::Directory) return "Is a directory";
  if (facts.kind == EntryKind::Other) return "Not a regular file";
  if (facts.readOnly) return "Read-only file";
  return {};
}

// When root runs, a hidden file may also be owned by the owner of the
// regular file at companion, since a root run gives a replaced file's owner
// to its new file.
bool OwnedAsItsCompanion(const EntryFacts& facts, const std::string& companion) {
  if (!RunsAsRoot() || companion.empty()) return false;
  const EntryFacts other = LookAtName(companion, false, NameDetail::Owner);
  return other.kind == EntryKind::Regular && other.ownerId == facts.ownerId;
}

}  // namespace

Presence PresenceOf(const std::string& path) {
  switch (LookAtName(path).kind) {
    case EntryKind::Missing: return Presence::Absent;
    case EntryKind::Unknown: return Presence::Unknown;
    default: return Presence::Present;
  }
}

Trust TrustOf(const std::string& path, unsigned links, bool ownerAloneWrites, const std::string& companion) {
  const EntryFacts facts = LookAtName(path, false, NameDetail::Owner);
  switch (facts.kind) {
    case EntryKind::Missing: return Trust::Missing;
    case EntryKind::Unknown: return Trust::Unknown;
    case EntryKind::Link: return Trust::Link;
    case EntryKind::Regular: break;
    default: return Trust::NotRegular;
  }
  if (facts.owner == Owner::Other && !OwnedAsItsCompanion(facts, companion)) return Trust::OtherOwner;
  if (ownerAloneWrites && facts.othersMayWrite) return Trust::OthersMayWrite;
  if (links != 0 && facts.links != links) return Trust::OtherLinks;
  return Trust::Ours;
}

// Nothing there (or nothing to be seen) is a new file's name.
bool NameCanBeReplaced(OutputFile* file) {
  if (NameKnownAbsent(file->finalPath)) return true;
  const EntryFacts facts = LookAtName(file->finalPath);
  if (facts.kind == EntryKind::Missing || facts.kind == EntryKind::Unknown) return true;
  file->reason = RefusalOf(facts);
  return file->reason.empty() && NameCanBeTakenAway(file->finalPath);
}

std::string ForeseenWriteFailure(const std::string& hostPath) {
  const std::string refusal = RefusalOf(LookAtName(hostPath));
  return refusal.empty() ? NoNewFilesIn(DirectoryOf(hostPath)) : refusal;
}

bool SameFile(const char* dosPathA, const char* dosPathB) {
  const std::string a = HostPath(dosPathA), b = HostPath(dosPathB);
  if (a.empty() || b.empty()) return false;
  const EntryFacts first = LookAtName(a, true, NameDetail::Identity);
  const EntryFacts second = LookAtName(b, true, NameDetail::Identity);
  return first.identityKnown && second.identityKnown && first.identity == second.identity;
}
