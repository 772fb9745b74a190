// HostDosFiles: case-insensitive names, line ends in and out, byte reads, the
// data-folder fallback and the fatal errors of image reads.
#include "platform/host_dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/program_end.h"

namespace platform {
namespace {
namespace fs = std::filesystem;

// Runs HostDosFiles against a fresh pair of real folders per test: "cur" stands for the current
// directory and "data" for the folder that images fall back to. Write and Read reach the disk
// directly in binary, so files are prepared and checked byte for byte without the class under
// test. A HostDosFiles has one file open at a time, and its calls go in the order open, read or
// write, CloseFile. For a file being written, CloseFile is the step that puts the new content in
// place; without it the old file stays.
class HostDosFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers keep test processes running at the same time out of each other's folders.
    root_ = fs::temp_directory_path() /
            ("rr_dosfiles_" + std::to_string(rd()) + "_" + std::to_string(rd()));
    fs::create_directories(root_ / "cur");
    fs::create_directories(root_ / "data");
  }
  // Runs after a failed assertion too, so the folders go away whatever the test left in them.
  void TearDown() override { fs::remove_all(root_); }

  fs::path Cur() const { return root_ / "cur"; }
  fs::path Data() const { return root_ / "data"; }
  static void Write(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path root_;
};

// Reads a whole file as lines and closes it. A file that cannot be opened gives a marker line,
// because an empty list is the right answer for an empty file. AtEnd is asked before each read, so
// a line end at the very end of the file adds no empty line.
std::vector<std::string> ReadAllLines(DosFiles& files, std::string_view name) {
  std::vector<std::string> lines;
  if (!files.OpenForReading(name)) return {"<not opened>"};
  while (!files.AtEnd()) lines.push_back(files.ReadLine());
  files.CloseFile();
  return lines;
}

TEST_F(HostDosFilesTest, ReadsLinesWithAnyLineEnd) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A line end finishes a line and does not begin another: "a\r\nb\r\n" and "a\r\nb" both give two
  // lines. An empty file has no lines, while a lone "\r\n" is one empty line.
  const Case cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
      {"\r\n", {""}},
      {"x y  z\tw\r\n", {"x y  z\tw"}},
  };
  for (const auto& c : cases) {
    Write(Cur() / "t.txt", c.bytes);
    HostDosFiles files(Cur(), Data());
    EXPECT_EQ(ReadAllLines(files, "t.txt"), c.lines) << "bytes=" << testing::PrintToString(c.bytes);
  }
}

TEST_F(HostDosFilesTest, WritesLinesWithCrLf) {
  HostDosFiles files(Cur(), Data());
  ASSERT_TRUE(files.OpenForWriting("out.scn"));
  EXPECT_TRUE(files.WriteLine("sphere"));
  EXPECT_TRUE(files.WriteLine(""));
  EXPECT_TRUE(files.WriteLine("end"));
  files.CloseFile();
  EXPECT_EQ(Read(Cur() / "out.scn"), "sphere\r\n\r\nend\r\n");
  // Writing again empties the file first.
  ASSERT_TRUE(files.OpenForWriting("OUT.SCN"));
  files.CloseFile();
  // No line was written the second time, yet closing still replaces the old content, and under the
  // name already on disk.
  EXPECT_EQ(Read(Cur() / "out.scn"), "");
  EXPECT_FALSE(fs::exists(Cur() / "OUT.SCN"));
}

TEST_F(HostDosFilesTest, MatchesEveryNamePartWithoutRegardToCase) {
  fs::create_directories(Cur() / "Scenes" / "Old");
  Write(Cur() / "Scenes" / "Old" / "Room.Scn", "room\r\n");
  HostDosFiles files(Cur(), Data());
  // Slash and backslash both separate the parts, while "." and a doubled separator add none.
  for (const char* name : {"Scenes/Old/Room.Scn", "SCENES\\OLD\\ROOM.SCN", "scenes/old/room.scn",
                           "./scenes//old/ROOM.scn"}) {
    EXPECT_EQ(ReadAllLines(files, name), std::vector<std::string>{"room"}) << name;
  }
}

// Needs a host file system that tells upper from lower case; elsewhere the three writes would land
// in one file.
TEST_F(HostDosFilesTest, PrefersTheExactNameAndChoosesDeterministically) {
  Write(Cur() / "b.scn", "lower");
  Write(Cur() / "B.SCN", "upper");
  Write(Cur() / "B.scn", "mixed");
  HostDosFiles files(Cur(), Data());
  EXPECT_EQ(ReadAllLines(files, "b.scn"), std::vector<std::string>{"lower"});
  EXPECT_EQ(ReadAllLines(files, "B.SCN"), std::vector<std::string>{"upper"});
  // No exact match: the first in byte order ("B.SCN" < "B.scn" < "b.scn").
  EXPECT_EQ(ReadAllLines(files, "b.SCN"), std::vector<std::string>{"upper"});
}

TEST_F(HostDosFilesTest, NewFilesTakeTheNameAsGiven) {
  HostDosFiles files(Cur(), Data());
  // Looking at a missing file makes none.
  EXPECT_FALSE(files.OpenForBytes("New.Scn"));
  EXPECT_FALSE(fs::exists(Cur() / "New.Scn"));
  ASSERT_TRUE(files.OpenForWriting("New.Scn"));
  EXPECT_TRUE(files.CloseFile());
  EXPECT_TRUE(fs::is_regular_file(Cur() / "New.Scn"));
  // An existing file of another case is opened, not created next to it.
  ASSERT_TRUE(files.OpenForWriting("NEW.SCN"));
  files.WriteLine("x");
  files.CloseFile();
  EXPECT_EQ(Read(Cur() / "New.Scn"), "x\r\n");
  EXPECT_FALSE(fs::exists(Cur() / "NEW.SCN"));
}

TEST_F(HostDosFilesTest, OpenForBytesSizesAndDeleteRemoves) {
  Write(Cur() / "five.scn", "12345");
  HostDosFiles files(Cur(), Data());
  ASSERT_TRUE(files.OpenForBytes("FIVE.SCN"));
  EXPECT_EQ(files.FileSize(), 5u);
  std::array<std::uint8_t, 8> buf{};
  // The buffer holds 8 bytes and the file 5, so the returned count is what tells how much of the
  // buffer is file data.
  EXPECT_EQ(files.ReadBytes(buf), 5u);  // size does not move the read position
  EXPECT_EQ(buf[0], '1');
  files.CloseFile();
  files.DeleteFile("Five.Scn");
  EXPECT_FALSE(fs::exists(Cur() / "five.scn"));
  files.DeleteFile("five.scn");  // already gone: nothing happens
}

TEST_F(HostDosFilesTest, RefusesDirectoriesAndBadNames) {
  fs::create_directories(Cur() / "dir.scn");
  HostDosFiles files(Cur(), Data());
  EXPECT_FALSE(files.OpenForReading("dir.scn"));
  EXPECT_FALSE(files.OpenForWriting("dir.scn"));
  EXPECT_FALSE(files.OpenForBytes("dir.scn"));
  // DeleteFile has no result to check, so the folder still being there is the proof that it was
  // left alone.
  files.DeleteFile("dir.scn");
  EXPECT_TRUE(fs::is_directory(Cur() / "dir.scn"));
  // Empty, with wildcards, with a drive letter, with characters DOS reserves for the command line,
  // and in a folder that does not exist.
  for (const char* name :
       {"", "*.scn", "a?.scn", "c:room.scn", "a|b", "a>b", "no/such/dir/x.scn"}) {
    EXPECT_FALSE(files.OpenForWriting(name)) << name;
    EXPECT_FALSE(files.OpenForBytes(name)) << name;
    EXPECT_FALSE(files.OpenForReading(name)) << name;
  }
  // The one entry is dir.scn itself: no refused open left a file or a temporary behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(Cur()), fs::directory_iterator()), 1);
}

TEST_F(HostDosFilesTest, ReadsBytesInFileOrder) {
  Write(Cur() / "img.bsv", std::string("\xfd\x01\x02\x03\x04\x05\x06\x07", 8));
  HostDosFiles files(Cur(), Data());
  files.OpenForReadingBytes("IMG.BSV");
  std::array<std::uint8_t, 3> a{};
  std::array<std::uint8_t, 10> b{};
  EXPECT_EQ(files.ReadBytes(a), 3u);
  // Reading goes on where the first call stopped and ends short: 8 - 3 = 5 bytes. The rest of the
  // buffer is not touched, so b[5] keeps its initial 0.
  EXPECT_EQ(files.ReadBytes(b), 5u);
  EXPECT_EQ(a, (std::array<std::uint8_t, 3>{0xfd, 1, 2}));
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[4], 7);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(files.ReadBytes(b), 0u);
  files.CloseFile();
  // With no file open a read gives 0 bytes, just as it does at the end of a file.
  EXPECT_EQ(files.ReadBytes(b), 0u);
}

TEST_F(HostDosFilesTest, ImagesFallBackToTheDataFolder) {
  Write(Data() / "raybump.bsv", "data");
  Write(Data() / "marble.bsv", "data");
  Write(Cur() / "marble.bsv", "mine");
  HostDosFiles files(Cur(), Data());
  std::array<std::uint8_t, 4> buf{};
  files.OpenForReadingBytes("RAYBUMP.BSV");
  files.ReadBytes(buf);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "data");
  files.OpenForReadingBytes("marble.bsv");  // the current directory comes first
  files.ReadBytes(buf);
  EXPECT_EQ(std::string(buf.begin(), buf.end()), "mine");
  files.CloseFile();
  // Lines and new files never come from the data folder.
  EXPECT_FALSE(files.OpenForReading("raybump.bsv"));
}

TEST_F(HostDosFilesTest, UnreadableImagesEndTheProgramWithAMessage) {
  fs::create_directories(Cur() / "adir");
  Write(Data() / "shipped.bsv", "x");
  struct Case {
    const char* name;
    std::string message;
  };
  // A missing file's message is followed by the folders it was looked for in.
  const std::string cur = fs::absolute(Cur()).lexically_normal().string();
  const std::string data = fs::absolute(Data()).lexically_normal().string();
  // The folders listed are those really searched. A name with a folder part is looked for in the
  // current directory only, so "sub/shipped.bsv" fails although the data folder holds shipped.bsv.
  // A name refused for its characters is not looked for at all and lists none.
  const Case cases[] = {
      {"missing.bsv",
       "File not found: missing.bsv\nretroray: looked in: " + cur + ", " + data + "\n"},
      {"nodir/x.bsv", "Path not found: nodir/x.bsv\nretroray: looked in: " + cur + "\n"},
      // only plain names fall back
      {"sub/shipped.bsv", "Path not found: sub/shipped.bsv\nretroray: looked in: " + cur + "\n"},
      // a folder is no file
      {"adir", "File not found: adir\nretroray: looked in: " + cur + ", " + data + "\n"},
      {"a*.bsv", "Bad file name: a*.bsv\n"},
  };
  for (const auto& c : cases) {
    HostDosFiles files(Cur(), Data());
    testing::internal::CaptureStderr();
    // Stays -1 if the call returns normally, so a missing ProgramEnd fails the check for status 1.
    int status = -1;
    try {
      files.OpenForReadingBytes(c.name);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(status, 1) << c.name;
  }
}

TEST_F(HostDosFilesTest, OpeningAnotherFileClosesTheFirst) {
  Write(Cur() / "a.scn", "a1\r\na2\r\n");
  Write(Cur() / "b.scn", "b1\r\n");
  HostDosFiles files(Cur(), Data());
  ASSERT_TRUE(files.OpenForReading("a.scn"));
  EXPECT_EQ(files.ReadLine(), "a1");
  // The line "a2" is still unread here; getting "b1" next shows that nothing of the first file is
  // carried over.
  ASSERT_TRUE(files.OpenForReading("b.scn"));
  EXPECT_EQ(files.ReadLine(), "b1");
  EXPECT_TRUE(files.AtEnd());
  files.CloseFile();
  // With no file open AtEnd is true, so a loop that reads until the end stops instead of running
  // forever.
  EXPECT_TRUE(files.AtEnd());
  EXPECT_EQ(files.ReadLine(), "");
  EXPECT_FALSE(files.WriteLine("x"));
}

// A save makes a new file and renames it over the old one: the result must
// still look like the old file, and a new one like any file the user makes.
TEST_F(HostDosFilesTest, ASaveKeepsTheOldFilesPermissionsAndOwner) {
  struct Case {
    const char* name;
    int oldMode;  // -1: no old file
    mode_t mask;
    unsigned expected;
  };
  // An old file's mode wins over the mask: 0754 under mask 077 stays 0754, where applying the mask
  // would give 0700. A new file gets 0666 without the masked bits: 0644 under 022 and 0600 under
  // 077.
  const Case cases[] = {
      {"keep.scn", 0640, 022, 0640},
      {"exec.scn", 0754, 077, 0754},
      {"new1.scn", -1, 022, 0644},
      {"new2.scn", -1, 077, 0600},
  };
  for (const Case& c : cases) {
    if (c.oldMode >= 0) {
      Write(Cur() / c.name, "old");
      fs::permissions(Cur() / c.name, fs::perms(c.oldMode));
    }
    // The mask belongs to the whole process, so it is put back before the checks. It stays in
    // force from the open to the close, so it applies at whichever step the new file is made.
    const mode_t before = umask(c.mask);
    HostDosFiles files(Cur(), Data());
    ASSERT_TRUE(files.OpenForWriting(c.name)) << c.name;
    EXPECT_TRUE(files.WriteLine("new")) << c.name;
    EXPECT_TRUE(files.CloseFile()) << c.name;
    umask(before);
    struct stat st {};
    ASSERT_EQ(stat((Cur() / c.name).c_str(), &st), 0) << c.name;
    // 07777 drops the file type bits of st_mode and keeps the permissions with the set-id and
    // sticky bits.
    EXPECT_EQ(st.st_mode & 07777, c.expected) << c.name;
    EXPECT_EQ(Read(Cur() / c.name), "new\r\n") << c.name;
  }
  // Only root may hand a file to another owner, so only root can show that
  // the owner is kept.
  if (geteuid() != 0) return;
  Write(Cur() / "theirs.scn", "old");
  // Root's own files belong to 0, so a save that did not carry the owner and group over would show
  // 0 in the checks below.
  ASSERT_EQ(chown((Cur() / "theirs.scn").c_str(), 65534, 65534), 0);
  HostDosFiles files(Cur(), Data());
  ASSERT_TRUE(files.OpenForWriting("theirs.scn"));
  EXPECT_TRUE(files.CloseFile());
  struct stat st {};
  ASSERT_EQ(stat((Cur() / "theirs.scn").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}

// Lines written but never closed may be incomplete: another open, or the end
// of the file layer, drops them, and the old file stays.
TEST_F(HostDosFilesTest, AnUnfinishedSaveIsDroppedAndTheOldFileKept) {
  Write(Cur() / "a.scn", "old\r\n");
  {
    HostDosFiles files(Cur(), Data());
    ASSERT_TRUE(files.OpenForWriting("a.scn"));
    EXPECT_TRUE(files.WriteLine("new"));
    // Opening the same file for reading drops the unfinished save, and the lines that come back
    // are the old ones.
    EXPECT_EQ(ReadAllLines(files, "a.scn"), std::vector<std::string>{"old"});
    // This second save is left open on purpose: the end of the block destroys the file layer with
    // it still unfinished.
    ASSERT_TRUE(files.OpenForWriting("a.scn"));
    EXPECT_TRUE(files.WriteLine("newer"));
  }
  EXPECT_EQ(Read(Cur() / "a.scn"), "old\r\n");
  // A single entry means that neither dropped save left its temporary in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(Cur()), fs::directory_iterator()), 1);
}

TEST_F(HostDosFilesTest, AVeryLongLineKeepsItsStartAndTheNextLineFollows) {
  Write(Cur() / "long.scn", std::string(100000, 'x') + "\nnext\n");
  HostDosFiles files(Cur(), Data());
  const auto lines = ReadAllLines(files, "long.scn");
  ASSERT_EQ(lines.size(), 2u);
  // A line keeps at most 32767 characters. The other 67233 are skipped up to the line end rather
  // than returned as further lines, which is why exactly two lines come back.
  EXPECT_EQ(lines[0], std::string(32767, 'x'));
  EXPECT_EQ(lines[1], "next");
}

}  // namespace
}  // namespace platform
