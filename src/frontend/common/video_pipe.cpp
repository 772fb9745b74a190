// Running ffmpeg. It is started straight from an argument vector (no shell
// reads any of it), and no name of ours reaches it: it writes the file the
// safe replacement has made, handed to it as a descriptor, so that no name
// can be taken for an option or a protocol. Its messages go to standard
// error as they come; only errors are asked for.
#include "frontend/common/video_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace frontend {
namespace {

// The descriptor the new file is on in ffmpeg.
constexpr int kOutputFd = 3;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::vector<std::string> Arguments(int width, int height, int fps, bool webm) {
  std::vector<std::string> args = {"ffmpeg",
                                   "-hide_banner",
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-pixel_format",
                                   "rgb24",
                                   "-video_size",
                                   std::to_string(width) + "x" + std::to_string(height),
                                   "-framerate",
                                   std::to_string(fps),
                                   "-i",
                                   "pipe:0"};
  // Without it ffmpeg reports a failure to write the end of the file (the
  // index, where a full disk or the file size limit most often strikes, as
  // the file goes out in large blocks) and still ends with status 0, which
  // would take the broken video for a finished one.
  args.push_back("-xerror");
  // The players' common pixel format halves the colour resolution and needs
  // even sides: an odd side gets one more row or column, repeated.
  if (width % 2 != 0 || height % 2 != 0) {
    args.insert(args.end(), {"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2"});
  }
  if (webm) {
    args.insert(args.end(), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p", "-crf", "30", "-b:v", "0",
                             "-row-mt", "1", "-f", "webm"});
  } else {
    args.insert(args.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-crf", "18", "-movflags",
                             "+faststart", "-f", "mp4"});
  }
  // The new file, open on descriptor 3: ffmpeg opens it again by that name
  // (it seeks in the file and reads it back to move the index to the front).
  args.push_back("file:/dev/fd/" + std::to_string(kOutputFd));
  return args;
}

}  // namespace

std::unique_ptr<VideoPipe> VideoPipe::Create(const std::filesystem::path& path, int width,
                                             int height, int fps, std::string& error) {
  std::unique_ptr<VideoPipe> video(new VideoPipe);
  video->width_ = width;
  video->height_ = height;
  video->frame_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (!video->file_.Begin(path)) {
    error = video->file_.Name() + ": " + video->file_.Error();
    return nullptr;
  }
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  const std::vector<std::string> args = Arguments(width, height, fps, extension == ".webm");
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The pipe's reading end and the file, each on a descriptor of its own
  // above the three standard ones, so that neither is already where the
  // child needs the other (a program started with its input closed gets a
  // pipe on descriptor 0).
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
    return nullptr;
  }
  const int input = fcntl(fds[0], F_DUPFD_CLOEXEC, kOutputFd + 1);
  const int output = fcntl(fileno(video->file_.Stream()), F_DUPFD_CLOEXEC, kOutputFd + 1);
  close(fds[0]);
  if (input < 0 || output < 0) {
    error = std::string("cannot start ffmpeg: ") + std::strerror(errno);
    for (const int fd : {input, output, fds[1]}) {
      if (fd >= 0) close(fd);
    }
    return nullptr;
  }
  // ffmpeg starts with the signals as they would be from a shell: none held,
  // SIGPIPE acting (this program ignores it, so that a video ended early by
  // ffmpeg shows as a failed write).
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output, kOutputFd);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "ffmpeg", &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input);
  close(output);
  if (spawned != 0) {
    close(fds[1]);
    error = spawned == ENOENT
                ? path.string() +
                      ": making a video needs ffmpeg, which is not installed (Debian's package "
                      "ffmpeg: apt-get install ffmpeg); or export the frames as PNG files "
                      "(frames/f-%04d.png) or an animated WebP (NAME.webp)"
                : std::string("cannot start ffmpeg: ") + std::strerror(spawned);
    return nullptr;  // the file's replacement goes with the object
  }
  video->pipe_ = fds[1];
  video->child_ = child;
  return video;
}

VideoPipe::~VideoPipe() {
  // Dropped before Finish: ffmpeg is stopped, and the new file goes with the
  // replacement.
  if (child_ > 0) kill(child_, SIGTERM);
  Wait();
}

int VideoPipe::Wait() {
  if (pipe_ >= 0) close(pipe_);
  pipe_ = -1;
  if (child_ <= 0) return -1;
  int status = 0;
  pid_t done;
  do {
    done = waitpid(child_, &status, 0);
  } while (done < 0 && errno == EINTR);
  child_ = -1;
  if (done < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

bool VideoPipe::WriteFrame(int, const RowSource& rows, const RowProgress& progress) {
  FetchPicture(height_, static_cast<std::size_t>(width_) * 3, rows, frame_, progress);
  if (WriteAll(pipe_, frame_.data(), frame_.size())) return true;
  error_ = file_.Name() + ": ffmpeg stopped taking frames";
  return false;
}

bool VideoPipe::Finish() {
  const int status = Wait();
  if (status != 0) {
    error_ = file_.Name() + ": ffmpeg failed" +
             (status > 0 ? " (exit status " + std::to_string(status) + ")" : std::string());
    return false;
  }
  if (file_.Commit()) return true;
  error_ = file_.Name() + ": " + file_.Error();
  return false;
}

}  // namespace frontend
