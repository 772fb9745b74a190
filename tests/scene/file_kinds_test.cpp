// What Save, Load and image reads do with every kind of thing a name can
// reach: ordinary files, folders, FIFOs, device nodes, symbolic links, and
// files this user may not read or write. Each case runs in a child process
// that a hang cannot stall, as an ordinary user where permissions matter.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/forked_child.h"
#include "scene/bsv_format.h"
#include "scene/save_watch.h"
#include "scene/scene.h"
#include "scene/scene_reader.h"
#include "scene_files.h"

namespace scene {
namespace {

namespace fs = std::filesystem;
using test_support::ChildOptions;
using test_support::RunInChild;
using testing::KindOf;
using testing::kOldFile;

void Write(const fs::path& p, std::string_view bytes, fs::perms mode = fs::perms(0644)) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fs::permissions(p, mode);
}

// The bytes of a file, even one its owner may not read (as the test runs
// without root, it is the owner of every file a row made).
std::string Read(const fs::path& p) {
  const fs::perms mode = fs::status(p).permissions();
  fs::permissions(p, fs::perms::owner_read, fs::perm_options::add);
  std::ifstream in(p, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  fs::permissions(p, mode);
  return bytes.str();
}

// A character device that reads as empty and swallows writes, like the
// system's null device, made in the scratch folder. Only root may; others
// skip the rows that need it.
bool MakeDevice(const fs::path& p) { return mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }

bool MakeFifo(const fs::path& p) { return mkfifo(p.c_str(), 0666) == 0; }

// A listening socket's name in the folder (the socket itself closes again;
// its name stays). Bound by its name alone from inside the folder (the row
// runs in a child of its own), so that a long scratch path never exceeds
// the 108 bytes a socket address holds.
bool MakeSocket(const fs::path& p) {
  if (chdir(p.parent_path().c_str()) != 0) return false;
  const std::string name = p.filename().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) return false;
  std::copy(name.begin(), name.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool made = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

// "skip" from a setup ends the row with a message instead of a result.
using Setup = std::function<std::string(const fs::path& dir)>;

struct KindCase {
  const char* what;
  Setup setup;         // runs in the child, as the user of the row
  const char* name;    // the DOS name the user types
  bool asUser;         // where root would ignore the permissions
  std::string report;  // what the child sees
  // What the folder holds afterwards, read by the test itself: each entry's
  // kind and, for files, what they hold ("file:old", "file:new").
  std::vector<std::pair<const char*, const char*>> after;
};

std::string Describe(const fs::path& p, const std::string& newFile) {
  const std::string kind = KindOf(p);
  if (kind != "file") return kind;
  const std::string bytes = Read(p);
  if (bytes == kOldFile) return "file:old";
  if (bytes == newFile) return "file:new";
  if (bytes.empty()) return "file:empty";
  return "file:" + std::to_string(bytes.size()) + " other bytes";
}

class FileKindsTest : public testing::SaveWatch {
 protected:
  // Runs each row's setup and `action` in a child, then compares its report
  // and what the folder holds.
  void RunTable(const std::vector<KindCase>& cases,
                const std::function<std::string(const KindCase&)>& action) {
    std::string skipped;
    for (const KindCase& c : cases) {
      const auto result = RunInChild(
          [&] {
            if (std::string setup = c.setup(machine_.Dir()); !setup.empty()) return setup;
            return action(c);
          },
          ChildOptions{.asOrdinaryUser = c.asUser, .timeoutSeconds = 10});
      if (result.report.rfind("skip", 0) == 0) {
        skipped += std::string("\n  ") + c.what + ": " + result.report;
        continue;
      }
      EXPECT_EQ(result.signal, 0) << c.what << (result.signal == SIGALRM ? ": hung" : "");
      EXPECT_EQ(result.report, c.report) << c.what;
      for (const auto& [entry, expected] : c.after) {
        EXPECT_EQ(Describe(At(entry), NewFile()), expected) << c.what << ": " << entry;
      }
    }
    // The other rows have run and been checked; the summary says some could
    // not be set up here (device nodes need root).
    if (!skipped.empty()) GTEST_SKIP() << "rows that cannot be set up here:" << skipped;
  }
};

std::string Link(const fs::path& link, const fs::path& target) {
  fs::create_symlink(target, link);
  return {};
}

TEST_F(FileKindsTest, SaveReplacesOnlyOrdinaryFilesAndFollowsLinks) {
  const char* saved = "file:new";
  const char* old = "file:old";
  const std::vector<KindCase> cases = {
      {"an ordinary file with content",
       [](const fs::path& d) {
         Write(d / "old.scn", kOldFile);
         return "";
       },
       "old.scn",
       false,
       "asked, saved",
       {{"old.scn", saved}}},
      {"a new name",
       [](const fs::path&) { return ""; },
       "new.scn",
       false,
       "saved",
       {{"new.scn", saved}}},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "dir.scn");
         return "";
       },
       "dir.scn",
       false,
       "not saved",
       {{"dir.scn", "folder"}}},
      {"a FIFO",
       [](const fs::path& d) { return MakeFifo(d / "pipe.scn") ? "" : "skip: no FIFO"; },
       "pipe.scn",
       false,
       "not saved",
       {{"pipe.scn", "fifo"}}},
      {"a device node",
       [](const fs::path& d) {
         return MakeDevice(d / "dev.scn") ? "" : "skip: mknod not permitted";
       },
       "dev.scn",
       false,
       "not saved",
       {{"dev.scn", "device"}}},
      {"a socket",
       [](const fs::path& d) { return MakeSocket(d / "sock.scn") ? "" : "skip: no socket"; },
       "sock.scn",
       false,
       "not saved",
       {{"sock.scn", "socket"}}},
      {"the system's full device",
       [](const fs::path&) { return ""; },
       "/dev/full",
       false,
       "not saved",
       {}},
      {"a link to a file",
       [](const fs::path& d) {
         Write(d / "target.scn", kOldFile);
         return Link(d / "link.scn", "target.scn");
       },
       "link.scn",
       false,
       "asked, saved",
       {{"link.scn", "link"}, {"target.scn", saved}}},
      {"a link to a link to a file in a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         Write(d / "sub" / "t.scn", kOldFile);
         Link(d / "sub" / "l1.scn", "t.scn");
         return Link(d / "l2.scn", "sub/l1.scn");
       },
       "l2.scn",
       false,
       "asked, saved",
       {{"l2.scn", "link"}, {"sub/l1.scn", "link"}, {"sub/t.scn", saved}}},
      {"a dangling link",
       [](const fs::path& d) { return Link(d / "gone.scn", "made.scn"); },
       "gone.scn",
       false,
       "saved",
       {{"gone.scn", "link"}, {"made.scn", saved}}},
      {"a link to a FIFO",
       [](const fs::path& d) {
         return MakeFifo(d / "p2") ? Link(d / "lp.scn", "p2") : "skip: no FIFO";
       },
       "lp.scn",
       false,
       "not saved",
       {{"lp.scn", "link"}, {"p2", "fifo"}}},
      {"a link to itself",
       [](const fs::path& d) { return Link(d / "loop.scn", "loop.scn"); },
       "loop.scn",
       false,
       "not saved",
       {{"loop.scn", "link"}}},
      {"a write-only file with content",
       [](const fs::path& d) {
         Write(d / "wo.scn", kOldFile, fs::perms(0200));
         return "";
       },
       "wo.scn",
       true,
       "asked, saved",
       {{"wo.scn", saved}}},
      {"a read-only file",
       [](const fs::path& d) {
         Write(d / "ro.scn", kOldFile, fs::perms(0444));
         return "";
       },
       "ro.scn",
       true,
       "asked, not saved",
       {{"ro.scn", old}}},
      {"a file with no permissions",
       [](const fs::path& d) {
         Write(d / "none.scn", kOldFile, fs::perms::none);
         return "";
       },
       "none.scn",
       true,
       "asked, not saved",
       {{"none.scn", old}}},
      {"a file in a read-only folder",
       [](const fs::path& d) {
         fs::create_directory(d / "rof");
         Write(d / "rof" / "old.scn", kOldFile);
         fs::permissions(d / "rof", fs::perms(0555));
         return "";
       },
       "rof/old.scn",
       true,
       "asked, not saved",
       {{"rof/old.scn", old}}},
      {"a new name in a read-only folder",
       [](const fs::path& d) {
         fs::create_directory(d / "rof2");
         fs::permissions(d / "rof2", fs::perms(0555));
         return "";
       },
       "rof2/new.scn",
       true,
       "not saved",
       {{"rof2/new.scn", "missing"}}},
  };
  RunTable(cases, [this](const KindCase& c) { return SaveAndWatch(c.name); });
  EXPECT_EQ(KindOf("/dev/full"), "device");
  // The write-only file keeps its permissions; nothing else is left over.
  struct stat st {};
  ASSERT_EQ(stat(At("wo.scn").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0200u);
  for (const char* folder : {"rof", "rof2"}) fs::permissions(At(folder), fs::perms(0755));
  for (const auto& entry : fs::recursive_directory_iterator(machine_.Dir())) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << "left over: " << entry.path();
  }
}

TEST_F(FileKindsTest, LoadReadsOnlyOrdinaryFilesAndDeletesOnlyEmptyOnes) {
  const std::vector<KindCase> cases = {
      {"an ordinary file",
       [](const fs::path& d) {
         Write(d / "a.scn", kOldFile);
         return "";
       },
       "a.scn",
       false,
       "loaded a.scn",
       {{"a.scn", "file:old"}}},
      {"an empty file",
       [](const fs::path& d) {
         Write(d / "e.scn", "");
         return "";
       },
       "e.scn",
       false,
       "nothing",
       {{"e.scn", "missing"}}},
      {"a missing file",
       [](const fs::path&) { return ""; },
       "m.scn",
       false,
       "nothing",
       {{"m.scn", "missing"}}},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "d.scn");
         return "";
       },
       "d.scn",
       false,
       "nothing",
       {{"d.scn", "folder"}}},
      {"a FIFO",
       [](const fs::path& d) { return MakeFifo(d / "p.scn") ? "" : "skip: no FIFO"; },
       "p.scn",
       false,
       "nothing",
       {{"p.scn", "fifo"}}},
      {"a device node",
       [](const fs::path& d) { return MakeDevice(d / "n.scn") ? "" : "skip: mknod not permitted"; },
       "n.scn",
       false,
       "nothing",
       {{"n.scn", "device"}}},
      {"a socket",
       [](const fs::path& d) { return MakeSocket(d / "s.scn") ? "" : "skip: no socket"; },
       "s.scn",
       false,
       "nothing",
       {{"s.scn", "socket"}}},
      {"a link to a file",
       [](const fs::path& d) {
         Write(d / "t.scn", kOldFile);
         return Link(d / "l.scn", "t.scn");
       },
       "l.scn",
       false,
       "loaded l.scn",
       {{"l.scn", "link"}, {"t.scn", "file:old"}}},
      {"a link to an empty file",
       [](const fs::path& d) {
         Write(d / "te.scn", "");
         return Link(d / "le.scn", "te.scn");
       },
       "le.scn",
       false,
       "nothing",
       {{"le.scn", "link"}, {"te.scn", "file:empty"}}},
      {"a dangling link",
       [](const fs::path& d) { return Link(d / "g.scn", "nowhere.scn"); },
       "g.scn",
       false,
       "nothing",
       {{"g.scn", "link"}, {"nowhere.scn", "missing"}}},
      {"a link to a FIFO",
       [](const fs::path& d) {
         return MakeFifo(d / "p3") ? Link(d / "lp.scn", "p3") : "skip: no FIFO";
       },
       "lp.scn",
       false,
       "nothing",
       {{"lp.scn", "link"}, {"p3", "fifo"}}},
      {"a write-only file with content",
       [](const fs::path& d) {
         Write(d / "w.scn", kOldFile, fs::perms(0200));
         return "";
       },
       "w.scn",
       true,
       "nothing",
       {{"w.scn", "file:old"}}},
  };
  RunTable(cases, [this](const KindCase& c) -> std::string {
    state_.sceneText.SetLine(0, "kept");
    LoadScene(state_.machine.files, state_.sceneText, state_.sceneFileName, c.name);
    const std::string first(state_.sceneText.Line(0).substr(0, 6));
    if (state_.sceneFileName == c.name)
      return "loaded " + state_.sceneFileName + (first == "sphere" ? "" : ": " + first);
    return state_.sceneFileName == "first.scn" && first == "kept  " ? "nothing"
                                                                    : "changed without loading";
  });
}

// A texture is read when a scene is built; whatever is no ordinary file ends
// the program as a missing one does, and at once.
TEST_F(FileKindsTest, TexturesAreReadOnlyFromOrdinaryFiles) {
  const auto texture = [](const fs::path& p) {
    std::string bytes(bsv::kHeaderSize + bsv::kTextureLength, '\0');
    const bsv::Header header = bsv::MakeHeader(bsv::kTextureLength);
    std::copy(header.begin(), header.end(), bytes.begin());
    bytes[bsv::kHeaderSize] = 7;
    Write(p, bytes);
  };
  // A missing texture's message, then the folders it was looked for in.
  const auto missing = [this](const char* file) {
    return std::string("ended 1: File not found: ") + file +
           "\nretroray: looked in: " + fs::absolute(machine_.Dir()).lexically_normal().string() +
           ", " + fs::absolute(machine_.DataDir()).lexically_normal().string() + "\n";
  };
  const std::vector<KindCase> cases = {
      {"an ordinary file",
       [&](const fs::path& d) {
         texture(d / "img.bsv");
         return "";
       },
       "img",
       false,
       "texel 7",
       {}},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "dir.bsv");
         return "";
       },
       "dir",
       false,
       missing("dir.bsv"),
       {{"dir.bsv", "folder"}}},
      {"a FIFO",
       [](const fs::path& d) { return MakeFifo(d / "pipe.bsv") ? "" : "skip: no FIFO"; },
       "pipe",
       false,
       missing("pipe.bsv"),
       {{"pipe.bsv", "fifo"}}},
      {"a device node",
       [](const fs::path& d) {
         return MakeDevice(d / "dev.bsv") ? "" : "skip: mknod not permitted";
       },
       "dev",
       false,
       missing("dev.bsv"),
       {{"dev.bsv", "device"}}},
      {"a link to a file",
       [&](const fs::path& d) {
         texture(d / "real.bsv");
         return Link(d / "alias.bsv", "real.bsv");
       },
       "alias",
       false,
       "texel 7",
       {{"alias.bsv", "link"}}},
      {"a dangling link",
       [](const fs::path& d) { return Link(d / "lost.bsv", "gone.bsv"); },
       "lost",
       false,
       missing("lost.bsv"),
       {{"lost.bsv", "link"}}},
      {"a file this user may not read",
       [&](const fs::path& d) {
         texture(d / "secret.bsv");
         fs::permissions(d / "secret.bsv", fs::perms(0200));
         return "";
       },
       "secret",
       true,
       "ended 1: Access denied: secret.bsv\n",
       {}},
  };
  RunTable(cases, [this](const KindCase& c) -> std::string {
    Scene scene;
    ::testing::internal::CaptureStderr();
    try {
      BuildScene(testing::TextOf({"sphere", std::string("texture ") + c.name, "end"}), scene,
                 state_.machine.files);
    } catch (const platform::ProgramEnd& end) {
      return "ended " + std::to_string(end.status) + ": " +
             ::testing::internal::GetCapturedStderr();
    }
    ::testing::internal::GetCapturedStderr();
    return "texel " + std::to_string(scene.textures.at(1).texels[0]);
  });
}

}  // namespace
}  // namespace scene
