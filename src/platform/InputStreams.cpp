// Input streams, the same on every host: a source opened (OpenForReading),
// read through the line reader (InputLines.cpp) and closed. A source that is
// not there is skipped quietly; one that is there but cannot be read is
// named; another user's link to a file not theirs is passed over. An
// editor's unsaved source is served from memory instead.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "report/Complaints.h"
#include "platform/InputFile.h"
#include "platform/Platform.h"

namespace {

// The memory source being served, if any.
bool serving = false;
std::string servedPath;
const char* servedBytes = nullptr;
std::size_t servedSize = 0;
bool servedOutputsNowhere = true;  // an editor's check; false for standard input

// The record of the last source closed, kept for the next one opened: a
// run reads a source or two at a time, so opening one makes no record of
// its own. It is made afresh in place (its buffer goes back to the kept
// buffers and comes out again), so nothing of the last source stays.
InputFile* spareRecord = nullptr;

InputFile* NewInputRecord() {
  if (spareRecord == nullptr) return new InputFile;
  InputFile* file = spareRecord;
  spareRecord = nullptr;
  file->~InputFile();
  return new (file) InputFile;
}

void ReleaseInputRecord(InputFile* file) {
  if (spareRecord == nullptr) {
    spareRecord = file;
    return;
  }
  delete file;
}

}  // namespace

void BeginMemorySource(const char* dosPath, const char* bytes, std::size_t size, bool outputsNowhere) {
  serving = true;
  servedOutputsNowhere = outputsNowhere;
  servedPath = dosPath;
  servedBytes = bytes;
  servedSize = size;
}

void EndMemorySource() {
  serving = false;
  servedPath.clear();
  servedBytes = nullptr;
  servedSize = 0;
}

bool ServingMemorySource() { return serving && servedOutputsNowhere; }

bool ReadStandardInput(std::string& bytes) {
  char block[64 * 1024];
  for (;;) {
    const long long got = ReadHostFile(StandardHandle(StandardStream::Input), block, sizeof block);
    if (got < 0) {
      ComplainUnreadable("standard input", SystemFailureReason());
      return false;
    }
    if (got == 0) return true;
    bytes.append(block, static_cast<std::size_t>(got));
  }
}

long long ReadSourceBytes(InputFile* file, char* out, std::size_t size) {
  if (file->memory == nullptr) {
    if (file->sizeKnown && file->hostRead >= file->size) return 0;
    const long long got = ReadHostFile(file->host, out, size);
    if (got > 0) file->hostRead += static_cast<std::uint64_t>(got);
    return got;
  }
  std::size_t part = std::min(size, file->memorySize - file->memoryTaken);
  std::memcpy(out, file->memory + file->memoryTaken, part);
  file->memoryTaken += part;
  return static_cast<long long>(part);
}

InputFile* OpenInput(const char* dosPath, InputMode mode) {
  BeginSourceReports();
  if (serving) {
    if (servedPath != dosPath) return nullptr;  // nothing else is read
    InputFile* file = NewInputRecord();
    file->mode = mode;
    file->name = servedPath;
    file->memory = servedBytes == nullptr ? "" : servedBytes;
    file->memorySize = servedSize;
    NoteSourceFound();
    return file;
  }
  std::string host = HostPath(dosPath);
  if (host.empty()) return nullptr;
  OpenedFile facts;
  HostFile opened = OpenForReading(host, ReadPurpose::Source, facts);
  if (!facts.missing) NoteSourceFound();
  if (opened == kNoHostFile) {
    // Another user's link is passed over: its compiled files stay, and the
    // run goes on unfailed (--strict fails on it, as on any report).
    if (facts.reason == kForeignLinkReason) {
      ReportCaution("Passed over %s, %s", VisibleName(host).c_str(), kForeignLinkReason);
    } else if (!facts.missing) {
      ComplainUnreadable(host, facts.reason);
    }
    return nullptr;
  }
  InputFile* file = NewInputRecord();
  file->host = opened;
  file->mode = mode;
  file->name = std::move(host);
  file->size = facts.facts.size;
  file->sizeKnown = facts.sizeKnown;
  return file;
}

void CloseInput(InputFile* file) {
  if (file == nullptr) return;
  if (file->memory == nullptr) CloseHostFile(file->host);
  ReleaseInputRecord(file);
}
