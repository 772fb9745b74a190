// What the page hears of the program's files: a closed written file is a save,
// anything else that may have changed the folder only asks for it to be kept.
#include "frontend/web/saved_files.h"

#include <optional>

// The page's side (web_library.js).
extern "C" {
void retroray_files_changed(const char* savedPath);
}

namespace frontend {

bool SavedFiles::OpenForBytes(std::string_view name) {
  // Opening for bytes creates a missing file.
  changed_ = files_.OpenForBytes(name);
  return changed_;
}

void SavedFiles::DeleteFile(std::string_view name) {
  files_.DeleteFile(name);
  retroray_files_changed(nullptr);
}

bool SavedFiles::OpenForWriting(std::string_view name) {
  const bool open = files_.OpenForWriting(name);
  if (open) {
    const std::optional<std::filesystem::path> path = files_.HostPath(name);
    written_ = path ? path->string() : std::string();
    changed_ = true;
    writeFailed_ = false;
  }
  return open;
}

bool SavedFiles::WriteLine(std::string_view text) {
  const bool written = files_.WriteLine(text);
  if (!written) writeFailed_ = true;
  return written;
}

void SavedFiles::CloseFile() {
  files_.CloseFile();
  if (!changed_) return;
  changed_ = false;
  // A file whose writing failed is no save to offer ("Not saved." is shown).
  const bool saved = !written_.empty() && !writeFailed_;
  retroray_files_changed(saved ? written_.c_str() : nullptr);
  written_.clear();
}

}  // namespace frontend
