/*
 * Runs the help viewer in two ways: directly, on small files in a temporary folder, and through
 * the whole program with the real help file. For direct runs a Bench joins a frontend, a Machine
 * and a Context; its show() loads new keys and calls show_help. The frontend saves the active page
 * whenever the viewer waits for a key, so shot 0 is the opening screen and shot n the screen after
 * n keys. The top line left in cx.help_top carries over to the next call. Runs of the whole
 * program are judged by their status and screen dump.
 */
#include "files/help_viewer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "scenario.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kTextAttr = 0x30;  // black on cyan
constexpr uint8_t kKeyAttr = 0x34;   // red on cyan
// Held in UTF-8: comparisons with screen cells pass it through ru first, while those with a dump
// use it as it is.
const char* const kKeyLine = "перемещения: <стрелки>,<PgUp>,<PgDn>,<Home>,<End>;    выход: <Esc>";

// The page as it was each time the viewer waited for a key.
class SnoopFrontend : public HeadlessFrontend {
 public:
  using HeadlessFrontend::HeadlessFrontend;
  std::vector<TextScreen::Page> shots;
  std::optional<Key> next_key(Machine& pc, std::optional<double> timeout) override {
    // Saved before the base class looks for a key, so the screen is kept even for a wait that
    // finds the script empty.
    shots.push_back(pc.text.page(pc.text.active_page()));
    return HeadlessFrontend::next_key(pc, timeout);
  }
};

// Rows and columns count from one, as on the screen, while the page array counts from zero. The
// result is raw CP866 bytes.
std::string cells(const TextScreen::Page& p, int row, int col, int len) {
  std::string s;
  for (int c = col; c < col + len; ++c) s += char(p[size_t(row - 1)][size_t(c - 1)].ch);
  return s;
}

// Lines "line 1" .. "line n", each ended with CR LF.
std::string numbered(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

// Members are built in the order they are declared, not the order of the initialiser list: fe has
// to come before pc, which keeps its address, and pc before cx.
struct Bench {
  Bench() : pc(&fe), cx(pc) {
    // A writable array, because mkdtemp puts the real name in place of the Xs.
    char tmpl[] = "/tmp/torva_help_XXXXXX";
    dir = mkdtemp(tmpl);
    fe.attach(pc);
  }
  ~Bench() { fs::remove_all(dir); }

  // Writes the help file; returns its DOS path (upper-cased, found again
  // without regard to case).
  std::string write(const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the viewer opens it. A second call replaces the old contents.
    std::ofstream(dir / "torva.hlp", std::ios::binary) << bytes;
    return dos_path_of_host((dir / "torva.hlp").string());
  }
  int show(const std::string& path, int count, std::string_view keys, int page = 2) {
    // Assigning into the same object keeps the address that pc holds, but replaces the script and
    // drops the earlier shots. The screen, the tones and cx.help_top live elsewhere and carry over
    // between calls.
    fe = SnoopFrontend(parse_key_script(keys));
    fe.attach(pc);
    return show_help(cx, path, count, page);
  }
  // A bell is recorded as a tone of frequency 0. The count covers every call made on this Bench.
  int bells() const {
    int n = 0;
    for (const ToneRecord& t : pc.tones()) n += t.freq == 0;
    return n;
  }
  // First help line number on the screen of a shot (0 when row 1 is blank).
  int first_line(size_t shot) const {
    std::string s = cells(fe.shots.at(shot), 1, 6, 70);
    // stoi stops at the blanks that pad the row.
    return s.rfind("line ", 0) == 0 ? std::stoi(s.substr(5)) : 0;
  }

  fs::path dir;
  SnoopFrontend fe;
  Machine pc;
  Context cx;
};

// Each shot shows 24 consecutive lines from `first`; rows past the end blank.
void expect_lines(const TextScreen::Page& p, int first, int count) {
  for (int r = 1; r <= 24; ++r) {
    const int n = first + r - 1;
    std::string want = n <= count ? "line " + std::to_string(n) : "";
    want.resize(70, ' ');
    EXPECT_EQ(cells(p, r, 6, 70), want) << "row " << r;
  }
}

// The count is checked before the page: 1001 with page 9 gives 1, not 2. The page is checked
// before the count of zero leads to a message, so 0 with page 4 gives 2. A refusal leaves the
// screen, the keys and the tones untouched.
TEST(HelpViewer, RefusesBadCountOrPageWithoutDrawing) {
  struct Case {
    int count, page, status;
  } cases[] = {{-1, 2, 1}, {1001, 2, 1}, {1001, 9, 1}, {100, -1, 2}, {100, 4, 2}, {0, 4, 2}};
  for (const Case& c : cases) {
    Bench b;
    const std::string path = b.write(numbered(100));
    b.pc.text.put_cell(1, 1, 'x', 0x07);
    const auto before = b.pc.text.page(0);
    EXPECT_EQ(b.show(path, c.count, "<Esc>", c.page), c.status) << c.count << " " << c.page;
    EXPECT_TRUE(b.pc.text.page(0) == before);
    EXPECT_EQ(b.pc.text.active_page(), 0);
    EXPECT_EQ(b.pc.text.shown_page(), 0);
    EXPECT_EQ(b.fe.keys_left(), 1u);
    EXPECT_TRUE(b.pc.tones().empty());
  }
}

TEST(HelpViewer, AcceptsTheLargestCountAndEveryPage) {
  struct Case {
    int count, page, end_first;  // first line shown after End
  } cases[] = {{1000, 0, 977}, {1000, 3, 977}, {24, 1, 1}, {25, 2, 2}};
  for (const Case& c : cases) {
    Bench b;
    const std::string path = b.write(numbered(c.count));
    ASSERT_EQ(b.show(path, c.count, "<End><Esc>", c.page), -1) << c.count << " " << c.page;
    EXPECT_EQ(b.pc.text.shown_page(), c.page);
    EXPECT_EQ(b.pc.text.active_page(), c.page);
    ASSERT_EQ(b.fe.shots.size(), 2u);
    expect_lines(b.fe.shots[0], 1, c.count);
    expect_lines(b.fe.shots[1], c.end_first, c.count);
    EXPECT_EQ(b.cx.help_top, c.end_first - 1);
  }
}

// Text takes the 70 columns from 6 to 75, with five blank columns on either side, and row 25 holds
// the key line from column 8.
TEST(HelpViewer, ScreenLayout) {
  Bench b;
  const std::string path = b.write(numbered(100));
  b.pc.text.set_active_page(1);
  b.pc.text.put_cell(5, 5, 'E', 0x5B);  // the editor's page stays as it is
  ASSERT_EQ(b.show(path, 100, "<Esc>"), -1);
  ASSERT_EQ(b.fe.shots.size(), 1u);
  const TextScreen::Page& p = b.fe.shots[0];
  expect_lines(p, 1, 100);
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(p[size_t(r - 1)][size_t(c - 1)].attr, kTextAttr);
  for (int r = 1; r <= 24; ++r) {
    EXPECT_EQ(cells(p, r, 1, 5), "     ");
    EXPECT_EQ(cells(p, r, 76, 5), "     ");
  }
  const std::string key_line = ru(kKeyLine);
  EXPECT_EQ(cells(p, 25, 1, 7), "       ");
  EXPECT_EQ(cells(p, 25, 8, int(key_line.size())), key_line);
  for (int c = 8; c < 8 + int(key_line.size()); ++c) EXPECT_EQ(p[24][size_t(c - 1)].attr, kKeyAttr);
  EXPECT_EQ(b.pc.text.width(), 80);
  EXPECT_EQ(b.pc.text.active_page(), 2);
  EXPECT_EQ(b.pc.text.shown_page(), 2);
  EXPECT_FALSE(b.pc.text.cursor().visible);
  // Closing clears the page in black on cyan and leaves it shown.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(b.pc.text.read_cell(r, c), (Cell{' ', kTextAttr}));
  // Reads page 1 by number, since the viewer leaves its own page 2 active.
  EXPECT_EQ(b.pc.text.cell(1, 5, 5), (Cell{'E', 0x5B}));
  EXPECT_TRUE(b.pc.tones().empty());
}

TEST(HelpViewer, ScrollsAndClamps) {
  struct Case {
    const char* what;
    int start;  // remembered top on opening
    const char* keys;
    std::vector<int> firsts;  // first line shown after each key
  } cases[] = {
      {"End shows the last 24 lines", 0, "<End>", {77}},
      {"PgDn from the top", 0, "<PgDn><PgDn>", {25, 49}},
      {"PgDn stops at the end", 0, "<PgDn><PgDn><PgDn><PgDn>", {25, 49, 73, 77}},
      {"Down at the end changes nothing", 0, "<End><Down><Down>", {77, 77, 77}},
      {"Up at the top changes nothing", 0, "<Up><Down><Up><Up>", {1, 2, 1, 1}},
      {"PgUp stops at the top", 30, "<PgUp><PgUp>", {7, 1}},
      {"Home", 60, "<Home>", {1}},
      {"other keys do nothing", 10, "<F1><Left><Enter>x<Ctrl+Home><Del>", {11, 11, 11, 11, 11, 11}},
  };
  for (const Case& c : cases) {
    Bench b;
    const std::string path = b.write(numbered(100));
    b.cx.help_top = c.start;
    ASSERT_EQ(b.show(path, 100, std::string(c.keys) + "<Esc>"), -1) << c.what;
    // One shot more than the keys in the table: the opening screen comes first, and Esc is read
    // from the screen the last key left.
    ASSERT_EQ(b.fe.shots.size(), c.firsts.size() + 1) << c.what;
    EXPECT_EQ(b.first_line(0), c.start + 1) << c.what;
    for (size_t i = 0; i < c.firsts.size(); ++i) {
      EXPECT_EQ(b.first_line(i + 1), c.firsts[i]) << c.what << " key " << i + 1;
      expect_lines(b.fe.shots[i + 1], c.firsts[i], 100);
    }
    EXPECT_EQ(b.cx.help_top, c.firsts.back() - 1) << c.what;
  }
}

TEST(HelpViewer, ReopensWhereItWasLeft) {
  Bench b;
  const std::string path = b.write(numbered(100));
  ASSERT_EQ(b.show(path, 100, "<PgDn><Down><Down><Down><Down><Down><Esc>"), -1);
  EXPECT_EQ(b.cx.help_top, 29);
  ASSERT_EQ(b.show(path, 100, "<Esc>"), -1);
  expect_lines(b.fe.shots.at(0), 30, 100);
  // The file is read again at every call.
  b.write("changed\r\n" + numbered(99));
  ASSERT_EQ(b.show(path, 100, "<Home><Esc>"), -1);
  EXPECT_EQ(cells(b.fe.shots.at(1), 1, 6, 7), "changed");
}

// A remembered top beyond the end is pulled back to 0 on opening, and with fewer lines than rows
// none of the keys moves the view.
TEST(HelpViewer, ShortFileStartsAtTheTopWithBlankRows) {
  Bench b;
  const std::string path = b.write(numbered(5));
  b.cx.help_top = 40;  // left from a longer view
  ASSERT_EQ(b.show(path, 5, "<End><PgDn><Down><Up><PgUp><Esc>"), -1);
  ASSERT_EQ(b.fe.shots.size(), 6u);
  for (const TextScreen::Page& p : b.fe.shots) expect_lines(p, 1, 5);
  EXPECT_EQ(b.cx.help_top, 0);
}

// 70 characters is the longest line accepted, and the check covers just the counted lines. Cases
// with status 3 show a message in place of the text, and the <Esc> answers that message, so no key
// is left either way.
TEST(HelpViewer, LineLengthAndFileLength) {
  struct Case {
    const char* what;
    std::string bytes;
    int count;
    int status;
  } cases[] = {
      {"a line of 70 characters", numbered(10) + std::string(70, 'w') + "\r\n" + numbered(13), 24, -1},
      {"a line of 71 characters", numbered(10) + std::string(71, 'w') + "\r\n" + numbered(13), 24, 3},
      {"a long line after the counted ones is never read", numbered(24) + std::string(90, 'w') + "\r\n", 24,
       -1},
      {"fewer lines than the count", numbered(24), 25, 3},
      {"a last line without its line end", numbered(23) + "line 24", 24, -1},
      {"lines ended by CR alone", "a\rb\rc\r" + numbered(21), 24, -1},
  };
  for (const Case& c : cases) {
    Bench b;
    const std::string path = b.write(c.bytes);
    EXPECT_EQ(b.show(path, c.count, "<Esc>"), c.status) << c.what;
    EXPECT_EQ(b.fe.keys_left(), 0u) << c.what;
    const TextScreen::Page& p = b.fe.shots.at(0);
    if (c.status == -1) {
      EXPECT_EQ(cells(p, 25, 8, 11), ru("перемещения")) << c.what;
    } else {
      EXPECT_EQ(cells(p, 11, 22, 21), ru("ОШИБКА В ФАЙЛЕ ПОМОЩИ")) << c.what;
      EXPECT_EQ(cells(p, 25, 1, 80), std::string(80, ' ')) << c.what << ": no key line";
    }
  }
  Bench b;
  b.show(b.write(numbered(10) + std::string(70, 'w') + "\r\n" + numbered(13)), 24, "<Esc>");
  // The longest line fills columns 6 to 75 exactly and leaves both margins blank.
  EXPECT_EQ(cells(b.fe.shots.at(0), 11, 1, 80), "     " + std::string(70, 'w') + "     ");
  b.show(b.write("a\rb\rc\r" + numbered(21)), 24, "<Esc>");
  EXPECT_EQ(cells(b.fe.shots.at(0), 2, 6, 2), "b ");
  EXPECT_EQ(cells(b.fe.shots.at(0), 4, 6, 7), "line 1 ");
}

// The x answers the message and the y has to stay in the script, which shows that any key will do
// and that one is enough. A file that cannot be used gives status 0, while one shorter than its
// count gives 3.
TEST(HelpViewer, MessagesWaitForAKey) {
  struct Case {
    const char* what;
    bool write_file;
    bool empty_path;
    int count;
    int status;
    const char* text;
  } cases[] = {
      {"no help file name", true, true, 100, 0, "ФАЙЛ ПОМОЩИ НЕ НАЙДЕН ИЛИ ПОВРЕЖДЕН"},
      {"no help lines", true, false, 0, 0, "ФАЙЛ ПОМОЩИ НЕ НАЙДЕН ИЛИ ПОВРЕЖДЕН"},
      {"the file is gone", false, false, 100, 0, "ФАЙЛ ПОМОЩИ НЕ НАЙДЕН ИЛИ ПОВРЕЖДЕН"},
      {"the file is shorter than its count", true, false, 101, 3, "ОШИБКА В ФАЙЛЕ ПОМОЩИ"},
  };
  for (const Case& c : cases) {
    Bench b;
    std::string path =
        c.write_file ? b.write(numbered(100)) : dos_path_of_host((b.dir / "TORVA.HLP").string());
    if (c.empty_path) path.clear();
    EXPECT_EQ(b.show(path, c.count, "xy"), c.status) << c.what;
    EXPECT_EQ(b.fe.keys_left(), 1u) << c.what << ": one key consumed";
    EXPECT_EQ(b.bells(), 1) << c.what;
    ASSERT_EQ(b.fe.shots.size(), 1u);
    const std::string text = ru(c.text);
    for (int r = 1; r <= 25; ++r) {
      for (int col = 1; col <= 80; ++col) {
        const Cell cell = b.pc.text.read_cell(r, col);
        // Place in the message text, which starts at column 22 of row 11. Cells outside it have to
        // be blank, so no help text or key line may remain.
        const int i = col - 22;
        if (r == 11 && i >= 0 && i < int(text.size()))
          EXPECT_EQ(cell, (Cell{uint8_t(text[size_t(i)]), kKeyAttr})) << c.what << " " << col;
        else EXPECT_EQ(cell, (Cell{' ', kTextAttr})) << c.what << " " << r << " " << col;
      }
    }
    EXPECT_FALSE(b.pc.text.cursor().visible);
    EXPECT_EQ(b.pc.text.shown_page(), 2);
  }
}

TEST(HelpViewer, NeedsMemoryForTheText) {
  // Free memory is exactly 100 lines of 70 bytes plus 66000 with this many
  // array elements held; one element more is too much.
  const long spare = free_memory(Bench().cx) - (100 * 70 + 66000);
  // With a remainder, whole elements could not bring free memory down to the exact limit, and the
  // two cases below would no longer sit on either side of it.
  ASSERT_EQ(spare % long(sizeof(float)), 0);
  const size_t elements = size_t(spare) / sizeof(float);
  struct Case {
    size_t held;
    int status;
  } cases[] = {{elements, -1}, {elements + 1, 0}};
  for (const Case& c : cases) {
    Bench b;
    const std::string path = b.write(numbered(100));
    // The elements held here take away free memory. The first case leaves exactly the limit and
    // the view opens; one float more falls short and gives status 0, with a message of its own.
    b.cx.mem.a1.block.resize(c.held);
    EXPECT_EQ(b.show(path, 100, "<Esc>"), c.status) << c.held;
    if (c.status == 0) {
      EXPECT_EQ(cells(b.fe.shots.at(0), 11, 22, 17), ru("НЕТ НУЖНОЙ ПАМЯТИ"));
      EXPECT_EQ(b.bells(), 1);
    }
  }
}

// The real program: F1 in the main menu shows our own help file.
struct HelpFile {
  std::vector<std::string> lines;  // UTF-8, padded to 70 characters
  HelpFile() {
    std::ifstream in(std::string(TORVA_SOURCE_DIR) + "/data/TORVA.HLP", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    size_t pos = 0;
    for (size_t end; (end = bytes.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
      std::string l = bytes.substr(pos, end - pos);
      // Padded while still in CP866, where a character is one byte. After the conversion Russian
      // letters take two bytes, and the same resize would cut lines short.
      l.resize(70, ' ');
      lines.push_back(cp866_to_utf8(l));
    }
  }
};

void expect_help_page(const scenario::Dump& d, const HelpFile& h, int first) {
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(d.cells(2, r, 6, 70), h.lines.at(size_t(first + r - 2))) << r;
  EXPECT_EQ(d.cells(2, 25, 8, 66), kKeyLine);
  EXPECT_EQ(d.attr(2, 1, 6), kTextAttr);
  EXPECT_EQ(d.attr(2, 25, 8), kKeyAttr);
}

TEST(HelpViewerBinary, F1InTheMenuShowsAndScrollsTheHelpFile) {
  const HelpFile h;
  ASSERT_GE(h.lines.size(), 100u);
  scenario::Session s;
  scenario::Result r = s.run("<F1><PgDn><Down>");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.shown, 2);
  EXPECT_EQ(r.dump.mode, "text80");
  expect_help_page(r.dump, h, 26);

  r = s.run("<F1><End>");
  ASSERT_TRUE(r.has_dump);
  // The last 24 lines start at size - 23, so row 24 is the last entry.
  expect_help_page(r.dump, h, int(h.lines.size()) - 23);
}

// The remembered position lasts within one run and is not carried to the next: the second run
// starts at the top again, where one PgDn gives 25, and its second F1 returns to 25.
TEST(HelpViewerBinary, EscReturnsToTheMenuAndF1ReopensInPlace) {
  const HelpFile h;
  scenario::Session s;
  scenario::Result r = s.run("<F1><PgDn><Esc>");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.shown, 0);
  EXPECT_EQ(r.dump.mode, "text40");
  EXPECT_TRUE(r.dump.contains(0, "<F1> - помощь"));

  r = s.run("<F1><PgDn><Esc><F1>");
  ASSERT_TRUE(r.has_dump);
  EXPECT_EQ(r.dump.shown, 2);
  expect_help_page(r.dump, h, 25);

  // F10 ends the program from the menu, so the status is 0 and not the 3 of a script that ran out.
  r = s.run("<F1><Esc><F10>");
  EXPECT_EQ(r.status, 0);
}

// A help of 3 sections of 30 lines, Russian words spread through it.
std::string sectioned() {
  std::string s;
  for (int sec = 1; sec <= 3; ++sec) {
    s += "=== " + std::to_string(sec) + ". SECTION " + std::to_string(sec) + " ====\r\n";
    for (int i = 1; i < 30; ++i) {
      std::string l = "s" + std::to_string(sec) + " line " + std::to_string(i);
      if ((sec == 1 && i == 5) || (sec == 3 && i == 7)) l += ru(" Цикл здесь");
      s += l + "\r\n";
    }
  }
  return s;
}

TEST(HelpViewer, SearchFindsTheNextMatchWithoutRegardToCase) {
  Bench b;
  const std::string path = b.write(sectioned());
  // F7 "цикл" finds line 6 (s1 line 5); Alt+F7 the next one at line 68; then
  // round to line 6 again; a text that is nowhere leaves the view and beeps.
  EXPECT_EQ(b.show(path, 90, "<F7>ЦИКЛ<Enter><Alt+F7><Alt+F7><F7>нет<Enter><Esc><Esc>"), -1);
  EXPECT_EQ(b.cx.help_top, 5);
  // Shots: start, 4 letters typed at the prompt (5 waits), then each result.
  const auto& shots = b.fe.shots;
  auto top_text = [&](size_t i) { return cells(shots.at(i), 1, 6, 11); };
  EXPECT_EQ(top_text(6), "s1 line 5 " + ru("Ц"));
  // The match begins at offset 10 of the text, and the text itself at index 5 of the row.
  EXPECT_EQ(shots[6][0][size_t(5 + 10)].attr, 0x1F);                // the match stands out
  // With 90 lines the lowest top is 66, counted from zero, so the match at 67 appears in row 2.
  EXPECT_EQ(cells(shots.at(7), 2, 6, 11), "s3 line 7 " + ru("Ц"));  // as near the top as the end allows
  EXPECT_EQ(top_text(8), "s1 line 5 " + ru("Ц"));
  // The last shot is the wait for the closing Esc, so the message is in the one before it.
  EXPECT_EQ(cells(shots.at(shots.size() - 2), 25, 1, 14), ru("  не найдено  "));  // until a key
  EXPECT_EQ(b.bells(), 1);
}

TEST(HelpViewer, TheIndexOfSectionsGoesToTheChosenOne) {
  Bench b;
  const std::string path = b.write(sectioned());
  b.cx.last_pick = 7;  // the program's own pick is kept
  EXPECT_EQ(b.show(path, 90, "<F2><Down><Down><Enter><Esc>"), -1);
  EXPECT_EQ(b.cx.help_top, 60);
  EXPECT_EQ(b.cx.last_pick, 7);
  const auto& box = b.fe.shots.at(1);  // the picker's first wait
  EXPECT_EQ(cells(box, 3, 11, 12), "1. SECTION 1");
  EXPECT_EQ(cells(box, 5, 11, 12), "3. SECTION 3");
  EXPECT_EQ(cells(b.fe.shots.back(), 1, 6, 17), "=== 3. SECTION 3 ");
}

TEST(HelpViewer, OpensAtTheLineOfATopic) {
  Bench b;
  const std::string path = b.write(sectioned());
  // show() passes no topic, so its steps are repeated here: new keys, attach, then the call with
  // the word to look for.
  b.fe = SnoopFrontend(parse_key_script("<Alt+F7><Esc>"));
  b.fe.attach(b.pc);
  EXPECT_EQ(show_help(b.cx, path, 90, 2, ru("цикл")), -1);
  EXPECT_EQ(cells(b.fe.shots.at(0), 1, 6, 9), "s1 line 5");
  EXPECT_EQ(cells(b.fe.shots.at(1), 2, 6, 9), "s3 line 7");  // Alt+F7 goes on to its next use
  // A word the help never names opens where the viewer was, with a beep.
  b.fe = SnoopFrontend(parse_key_script("<Esc>"));
  b.fe.attach(b.pc);
  EXPECT_EQ(show_help(b.cx, path, 90, 2, "qqqq"), -1);
  EXPECT_EQ(b.cx.help_top, 66);
  EXPECT_EQ(b.bells(), 1);
}

}  // namespace
}  // namespace torva
