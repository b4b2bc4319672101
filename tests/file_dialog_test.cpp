// The load and save dialogs driven by key scripts: prompts, defaults, the
// extension rule, the refusals on the bottom row, the list of a load and
// what the dialogs leave in the store and the shared file values.
#include "files/file_dialog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "fault_of.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "lang/fault_text.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/faults.h"
#include "unprivileged.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

// A fresh host folder that plays the program's home, with its USER folder.
struct Home {
  std::string host;  // the folder on the host
  std::string dos;   // its DOS form with a trailing backslash
  Home() {
    char tmpl[] = "/tmp/torva_fd_XXXXXX";
    host = mkdtemp(tmpl);
    fs::create_directory(host + "/USER");
    dos = dos_path_of_host(host) + "\\";
  }
  ~Home() {
    for (const auto& e : fs::recursive_directory_iterator(host)) chmod(e.path().c_str(), 0700);
    fs::remove_all(host);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(host + "/" + name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(host + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> names(const std::string& sub = "") const {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(host + "/" + sub)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
};

// The dialog on a scripted machine; the script may name the home folder as
// "{}" (its DOS form), since its name is only known once it exists.
struct Dialog {
  Home home;
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};

  explicit Dialog(std::string keys = "") : fe(script(keys, home.dos)) {
    fe.attach(pc);
    cx.sh.program_dir = home.dos;
  }
  static HeadlessFrontend script(std::string keys, const std::string& dos) {
    for (size_t at; (at = keys.find("{}")) != std::string::npos;) keys.replace(at, 2, cp866_to_utf8(dos));
    return HeadlessFrontend::from_text(keys);
  }

  int run(int action) { return file_dialog(cx, action); }
  std::string row(int r) const {
    std::string s;
    for (int c = 1; c <= TextScreen::kMaxCols; ++c) s += char(pc.text.cell(0, r, c).ch);
    s.erase(s.find_last_not_of(' ') + 1);
    return cp866_to_utf8(s);
  }
  uint8_t attr(int r, int c) const { return pc.text.cell(0, r, c).attr; }
  int bells() const {
    return int(
        std::count_if(pc.tones().begin(), pc.tones().end(), [](const ToneRecord& t) { return t.freq == 0; }));
  }
  std::string dos(const std::string& name) const { return home.dos + name; }
  // Runs until the script runs out, so that the screen shows what the user
  // was looking at while the dialog waited.
  void run_until_keys_end(int action) { EXPECT_THROW(run(action), SessionEnd); }
};

std::string title_of(const std::string& name) { return ru("Редактируется файл `") + name + "`"; }

constexpr uint8_t kYellowOnRed = 14 | (4 << 4);

using test::fault_of;

TEST(SaveDialog, PromptAndDefaultName) {
  struct Case {
    const char* current;
    const char* shown;
  } cases[] = {{"", "noname.mrt"}, {"C:\\X\\PROG.MRT", "C:\\X\\PROG.MRT"}};
  for (const Case& c : cases) {
    Dialog d;
    d.cx.sh.current_file = c.current;
    d.pc.text.set_width(40);
    d.pc.text.set_active_page(2);
    d.pc.text.set_colour(14, 1);
    d.run_until_keys_end(-1);
    EXPECT_EQ(d.row(1), "введите имя файла (и путь) для записи на диск:");
    EXPECT_EQ(d.row(2), c.shown);
    EXPECT_EQ(d.row(3), "");
    EXPECT_EQ(d.pc.text.row(), 2);
    EXPECT_EQ(d.pc.text.col(), 1 + int(std::string(c.shown).size()));
    EXPECT_EQ(d.pc.text.width(), 80);
    EXPECT_EQ(d.pc.text.active_page(), 0);
    EXPECT_EQ(d.pc.text.shown_page(), 0);
    EXPECT_EQ(d.attr(1, 1), 0x07);
    EXPECT_EQ(d.attr(2, 1), 0x07);
  }
}

TEST(SaveDialog, EmptyAnswerSavesNothing) {
  Dialog d("<Esc><Enter>");
  d.cx.sh.current_file = d.dos("PROG.MRT");
  d.cx.sh.title_line = "old title";
  d.cx.sh.modified = -1;
  d.cx.sh.program.set(1, "A=1");
  EXPECT_EQ(d.run(-1), -1);
  EXPECT_EQ(d.cx.sh.current_file, d.dos("PROG.MRT"));
  EXPECT_EQ(d.cx.sh.title_line, "old title");
  EXPECT_EQ(d.cx.sh.modified, -1);
  EXPECT_EQ(d.home.names(), std::vector<std::string>{"USER"});
}

TEST(SaveDialog, TypedNamesAndTheExtensionRule) {
  struct Case {
    const char* typed;    // after the folder's DOS form
    const char* file;     // host file written, in the folder
    const char* current;  // the current file name afterwards, after the folder
  } cases[] = {
      {"prog", "prog.mrt", "prog.mrt"},
      {"prog.txt", "prog.txt", "prog.txt"},
      {"DIR.X\\prog", "DIR.X/prog", "DIR.X\\prog"},  // a dot in the path: nothing added
      {"USER\\new", "USER/new.mrt", "USER\\new.mrt"},
  };
  for (const Case& c : cases) {
    Dialog d(std::string("<Esc>{}") + c.typed + "<Enter>");
    fs::create_directory(d.home.host + "/DIR.X");
    d.cx.sh.modified = -1;
    d.cx.sh.program.set(1, "A=1  ");
    d.cx.sh.program.set(3, "list A");
    EXPECT_EQ(d.run(-1), -1) << c.typed;
    EXPECT_EQ(d.home.read(c.file), "A=1\r\n\r\nlist A\r\n") << c.typed;
    EXPECT_EQ(d.cx.sh.current_file, d.dos(c.current)) << c.typed;
    EXPECT_EQ(d.cx.sh.title_line, title_of(d.dos(c.current))) << c.typed;
    EXPECT_EQ(d.cx.sh.modified, 0) << c.typed;
  }
}

TEST(SaveDialog, AnExistingFileIsReplacedUnderItsOwnName) {
  // The name found on the disk wins over the typed spelling; a long host
  // name is kept whole.
  struct Case {
    const char* host;
    const char* typed;
    const char* current;
  } cases[] = {
      {"Prog.Mrt", "PROG", "prog.mrt"},
      {"LongProgramName.mrt", "longprogramname", "longprogramname.mrt"},
  };
  for (const Case& c : cases) {
    Dialog d(std::string("<Esc>{}") + c.typed + "<Enter>");
    d.home.write(c.host, "old\r\n");
    d.cx.sh.program.set(2, "new");
    EXPECT_EQ(d.run(-1), -1) << c.host;
    EXPECT_EQ(d.home.read(c.host), "\r\nnew\r\n") << c.host;
    EXPECT_EQ(d.home.names(), (std::vector<std::string>{c.host, "USER"})) << c.host;
    EXPECT_EQ(d.cx.sh.current_file, d.dos(c.current)) << c.host;
    EXPECT_EQ(d.cx.sh.title_line, title_of(d.dos(c.current))) << c.host;
  }
}

TEST(SaveDialog, WildcardsAndReadOnlyFilesAreRefused) {
  struct Case {
    const char* what;
    const char* typed;
  } cases[] = {
      {"read-only target", "ro.mrt"},     {"two files match", "*.mrt"},
      {"two files match a ?", "?o.mrt"},  {"a wildcard matching nothing", "*.bas"},
      {"a ? matching nothing", "x?.mrt"},
  };
  for (const Case& c : cases) {
    Dialog d(std::string("<Esc>{}") + c.typed + "<Enter>x");
    d.home.write("ro.mrt", "read only\r\n");
    d.home.write("so.mrt", "other\r\n");
    chmod((d.home.host + "/ro.mrt").c_str(), 0444);
    d.cx.sh.current_file = "OLD.MRT";
    d.cx.sh.title_line = title_of("OLD.MRT");
    d.cx.sh.modified = -1;
    d.cx.sh.program.set(1, "A=1");
    EXPECT_EQ(d.run(-1), 0) << c.what;
    EXPECT_EQ(d.row(25), "Недопустимые атрибуты или ошибка доступа") << c.what;
    EXPECT_EQ(d.attr(25, 1), kYellowOnRed) << c.what;
    EXPECT_EQ(d.bells(), 1) << c.what;
    EXPECT_EQ(d.fe.keys_left(), 0u) << c.what << ": the message waits for a key";
    EXPECT_EQ(d.home.read("ro.mrt"), "read only\r\n") << c.what;
    EXPECT_EQ(d.home.read("so.mrt"), "other\r\n") << c.what;
    EXPECT_EQ(d.home.names(), (std::vector<std::string>{"USER", "ro.mrt", "so.mrt"})) << c.what;
    // The typed name is taken, but the title still names the old file.
    EXPECT_EQ(d.cx.sh.current_file, d.dos(c.typed)) << c.what;
    EXPECT_EQ(d.cx.sh.title_line, title_of("OLD.MRT")) << c.what;
    EXPECT_EQ(d.cx.sh.modified, -1) << c.what;
  }
}

// A failed write is told on the bottom row like the dialog's refusals and
// the dialog ends with nothing done: the program stays in memory and the
// old file as it was (the fault handler would end the program here).
TEST(SaveDialog, AFailedWriteIsToldAndKeepsTheOldFile) {
  // A file-size limit makes the write fail as on a full disk, for root too.
  Dialog d("<Esc>{}prog<Enter>x");
  d.home.write("prog.mrt", "keep me\r\n");
  for (int i = 1; i <= 300; ++i) d.cx.sh.program.set(i, "A=A+1 ! long enough to need room");
  d.cx.sh.modified = -1;
  d.cx.sh.title_line = "old title";
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 2000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int result = 1;
  int code = fault_of([&] { result = d.run(-1); });
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(d.row(25), "нет места на диске");
  EXPECT_EQ(d.attr(25, 1), kYellowOnRed);
  EXPECT_EQ(d.bells(), 1);
  EXPECT_EQ(d.fe.keys_left(), 0u);  // the message waited for its key
  EXPECT_EQ(d.cx.sh.program[300], "A=A+1 ! long enough to need room");
  EXPECT_EQ(d.home.read("prog.mrt"), "keep me\r\n");
  EXPECT_EQ(d.home.names(), (std::vector<std::string>{"USER", "prog.mrt"}));
  EXPECT_EQ(d.cx.sh.modified, -1);
  EXPECT_EQ(d.cx.sh.title_line, "old title");
}

TEST(SaveDialog, AReadOnlyDirectoryIsReportedAndKeepsTheOldFile) {
  Dialog d("<Esc>{}prog<Enter><Enter>");
  d.home.write("prog.mrt", "keep me\r\n");
  chmod((d.home.host + "/prog.mrt").c_str(), 0666);
  chmod(d.home.host.c_str(), 0555);
  d.cx.sh.program.set(1, "A=1");
  const std::string message = ru("диск защищен от записи или несовместимый доступ");
  int shown = test::run_unprivileged([&] {
    if (d.run(-1) != 0) return 1;
    return d.row(25) == cp866_to_utf8(message) ? 0 : 2;
  });
  if (shown == -1) GTEST_SKIP() << "running as root and unable to give it up";
  EXPECT_EQ(shown, 0) << "1: saved, 2: no message";
  EXPECT_EQ(d.home.read("prog.mrt"), "keep me\r\n");
  EXPECT_EQ(d.home.names(), (std::vector<std::string>{"USER", "prog.mrt"}));
}

TEST(SaveDialog, BadTargetsAreToldWithTheirFaultMessages) {
  struct Case {
    const char* typed;
    int code;
  } cases[] = {
      {"{}plain\\prog", fault::kPathNotFound},  // a file where a folder should be
      {"{}none\\prog", fault::kPathNotFound},   // a missing folder
      {"D:\\prog", fault::kPathNotFound},       // a drive that does not exist
  };
  for (const Case& c : cases) {
    Dialog d(std::string("<Esc>") + c.typed + "<Enter>x");
    d.home.write("plain", "a file\r\n");
    d.cx.sh.modified = -1;
    int result = 1;
    EXPECT_EQ(fault_of([&] { result = d.run(-1); }), 0) << c.typed;
    EXPECT_EQ(result, 0) << c.typed;
    EXPECT_EQ(d.row(25), cp866_to_utf8(fault_text(c.code))) << c.typed;
    EXPECT_EQ(d.home.read("plain"), "a file\r\n");
    EXPECT_EQ(d.cx.sh.modified, -1) << c.typed;
  }
}

TEST(LoadDialog, PromptAndDefaultPatternInTheUserFolder) {
  Dialog d;
  d.pc.text.set_width(40);
  d.run_until_keys_end(1);
  EXPECT_EQ(d.row(1), "введите имя файла (и путь) для чтения с диска:");
  EXPECT_EQ(d.row(2), cp866_to_utf8(d.home.dos) + "USER\\*.mrt");
  EXPECT_EQ(d.pc.text.width(), 80);
  EXPECT_EQ(d.pc.text.shown_page(), 0);
}

TEST(LoadDialog, PicksAFileFromTheListAndLoadsIt) {
  Dialog d("<Enter><Down><Enter>");
  d.home.write("USER/a.mrt", "!a\r\n");
  d.home.write("USER/b.mrt", "!b  \r\n\r\n" + std::string(80, 'x') + "\r\n");
  d.home.write("USER/c.txt", "!not offered\r\n");
  d.cx.sh.program.set(500, "old");
  EXPECT_EQ(d.run(1), 1);
  EXPECT_EQ(d.cx.sh.program[1], "!b");
  EXPECT_EQ(d.cx.sh.program[2], "");
  EXPECT_EQ(d.cx.sh.program[3], std::string(75, 'x'));
  EXPECT_EQ(d.cx.sh.program[4], "xxxxx");
  EXPECT_EQ(d.cx.sh.program[500], "");
  EXPECT_EQ(d.cx.sh.current_file, d.dos("USER\\b.mrt"));
  EXPECT_EQ(d.cx.sh.title_line, title_of(d.dos("USER\\b.mrt")));
  EXPECT_EQ(d.cx.last_pick, 2);
}

TEST(LoadDialog, TheListIsOfferedInABoxAtRow3) {
  Dialog d("<Enter>");
  for (const char* n : {"one.mrt", "two.mrt", "six.mrt"}) d.home.write(std::string("USER/") + n, "");
  d.run_until_keys_end(1);
  // Sorted by name, each padded to 12 characters, at column 4 from row 3.
  EXPECT_EQ(d.row(3).substr(3), "one.mrt");
  EXPECT_EQ(d.row(4).substr(3), "six.mrt");
  EXPECT_EQ(d.row(5).substr(3), "two.mrt");
  EXPECT_EQ(d.attr(3, 4), 10 | (3 << 4));
  EXPECT_EQ(d.attr(5, 16), 4 | (3 << 4));  // the box is 14 columns wide
  EXPECT_EQ(d.attr(6, 4), 0x07);           // and 3 rows high
}

TEST(LoadDialog, PagesOfTenAndTheChoiceRememberedForTheNextLoad) {
  Dialog d(
      "<Enter><PgDn><Enter>"
      "<Enter><Enter>"
      "<Enter><Up><Enter>");
  for (int i = 1; i <= 12; ++i) {
    std::string n = (i < 10 ? "f0" : "f") + std::to_string(i) + ".mrt";
    d.home.write("USER/" + n, "!" + n + "\r\n");
  }
  // PgDn keeps the cursor's row, which wraps to the first of the two
  // items on the last page.
  EXPECT_EQ(d.run(1), 1);
  EXPECT_EQ(d.cx.sh.program[1], "!f11.mrt");
  EXPECT_EQ(d.run(1), 1);  // opens on the item chosen last
  EXPECT_EQ(d.cx.sh.program[1], "!f11.mrt");
  EXPECT_EQ(d.run(1), 1);  // Up on the first row of a page wraps inside it
  EXPECT_EQ(d.cx.sh.program[1], "!f12.mrt");
  EXPECT_EQ(d.cx.sh.current_file, d.dos("USER\\f12.mrt"));
}

TEST(LoadDialog, TypedPatternsAndTheExtensionRule) {
  struct Case {
    const char* typed;
    const char* loaded;  // the file loaded, after the folder
  } cases[] = {
      {"{}p", "p.mrt"},
      {"{}P*", "p.mrt"},  // "P*.mrt"
      {"{}USER\\q.txt", "USER\\q.txt"},
      {"{}USER\\*.long", "USER\\averylongprogramname.long"},
  };
  for (const Case& c : cases) {
    Dialog d(std::string("<Esc>") + c.typed + "<Enter><Enter>");
    d.home.write("p.mrt", "!p\r\n");
    d.home.write("USER/q.txt", "!q\r\n");
    d.home.write("USER/AVeryLongProgramName.long", "!long\r\n");
    EXPECT_EQ(d.run(1), 1) << c.typed;
    EXPECT_EQ(d.cx.sh.current_file, d.dos(c.loaded)) << c.typed;
    EXPECT_EQ(d.cx.sh.program[1].substr(0, 1), "!") << c.typed;
  }
}

TEST(LoadDialog, CancelledOrRefusedLoadsLeaveTheStore) {
  struct Case {
    const char* what;
    const char* keys;
    const char* message;  // on row 25, or "" for none
  } cases[] = {
      {"empty answer", "<Esc><Enter>", ""},
      {"Esc in the list", "<Enter><Esc>", ""},
      {"no matching file", "<Esc>{}*.bas<Enter>x", "Файл не найден или ошибка доступа"},
      {"missing folder", "<Esc>{}nodir\\*.mrt<Enter>x", "Файл не найден или ошибка доступа"},
      {"other drive", "<Esc>D:\\*.mrt<Enter>x", "Файл не найден или ошибка доступа"},
  };
  for (const Case& c : cases) {
    Dialog d(c.keys);
    d.home.write("USER/a.mrt", "!a\r\n");
    d.cx.sh.program.set(1, "kept");
    d.cx.sh.current_file = "OLD.MRT";
    d.cx.sh.title_line = "old title";
    EXPECT_EQ(d.run(1), 0) << c.what;
    EXPECT_EQ(d.cx.sh.program[1], "kept") << c.what;
    EXPECT_EQ(d.cx.sh.title_line, "old title") << c.what;
    EXPECT_EQ(d.row(25), c.message) << c.what;
    EXPECT_EQ(d.bells(), *c.message ? 1 : 0) << c.what;
    if (*c.message) {
      EXPECT_EQ(d.attr(25, 1), kYellowOnRed) << c.what;
    }
    EXPECT_EQ(d.fe.keys_left(), 0u) << c.what;
  }
}

// A refused load loses nothing: the program, its name, its modified flag
// and its form stay as they were.
TEST(LoadDialog, ATooLargeFileIsRefusedAndKeepsTheProgram) {
  std::string big;
  for (int i = 0; i < 1001; ++i) big += "A=1\r\n";
  Dialog d("<Enter><Enter>x");
  d.home.write("USER/big.mrt", big);
  d.cx.sh.program.set(1, "kept");
  d.cx.sh.current_file = "OLD.MRT";
  d.cx.sh.title_line = "old title";
  d.cx.sh.file_form = {true, false, true};
  d.cx.sh.modified = -1;  // the program had been edited
  EXPECT_EQ(d.run(1), 0);
  EXPECT_EQ(d.row(25), "Файл слишком велик, загрузка невозможна");
  EXPECT_EQ(d.cx.sh.modified, -1);
  EXPECT_EQ(d.cx.sh.current_file, "OLD.MRT");
  EXPECT_EQ(d.home.read("USER/big.mrt"), big);
  EXPECT_EQ(d.attr(25, 1), kYellowOnRed);
  EXPECT_EQ(d.cx.sh.program[1], "kept");
  EXPECT_EQ(d.cx.sh.program[2], "");
  EXPECT_EQ(d.cx.sh.title_line, "old title");
  EXPECT_EQ(d.cx.sh.file_form, (ProgramFileForm{true, false, true}));
  EXPECT_EQ(d.fe.keys_left(), 0u);
}

// A file offered in the list that cannot be read is told on the bottom row
// like a failed save; the program in memory stays and the session goes on.
TEST(LoadDialog, AListedFileThatCannotBeReadIsTold) {
  Dialog d("<Enter><Enter>x");
  d.home.write("USER/locked.mrt", "!secret\r\n");
  chmod((d.home.host + "/USER/locked.mrt").c_str(), 0);
  chmod((d.home.host + "/USER").c_str(), 0755);
  chmod(d.home.host.c_str(), 0755);
  d.cx.sh.program.set(1, "kept");
  d.cx.sh.title_line = "old title";
  const std::string message = ru("диск защищен от записи или несовместимый доступ");
  int shown = test::run_unprivileged([&] {
    int result = 1;
    if (fault_of([&] { result = d.run(1); }) != 0) return 1;
    if (result != 0) return 2;
    if (d.row(25) != cp866_to_utf8(message) || d.attr(25, 1) != kYellowOnRed) return 3;
    if (d.cx.sh.program[1] != "kept" || d.cx.sh.title_line != "old title") return 4;
    if (d.fe.keys_left() != 0 || d.bells() != 1) return 5;
    return 0;
  });
  if (shown == -1) GTEST_SKIP() << "running as root and unable to give it up";
  EXPECT_EQ(shown, 0) << "1: a fault escaped, 2: loaded, 3: no message, 4: store or title "
                         "changed, 5: no beep or key wait";
}

TEST(LoadDialog, APositiveModifiedFlagLoadsTheCurrentFileWithoutAsking) {
  Dialog d;  // no keys: nothing may be asked
  d.home.write("PROG.MRT", "!direct\r\n");
  d.cx.sh.current_file = d.dos("prog.mrt");
  d.cx.sh.modified = 1;
  EXPECT_EQ(d.run(1), 1);
  EXPECT_EQ(d.cx.sh.program[1], "!direct");
  EXPECT_EQ(d.cx.sh.title_line, title_of(d.dos("prog.mrt")));
  EXPECT_EQ(d.row(1), "");

  Dialog missing;
  missing.cx.sh.current_file = missing.dos("NONE.MRT");
  missing.cx.sh.modified = 1;
  missing.cx.sh.program.set(1, "kept");
  EXPECT_EQ(fault_of([&] { missing.run(1); }), fault::kFileNotFound);
  EXPECT_EQ(missing.cx.sh.program[1], "kept");
}

TEST(FileDialogs, SavedProgramLoadsBackWithItsLinesInPlace) {
  Dialog d("<Esc>{}USER\\round<Enter>");
  d.cx.sh.program.set(1, "A=1");
  d.cx.sh.program.set(2, ru("$1='привет'"));
  d.cx.sh.program.set(4, "   ");
  d.cx.sh.program.set(5, "list $1   ");
  d.cx.sh.program.set(1000, "stop");
  ASSERT_EQ(d.run(-1), -1);
  std::string empty_lines;
  for (int i = 6; i < 1000; ++i) empty_lines += "\r\n";
  EXPECT_EQ(d.home.read("USER/round.mrt"),
            "A=1\r\n" + ru("$1='привет'") + "\r\n\r\n\r\nlist $1\r\n" + empty_lines + "stop\r\n");

  Dialog back("<Enter><Enter>");
  fs::copy_file(d.home.host + "/USER/round.mrt", back.home.host + "/USER/round.mrt");
  back.cx.sh.program.set(7, "old");
  ASSERT_EQ(back.run(1), 1);
  EXPECT_EQ(back.cx.sh.program[1], "A=1");
  EXPECT_EQ(back.cx.sh.program[2], ru("$1='привет'"));
  EXPECT_EQ(back.cx.sh.program[3], "");
  EXPECT_EQ(back.cx.sh.program[4], "");
  EXPECT_EQ(back.cx.sh.program[5], "list $1");
  EXPECT_EQ(back.cx.sh.program[7], "");
  EXPECT_EQ(back.cx.sh.program[1000], "stop");
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

// P.MRT and p.mrt side by side: each is listed once, each entry loads its
// own file, and a save under either name replaces that one.
TEST(FileDialogCase, NamesDifferingOnlyInCaseStayApart) {
  struct Case {
    const char* keys;  // the load: default pattern, then the pick
    const char* loaded;
    const char* file;
  } cases[] = {
      {"<Enter><Enter>", "!upper", "P.MRT"},
      {"<Enter><Down><Enter>", "!lower", "p.mrt"},
  };
  for (const Case& c : cases) {
    Dialog d(std::string(c.keys) + "<Enter>");  // and the save's default name
    d.home.write("USER/P.MRT", "!upper\r\n");
    d.home.write("USER/p.mrt", "!lower\r\n");
    ASSERT_EQ(d.run(1), 1) << c.keys;
    EXPECT_EQ(d.cx.sh.program[1], c.loaded) << c.keys;
    EXPECT_EQ(d.cx.sh.current_file, d.dos("USER\\") + c.file) << c.keys;
    d.cx.sh.program.set(1, "!saved");
    EXPECT_EQ(d.run(-1), -1) << c.keys;
    EXPECT_EQ(d.home.read(std::string("USER/") + c.file), "!saved\r\n") << c.keys;
    EXPECT_EQ(d.home.read(std::string("USER/") + (c.file[0] == 'P' ? "p.mrt" : "P.MRT")),
              c.file[0] == 'P' ? "!lower\r\n" : "!upper\r\n")
        << c.keys;
  }
}

}  // namespace
}  // namespace torva
