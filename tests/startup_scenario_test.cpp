// Start-up from the command tail to the main menu: the names derived from
// the program's own path, the help file check, the start requests, and
// whole sessions of the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "home_sizes.h"
#include "host/host_files.h"
#include "host/input_bounds.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "scenario.h"
#include "shell/about_screen.h"
#include "shell/palette.h"
#include "shell/startup.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

// An executable path and the three names expected from it. The help name and the stem keep the
// letter case of the path, while the directory comes back in capitals with its trailing backslash.
struct HomeCase {
  const char* exe;
  const char* help;
  const char* stem;
  const char* dir;
};

class HomeNamesTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(HomeNamesTest, DerivedFromTheOwnPath) {
  const HomeCase& c = GetParam();
  HomeNames h;
  ASSERT_TRUE(derive_home_names(c.exe, h));
  EXPECT_EQ(h.help_file, c.help);
  EXPECT_EQ(h.work_stem, c.stem);
  EXPECT_EQ(h.program_dir, c.dir);
}

// The last path has a blank and a dot in its folder name: only the extension of the file itself
// may be cut, not everything from the first dot.
INSTANTIATE_TEST_SUITE_P(
    Paths, HomeNamesTest,
    ::testing::Values(HomeCase{"C:\\WORK\\MAIN\\BUILD\\TORVA.EXE", "C:\\WORK\\MAIN\\BUILD\\TORVA.hlp",
                               "C:\\WORK\\MAIN\\BUILD\\TORVA", "C:\\WORK\\MAIN\\BUILD\\"},
                      HomeCase{"C:\\TORVA.EXE", "C:\\TORVA.hlp", "C:\\TORVA", "C:\\"},
                      HomeCase{"c:\\tools\\torva.exe", "c:\\tools\\torva.hlp", "c:\\tools\\torva",
                               "C:\\TOOLS\\"},
                      HomeCase{"C:\\MY PROGS.D\\TORVA.EXE", "C:\\MY PROGS.D\\TORVA.hlp",
                               "C:\\MY PROGS.D\\TORVA", "C:\\MY PROGS.D\\"}));

// A backslash alone is not enough for success, as the last three paths show.
TEST(HomeNamesTest, PathsWithoutADirectoryFail) {
  for (const char* exe : {"", "TORVA.EXE", "C:\\", "AB\\", "X\\Y"}) {
    HomeNames h;
    EXPECT_FALSE(derive_home_names(exe, h)) << exe;
  }
}

// A fresh folder under /tmp, known to the program as a DOS path.
class TempHome {
 public:
  TempHome() {
    // mkdtemp writes the unique name over the X's, so the template must be a writable array. The
    // result points into that array and is copied into dir_ before the array goes out of scope.
    char tmpl[] = "/tmp/torva_home_XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  // Symbolic links are removed as links, so the one to /dev/zero in a test below does not reach
  // the device.
  ~TempHome() { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when write returns. Binary mode keeps CR and LF as given.
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // With an empty name this gives the folder with its trailing backslash, the form in which
  // program_dir is compared.
  std::string dos(const std::string& name) const { return dos_path_of_host(dir_) + "\\" + name; }
  std::vector<std::string> names() const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    return v;
  }
  const std::string& host() const { return dir_; }

 private:
  std::string dir_;
};

std::string lines_of(int n, const std::string& text) {
  std::string s;
  for (int i = 0; i < n; ++i) s += text + "\r\n";
  return s;
}

struct HelpCase {
  const char* what;
  std::string bytes;
  long count;
};

TEST(HelpCountTest, CountsCarriageReturnsAcrossBlocks) {
  // The count is of CR characters, not of text lines: "a\rb\rc" has three pieces but counts 2, and
  // a line ended by LF alone counts 0. In the block case the two CRs are bytes 1024 and 1025, so a
  // loss at the boundary would give 1.
  const HelpCase cases[] = {
      {"empty", "", 0},
      {"no CR", "one line\n", 0},
      {"three lines", lines_of(3, "text"), 3},
      {"lone CRs", "a\rb\rc", 2},
      {"1023+CR at a block end", std::string(1023, 'x') + "\r" + "\r", 2},
      {"many blocks", lines_of(3000, std::string(70, 'h')), 3000},
  };
  for (const HelpCase& c : cases) {
    TempHome home;
    home.write("TORVA.HLP", c.bytes);
    EXPECT_EQ(count_help_lines(home.dos("TORVA.hlp")), c.count) << c.what;
  }
}

TEST(HelpCountTest, MissingFileCountsZeroAndIsNotCreated) {
  TempHome home;
  EXPECT_EQ(count_help_lines(home.dos("TORVA.hlp")), 0);
  EXPECT_TRUE(home.names().empty());
  // The folder is missing here as well, not just the file; the empty name below is the third way
  // to have no file.
  EXPECT_EQ(count_help_lines(home.dos("NODIR\\TORVA.hlp")), 0);
  EXPECT_EQ(count_help_lines(""), 0);
}

// A pipe, a device or a huge file is no help file: counted as none, at once.
TEST(HelpCountTest, OnlyAnOrdinaryFileOfSaneSizeCounts) {
  TempHome home;
  fs::create_symlink("/dev/zero", home.host() + "/ZERO.HLP");
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a count
  // that tried to read either one would hang this test.
  ASSERT_EQ(mkfifo((home.host() + "/FIFO.HLP").c_str(), 0600), 0);
  // One byte above the limit, while BIG.HLP below is exactly at it. Both consist of CRs only, so
  // the accepted file must count as many lines as it has bytes.
  std::ofstream(home.host() + "/HUGE.HLP", std::ios::binary)
      << std::string(size_t(bounds::kHelpFileBytes) + 1, '\r');
  std::ofstream(home.host() + "/BIG.HLP", std::ios::binary)
      << std::string(size_t(bounds::kHelpFileBytes), '\r');
  EXPECT_EQ(count_help_lines(home.dos("ZERO.HLP")), 0);
  EXPECT_EQ(count_help_lines(home.dos("FIFO.HLP")), 0);
  EXPECT_EQ(count_help_lines(home.dos("HUGE.HLP")), 0);
  EXPECT_EQ(count_help_lines(home.dos("BIG.HLP")), bounds::kHelpFileBytes);
}

TEST(HelpCountTest, NameMatchedWithoutRegardToCase) {
  TempHome home;
  home.write("torva.Hlp", lines_of(5, "x"));
  EXPECT_EQ(count_help_lines(home.dos("TORVA.hlp")), 5);
}

// An in-process session from start_up with a key script.
struct Session {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  // pc already holds the address of fe, so the scripted frontend is built in place as the first
  // member and attached once pc exists.
  explicit Session(std::string_view keys = "") : fe(HeadlessFrontend::from_text(keys)) { fe.attach(pc); }
  // The end of a session arrives as a SessionEnd exception, and its status becomes the result. In
  // these tests 3 means that the keys ran out while the program waited for one, and 0 that the
  // program ended by itself.
  int start(const std::string& tail) {
    try {
      start_up(cx, tail);
    } catch (SessionEnd& e) {
      return e.status;
    }
  }
  std::string row(int page, int r) const {
    std::string s;
    for (int c = 1; c <= pc.text.width(); ++c) s += char(pc.text.cell(page, r, c).ch);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return cp866_to_utf8(s);
  }
  // Looks only at the page on display; text left on a hidden page does not count.
  bool shows(const std::string& utf8) const {
    for (int r = 1; r <= 25; ++r)
      if (row(pc.text.shown_page(), r).find(utf8) != std::string::npos) return true;
    return false;
  }
  // The menu is recognised by its 40 columns and by its first and last items on page 0.
  bool menu_shown() const {
    return pc.text.width() == 40 && row(0, 9) == "            <F1> - помощь" &&
           row(0, 17) == "           <F10> - выход";
  }
};

// Start-up with a help file that is a pipe nobody writes reaches the menu
// with help unavailable (the viewer then says so).
TEST(StartUpTest, AHelpFileThatIsAPipeLeavesHelpUnavailable) {
  TempHome home;
  ASSERT_EQ(mkfifo((home.host() + "/TORVA.HLP").c_str(), 0600), 0);
  // The menu ignores <Esc>, so the script then runs dry there and the status is 3.
  Session s("<Esc>");
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  EXPECT_EQ(s.start(""), 3);
  EXPECT_TRUE(s.menu_shown());
  EXPECT_EQ(s.cx.sh.help_file, "");
  EXPECT_EQ(s.cx.sh.help_lines, 0);
}

TEST(StartUpTest, EmptyTailShowsAboutThenMenu) {
  TempHome home;
  home.write("TORVA.HLP", lines_of(30, "help"));
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  // These stale values, down to the old string, must all be gone after start_up; the expectations
  // below name the starting value of each.
  s.cx.sh.modified = 5;
  s.cx.sh.current_line = 9;
  s.cx.sh.division_mode = 1;
  s.cx.gfx.message_row = 30;
  s.cx.mem.str[0] = "OLD";
  EXPECT_EQ(s.start(""), 3);
  EXPECT_TRUE(s.menu_shown());
  // The derived name is kept with its small-letter extension, although the file on disk is
  // TORVA.HLP.
  EXPECT_EQ(s.cx.sh.help_file, home.dos("TORVA.hlp"));
  EXPECT_EQ(s.cx.sh.help_lines, 30);
  EXPECT_EQ(s.cx.sh.work_stem, home.dos("TORVA"));
  EXPECT_EQ(s.cx.sh.program_dir, home.dos(""));
  EXPECT_GT(s.cx.sh.memory_budget, 0);
  EXPECT_EQ(cp866_to_utf8(s.cx.sh.title_line), "Имя файла отсутствует");
  EXPECT_EQ(s.cx.sh.current_file, "");
  EXPECT_EQ(s.cx.sh.start_mode, 0);
  EXPECT_EQ(s.cx.sh.modified, 0);
  EXPECT_EQ(s.cx.sh.current_line, 0);
  EXPECT_EQ(s.cx.sh.division_mode, -1);
  EXPECT_EQ(s.cx.gfx.message_row, 25);
  EXPECT_EQ(s.cx.mem.str[0], "");
  EXPECT_EQ(s.cx.gfx.palette, kDefaultPalette);
}

TEST(StartUpTest, PaletteTableValues) {
  const uint32_t expected[16] = {0x000000, 0x2A0000, 0x002A00, 0x2A2A00, 0x00002A, 0x2A002A,
                                 0x001528, 0x2A2A2A, 0x151515, 0x3F0000, 0x003F00, 0x3F3F00,
                                 0x00003F, 0x3F003F, 0x003F3F, 0x3F3F3F};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(kDefaultPalette[size_t(i)], expected[i]) << i;
}

TEST(StartUpTest, SlashAloneIsLikeAnEmptyTail) {
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  EXPECT_EQ(s.start("/"), 3);
  EXPECT_TRUE(s.menu_shown());
  EXPECT_EQ(s.cx.sh.start_mode, 0);
}

struct UnusableHelp {
  const char* what;
  bool present;
  std::string bytes;
};

TEST(StartUpTest, UnusableHelpFileLeavesHelpUnavailableAndNothingBehind) {
  // A file without a CR counts 0 lines and is treated like a missing one: the name is cleared, not
  // just the count.
  const UnusableHelp cases[] = {{"missing", false, ""}, {"empty", true, ""}, {"no CR", true, "text\n"}};
  for (const UnusableHelp& c : cases) {
    TempHome home;
    if (c.present) home.write("TORVA.HLP", c.bytes);
    Session s;
    s.cx.sh.exe_path = home.dos("TORVA.EXE");
    EXPECT_EQ(s.start(""), 3) << c.what;
    EXPECT_EQ(s.cx.sh.help_file, "") << c.what;
    EXPECT_EQ(s.cx.sh.help_lines, 0) << c.what;
    // The folder must hold just what the test put there: the check neither creates a missing help
    // file nor deletes a useless one.
    EXPECT_EQ(home.names().size(), c.present ? 1u : 0u) << c.what;
  }
}

TEST(StartUpTest, NoOwnPathIsTheMemoryFault) {
  // exe_path is not set here, so no home names can be derived, and start-up shows the memory
  // message instead of reaching the menu.
  Session s;
  s.start("");
  EXPECT_TRUE(s.shows("мало памяти или ошибка памяти"));
  EXPECT_FALSE(s.menu_shown());
}

TEST(StartUpTest, SeedTakenFromTheTimeOfDay) {
  // Each draw uses a new Session, so the start time is what differs between two calls. It has to
  // be set before start, because the seed is taken during start-up.
  auto first_draw = [](double start) {
    TempHome home;
    Session s;
    s.fe.set_start_time(start);
    s.cx.sh.exe_path = home.dos("TORVA.EXE");
    s.start("");
    return s.cx.rng();
  };
  EXPECT_EQ(first_draw(3600.5), first_draw(3600.5));
  EXPECT_NE(first_draw(3600.5), first_draw(3601.5));
}

TEST(StartUpTest, KeysTypedBeforeTheMenuAreDiscarded) {
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  // These keys go straight into the machine's buffer instead of the script. Had F10 survived until
  // the menu, the program would have ended with status 0.
  s.pc.push_key(Key::ch('x'));
  s.pc.push_key(Key::ext(scan::kF10));
  EXPECT_EQ(s.start(""), 3);  // F10 never reached the menu
  EXPECT_TRUE(s.menu_shown());
}

// A command tail and the state expected from it. mode is the character code of the request letter,
// 82 for 'R' and 69 for 'E'; a tail without a slash counts as a run request.
struct RequestCase {
  const char* tail;
  const char* file;  // current file name at the load
  float mode;
  const char* params;
};

class StartRequestTest : public ::testing::TestWithParam<RequestCase> {};

// The named file is loaded directly (modified flag 1 for the call); when
// nothing is loaded the program ends.
TEST_P(StartRequestTest, LoadsTheNamedFileOrEnds) {
  const RequestCase& c = GetParam();
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  std::vector<int> actions;
  std::string file, title;
  int modified = 0;
  s.cx.services.file_dialog = [&](Context& cx, int action) {
    actions.push_back(action);
    file = cx.sh.current_file;
    title = cx.sh.title_line;
    modified = cx.sh.modified;
    return 0;
  };
  EXPECT_EQ(s.start(c.tail), 0);
  // One call only, with action 1: a failed direct load is not followed by a second attempt.
  EXPECT_EQ(actions, (std::vector<int>{1}));
  EXPECT_EQ(file, c.file);
  EXPECT_EQ(cp866_to_utf8(title), std::string("Редактируется файл `") + c.file + "`");
  EXPECT_EQ(modified, 1);
  EXPECT_EQ(s.cx.sh.start_mode, c.mode);
  EXPECT_EQ(s.cx.mem.str[0], c.params);
  EXPECT_FALSE(s.menu_shown());
}

// The character after the request letter is skipped as a separator, so "/RPROG" loses its P. A run
// request splits the tail at the first blank into name and parameters, while an edit request takes
// all of it as the name. ".MRT" is added only where the name has no dot, which is why "..\PROG"
// stays as it is.
INSTANTIATE_TEST_SUITE_P(Tails, StartRequestTest,
                         ::testing::Values(RequestCase{"PROG", "PROG.MRT", 82, ""},
                                           RequestCase{"PROG.TXT A B", "PROG.TXT", 82, "A B"},
                                           RequestCase{"/R PROG 1 2", "PROG.MRT", 82, "1 2"},
                                           RequestCase{"/RPROG", "ROG.MRT", 82, ""},
                                           RequestCase{"/E MY FILE", "MY FILE.MRT", 69, ""},
                                           RequestCase{"..\\PROG", "..\\PROG", 82, ""},
                                           RequestCase{"   /E X", "X.MRT", 69, ""}));

TEST(StartUpTest, WithoutAFileDialogNothingLoadsAndTheProgramEnds) {
  TempHome home;
  // No file_dialog service is installed here, and the request ends just as if the dialog had
  // returned 0.
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  EXPECT_EQ(s.start("/E PROG"), 0);
  EXPECT_FALSE(s.menu_shown());
}

TEST(StartUpTest, RunRequestRunsWithParametersThenMenu) {
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  // Plays a successful load: it puts one program line in place and returns 1. Variable 1 is A and
  // starts at 0, so the final value of 1 shows that the program ran exactly once.
  s.cx.services.file_dialog = [](Context& cx, int) {
    cx.sh.program.set(1, "A=A+1");
    return 1;
  };
  EXPECT_EQ(s.start("/R PROG 1 2"), 3);
  EXPECT_EQ(s.cx.mem.var[1], 1.0f);
  EXPECT_EQ(s.cx.mem.str[0], "1 2");
  EXPECT_EQ(s.cx.sh.current_line, 0);
  EXPECT_EQ(s.cx.sh.modified, 0);  // the direct load is no reason to ask before exit
  EXPECT_TRUE(s.menu_shown());
}

TEST(StartUpTest, EditRequestOpensTheEditorThenMenu) {
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  s.cx.services.file_dialog = [](Context&, int) { return 1; };
  int edits = 0;
  // The editor's result of -1 is what modified holds afterwards, in place of the 1 that was set
  // for the load.
  s.cx.services.edit_program = [&](Context&) {
    ++edits;
    return -1;
  };
  EXPECT_EQ(s.start("/E PROG"), 3);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(s.cx.sh.modified, -1);
  EXPECT_TRUE(s.menu_shown());
}

TEST(StartUpTest, LoadFaultIsReportedAndEnds) {
  TempHome home;
  // The single key answers the wait after the fault message; keys_left being 0 below shows that it
  // was used there.
  Session s("x");
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  // The explicit int is needed: the body has no return statement, so the lambda would otherwise be
  // deduced as void and not fit the service.
  s.cx.services.file_dialog = [](Context&, int) -> int { raise_fault(fault::kFileNotFound); };
  s.start("PROG");
  EXPECT_TRUE(s.shows("файл не найден"));
  EXPECT_EQ(s.fe.keys_left(), 0u);
  EXPECT_FALSE(s.menu_shown());
}

TEST(StartUpTest, QuestionMarkPrintsUsageBelowThePrompt) {
  TempHome home;
  Session s;
  s.cx.sh.exe_path = home.dos("TORVA.EXE");
  // Leaves the cursor on row 1 behind a typed command, so the usage text has to begin on row 2 and
  // keep the prompt.
  s.pc.text.print("C:\\>torva /?");
  EXPECT_EQ(s.start("/?"), 0);
  EXPECT_EQ(s.row(0, 1), "C:\\>torva /?");
  // rfind with position 0 can match only at the start of the row, so this is a prefix test. The
  // name shown is the last part of exe_path.
  EXPECT_EQ(s.row(0, 2).rfind("`TORVA.EXE` - ", 0), 0u);
  EXPECT_EQ(s.row(0, 8), std::string(40, ' ') + "(с параметрами, если требуется).");
  EXPECT_EQ(s.pc.text.width(), 80);
}

// Whole sessions of the real binary.

TEST(StartUpBinaryTest, QuestionMarkLeavesTheUsageTextAndExitsZero) {
  scenario::Session s;
  scenario::Result r = s.run("", {"/?"});
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.dump.mode, "text80");
  EXPECT_EQ(r.dump.shown, 0);
  // The seven usage lines fill rows 2 to 8, and row 9 must be blank again. The expected text comes
  // from the same function that the program uses, so the help size and the last line are also
  // checked separately.
  std::vector<std::string> lines = usage_lines();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(r.dump.row(0, 2 + i), cp866_to_utf8(lines[size_t(i)])) << i;
  EXPECT_NE(r.dump.row(0, 3).find(cp866_to_utf8(count_lines_ru(home::kHelpLines)) + ", " +
                                  cp866_to_utf8(count_bytes_ru(home::kHelpBytes))),
            std::string::npos);
  EXPECT_EQ(r.dump.row(0, 8), std::string(40, ' ') + "(с параметрами, если требуется).");
  EXPECT_EQ(r.dump.row(0, 9), "");
}

struct BinaryRefusal {
  std::vector<std::string> tail;
  const char* message;
};

TEST(StartUpBinaryTest, RefusedTailsLeaveTheirMessage) {
  // Unknown letters are refused whatever their case and whatever follows; a known letter without a
  // name gets a message of its own.
  const BinaryRefusal cases[] = {{{"/X"}, "неверные параметры"},
                                 {{"/x", "prog"}, "неверные параметры"},
                                 {{"/E"}, "нет имени файла"},
                                 {{"/e"}, "нет имени файла"},
                                 {{"/R"}, "нет имени файла"}};
  for (const BinaryRefusal& c : cases) {
    scenario::Session s;
    scenario::Result r = s.run("", c.tail);
    ASSERT_TRUE(r.has_dump) << c.tail[0];
    EXPECT_EQ(r.status, 0) << c.tail[0];
    EXPECT_EQ(r.dump.row(0, 2), c.message) << c.tail[0];
    // Comparing the whole page also proves that nothing else was printed; the leading "\n" is the
    // blank first row.
    EXPECT_EQ(r.dump.text(0), std::string("\n") + c.message) << c.tail[0];
  }
}

TEST(StartUpBinaryTest, NoKeysLeftAtTheMenuExitsThreeWithTheMenuShown) {
  scenario::Session s;
  scenario::Result r = s.run("");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.mode, "text40");
  EXPECT_EQ(r.dump.width, 40);
  EXPECT_EQ(r.dump.shown, 0);
  struct Item {
    int row, col;
    const char* text;
  };
  // Columns count from 1, so column 13 means 12 blanks before the text. Rows that are not listed
  // must be empty.
  const Item items[] = {
      {9, 13, "<F1> - помощь"},       {10, 13, "<F2> - запись"},  {11, 13, "<F3> - чтение"},
      {12, 13, "<F5> - редактор"},    {13, 13, "<F7> - запуск"},  {14, 7, "<Alt>+<F7> - продолжение"},
      {15, 13, "<F8> - трассировка"}, {16, 13, "<F9> - команды"}, {17, 12, "<F10> - выход"}};
  for (int row = 1; row <= 25; ++row) {
    std::string expected;
    for (const Item& it : items)
      if (it.row == row) expected = std::string(size_t(it.col - 1), ' ') + it.text;
    EXPECT_EQ(r.dump.row(0, row), expected) << row;
    // Every cell is checked, blanks included, so a coloured but empty area would fail too.
    for (int col = 1; col <= 40; ++col) EXPECT_EQ(r.dump.attr(0, row, col), 0x07) << row << "," << col;
  }
}

TEST(StartUpBinaryTest, LettersAreIgnoredAndF10Exits) {
  scenario::Session s;
  // None of the first four keys may leave the menu or start anything; otherwise F10 would not end
  // the session with status 0.
  scenario::Result r = s.run("ab<Enter><Esc><F10>");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.dump.mode, "text80");
}

TEST(StartUpBinaryTest, CommandModeFromTheMenu) {
  scenario::Session s;
  // The first <Enter> runs A=1, the second sends an empty line that goes back to the menu, and
  // <F9> then opens command mode afresh. The lone ":" on row 1 of page 2 shows that the earlier
  // command is no longer there.
  scenario::Result r = s.run("<F9>A=1<Enter><Enter><F9>");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.shown, 2);  // in command mode again, waiting for a line
  EXPECT_EQ(r.dump.row(2, 1), ":");
  EXPECT_EQ(r.dump.width, 80);
}

}  // namespace
}  // namespace torva
