// What the page hears of the program's files: a written file closed whole is a
// save; a deletion only asks for the folder to be kept. A save that would land
// outside the kept folder is refused, as the page could not keep it.
#include "frontend/web/saved_files.h"

#include <optional>

// The page's side (web_library.js).
extern "C" {
void retroray_files_changed(const char* savedPath);
void retroray_save_refused(const char* name);
}

namespace frontend {

// Opening another file drops what was being written (the file layer keeps the
// old file), so no save is reported for it.
bool SavedFiles::OpenForBytes(std::string_view name) {
  writing_.clear();
  readingLines_ = false;
  return files_.OpenForBytes(name);
}

bool SavedFiles::OpenForReading(std::string_view name) {
  writing_.clear();
  readingLines_ = files_.OpenForReading(name);
  return readingLines_;
}

void SavedFiles::OpenForReadingBytes(std::string_view name) {
  writing_.clear();
  readingLines_ = false;
  files_.OpenForReadingBytes(name);
}

void SavedFiles::DeleteFile(std::string_view name) {
  files_.DeleteFile(name);
  retroray_files_changed(nullptr);
}

bool SavedFiles::OpenForWriting(std::string_view name) {
  writing_.clear();
  readingLines_ = false;
  // Only the folder itself is kept: a name with a path into another folder
  // ("../up.scn", "sub/a.scn") would be gone at the next visit, so the save
  // is refused (the program says "Not saved.", the page says why).
  const std::optional<std::filesystem::path> path = files_.HostPath(name);
  if (path && path->lexically_normal().parent_path() != folder_) {
    files_.CloseFile();
    const std::string refused(name);
    retroray_save_refused(refused.c_str());
    return false;
  }
  const bool open = files_.OpenForWriting(name);
  if (open) {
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
  if (readingLines_) {
    readingLines_ = false;
    if (sceneFileDone) sceneFileDone();
  }
  if (writing_.empty()) return closed;
  // A file not written whole is no save to offer ("Not saved." is shown, the
  // old file stays); the folder is kept either way.
  const bool saved = closed && !writeFailed_;
  retroray_files_changed(saved ? writing_.c_str() : nullptr);
  writing_.clear();
  if (saved && sceneFileDone) sceneFileDone();
  return closed;
}

}  // namespace frontend
