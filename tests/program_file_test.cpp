// Program files: the text form of the store, the cutting of long lines and
// the limits of a load, and saves that never lose the old file.
#include "files/program_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/context.h"
#include "fault_of.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "unprivileged.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

struct Store {
  Machine pc;
  Context cx{pc};
  ProgramStore& lines() { return cx.sh.program; }
  int used() const {  // number of the last non-empty line
    int last = 0;
    for (int i = 1; i <= kProgramLines; ++i)
      if (!cx.sh.program[i].empty()) last = i;
    return last;
  }
};

using test::fault_of;

std::string empty_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}

TEST(ProgramFormat, WritesEveryLineUpToTheLastWithTextWithoutTrailingBlanks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> lines;
    std::string bytes;
  } cases[] = {
      {"empty store", {}, ""},
      {"lines 1, 2 and 5: 3 and 4 empty",
       {{1, "A=1"}, {2, "list A"}, {5, "stop"}},
       "A=1\r\nlist A\r\n\r\n\r\nstop\r\n"},
      {"trailing blanks go", {{3, "  A=1   "}}, "\r\n\r\n  A=1\r\n"},
      {"blanks only: an empty text line", {{1, "   "}, {2, "x"}}, "\r\nx\r\n"},
      {"nothing after the last text", {{1, "x"}, {2, "   "}}, "x\r\n"},
      {"line 1000 is written at its place", {{1000, "end"}}, empty_lines(999) + "end\r\n"},
      {"CP866 bytes as they are", {{1, ru("!привет")}}, ru("!привет") + "\r\n"},
      {"inner blanks and tabs stay", {{1, "a  b\t "}}, "a  b\t\r\n"},
  };
  for (const Case& c : cases) {
    Store s;
    for (const auto& [n, text] : c.lines) s.lines().set(n, text);
    EXPECT_EQ(format_program(s.lines()), c.bytes) << c.what;
  }
}

TEST(ProgramFormat, ReadsLinesCutIntoPiecesOf75) {
  const std::string x75(75, 'x'), y75(75, 'y');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;  // lines 1.. of the store; the rest empty
  } cases[] = {
      {"empty file", "", {}},
      {"two lines", "A=1\r\nB=2\r\n", {"A=1", "B=2"}},
      {"no line end at the end", "A=1\r\nB=2", {"A=1", "B=2"}},
      {"empty text line is one empty line", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"blanks only: empty line", "   \r\nb\r\n", {"", "b"}},
      {"trailing blanks go", "a   \r\n", {"a"}},
      {"76 characters: 75 and 1", x75 + "z\r\n", {x75, "z"}},
      {"160 characters: 75, 75 and 10", x75 + y75 + "0123456789\r\n", {x75, y75, "0123456789"}},
      {"exactly 150: two pieces", x75 + y75 + "\r\n", {x75, y75}},
      {"blanks after 75 are trailing", x75 + "     \r\n", {x75}},
      {"blank at a cut stays", std::string(74, 'x') + " z\r\n", {std::string(74, 'x') + " ", "z"}},
      {"lone LF ends a line", "a\nb\n", {"a", "b"}},
      {"lone CR ends a line", "a\rb\r", {"a", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"1Ah before text is text",
       "a\r\nb\r\n\x1A"
       "c\r\n",
       {"a", "b",
        "\x1A"
        "c"}},
      {"CP866 kept", ru("$1='да'") + "\r\n", {ru("$1='да'")}},
  };
  for (const Case& c : cases) {
    Store s;
    for (int i = 1; i <= kProgramLines; ++i) s.lines().set(i, "old");
    ASSERT_TRUE(parse_program(s.cx, c.bytes)) << c.what;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(s.lines()[i + 1], c.lines[i]) << c.what << ", line " << i + 1;
    for (size_t i = c.lines.size() + 1; i <= size_t(kProgramLines); ++i)
      ASSERT_EQ(s.lines()[i], "") << c.what << ", line " << i;
  }
}

std::string lines_of(int n, const std::string& text) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text + "\r\n";
  return s;
}

TEST(ProgramFormat, AtMostAThousandLinesAfterCutting) {
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
  } cases[] = {
      {"1000 short lines", lines_of(1000, "a"), true},
      {"1000 lines, the last without a line end", lines_of(999, "a") + "b", true},
      {"1001 lines", lines_of(1001, "a"), false},
      {"1000 lines, one of 80 characters", lines_of(999, "a") + std::string(80, 'w') + "\r\n", false},
      {"999 lines and one of 150 characters", lines_of(998, "a") + std::string(150, 'w'), true},
      {"1000 lines and blank lines after them", lines_of(1000, "a") + "\r\n", false},
  };
  for (const Case& c : cases) {
    Store s;
    s.lines().set(7, "old");
    EXPECT_EQ(parse_program(s.cx, c.bytes), c.loads) << c.what;
    if (c.loads) {
      EXPECT_EQ(s.lines()[1], "a") << c.what;
      EXPECT_NE(s.lines()[1000], "") << c.what;
    } else {
      EXPECT_EQ(s.used(), 7) << c.what << ": a refused load leaves the store as it was";
      EXPECT_EQ(s.lines()[7], "old") << c.what;
    }
  }
}

TEST(ProgramFormat, ALoadKeepsTextMemoryAtLeast4096) {
  // Text memory is what the texts leave of a fixed pool; a text table takes
  // most of it so that only a little is left above the reserve.
  Store s;
  const long margin = 300;
  s.cx.mem.text_capacity = int((kTextPoolBytes - 4096 - margin) / Storage::kTextWidth);
  const long left = text_memory(s.cx) - 4096;  // bytes a load may take
  ASSERT_GE(left, margin);
  ASSERT_LT(left, margin + Storage::kTextWidth);

  // Pieces of 10 bytes: a piece is refused once fewer than 4096 were left
  // before it, so exactly ceil(left / 10) pieces fit... and one more is one too many.
  const int fit = int((left + 9) / 10);
  EXPECT_TRUE(parse_program(s.cx, lines_of(fit, "0123456789")));
  EXPECT_EQ(s.used(), fit);
  // The text read takes the place of the one in the store: the same amount
  // fits again, and a refused one leaves the store as it was.
  EXPECT_TRUE(parse_program(s.cx, lines_of(fit, "9876543210")));
  EXPECT_EQ(s.lines()[1], "9876543210");
  EXPECT_FALSE(parse_program(s.cx, lines_of(fit + 1, "0123456789")));
  EXPECT_EQ(s.used(), fit);
  EXPECT_EQ(s.lines()[1], "9876543210");
}

// A fresh host folder, named as a DOS path.
class Folder {
 public:
  Folder() {
    char tmpl[] = "/tmp/torva_pf_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~Folder() {
    chmod(dir_.c_str(), 0700);
    fs::remove_all(dir_);
  }
  std::string host(const std::string& name) const { return dir_ + "/" + name; }
  std::string dos(const std::string& name) const { return dos_path_of_host(dir_) + "\\" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(host(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(host(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_;
};

mode_t mode_of(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(ProgramFile, SavedAndLoadedBack) {
  Folder f;
  Store s;
  s.lines().set(1, "A=1");
  s.lines().set(2, "   ");
  s.lines().set(5, ru("!конец  "));
  write_program_file(s.lines(), f.dos("prog.mrt"));
  EXPECT_EQ(f.read("prog.mrt"), "A=1\r\n\r\n\r\n\r\n" + ru("!конец") + "\r\n");
  EXPECT_EQ(f.names(), std::vector<std::string>{"prog.mrt"});  // nothing else left behind
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(mode_of(f.host("prog.mrt")), 0666 & ~mask);

  Store back;
  back.lines().set(9, "old");
  ASSERT_TRUE(read_program_file(back.cx, f.dos("PROG.MRT")));  // found without regard to case
  EXPECT_EQ(back.lines()[1], "A=1");
  EXPECT_EQ(back.lines()[2], "");
  EXPECT_EQ(back.lines()[5], ru("!конец"));
  EXPECT_EQ(back.used(), 5);
}

// Empty lines at the start, between the parts and before the last line keep
// every line at its number (a jump to a line number lands where it did), in
// both forms; the empty lines after the last text are not written.
TEST(ProgramFile, EmptyLinesKeepTheLineNumbersOfASavedProgram) {
  for (const ProgramFileForm form : {ProgramFileForm{}, ProgramFileForm{true, true, false}}) {
    SCOPED_TRACE(form.utf8);
    Folder f;
    Store s;
    s.lines().set(3, "A=1");
    s.lines().set(4, "goto 10");
    s.lines().set(10, ru("!конец"));
    s.lines().set(11, "");
    s.lines().set(12, "   ");
    s.lines().set(40, "stop");
    write_program_file(s.lines(), f.dos("prog.mrt"), form);
    Store back;
    ASSERT_TRUE(read_program_file(back.cx, f.dos("prog.mrt")));
    for (int i = 1; i <= kProgramLines; ++i)
      EXPECT_EQ(back.lines()[size_t(i)], i == 12 ? "" : s.lines()[size_t(i)]) << "line " << i;
    EXPECT_EQ(back.used(), 40);
    EXPECT_EQ(back.cx.sh.file_form.utf8, form.utf8);
  }
}

// A text line in pieces of 75 characters.
std::vector<std::string> pieces_of(const std::string& line) {
  std::vector<std::string> v;
  for (size_t at = 0; at < line.size(); at += 75) v.push_back(line.substr(at, 75));
  return v;
}

// Files are read in blocks: line ends and blanks that straddle two blocks
// must read as they would in one piece.
TEST(ProgramFile, LinesAcrossReadBlocks) {
  const size_t block = 65536;
  const std::string pad(block - 2, ' ');  // after "a", the next byte is the last of a block
  std::vector<std::string> long_line = pieces_of("a" + pad + "  z");
  ASSERT_EQ(long_line.size(), 874u);
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF split between blocks", "a" + pad + "\r\nb\r\n", {"a", "b"}},
      {"CR at a block end, lone", "a" + pad + "\rb", {"a", "b"}},
      {"blanks across blocks before text", "a" + pad + "  z\r\n", long_line},
      {"blanks across blocks at the end", "a" + pad + "   \r\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    Folder f;
    f.write("big.mrt", c.bytes);
    Store s;
    ASSERT_TRUE(read_program_file(s.cx, f.dos("big.mrt"))) << c.what;
    ASSERT_EQ(s.used(), int(c.lines.size())) << c.what;
    for (size_t i = 0; i < c.lines.size(); ++i)
      ASSERT_EQ(s.lines()[i + 1], c.lines[i]) << c.what << ", line " << i + 1;
  }
}

// A pipe is read as it comes: one with nobody writing reads as empty, and
// one that goes on and on is refused at its 1001st line without waiting
// for an end that never comes.
TEST(ProgramFile, PipesAreReadWithoutWaitingForTheirEnd) {
  Folder f;
  ASSERT_EQ(mkfifo(f.host("pipe.mrt").c_str(), 0600), 0);
  Store empty;
  empty.lines().set(1, "old");
  EXPECT_TRUE(read_program_file(empty.cx, f.dos("pipe.mrt")));
  EXPECT_EQ(empty.used(), 0);

  // Held open for reading and writing, the pipe always has a writer.
  int fd = open(f.host("pipe.mrt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  const std::string lines = lines_of(1100, "a");
  ASSERT_EQ(write(fd, lines.data(), lines.size()), ssize_t(lines.size()));
  Store s;
  EXPECT_FALSE(read_program_file(s.cx, f.dos("pipe.mrt")));
  EXPECT_EQ(s.used(), 0);
  close(fd);
}

// A pipe that a writer holds open without ending it is given up after a
// short wait with the device timeout; the program in memory stays.
TEST(ProgramFile, APipeHeldOpenWithoutAnEndIsGivenUp) {
  Folder f;
  ASSERT_EQ(mkfifo(f.host("pipe.mrt").c_str(), 0600), 0);
  int fd = open(f.host("pipe.mrt").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "A=1\r\nB=2\r\n", 10), 10);
  Store s;
  s.lines().set(1, "old");
  EXPECT_EQ(fault_of([&] { read_program_file(s.cx, f.dos("pipe.mrt")); }), fault::kDeviceTimeout);
  EXPECT_EQ(s.lines()[1], "old");
  EXPECT_EQ(s.used(), 1);
  close(fd);
}

TEST(ProgramFile, ReplacesAnOldFileKeepingItsNameModeAndLink) {
  Folder f;
  f.write("Prog.MRT", "old text\r\n");
  chmod(f.host("Prog.MRT").c_str(), 0640);
  fs::create_symlink(f.host("Prog.MRT"), f.host("link.mrt"));
  Store s;
  s.lines().set(1, "new");
  write_program_file(s.lines(), f.dos("prog.mrt"));
  EXPECT_EQ(f.read("Prog.MRT"), "new\r\n");
  EXPECT_EQ(mode_of(f.host("Prog.MRT")), 0640u);
  s.lines().set(1, "through the link");
  write_program_file(s.lines(), f.dos("link.mrt"));
  EXPECT_TRUE(fs::is_symlink(f.host("link.mrt")));
  EXPECT_EQ(f.read("Prog.MRT"), "through the link\r\n");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"Prog.MRT", "link.mrt"}));
}

// A save that fails leaves the old file as it was and nothing else behind.
void expect_failed_save(const Folder& f, const std::string& dos_name, int fault_code) {
  Store s;
  for (int i = 1; i <= 200; ++i) s.lines().set(i, "A=A+1 ! a line long enough to matter");
  std::vector<std::string> before = f.names();
  std::vector<std::string> contents;
  for (const std::string& n : before)
    contents.push_back(fs::is_regular_file(f.host(n)) ? f.read(n) : "(not a file)");
  EXPECT_EQ(fault_of([&] { write_program_file(s.lines(), f.dos(dos_name)); }), fault_code) << dos_name;
  EXPECT_EQ(f.names(), before) << dos_name;
  for (size_t i = 0; i < before.size(); ++i) {
    if (fs::is_regular_file(f.host(before[i]))) {
      EXPECT_EQ(f.read(before[i]), contents[i]) << before[i];
    }
  }
}

TEST(ProgramFile, ReadOnlyFileIsNotReplaced) {
  Folder f;
  f.write("prog.mrt", "keep me\r\n");
  chmod(f.host("prog.mrt").c_str(), 0444);
  expect_failed_save(f, "prog.mrt", fault::kPermissionDenied);  // root too
}

TEST(ProgramFile, NoRoomOnTheDiskKeepsTheOldFile) {
  // A file-size limit makes the kernel refuse the write as a full disk
  // would, for root as well.
  Folder f;
  f.write("prog.mrt", "keep me\r\n");
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  expect_failed_save(f, "prog.mrt", fault::kDiskFull);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
}

TEST(ProgramFile, FullDeviceReportsNoRoom) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full on this system";
  Store s;
  s.lines().set(1, "A=1");
  EXPECT_EQ(fault_of([&] { write_program_file(s.lines(), "C:\\DEV\\FULL"); }), fault::kDiskFull);
  EXPECT_FALSE(fs::is_regular_file("/dev/full"));
}

TEST(ProgramFile, ReadOnlyDirectoryRefusesTheNewFile) {
  Folder f;
  f.write("prog.mrt", "keep me\r\n");
  chmod(f.host("prog.mrt").c_str(), 0666);  // the file itself may be written
  chmod(f.path().c_str(), 0555);
  Store s;
  s.lines().set(1, "A=1");
  for (const char* name : {"prog.mrt", "new.mrt"}) {
    int code =
        test::run_unprivileged([&] { return fault_of([&] { write_program_file(s.lines(), f.dos(name)); }); });
    if (code == -1) GTEST_SKIP() << "running as root and unable to give it up";
    EXPECT_EQ(code, fault::kPermissionDenied) << name;
    EXPECT_EQ(f.names(), std::vector<std::string>{"prog.mrt"}) << name;
    EXPECT_EQ(f.read("prog.mrt"), "keep me\r\n") << name;
  }
}

TEST(ProgramFile, UnusableTargets) {
  Folder f;
  f.write("plain", "not a folder\r\n");
  fs::create_directory(f.host("sub.mrt"));
  expect_failed_save(f, "sub.mrt", fault::kPathAccess);            // a directory
  expect_failed_save(f, "plain\\prog.mrt", fault::kPathNotFound);  // a file as a folder
  expect_failed_save(f, "none\\prog.mrt", fault::kPathNotFound);   // a missing folder
  Store s;
  EXPECT_EQ(fault_of([&] { write_program_file(s.lines(), "D:\\PROG.MRT"); }), fault::kPathNotFound);
}

TEST(ProgramFile, ReadFaultsLeaveTheStoreAlone) {
  Folder f;
  fs::create_directory(f.host("dir.mrt"));
  struct Case {
    std::string dos;
    int code;
  } cases[] = {
      {f.dos("missing.mrt"), fault::kFileNotFound},
      {f.dos("nodir\\x.mrt"), fault::kPathNotFound},
      {f.dos("dir.mrt"), fault::kPathAccess},
  };
  for (const Case& c : cases) {
    Store s;
    s.lines().set(1, "kept");
    EXPECT_EQ(fault_of([&] { read_program_file(s.cx, c.dos); }), c.code) << c.dos;
    EXPECT_EQ(s.lines()[1], "kept") << c.dos;
  }
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

// 1Ah is the end of the text only when nothing but 1Ah bytes and line ends
// follow it; before anything else it is a character of its line.
TEST(ProgramFormat, EndOfFileByteEndsOnlyATextWithNothingAfterIt) {
  const std::string eof = "\x1A";
  const std::string long_run(80000, '\x1A');  // more than 1000 lines' worth
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    std::vector<std::string> lines;
  } cases[] = {
      {"1Ah at the end", "a\r\n" + eof, true, {"a"}},
      {"1Ah bytes and line ends at the end", "a\r\n" + eof + eof + "\r\n" + eof + "\n", true, {"a"}},
      {"1Ah ends an open last line", "a" + eof, true, {"a"}},
      {"text after 1Ah on the line", "a" + eof + "b\r\n", true, {"a" + eof + "b"}},
      {"a line after the 1Ah", "a\r\n" + eof + "\r\nb\r\n", true, {"a", eof, "b"}},
      {"blanks after it are text", "a\r\n" + eof + "\r\n  b", true, {"a", eof, "  b"}},
      {"1Ah between CR and LF", "a\r" + eof + "\nb", true, {"a", eof, "b"}},
      {"a long end of 1Ah bytes", "a\r\n" + long_run + "\r\n", true, {"a"}},
      {"text after a long run cannot fit", "a\r\n" + long_run + "b", false, {}},
  };
  for (const Case& c : cases) {
    Store s;
    ASSERT_EQ(parse_program(s.cx, c.bytes), c.loads) << c.what;
    if (!c.loads) continue;
    ASSERT_EQ(s.used(), int(c.lines.size())) << c.what;
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(s.lines()[i + 1], c.lines[i]) << c.what << ", line " << i + 1;
  }
}

// A program whose last line ends in 1Ah is saved so that the 1Ah stays a
// character of that line when the file is read again.
// A CP866 program whose first line begins with the bytes of a byte-order
// mark ("я╗┐") loads back with them.
TEST(ProgramFormat, AFirstLineBeginningLikeAMarkLoadsBackWhole) {
  Store saved, loaded;
  saved.lines().set(1, ru("я╗┐!да"));
  saved.lines().set(2, "A=1");
  ASSERT_TRUE(parse_program(loaded.cx, format_program(saved.lines())));
  EXPECT_EQ(loaded.lines()[1], ru("я╗┐!да"));
  EXPECT_EQ(loaded.lines()[2], "A=1");
  EXPECT_FALSE(loaded.cx.sh.file_form.utf8);
}

TEST(ProgramFormat, ASavedLastLineEndingIn1AhLoadsWithIt) {
  const std::string eof = "\x1A";
  const std::vector<std::string> last_lines = {"A=0!" + eof, eof, eof + eof, "!" + eof + "  "};
  for (const ProgramFileForm form : {ProgramFileForm{}, ProgramFileForm{true, false, true}}) {
    for (const std::string& last : last_lines) {
      Store saved, loaded;
      saved.lines().set(1, "A=1");
      saved.lines().set(2, last);
      ASSERT_TRUE(parse_program(loaded.cx, format_program(saved.lines(), form))) << form.utf8;
      EXPECT_EQ(loaded.used(), 2) << form.utf8;
      EXPECT_EQ(loaded.lines()[2], last.substr(0, last.find_last_not_of(' ') + 1)) << form.utf8;
    }
  }
  Store s;  // a 1Ah inside the last line needs no blank
  s.lines().set(1, "a" + eof + "b");
  EXPECT_EQ(format_program(s.lines()), "a" + eof + "b\r\n");
}

std::string utf8(const char* s) { return s; }

// A file is UTF-8 when it is valid UTF-8 with characters of several bytes,
// each of them with a CP866 spelling; everything else is CP866 as it stands.
TEST(ProgramFormat, ReadsUtf8TextsAndTellsTheirForm) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string bytes;
    std::string line1;  // CP866
    ProgramFileForm form;
  } cases[] = {
      {"ASCII is CP866", "A=1\r\n", "A=1", {}},
      {"UTF-8 with LF", utf8("$1='привет'\nB=2\n"), ru("$1='привет'"), {true, false, true}},
      {"UTF-8 with CR LF", utf8("!Ёж\r\n"), ru("!Ёж"), {true, false, false}},
      {"byte-order mark", bom + utf8("!да\n"), ru("!да"), {true, true, true}},
      {"byte-order mark before ASCII", bom + "A=1\r\n", "A=1", {true, true, false}},
      // A mark before text that is no UTF-8: CP866 after the mark, which
      // would otherwise spoil the first line ("я╗┐").
      {"byte-order mark before CP866", bom + ru("!да нет") + "\r\n", ru("!да нет"), {}},
      {"byte-order mark before CP866 past the first line", bom + "A=1\r\n" + ru("!да") + "\r\n", "A=1", {}},
      {"a mark's first bytes only", "\xEF\xBB\r\n", "\xEF\xBB", {}},
      {"two marks before CP866: the second is text", bom + bom + ru("!да") + "\r\n", bom + ru("!да"), {}},
      {"CP866 that begins like a mark", ru("яя") + "\r\n", ru("яя"), {}},
      {"box drawing", utf8("!╔═╗\n"), "!\xC9\xCD\xBB", {true, false, true}},
      {"CP866 Russian", ru("!да") + "\r\n", ru("!да"), {}},
      // Valid UTF-8 by chance, but U+082F has no CP866 spelling: "рап".
      {"CP866 that decodes to other scripts", "\xE0\xA0\xAF\r\n", "\xE0\xA0\xAF", {}},
      // The rare CP866 text that is also UTF-8 of CP866 characters: "╨Р"
      // reads as "А". Such a pair practically never stands in a program.
      {"CP866 that is UTF-8 of Cyrillic", "\xD0\x90\r\n", ru("А"), {true, false, false}},
      {"a character without CP866 spelling", utf8("!€ и\n"), utf8("!€ и"), {}},
      {"a control glyph in UTF-8", utf8("!☺\n"), utf8("!☺"), {}},
      {"overlong form", "!\xC0\x80\n", "!\xC0\x80", {}},
      {"surrogate", "!\xED\xA0\x80\n", "!\xED\xA0\x80", {}},
      {"cut at the end", utf8("!д") + "\xD0", utf8("!д") + "\xD0", {}},
  };
  for (const Case& c : cases) {
    Store s;
    s.cx.sh.file_form = {true, true, true};  // what the previous file had
    ASSERT_TRUE(parse_program(s.cx, c.bytes)) << c.what;
    EXPECT_EQ(s.lines()[1], c.line1) << c.what;
    EXPECT_EQ(s.cx.sh.file_form, c.form) << c.what;
  }
}

TEST(ProgramFormat, Utf8LinesAreCutByCharacters) {
  std::string cyr80, cyr40;
  for (int i = 0; i < 80; ++i) cyr80 += utf8("ж");
  for (int i = 0; i < 40; ++i) cyr40 += utf8("ж");
  Store s;
  ASSERT_TRUE(parse_program(s.cx, "!" + cyr80 + "\n"));
  EXPECT_EQ(s.lines()[1], "!" + std::string(74, ru("ж")[0]));
  EXPECT_EQ(s.lines()[2], std::string(6, ru("ж")[0]));
  // 1000 lines of 80 bytes: too many pieces read as CP866, but they fit as
  // the 40 characters they are.
  std::string file;
  for (int i = 0; i < 1000; ++i) file += cyr40 + "\n";
  Store t;
  ASSERT_TRUE(parse_program(t.cx, file));
  EXPECT_EQ(t.used(), 1000);
  EXPECT_TRUE(t.cx.sh.file_form.utf8);
}

// Saved in the form it was read in, a file comes back byte for byte.
TEST(ProgramFile, SavesBackInTheFormItWasReadIn) {
  std::string every_high;  // every CP866 character above ASCII, as UTF-8
  for (int b = 0x80; b <= 0xFF; b += 2) every_high += cp866_to_utf8(std::string(1, char(b)));
  const std::string bom = "\xEF\xBB\xBF";
  const std::string texts[] = {
      utf8("$1='привет, мир'\nvyvo $1\n"),
      bom + utf8("!Ёлка\r\nA=1\r\n"),
      utf8("!") + every_high + "\n",
      ru("$1='да'") + "\r\n" + "\x1A",  // CP866 with its end-of-file byte: as always
      "A=1\r\nB=2\r\n",
  };
  for (const std::string& text : texts) {
    Folder f;
    f.write("prog.mrt", text);
    Store s;
    ASSERT_TRUE(read_program_file(s.cx, f.dos("prog.mrt"))) << text;
    write_program_file(s.lines(), f.dos("prog.mrt"), s.cx.sh.file_form);
    const std::string expected = text.back() == '\x1A' ? text.substr(0, text.size() - 1) : text;
    EXPECT_EQ(f.read("prog.mrt"), expected);
  }
  // A changed UTF-8 program stays UTF-8.
  Folder f;
  f.write("prog.mrt", utf8("!да\n"));
  Store s;
  ASSERT_TRUE(read_program_file(s.cx, f.dos("prog.mrt")));
  s.lines().set(2, ru("!нет"));
  write_program_file(s.lines(), f.dos("prog.mrt"), s.cx.sh.file_form);
  EXPECT_EQ(f.read("prog.mrt"), utf8("!да\n!нет\n"));
}

ino_t inode_of(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A file with a second name is rewritten in place, so both names see the
// new text; nothing else is left behind.
TEST(ProgramFile, HardLinkedFileKeepsAllItsNames) {
  Folder f;
  f.write("prog.mrt", "old text\r\n");
  ASSERT_EQ(link(f.host("prog.mrt").c_str(), f.host("other.mrt").c_str()), 0);
  const ino_t inode = inode_of(f.host("prog.mrt"));
  Store s;
  s.lines().set(1, "new");
  write_program_file(s.lines(), f.dos("prog.mrt"));
  EXPECT_EQ(f.read("prog.mrt"), "new\r\n");
  EXPECT_EQ(f.read("other.mrt"), "new\r\n");
  EXPECT_EQ(inode_of(f.host("prog.mrt")), inode);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"other.mrt", "prog.mrt"}));
}

TEST(ProgramFile, HardLinkedFileKeepsItsOldTextWhenTheWriteFails) {
  Folder f;
  f.write("prog.mrt", "keep me\r\n");
  ASSERT_EQ(link(f.host("prog.mrt").c_str(), f.host("other.mrt").c_str()), 0);
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 1000;  // room for the copy of the old text, not for the new one
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  expect_failed_save(f, "prog.mrt", fault::kDiskFull);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(f.read("other.mrt"), "keep me\r\n");
}

// No room for the copy of the old text (a folder that takes no new file):
// the linked file is not touched at all.
TEST(ProgramFile, HardLinkedFileWithoutRoomForItsCopyIsNotTouched) {
  Folder f;
  f.write("prog.mrt", "keep me\r\n");
  ASSERT_EQ(link(f.host("prog.mrt").c_str(), f.host("other.mrt").c_str()), 0);
  chmod(f.host("prog.mrt").c_str(), 0666);
  chmod(f.path().c_str(), 0555);
  Store s;
  s.lines().set(1, "A=1");
  int code = test::run_unprivileged(
      [&] { return fault_of([&] { write_program_file(s.lines(), f.dos("prog.mrt")); }); });
  if (code == -1) GTEST_SKIP() << "running as root and unable to give it up";
  EXPECT_EQ(code, fault::kPermissionDenied);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"other.mrt", "prog.mrt"}));
  EXPECT_EQ(f.read("prog.mrt"), "keep me\r\n");
}

TEST(ProgramFile, PipeNobodyReadsIsRefusedAtOnce) {
  Folder f;
  ASSERT_EQ(mkfifo(f.host("pipe.mrt").c_str(), 0600), 0);
  Store s;
  s.lines().set(1, "A=1");
  EXPECT_EQ(fault_of([&] { write_program_file(s.lines(), f.dos("pipe.mrt")); }), fault::kDeviceUnavailable);
}

}  // namespace
}  // namespace torva
