// Scene warnings on standard error. The lines of a file are read through the
// DOS file layer, as LoadScene reads them, so that the checker sees the text
// the program would hold.
#include "program/scene_diagnostics.h"

#include <sched.h>

#include <initializer_list>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/escaped_text.h"
#include "platform/small_threads.h"
#include "program/scene_argument.h"
#include "scene/scene_check.h"
#include "scene/scene_load.h"

namespace program {
namespace {

namespace fs = std::filesystem;

// The file as the checker takes it, or nothing when it cannot be opened. The
// lines past 256 are only looked at, never kept, so a file of any length
// reads in little memory.
std::optional<scene::SceneFileLines> ReadSceneFile(platform::HostDosFiles& files,
                                                   std::string_view name) {
  if (!files.OpenForReading(name)) return std::nullopt;
  scene::SceneFileLines file;
  for (int number = 1; !files.AtEnd(); ++number) {
    std::string line = files.ReadLine();
    if (number <= scene::kSceneLines) {
      file.lines.push_back(std::move(line));
      file.lengths.push_back(files.LastLineLength());
    } else if (line.find_first_not_of(' ') != std::string::npos) {
      file.lastTextLine = number;
    }
  }
  files.CloseFile();
  return file;
}

scene::SceneText TextOf(const std::vector<std::string>& lines) {
  scene::SceneText text;
  for (std::size_t i = 0; i < lines.size() && i < scene::kSceneLines; ++i) {
    text.SetLine(static_cast<int>(i), lines[i]);
  }
  return text;
}

void Print(std::FILE* out, std::string_view label,
           const std::vector<scene::SceneWarning>& warnings) {
  for (const scene::SceneWarning& w : warnings) {
    std::fprintf(out, "%s\n", scene::FormatWarning(label, w).c_str());
  }
}

// FNV-1a over the 256 lines.
std::uint64_t HashText(const scene::SceneText& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const scene::SceneLine& line : text.lines) {
    for (const char c : line) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

// The names of the textures in `dirs` (the files NAME.bsv, any case), lower
// case, in order, for a texture name that is not found.
std::vector<std::string> TextureNames(std::initializer_list<fs::path> dirs) {
  std::set<std::string> names;
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (name.size() > 4 && name.ends_with(".bsv")) names.insert(name.substr(0, name.size() - 4));
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace

int CheckSceneFile(std::FILE* out, std::string_view file, const fs::path& dir,
                   const fs::path& dataDir, const scene::Camera& camera) {
  const std::string label = platform::EscapedText(file);
  const bool hostPath = file.find('/') != std::string_view::npos;
  const fs::path given(label);
  const fs::path folder = hostPath ? given.parent_path() : dir.empty() ? fs::path(".") : dir;
  const std::string name = hostPath ? given.filename().string() : label;
  // A name the file layer refuses outright is no name a render could open.
  if (name.empty() || platform::RefusedDosNameCharacter(name)) {
    std::fprintf(stderr, "retroray: %s\n",
                 name.empty() ? (label + ": not a file name").c_str()
                              : platform::EscapedText(DosNameFault(name)).c_str());
    return 2;
  }
  platform::HostDosFiles sceneFiles(folder, dataDir);
  const auto lines = ReadSceneFile(sceneFiles, name);
  if (!lines) {
    std::error_code ec;
    const auto path = sceneFiles.HostPath(name);
    const bool there = path && fs::exists(*path, ec);
    std::fprintf(stderr, "retroray: %s: %s\n", label.c_str(),
                 there ? "cannot read the file (not an ordinary file)" : "no such file");
    return 2;
  }
  platform::HostDosFiles textureFiles(dir.empty() ? folder : dir, dataDir);
  int status = 0;
  // Too long, or a blank: a render would not open it by this name.
  if (const std::string fault = DosNameFault(name); !fault.empty()) {
    if (out)
      std::fprintf(out, "%s: warning: %s\n", label.c_str(), platform::EscapedText(fault).c_str());
    status = 1;
  }
  if (lines->lines.empty()) {
    if (out)
      std::fprintf(out, "%s: warning: the file is empty: nothing is loaded\n", label.c_str());
    return 1;
  }
  const scene::CheckContext context{
      [&](std::string_view fileName) { return textureFiles.CanReadBytes(fileName); },
      TextureNames({dir.empty() ? folder : dir, dataDir}), camera};
  const auto warnings = scene::CheckSceneLines(*lines, context);
  if (out) Print(out, label, warnings);
  return warnings.empty() ? status : 1;
}

SceneDiagnostics::SceneDiagnostics(std::FILE* out, const fs::path& dir, const fs::path& dataDir,
                                   std::optional<scene::Camera> camera)
    : out_(out), dir_(dir), dataDir_(dataDir), files_(dir, dataDir), camera_(camera) {}

SceneDiagnostics::~SceneDiagnostics() {
  AwaitStartScene();
  if (startSceneJoinable_) pthread_join(startScene_, nullptr);
}

scene::CheckContext SceneDiagnostics::Context() {
  // The folders are read at the first check (on the start scene's thread, as
  // start-up goes on), not as the run is set up.
  if (!textureNames_) textureNames_ = TextureNames({dir_, dataDir_});
  return {[this](std::string_view fileName) { return files_.CanReadBytes(fileName); },
          *textureNames_, camera_};
}

std::string SceneDiagnostics::Label(std::string_view dosName) const {
  if (dosName.empty()) return "scene text";
  const auto path = files_.HostPath(dosName);
  if (!path) return std::string(dosName);
  // Shortened against the working folder; as it stands when there is none
  // (a folder deleted under the running program). The working folder is
  // asked for first: the library's own lookup inside proximate throws.
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  if (ec) return path->string();
  const fs::path relative = fs::proximate(*path, here, ec);
  return (ec || relative.empty() ? *path : relative).string();
}

bool SceneDiagnostics::FirstTime(const scene::SceneText& text) {
  return reported_.insert(HashText(text)).second;
}

// The label (the folders and the working directory asked for) only for a
// scene that has something to say, as most have not.
bool SceneDiagnostics::ReportUnloadedStartScene(std::string_view name) {
  if (name.empty()) return true;
  if (name.size() > scene::kMaxFileNameLength) {
    std::fprintf(out_,
                 "%s: warning: a scene file name longer than %zu characters is not loaded: "
                 "the scene is empty\n",
                 Label(name).c_str(), scene::kMaxFileNameLength);
    return true;
  }
  // Looked at as LoadScene looks: opened for its size alone.
  const bool there = files_.OpenForBytes(name);
  const bool content = there && files_.FileSize() > 0;
  files_.CloseFile();
  if (content) return false;
  // A name that reaches a folder, a FIFO or a device is there, but no file
  // the load will read.
  std::error_code ec;
  const auto path = files_.HostPath(name);
  const bool reached = !there && path && fs::exists(*path, ec);
  std::fprintf(out_, "%s: warning: scene file %s: the scene is empty\n", Label(name).c_str(),
               there     ? "is empty"
               : reached ? "is not an ordinary file"
                         : "not found");
  return true;
}

void SceneDiagnostics::ReportStartScene(std::string_view name) {
  if (!ReportUnloadedStartScene(name)) ReportStartSceneLines(name);
}

void SceneDiagnostics::ReportStartSceneLines(std::string_view name) {
  const auto lines = ReadSceneFile(files_, name);
  if (!lines || lines->lines.empty()) {
    // Sized but not opened for reading: there, but not this user's to read.
    std::fprintf(out_, "%s: warning: scene file %s: the scene is empty\n", Label(name).c_str(),
                 lines ? "is empty" : "cannot be read");
    return;
  }
  FirstTime(TextOf(lines->lines));
  const auto warnings = scene::CheckSceneLines(*lines, Context());
  if (!warnings.empty()) Print(out_, Label(name), warnings);
}

void SceneDiagnostics::ReportStartSceneAside(std::string name) {
  AwaitStartScene();
  if (startSceneJoinable_) pthread_join(startScene_, nullptr);
  startSceneJoinable_ = false;
  // Start-up deletes an empty scene file as it loads it, which may well be
  // before a thread of its own has looked: a file that is empty or missing
  // (or a name too long to load) is told of here, before the load, and only
  // a file with lines to check is read aside.
  if (ReportUnloadedStartScene(name)) return;
  startSceneName_ = std::move(name);
  startSceneDone_.store(false, std::memory_order_relaxed);
  const auto report = [](void* self) -> void* {
    auto& d = *static_cast<SceneDiagnostics*>(self);
    // A new thread may take its parent's core at first: start-up goes on
    // while the system finds this one another.
    sched_yield();
    d.ReportStartSceneLines(d.startSceneName_);
    // Waited for here, rather than for the thread's end, which takes the
    // system a while longer.
    d.startSceneDone_.store(true, std::memory_order_release);
    d.startSceneDone_.notify_all();
    return nullptr;
  };
  startSceneJoinable_ = platform::StartThread(report, this, &startScene_);
  if (!startSceneJoinable_) {
    ReportStartSceneLines(startSceneName_);  // no thread to be had: here and now
    startSceneDone_.store(true, std::memory_order_relaxed);
  }
}

void SceneDiagnostics::AwaitStartScene() {
  for (bool done = startSceneDone_.load(std::memory_order_acquire); !done;
       done = startSceneDone_.load(std::memory_order_acquire)) {
    startSceneDone_.wait(false, std::memory_order_acquire);
  }
}

void SceneDiagnostics::ReportText(const scene::SceneText& text, std::string_view sceneFileName) {
  AwaitStartScene();
  if (!FirstTime(text)) return;
  const auto warnings = scene::CheckSceneText(text, Context());
  if (!warnings.empty()) Print(out_, Label(sceneFileName), warnings);
}

}  // namespace program
