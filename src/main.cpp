// Entry point: reads the host options, sets up the emulated PC with its DOS
// files and the chosen front end, runs the program and returns its status.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/camera_path.h"
#include "display/display_state.h"
#include "display/turntable.h"
#include "frontend/common/frame_output.h"
#include "frontend/common/front_end.h"
#include "frontend/common/host_options.h"
#include "frontend/common/input_script.h"
#include "frontend/common/png_writer.h"
#include "frontend/common/progress_line.h"
#include "frontend/common/text_file.h"
#include "frontend/headless/headless_host.h"
#include "platform/emulated_pc.h"
#include "platform/end_signals.h"
#include "platform/escaped_text.h"
#include "platform/host_dos_files.h"
#include "platform/host_ordinary_file.h"
#include "platform/worker_threads.h"
#include "program/animation_run.h"
#include "program/program_run.h"
#include "program/program_state.h"
#include "program/scene_argument.h"
#include "program/scene_diagnostics.h"
#include "program/startup.h"
#include "scene/closest_word.h"
#ifdef RETRORAY_WITH_SDL
#include "frontend/sdl/window_host.h"
#endif

namespace {

// The host's command line takes the pictures the export makes.
static_assert(frontend::kMinPictureSide == display::kMinPictureSide &&
              frontend::kMaxPictureSide == display::kMaxPictureSide &&
              frontend::kMaxSamples == display::kMaxSamples &&
              frontend::kMaxFrameNumber == display::kMaxAnimationFrame);
static_assert(std::ranges::equal(frontend::kPictureDepths, display::kPictureDepths));

constexpr int kUsageError = 2;

// Names and words from the command line, a script or a file are in the
// message: escaped, so they cannot act on the terminal.
int Fail(const std::string& message) {
  std::fprintf(stderr, "retroray: %s\n", platform::EscapedText(message).c_str());
  return kUsageError;
}

// `data` beside the executable in the build tree, else the installed data
// folder, found from the executable's `bin` by the path the build installs it
// at (RETRORAY_DATA_FROM_BIN, `../share/retroray`).
std::filesystem::path DataFolder(const char* argv0) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) exe = std::filesystem::absolute(argv0, ec);
  const std::filesystem::path dir = exe.parent_path();
  if (std::filesystem::is_directory(dir / "data", ec)) return dir / "data";
  return (dir / RETRORAY_DATA_FROM_BIN).lexically_normal();
}

// The front end the options and this build ask for: headless when asked,
// else the window of this build.
frontend::OpenFrontEnd ChooseFrontEnd(const frontend::HostOptions& options) {
  if (options.headless) return frontend::HeadlessHost::Open;
#ifdef RETRORAY_WITH_SDL
  return frontend::WindowHost::Open;
#else
  return nullptr;
#endif
}

bool StderrIsTerminal() { return isatty(fileno(stderr)) == 1; }

// The camera a picture starts from: --camera's, else the origin looking along +z.
scene::Camera StartCamera(const frontend::HostOptions& options) {
  scene::Camera camera;
  if (options.camera) {
    const frontend::HostCamera& c = *options.camera;
    camera = scene::Camera{c.Xcam, c.Ycam, c.Zcam, c.Xang, c.Yang};
  }
  // A still looks at the point; a turntable turns about it.
  if (options.lookAt && !options.turntable) {
    const std::array<double, 3>& p = *options.lookAt;
    camera = display::LookingAt(camera, {p[0], p[1], p[2]});
  }
  return camera;
}

// --check: every file, the worst status of them.
int RunChecks(const frontend::HostOptions& options, const std::filesystem::path& dataDir) {
  int status = 0;
  for (const std::string& file : options.arguments) {
    status = std::max(
        status, program::CheckSceneFile(options.quiet ? nullptr : stderr, file,
                                        options.dir.value_or(""), dataDir, StartCamera(options)));
  }
  return status;
}

// The scene warnings of a run on standard error (none when quiet), starting
// with those of the scene named on the command line. A render without the
// editor builds the scene straight after start-up: with more than one thread
// the start scene is checked meanwhile. The editor's user (and an export's,
// which takes far longer anyway) is told at once.
struct RunWarnings {
  RunWarnings(const frontend::HostOptions& options, const std::filesystem::path& dir,
              const std::filesystem::path& dataDir) {
    if (options.quiet) return;
    const program::CommandLine line = program::ReadCommandTail(options.commandTail);
    // The batch render and the export take their picture from the start
    // camera; the editor's user moves it.
    std::optional<scene::Camera> camera;
    if (line.batch || options.exportFile) camera = StartCamera(options);
    diagnostics.emplace(stderr, dir, dataDir, camera);
    // The name as typed, so that the warnings show it so; the file layer
    // finds it without regard to case as start-up does.
    std::string name(program::SceneWord(options.commandTail));
    if (line.batch && !options.exportFile &&
        options.threads.value_or(program::DefaultThreads()) > 1) {
      diagnostics->ReportStartSceneAside(std::move(name));
    } else {
      diagnostics->ReportStartScene(name);
    }
  }
  // The start scene's warnings before any other word on standard error.
  void Await() {
    if (diagnostics) diagnostics->AwaitStartScene();
  }
  std::optional<program::SceneDiagnostics> diagnostics;
};

// What a run stands on, in the order it is made: the warnings first, so
// that the start scene's check begins before anything else; then the DOS
// files, and the emulated PC and the program's state over them (the set-up
// the web page's entry shares) with the options' command tail, threads and
// camera, its builds reported to the warnings.
struct RunMachine {
  RunMachine(const frontend::HostOptions& options, const std::filesystem::path& dir,
             const std::filesystem::path& dataDir)
      : warnings(options, dir, dataDir),
        files(dir, dataDir),
        run(files, options.commandTail, options.threads.value_or(program::DefaultThreads())),
        state(run.state) {
    state.startCamera = StartCamera(options);
    if (!warnings.diagnostics) return;
    state.sceneBuilt = [this](const scene::SceneText& text, std::string_view name) {
      warnings.diagnostics->ReportText(text, name);
    };
  }
  RunMachine(const RunMachine&) = delete;
  RunMachine& operator=(const RunMachine&) = delete;

  RunWarnings warnings;
  platform::HostDosFiles files;
  program::ProgramRun run;
  program::ProgramState& state;
};

// --export: the scene's picture straight into the PNG, row by row. A picture
// that could not be finished leaves the old file as it was.
int RunExport(const frontend::HostOptions& options, const std::filesystem::path& dir,
              const std::filesystem::path& dataDir) {
  const std::string_view scene = program::SceneWord(options.commandTail);
  if (scene.empty()) return Fail("--export needs a scene file");
  // An export of a scene that is not there would only be a black picture.
  if (!program::SceneFileExists(dir, scene)) {
    return Fail(std::string(scene) + ": no such scene file (looked in " + dir.string() + ")");
  }
  RunMachine machine(options, dir, dataDir);
  program::ProgramState& state = machine.state;

  const std::filesystem::path& path = *options.exportFile;
  std::string error;
  std::unique_ptr<frontend::PngFileWriter> png = frontend::PngFileWriter::Create(path, error);
  if (!png) return Fail(error);
  const bool showProgress = !options.quiet && StderrIsTerminal();
  frontend::ProgressLine progress(stderr, showProgress, "exporting");
  const int status = program::RunExport(
      state, {options.exportWidth, options.exportHeight, options.samples, options.depth},
      [&](const program::PictureRowSource& rows, const program::PictureWorkDone& workDone) {
        // Rows differ in cost: the time left is told from the work of the rows
        // done, measured only once the line is to show. The clock starts with
        // the first row, not when the first band of rows is in the file.
        const auto update = [&](int done) {
          if (progress.Due()) progress.Update(workDone(done));
        };
        progress.Start();
        progress.Update(0);
        return png->Write(options.exportWidth, options.exportHeight, options.depth == 48 ? 16 : 8,
                          rows, error, showProgress ? update : std::function<void(int)>{});
      });
  progress.Finish();
  if (status == 0) return 0;
  if (status == 1) return status;  // the file layer has said why
  return Fail(error);
}

// The files a run reads that no output of it may replace: the scene named
// on the command line, the script and the camera path.
class RunInputs {
 public:
  RunInputs(const frontend::HostOptions& options, const std::filesystem::path& dir,
            const std::filesystem::path& dataDir)
      : options_(options),
        scene_(program::ReadCommandTail(options.commandTail).sceneFileName),
        scenePath_(scene_.empty() ? std::nullopt
                                  : platform::HostDosFiles(dir, dataDir).HostPath(scene_)) {}

  // The output that is one of them, links followed and however the names
  // are spelt: the reason to refuse the run, or nothing.
  std::optional<std::string> Clash(const std::filesystem::path& output) const {
    if (output == "-") return std::nullopt;
    if (scenePath_ && platform::IsSameFile(output, *scenePath_)) {
      return output.string() + ": is the scene file " + scene_ + "; nothing written";
    }
    if (options_.script && platform::IsSameFile(output, *options_.script)) {
      return output.string() + ": is the script; nothing written";
    }
    if (options_.path && platform::IsSameFile(output, *options_.path)) {
      return output.string() + ": is the camera path; nothing written";
    }
    return std::nullopt;
  }

 private:
  const frontend::HostOptions& options_;
  std::string scene_;
  std::optional<std::filesystem::path> scenePath_;
};

// An output file that is one of the run's inputs: the reason to refuse the
// run before anything is opened, or nothing. The script's own screenshot
// steps are outputs too; the frames of a %d pattern are checked once the
// animation's frames are known.
std::optional<std::string> OutputOverInput(const frontend::HostOptions& options,
                                           const std::optional<frontend::Script>& script,
                                           const std::filesystem::path& dir,
                                           const std::filesystem::path& dataDir) {
  const RunInputs inputs(options, dir, dataDir);
  for (const auto& output : {options.exportFile, options.screenshot}) {
    if (!output) continue;
    if (auto reason = inputs.Clash(*output)) return reason;
  }
  if (!script) return std::nullopt;
  std::size_t at = 0;
  int line = 0;
  while (const std::optional<frontend::ScriptStep> step = frontend::NextStep(*script, at, line)) {
    if (step->kind != frontend::ScriptStep::Kind::kScreenshot) continue;
    if (auto reason = inputs.Clash(step->file)) {
      return "script line " + std::to_string(step->line) + ": " + *reason;
    }
  }
  return std::nullopt;
}

// The animation of --path or --turntable, or the frames of it that --frames
// names, checked against the path before the scene is loaded.
std::optional<program::AnimationRequest> AnimationOf(const frontend::HostOptions& options,
                                                     std::string& error) {
  program::AnimationRequest request;
  request.picture = {options.exportWidth, options.exportHeight, options.samples, options.depth};
  if (options.path) {
    // A path of a million frames takes about 40 MB.
    const std::optional<std::string> text =
        frontend::ReadTextFile(*options.path, std::size_t{64} << 20, error);
    if (!text) return std::nullopt;
    display::CameraPathRead read = display::ReadCameraPath(*text, options.path->string());
    if (!read.path) {
      error = read.error;
      return std::nullopt;
    }
    request.path = std::move(*read.path);
  } else {
    request.turntableFrames = *options.turntable;
  }
  if (options.lookAt) {
    const std::array<double, 3>& p = *options.lookAt;
    request.centre = display::Point{p[0], p[1], p[2]};
  }
  const int last = request.LastFrame();
  // A range that runs past the end stops there, so that one range can be
  // given to every piece of a split run; one that starts past it is a slip.
  request.firstFrame = options.frames ? (*options.frames)[0] : 0;
  request.lastFrame = options.frames ? std::min((*options.frames)[1], last) : last;
  if (request.firstFrame > last) {
    error = "--frames " + std::to_string(request.firstFrame) +
            "-...: the animation has frames 0 to " + std::to_string(last);
    return std::nullopt;
  }
  return request;
}

// --export of an animation: every frame into the frame output, and on a
// terminal the rate it was made at.
int RunAnimationExport(const frontend::HostOptions& options, const std::filesystem::path& dir,
                       const std::filesystem::path& dataDir) {
  const std::string_view scene = program::SceneWord(options.commandTail);
  if (scene.empty()) return Fail("--export needs a scene file");
  if (!program::SceneFileExists(dir, scene)) {
    return Fail(std::string(scene) + ": no such scene file (looked in " + dir.string() + ")");
  }
  std::string error;
  const std::optional<program::AnimationRequest> request = AnimationOf(options, error);
  if (!request) return Fail(error);
  // A frame of the pattern named as an input (f-%d.png over a scene or a
  // path called f-1.png) would replace it: every frame the run writes is
  // looked at, one look for each input a frame, before any is opened.
  if (frontend::KindOfExport(*options.exportFile) == frontend::ExportKind::kFrames) {
    if (const std::optional<frontend::FramePattern> pattern =
            frontend::FramePattern::Read(options.exportFile->string(), error)) {
      const RunInputs inputs(options, dir, dataDir);
      for (int frame = request->firstFrame; frame <= request->lastFrame; ++frame) {
        if (auto reason = inputs.Clash(pattern->NameOf(frame))) return Fail(*reason);
      }
    }
  }
  RunMachine machine(options, dir, dataDir);
  std::unique_ptr<frontend::FrameOutput> output =
      frontend::OpenFrameOutput(*options.exportFile, options.exportWidth, options.exportHeight,
                                options.depth == 48 ? 16 : 8, options.fps.value_or(24), error);
  if (!output) return Fail(error);

  const int count = request->lastFrame - request->firstFrame + 1;
  frontend::ProgressLine progress(stderr, !options.quiet && StderrIsTerminal(), "frame");
  const double start = frontend::ProgressLine::SteadyClock()();
  int done = 0;  // frames finished
  // The time left from the frames done and the rows of the one under way:
  // over many frames the rows' unequal costs even out, so no frame pays for
  // measuring them.
  const double height = options.exportHeight;
  const int status = program::RunAnimation(
      machine.state, *request, [&](int frame, const program::PictureRowSource& rows) {
        progress.SetWhat("frame " + std::to_string(done + 1) + " of " + std::to_string(count));
        if (!output->WriteFrame(frame, rows,
                                [&](int r) { progress.Update((done + r / height) / count); })) {
          return false;
        }
        ++done;
        return true;
      });
  progress.Finish();
  if (status == 0 && output->Finish()) {
    const double seconds = frontend::ProgressLine::SteadyClock()() - start;
    // Where the progress line was, the rate it ended at; a log or a
    // scheduler's output stays as quiet as an export's.
    if (!options.quiet && StderrIsTerminal()) {
      std::fprintf(stderr, "retroray: %d frame%s in %.1f s, %.1f frames a second\n", count,
                   count == 1 ? "" : "s", seconds, seconds > 0 ? count / seconds : 0.0);
    }
    return 0;
  }
  error = output->Error();
  output.reset();                  // an unfinished file goes
  if (status == 1) return status;  // the file layer has said why
  return Fail(error.empty() ? options.exportFile->string() + ": cannot write the file" : error);
}

// Runs the program; a screenshot that was asked for and never taken (the
// program ended before it waited for input) turns a clean end into a failure.
int Run(const frontend::HostOptions& options, std::optional<frontend::Script> script,
        const std::filesystem::path& dir, const std::filesystem::path& dataDir) {
  const frontend::OpenFrontEnd open = ChooseFrontEnd(options);
  if (!open) return Fail("no display available: this build has no window; use --headless");
  RunMachine machine(options, dir, dataDir);
  program::ProgramState& state = machine.state;
  // A headless render is otherwise silent while it runs.
  frontend::ProgressLine progress(stderr, options.headless && !options.quiet && StderrIsTerminal(),
                                  "rendering");
  state.renderProgress = [&progress](std::int64_t traced, std::int64_t total, bool finished) {
    if (finished) {
      progress.Finish();
    } else {
      progress.Update(static_cast<double>(traced) / static_cast<double>(total));
    }
  };

  std::string error;
  const std::unique_ptr<frontend::FrontEnd> host =
      open(machine.run.pc, std::move(script), options.screenshot, error);
  if (!host) {
    machine.warnings.Await();
    return Fail(error);
  }
  const int status = machine.run.Run(*host);
  machine.warnings.Await();
  progress.Finish();
  if (options.screenshot && !host->ScreenshotSaved() && status == 0) {
    return Fail("no screenshot saved: the program ended before it waited for input");
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Before any other thread: the signals that end the program are taken by
  // one watcher, which removes a file half-made before the program goes.
  platform::EndSignals::Watch();
  // One malloc arena for every thread: nothing allocates in the renderers'
  // loops, so the helpers gain nothing from arenas of their own, and making
  // and unmapping one per helper thread cost each render over a millisecond.
  mallopt(M_ARENA_MAX, 1);
  // Large blocks from the heap, and freed memory kept there: handing memory
  // that several threads have touched back to the system makes it stop every
  // core that ran one of them (over half a millisecond at the end of each
  // render and screenshot), and the program's memory stays small anyway.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const frontend::HostOptionsParse parse = frontend::ParseHostOptions(args, scene::ClosestWord);
  if (!parse.options) return Fail(parse.error);
  frontend::HostOptions options = *parse.options;
  if (options.help) {
    std::fputs(frontend::HostUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("retroray %s\n", RETRORAY_VERSION);
    return 0;
  }

  if (options.check) return RunChecks(options, DataFolder(argv[0]));

  std::optional<frontend::Script> script;
  if (options.script) {
    frontend::ScriptParse loaded = frontend::LoadScript(*options.script);
    if (!loaded.script) return Fail(loaded.error);
    script = std::move(loaded.script);
  }
  // The helper threads start in the background while the program starts up.
  platform::WorkerThreads::Shared().Reserve(options.threads.value_or(program::DefaultThreads()) -
                                            1);
  // Without --dir the working folder is the DOS current directory; one that
  // has been deleted (the program started in it) is said as such.
  std::error_code ec;
  const std::filesystem::path start = options.dir.value_or(std::filesystem::current_path(ec));
  if (!options.dir && ec) return Fail("the working folder is gone: " + ec.message());
  if (!std::filesystem::is_directory(start, ec)) return Fail(start.string() + ": not a directory");
  // A scene given as a path runs in its folder.
  const program::ScenePlace place = program::PlaceScene(
      options.commandTail, start, options.arguments.empty() ? "" : options.arguments.front());
  if (!place.error.empty()) return Fail(place.error);
  const std::filesystem::path& dir = place.dir;
  options.commandTail = place.commandTail;
  // Names are matched by reading the folder: one that may not be read (or
  // entered) would make every file seem missing.
  if (access(dir.c_str(), R_OK | X_OK) != 0) {
    return Fail(dir.string() + ": cannot read the folder: " + std::strerror(errno));
  }

  const std::filesystem::path dataDir = DataFolder(argv[0]);
  if (const auto clash = OutputOverInput(options, script, dir, dataDir)) return Fail(*clash);
  try {
    if (options.path || options.turntable) return RunAnimationExport(options, dir, dataDir);
    if (options.exportFile) return RunExport(options, dir, dataDir);
    return Run(options, std::move(script), dir, dataDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "retroray: internal error: %s\n", platform::EscapedText(e.what()).c_str());
    return 3;
  }
}
