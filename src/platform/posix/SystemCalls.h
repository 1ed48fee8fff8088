// The seam between the POSIX host layer and the system: every system call that the
// host layer makes on files and directories goes through one of these
// functions, so that a test can make any of them fail (or stop the process
// at a chosen call) without touching the file system.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

enum class SystemCall {
  Open,
  Read,
  Write,
  Seek,
  Close,
  Stat,           // stat and lstat
  FileStat,       // fstat
  OpenDirectory,  // opendir
  ReadDirectory,  // readdir
  Unlink,
  Rename,
  Sync,           // fsync
  ChangeMode,     // fchmod
  MakeTemporary,  // the exclusive creation of a new temporary file
  Link,           // link (never following a symbolic link)
  ChangeOwner,    // fchown
  SyncDirectory,  // fsync of a directory, by its path
  Lock,           // flock
};

// A test's hook, called before each system call with the call and the path
// it concerns (empty for a call on an open file or directory). It returns 0
// to let the call be made, or an errno value: the call then fails with that
// error and is not made.
using SystemCallFault = int (*)(SystemCall call, const char* path);

// Installs a hook; null removes it. Returns the hook installed before.
SystemCallFault SetSystemCallFault(SystemCallFault fault);

int SysOpen(const char* path, int flags, mode_t mode = 0);
ssize_t SysRead(int fd, void* buffer, std::size_t size);
ssize_t SysWrite(int fd, const void* data, std::size_t size);
off_t SysSeek(int fd, off_t offset, int whence);
int SysClose(int fd);
int SysStat(const char* path, struct stat* info);
int SysLstat(const char* path, struct stat* info);
int SysFstat(int fd, struct stat* info);
DIR* SysOpenDirectory(const char* path);
dirent* SysReadDirectory(DIR* directory);  // null at the end or on a fault
int SysCloseDirectory(DIR* directory);
int SysUnlink(const char* path);
int SysRename(const char* from, const char* to);
int SysSync(int fd);
int SysChangeMode(int fd, mode_t mode);
// Creates a new file at path for reading and writing, exclusively (never an
// existing file, nor through a link), mode 0600, with O_CLOEXEC: mkstemp's
// creation for a name chosen beforehand.
int SysMakeTemporary(const char* path);
int SysLink(const char* from, const char* to);  // a link to a link is a link to the link itself
int SysChangeOwner(int fd, uid_t owner, gid_t group);
int SysSyncDirectory(const char* path);  // opens the directory, flushes it to disk, closes it
int SysLock(int fd, int operation);     // flock: LOCK_EX, LOCK_SH, LOCK_UN, with LOCK_NB
