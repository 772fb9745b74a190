// What the page hears of the program's files: a written file closed whole is a
// save; a deletion only asks for the folder to be kept.
#include "frontend/web/saved_files.h"

#include <optional>

// The page's side (web_library.js).
extern "C" {
void retroray_files_changed(const char* savedPath);
}

namespace frontend {

// Opening another file drops what was being written (the file layer keeps the
// old file), so no save is reported for it.
bool SavedFiles::OpenForBytes(std::string_view name) {
  writing_.clear();
  return files_.OpenForBytes(name);
}

bool SavedFiles::OpenForReading(std::string_view name) {
  writing_.clear();
  return files_.OpenForReading(name);
}

void SavedFiles::OpenForReadingBytes(std::string_view name) {
  writing_.clear();
  files_.OpenForReadingBytes(name);
}

void SavedFiles::DeleteFile(std::string_view name) {
  files_.DeleteFile(name);
  retroray_files_changed(nullptr);
}

bool SavedFiles::OpenForWriting(std::string_view name) {
  writing_.clear();
  const bool open = files_.OpenForWriting(name);
  if (open) {
    const std::optional<std::filesystem::path> path = files_.HostPath(name);
    if (path) writing_ = path->string();
    writeFailed_ = false;
  }
  return open;
}

bool SavedFiles::WriteLine(std::string_view text) {
  const bool written = files_.WriteLine(text);
  if (!written) writeFailed_ = true;
  return written;
}

bool SavedFiles::CloseFile() {
  const bool closed = files_.CloseFile();
  if (writing_.empty()) return closed;
  // A file not written whole is no save to offer ("Not saved." is shown, the
  // old file stays); the folder is kept either way.
  const bool saved = closed && !writeFailed_;
  retroray_files_changed(saved ? writing_.c_str() : nullptr);
  writing_.clear();
  return closed;
}

}  // namespace frontend
