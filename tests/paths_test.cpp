#include "files/paths.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "command_fixture.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using test::CommandBench;

// A scratch directory that is also the working directory while it lives;
// the old working directory comes back afterwards.
class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    char tmpl[] = "/tmp/torva_pt_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    fs::current_path(root);
    // "/tmp/torva_pt_ab12Cd" in DOS form, as the services must give it.
    dos_root = "C:\\TMP\\" + cp866_upper(root.substr(5)) + "\\";
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(root);
  }

  int current_dir(std::string& path, int drive, int mode = 8) {
    return path_service(b.cx, path, drive, mode);
  }

  CommandBench b;
  fs::path saved;
  std::string root, dos_root;
};

TEST_F(PathsTest, OwnPathIsTheProgramFileInCapitals) {
  std::string path = "old";
  int drive = 0;
  b.cx.sh.exe_path = "C:\\Work\\Build\\torva.exe";
  EXPECT_EQ(path_service(b.cx, path, drive, 0), -1);
  EXPECT_EQ(path, "C:\\WORK\\BUILD\\TORVA.EXE");
  EXPECT_EQ(drive, 0);

  // Before the shell has set it, the program's own location is asked for.
  b.cx.sh.exe_path.clear();
  EXPECT_EQ(path_service(b.cx, path, drive, 0), -1);
  EXPECT_EQ(path, own_dos_path());
  EXPECT_EQ(path.substr(0, 3), "C:\\");
  EXPECT_EQ(path.substr(path.size() - 10), "\\TORVA.EXE");
}

TEST_F(PathsTest, CurrentDirectoryOfDriveC) {
  for (int drive : {0, 3}) {
    for (int mode : {1, 8, 9}) {
      std::string path;
      EXPECT_EQ(current_dir(path, drive, mode), -1) << drive << " " << mode;
      EXPECT_EQ(path, dos_root) << drive << " " << mode;
    }
  }
  fs::create_directories(root + "/Sub dir/Русский");
  fs::current_path(root + "/Sub dir/Русский");
  std::string path;
  EXPECT_EQ(current_dir(path, 0), -1);
  EXPECT_EQ(path, dos_root + "SUB DIR\\" + ru("РУССКИЙ") + "\\");

  // The root is "C:\" with no second backslash.
  fs::current_path("/");
  EXPECT_EQ(current_dir(path, 3), -1);
  EXPECT_EQ(path, "C:\\");
}

TEST_F(PathsTest, RefusalsLeaveThePathAlone) {
  struct Case {
    int drive, mode;
    size_t path_length;
    int status;
  } cases[] = {
      {-1, 8, 0, 2}, {-1, 0, 0, 2},  // negative drive, for every mode
      {1, 8, 0, 3},  {2, 8, 0, 3},   {4, 8, 0, 3},   {26, 8, 0, 3},
      {27, 8, 0, 3}, {0, 8, 128, 5}, {0, 0, 200, 5},  // path text over 127 characters
      {0, 10, 0, 6}, {0, -1, 0, 6},                   // no such service
  };
  for (const Case& c : cases) {
    std::string path(c.path_length, 'x');
    std::string before = path;
    int drive = c.drive;
    EXPECT_EQ(path_service(b.cx, path, drive, c.mode), c.status) << c.drive << " " << c.mode;
    EXPECT_EQ(path, before);
    EXPECT_EQ(drive, c.drive);
  }
  std::string path(127, 'x');
  EXPECT_EQ(current_dir(path, 0), -1);  // 127 is still allowed
  EXPECT_EQ(path, dos_root);
}

TEST_F(PathsTest, LowMemoryRefusesFirst) {
  std::string path = "keep";
  b.cx.mem.text_capacity = 3490;  // 3490 * 75 bytes leave under 1024 of the text pool
  ASSERT_LT(text_memory(b.cx), 1024);
  EXPECT_EQ(current_dir(path, -1), 0);
  b.cx.mem.text_capacity = 3480;
  ASSERT_GE(text_memory(b.cx), 1024);
  EXPECT_EQ(current_dir(path, 0), -1);

  b.cx.mem.text_capacity = 0;
  b.cx.mem.a1.block.resize(size_t(kFarPoolBytes - 8000) / 4);
  ASSERT_LT(free_memory(b.cx), 8192);
  path = "keep";
  EXPECT_EQ(current_dir(path, 0), 0);
  EXPECT_EQ(path, "keep");
  std::string dir, name, ext;
  EXPECT_EQ(split_path(b.cx, "prog", dir, name, ext), 0);
}

TEST_F(PathsTest, VanishedOrTooDeepWorkingDirectory) {
  fs::create_directories(root + "/gone");
  fs::current_path(root + "/gone");
  fs::remove(root + "/gone");
  std::string path = "keep";
  EXPECT_EQ(current_dir(path, 0), 1);  // path not found
  EXPECT_EQ(path, "keep");

  // A host path deeper than a DOS path text may be is refused, not cut.
  std::string deep = root;
  while (deep.size() < 140) deep += "/abcdefgh";
  fs::create_directories(deep);
  fs::current_path(deep);
  EXPECT_EQ(current_dir(path, 0), 5);
  EXPECT_EQ(path, "keep");
}

TEST_F(PathsTest, CurrentDirectoryOf127And128Characters) {
  const size_t room = 127 - dos_root.size() - 1;  // the closing backslash
  struct Case {
    size_t length;
    int status;
  } cases[] = {{room, -1}, {room + 1, 5}};
  for (const Case& c : cases) {
    const std::string sub(c.length, 'n');
    fs::create_directories(root + "/" + sub);
    fs::current_path(root + "/" + sub);
    std::string path = "keep";
    EXPECT_EQ(current_dir(path, 0), c.status) << c.length;
    EXPECT_EQ(path, c.status == -1 ? dos_root + cp866_upper(sub) + "\\" : "keep");
    if (c.status == -1) {
      EXPECT_EQ(path.size(), 127u);
    }
  }
}

TEST_F(PathsTest, SplitPath) {
  fs::create_directories(root + "/work");
  fs::current_path(root + "/work");
  const std::string cur = dos_root + "WORK\\";
  struct Case {
    const char* pattern;
    std::string dir;
    const char* name;
    const char* ext;
    int status;
  } cases[] = {
      {"prog", cur, "prog", ".", -1},
      {"PROG.MRT", cur, "prog", ".mrt", -1},
      {"user\\Prog.Mrt", cur + "USER\\", "prog", ".mrt", -1},
      {"user\\sub\\*.MRT", cur + "USER\\SUB\\", "*", ".mrt", -1},
      {"\\data\\x.text", "C:\\DATA\\", "x", ".tex", -1},  // extension cut to 4, then checked
      {"c:/data/x.txt", "C:\\DATA\\", "x", ".txt", -1},   // both separators
      {"data/sub\\a?.b", cur + "DATA\\SUB\\", "a?", ".b", -1},
      {"C:x.txt", cur, "x", ".txt", -1},
      {"C:\\x", "C:\\", "x", ".", -1},
      {"C:\\", "C:\\", "", ".", 5},  // empty name
      {"", cur, "", ".", 5},
      {"dir\\", cur + "DIR\\", "", ".", 5},
      {"abc.", cur, "abc", ".", -1},
      {"abcdefgh.mrt", cur, "abcdefgh", ".mrt", -1},
      {"abcdefghi.mrt", cur, "abcdefghi", ".mrt", 5},  // nine before the dot
      {"abcdefghi", cur, "abcdefghi", ".", 5},
      {"a.b.c", cur, "a", ".b.c", 5},
      {"..\\x.mrt", cur + "..\\", "x", ".mrt", 5},
      {".\\x.mrt", cur + ".\\", "x", ".mrt", -1},
      {"a\\\\b\\x.mrt", cur + "A\\\\B\\", "x", ".mrt", 5},
      {"my prog.mrt", cur, "my prog", ".mrt", 5},
      {"файл.txt", cur, "файл", ".txt", 5},
      {"ФАЙЛ\\x.txt", cur + "ФАЙЛ\\", "x", ".txt", 5},
      {"A:USER\\*.MRT", "A:\\USER\\", "*", ".mrt", 3},  // no drive A: its root stands in
      {"q:\\x.txt", "Q:\\", "x", ".txt", 3},
      {"1:x", "1:\\", "x", ".", 2},  // '1' - 64 is a negative drive
  };
  for (const Case& c : cases) {
    std::string dir = "?", name = "?", ext = "?";
    EXPECT_EQ(split_path(b.cx, ru(c.pattern), dir, name, ext), c.status) << c.pattern;
    EXPECT_EQ(dir, ru(c.dir)) << c.pattern;
    EXPECT_EQ(name, ru(c.name)) << c.pattern;
    EXPECT_EQ(ext, ru(c.ext)) << c.pattern;
  }
}

TEST_F(PathsTest, SplitPathOfOverlongTexts) {
  std::string dir, name, ext;
  // 127 characters in all still pass; one more is too long a path.
  std::string pattern = "\\" + std::string(118, 'D') + "\\x.txt";
  ASSERT_EQ(pattern.size(), 125u);
  EXPECT_EQ(split_path(b.cx, pattern, dir, name, ext), -1);
  EXPECT_EQ(split_path(b.cx, pattern + "xx", dir, name, ext), -1);  // ".txtxx" is cut to ".txt"
  EXPECT_EQ(split_path(b.cx, pattern + "xxx", dir, name, ext), 5);
  EXPECT_EQ(dir, "C:\\" + std::string(118, 'D') + "\\");
  EXPECT_EQ(name, "x");
  EXPECT_EQ(ext, ".txt");
  // A short pattern in a deep directory can give a directory over 127 characters.
  std::string deep = root;
  while (deep.size() < 110) deep += "/abcdefgh";
  fs::create_directories(deep);
  fs::current_path(deep);
  std::string cur;
  int drive = 0;
  ASSERT_EQ(path_service(b.cx, cur, drive, 8), -1);
  ASSERT_LE(cur.size(), 127u);
  std::string sub(127 - cur.size(), 'S');  // with its backslash: one too many
  EXPECT_EQ(split_path(b.cx, sub.substr(1) + "\\x", dir, name, ext), -1);
  EXPECT_EQ(split_path(b.cx, sub + "\\x", dir, name, ext), 5);
  EXPECT_EQ(dir, cur + sub + "\\");
}

TEST_F(PathsTest, SplitPathAtTheRootAndInAnOddDirectory) {
  std::string dir, name, ext;
  fs::current_path("/");
  EXPECT_EQ(split_path(b.cx, "prog", dir, name, ext), -1);
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(split_path(b.cx, "user\\prog", dir, name, ext), -1);
  EXPECT_EQ(dir, "C:\\USER\\");

  // A working directory that is no 8.3 path still gives its directory, but
  // the check refuses it.
  fs::create_directories(root + "/two words");
  fs::current_path(root + "/two words");
  EXPECT_EQ(split_path(b.cx, "prog.mrt", dir, name, ext), 5);
  EXPECT_EQ(dir, dos_root + "TWO WORDS\\");
  EXPECT_EQ(name, "prog");
}

TEST(CheckDosName, FileNamesAndDirectories) {
  struct Case {
    int start;
    const char* text;
    bool valid;
  } cases[] = {
      {0, "prog.mrt", true},
      {0, "PROG.MRT", true},
      {0, "abcdefgh.mrt", true},
      {0, "abcdefghi.mrt", false},
      {0, "abcdefgh", true},
      {0, "abcdefghi", false},
      {0, "abc.", true},
      {0, ".mrt", true},
      {0, "a.mrtx", false},
      {0, "a.b.c", false},
      {0, "a..b", false},
      {0, "", false},
      {0, "*.*", true},
      {0, "???.M?T", true},
      {0, "a\\b", false},
      {0, "a b", false},
      {0, "файл", false},
      {0, "a,b", false},
      {0, "!#$%&'()", true},
      {0, "-@^_`{}~", true},
      {0, "a+b", false},
      {0, "a=b", false},
      {0, "a;b", false},
      {0, "a[b]", false},
      {3, "C:\\WORK\\USER\\", true},
      {3, "C:\\", true},
      {3, "C:\\A\\\\B\\", false},
      {3, "C:\\..\\", false},
      {3, "C:\\WORK.1\\", true},
      {3, "C:\\W*\\", false},
      {3, "C:\\W?\\", false},
      {3, "C:\\TWO WORDS\\", false},
      {3, "C:\\ПАПКА\\", false},
      {3, "?:\\WORK\\", true},   // the drive and colon are not examined
      {3, "\\\\:\\X\\", false},  // two backslashes anywhere
  };
  for (const Case& c : cases)
    EXPECT_EQ(check_dos_name(c.start, ru(c.text)) != 0, c.valid) << c.start << " " << c.text;
  // Every other printable character, a control code and a CP866 letter or
  // box character are refused in both kinds of text; small Latin letters
  // count as capitals in directories too.
  for (char bad : std::string(" \"*+,/:;<=>?[]|\t\x7F\xA0\xB3")) {
    const std::string name = std::string("a") + bad + "b.txt";
    const bool wildcard = bad == '*' || bad == '?';
    EXPECT_EQ(check_dos_name(0, name) != 0, wildcard) << int(bad);
    EXPECT_EQ(check_dos_name(3, "C:\\A" + std::string(1, bad) + "B\\"), 0) << int(bad);
  }
  EXPECT_NE(check_dos_name(3, "c:\\work\\user\\"), 0);
  EXPECT_NE(check_dos_name(0, "x_1.m~t"), 0);
}

TEST_F(PathsTest, DiskSpaceOfDriveC) {
  struct statvfs st;
  ASSERT_EQ(statvfs(".", &st), 0);
  const double expected = double(st.f_bavail) * double(st.f_frsize);
  for (int drive : {0, 3}) {
    double got = disk_space(b.cx, drive);
    EXPECT_GT(got, 0);
    // Whole blocks; other work on the same disk may move it a little.
    EXPECT_EQ(std::fmod(got, double(st.f_frsize)), 0.0);
    EXPECT_NEAR(got, expected, 256.0 * 1024 * 1024);
  }
  for (int drive : {-1, 1, 2, 4, 26, 27}) EXPECT_EQ(disk_space(b.cx, drive), -2) << drive;
}

TEST(Cp866Lower, LatinAndRussianLetters) {
  EXPECT_EQ(cp866_lower(ru("ABC xyz АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ 1.TXT")),
            ru("abc xyz абвгдеёжзийклмнопрстуфхцчшщъыьэюя 1.txt"));
  EXPECT_EQ(cp866_upper(cp866_lower(ru("ПРОГРАММА.MRT"))), ru("ПРОГРАММА.MRT"));
  EXPECT_EQ(cp866_lower("\xB3\xDB"), "\xB3\xDB");  // box characters stay
}

}  // namespace
}  // namespace torva
