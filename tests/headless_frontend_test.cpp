/*
 * Checks key scripts, the headless frontend and the text dump of a machine's screen. The parser
 * tests call parse_key_script through two small helpers, one for the keys and one for the error
 * message. The Headless tests build a frontend from a script, then a Machine on it, then attach
 * the two; from there they act mostly through the Machine and see which keys come out and how far
 * the virtual clock has moved. Running out of keys or time shows up as a SessionEnd exception with
 * a status. The Dump tests need no frontend and compare lines at computed positions.
 */
#include "frontends/headless_frontend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"

namespace torva {
namespace {

// Drops the typed-ahead marks, so callers compare keys alone. A script that is refused throws
// through here and fails the calling test.
std::vector<Key> keys_of(std::string_view script) {
  std::vector<Key> out;
  for (const ScriptKey& k : parse_key_script(script)) out.push_back(k.key);
  return out;
}

// An empty result means the script was accepted, so a test for a refusal first has to rule out "".
// Exceptions of other types pass through.
std::string error_of(std::string_view script) {
  try {
    parse_key_script(script);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  return "";
}

// Gives -1 when f returns normally, so a test can tell "still running" from the statuses that end
// a session.
int session_end_of(auto&& f) {
  try {
    f();
  } catch (const SessionEnd& e) {
    return e.status;
  }
  return -1;
}

// Ctrl with a letter gives its place in the alphabet, so <Ctrl+M> and <Enter> are both character
// 13. Alt with a letter gives an extended key numbered by keyboard position instead: Q is 16 and
// P, nine keys to its right, is 25. The last three rows show that the case of a name does not
// matter.
TEST(KeyScript, EveryNamedKey) {
  struct Case {
    const char* name;
    Key key;
  } cases[] = {
      {"<Enter>", Key::ch(13)},       {"<Esc>", Key::ch(27)},        {"<Tab>", Key::ch(9)},
      {"<Bksp>", Key::ch(8)},         {"<Ctrl+Bksp>", Key::ch(127)}, {"<Up>", Key::ext(72)},
      {"<Down>", Key::ext(80)},       {"<Left>", Key::ext(75)},      {"<Right>", Key::ext(77)},
      {"<Home>", Key::ext(71)},       {"<End>", Key::ext(79)},       {"<PgUp>", Key::ext(73)},
      {"<PgDn>", Key::ext(81)},       {"<Del>", Key::ext(83)},       {"<Ins>", Key::ext(82)},
      {"<F1>", Key::ext(59)},         {"<F2>", Key::ext(60)},        {"<F3>", Key::ext(61)},
      {"<F4>", Key::ext(62)},         {"<F5>", Key::ext(63)},        {"<F6>", Key::ext(64)},
      {"<F7>", Key::ext(65)},         {"<F8>", Key::ext(66)},        {"<F9>", Key::ext(67)},
      {"<F10>", Key::ext(68)},        {"<Alt+F7>", Key::ext(110)},   {"<Ctrl+F10>", Key::ext(103)},
      {"<Ctrl+Home>", Key::ext(119)}, {"<Ctrl+End>", Key::ext(117)}, {"<Ctrl+PgUp>", Key::ext(132)},
      {"<Ctrl+PgDn>", Key::ext(118)}, {"<Ctrl+A>", Key::ch(1)},      {"<Ctrl+M>", Key::ch(13)},
      {"<Ctrl+Z>", Key::ch(26)},      {"<Alt+Q>", Key::ext(16)},     {"<Alt+P>", Key::ext(25)},
      {"<Alt+A>", Key::ext(30)},      {"<Alt+L>", Key::ext(38)},     {"<Alt+Z>", Key::ext(44)},
      {"<Alt+M>", Key::ext(50)},      {"<Alt+X>", Key::ext(45)},     {"<enter>", Key::ch(13)},
      {"<ALT+f7>", Key::ext(110)},    {"<ctrl+c>", Key::ch(3)},
  };
  for (const Case& c : cases) {
    std::vector<Key> k = keys_of(c.name);
    // Has to stop the test, because k[0] below needs at least one key.
    ASSERT_EQ(k.size(), 1u) << c.name;
    EXPECT_EQ(k[0], c.key) << c.name << " gave " << int(k[0].code) << "/" << int(k[0].scan);
  }
}

TEST(KeyScript, CharactersTypeThemselves) {
  EXPECT_EQ(keys_of("a Z1"), (std::vector<Key>{Key::ch('a'), Key::ch(' '), Key::ch('Z'), Key::ch('1')}));
  // Cyrillic arrives as CP866.
  EXPECT_EQ(keys_of("Жё"), (std::vector<Key>{Key::ch(0x86), Key::ch(0xF1)}));
  // A doubled "<" types one "<", since a single one opens a key name. A ">" outside a name needs
  // no doubling, as the next line shows.
  EXPECT_EQ(keys_of("<<"), (std::vector<Key>{Key::ch('<')}));
  EXPECT_EQ(keys_of("a<<b>"), (std::vector<Key>{Key::ch('a'), Key::ch('<'), Key::ch('b'), Key::ch('>')}));
  // Line ends are layout, not keys.
  EXPECT_EQ(keys_of("a\r\nb\n\nc\r"), (std::vector<Key>{Key::ch('a'), Key::ch('b'), Key::ch('c')}));
  // The hex escape ends before "x" because x is no hex digit; a letter from a to f there would be
  // read as part of the escape.
  EXPECT_EQ(keys_of("\xEF\xBB\xBFx"), (std::vector<Key>{Key::ch('x')}));  // a byte-order mark is skipped
  // Unlike a line end, a raw tab in the script is a key, the same one as <Tab>.
  EXPECT_EQ(keys_of("\t"), (std::vector<Key>{Key::ch(9)}));
  EXPECT_TRUE(keys_of("").empty());
  EXPECT_TRUE(keys_of("\n\n").empty());
}

// The keys are a, b, blank, c, Ctrl+Bksp and d. Line ends between <Now> and d do not use up the
// mark, so d still gets it.
TEST(KeyScript, NowMarksOnlyTheNextKey) {
  std::vector<ScriptKey> s = parse_key_script("a<Now>b c<Now><Ctrl+Bksp>\n<Now>\nd");
  ASSERT_EQ(s.size(), 6u);
  bool now[] = {false, true, false, false, true, true};
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].now, now[i]) << i;
  EXPECT_EQ(s[4].key, Key::ch(127));
  EXPECT_EQ(s[5].key, Key::ch('d'));
}

// Each message has to name the part that was refused. A name that never closes, or is cut by a
// line end, is reported by its "<", and a <Now> with no key after it is an error too.
TEST(KeyScript, ClearErrors) {
  struct Case {
    const char* script;
    const char* part;  // of the message
  } cases[] = {
      {"ab<Foo>", "<Foo>"}, {"<F11>", "<F11>"}, {"<Ctrl+1>", "<Ctrl+1>"}, {"<Alt+AB>", "<Alt+AB>"},
      {"<>", "<>"},         {"x<Enter", "<"},   {"<Ent\ner>", "<"},       {"a<Now>", "<Now>"},
      {"€", "€"},           {"a\xFF", "UTF-8"},
  };
  for (const Case& c : cases) {
    std::string e = error_of(c.script);
    EXPECT_NE(e, "") << c.script;
    EXPECT_NE(e.find(c.part), std::string::npos) << c.script << ": " << e;
  }
}

// Each name is searched only up to its ">": a long line of names reads in
// linear time, and a line end inside a name is still refused.
TEST(KeyScript, AHundredThousandKeysOnOneLine) {
  std::string line;
  for (int i = 0; i < 100000; ++i) line += i % 2 ? "<Enter>" : "x<<";
  std::vector<ScriptKey> keys = parse_key_script(line + "\n<F10>");
  // The 50000 even steps give two keys each, x and "<", and the 50000 odd steps one Enter each:
  // 150000, plus the F10 after the line end.
  ASSERT_EQ(keys.size(), 150001u);
  EXPECT_EQ(keys[0].key, Key::ch('x'));
  EXPECT_EQ(keys[1].key, Key::ch('<'));
  EXPECT_EQ(keys[2].key, Key::ch(13));
  EXPECT_EQ(keys.back().key, Key::ext(scan::kF10));
  EXPECT_NE(error_of(line + "<Ent\r\ner>"), "");
}

// The explicit length 4 keeps the NUL in the string; built from the literal alone it would stop at
// "ab". The message counts bytes from one, so the NUL after a and b is byte 3.
TEST(KeyScript, NulByteIsNoKey) {
  // It would type an extended key without a scan code.
  EXPECT_NE(error_of(std::string("ab\0c", 4)).find("байте 3"), std::string::npos);
  EXPECT_NE(error_of(std::string(1, '\0')), "");
}

// The fixture owns both objects, and the Machine gets a plain pointer to the frontend. So the
// frontend is made first, and attach comes last, when both exist.
class Headless : public ::testing::Test {
 protected:
  void start(std::string_view script) {
    fe = std::make_unique<HeadlessFrontend>(HeadlessFrontend::from_text(script));
    pc = std::make_unique<Machine>(fe.get());
    fe->attach(*pc);
  }
  // Declared before pc and so destroyed after it: the frontend outlives the Machine that points to
  // it.
  std::unique_ptr<HeadlessFrontend> fe;
  std::unique_ptr<Machine> pc;
};

// Each blocking wait releases one key, and polling between waits finds nothing. The fourth wait
// has no key left and ends the session with status 3.
TEST_F(Headless, KeysAreHandedOverOneAtATimeOnEachWait) {
  start("ab<F7>");
  EXPECT_EQ(pc->poll_key(), std::nullopt);  // nothing is typed before the system waits
  EXPECT_EQ(fe->keys_left(), 3u);
  EXPECT_EQ(pc->wait_key(), Key::ch('a'));
  EXPECT_EQ(pc->poll_key(), std::nullopt);
  EXPECT_FALSE(pc->key_pending());
  EXPECT_EQ(pc->wait_key(), Key::ch('b'));
  EXPECT_EQ(pc->wait_key(), Key::ext(scan::kF7));
  EXPECT_EQ(fe->keys_left(), 0u);
  EXPECT_EQ(session_end_of([&] { pc->wait_key(); }), 3);
}

// Polling and timed waits just come back empty when the script has run out; it takes a wait
// without a limit to end the session.
TEST_F(Headless, AnEmptyScriptEndsTheSessionAtTheFirstWait) {
  start("");
  EXPECT_EQ(pc->poll_key(), std::nullopt);
  EXPECT_EQ(pc->wait_key_for(1.0), std::nullopt);
  EXPECT_EQ(session_end_of([&] { pc->wait_key(); }), 3);
}

// A marked key becomes pending as soon as the key before it is taken. Marks chain: taking a makes
// b available and then c, while the unmarked d needs a wait of its own.
TEST_F(Headless, TypedAheadKeyIsPendingOnceTheKeyBeforeItWasHandedOver) {
  start("a<Now>b<Now>cd");
  EXPECT_EQ(pc->poll_key(), std::nullopt);  // b is not typed before a was taken
  EXPECT_EQ(pc->wait_key(), Key::ch('a'));
  EXPECT_TRUE(pc->key_pending());
  EXPECT_EQ(pc->poll_key(), Key::ch('b'));
  EXPECT_EQ(pc->poll_key(), Key::ch('c'));
  EXPECT_EQ(pc->poll_key(), std::nullopt);
  EXPECT_EQ(pc->wait_key(), Key::ch('d'));
}

// With no key before them, marked keys at the head of the script can be polled before any wait.
TEST_F(Headless, LeadingTypedAheadKeysArePendingFromTheStart) {
  start("<Now><Ctrl+Bksp>x");
  EXPECT_EQ(pc->poll_key(), Key::ch(keycode::kInterrupt));
  EXPECT_EQ(pc->poll_key(), std::nullopt);
  EXPECT_EQ(pc->wait_key(), Key::ch('x'));
}

// The flush removes b, which was already pending, but not c, which is still in the script and
// comes at the next wait.
TEST_F(Headless, FlushDiscardsATypedAheadKey) {
  start("a<Now>bc");
  EXPECT_EQ(pc->wait_key(), Key::ch('a'));
  pc->flush_keys();
  EXPECT_EQ(pc->poll_key(), std::nullopt);
  EXPECT_EQ(pc->wait_key(), Key::ch('c'));
}

TEST_F(Headless, TimeLimitEndsTheSessionByVirtualOrRealTime) {
  start("");
  fe->set_time_limit(10);
  pc->pause(4);
  pc->pause(5.9);
  // The pauses so far add up to 9.9 of the 10 seconds, and 0.2 more passes the limit. This is
  // virtual time, so the test itself does not sleep here.
  EXPECT_EQ(session_end_of([&] { pc->pause(0.2); }), kTimeLimitStatus);

  start("");
  fe->set_time_limit(0.05);
  // Polling leaves the virtual clock where it is, so this loop can reach the limit by real time
  // alone. The test asks that it be noticed within 1000 polls, not at the first.
  auto polls = [&] {
    for (int i = 0; i < 1000; ++i) (void)pc->poll_key();
  };
  EXPECT_EQ(session_end_of(polls), -1);  // no real time has passed yet
  // 60 ms of real time is more than the limit of 0.05 seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(session_end_of(polls), kTimeLimitStatus);
}

TEST_F(Headless, TimedWaitEndsAtOnceAndTakesNoKey) {
  start("a<Now>bc");
  // The unmarked a is not typed during a timed wait, so all three keys are still left afterwards.
  EXPECT_EQ(pc->wait_key_for(3.0), std::nullopt);
  EXPECT_EQ(fe->keys_left(), 3u);
  EXPECT_EQ(pc->wait_key(), Key::ch('a'));
  // A key already in the buffer is what a timed wait meets first.
  EXPECT_EQ(pc->wait_key_for(3.0), Key::ch('b'));
  EXPECT_EQ(pc->wait_key_for(3.0), std::nullopt);
  EXPECT_EQ(pc->wait_key(), Key::ch('c'));
}

TEST_F(Headless, VirtualClockAdvancesByPausesTonesAndTimedWaits) {
  start("");
  fe->set_start_time(3600.0);
  EXPECT_DOUBLE_EQ(pc->time_of_day(), 3600.0);
  pc->pause(2.5);
  EXPECT_DOUBLE_EQ(pc->time_of_day(), 3602.5);
  pc->pause(-1);  // nothing to wait
  EXPECT_DOUBLE_EQ(pc->time_of_day(), 3602.5);
  pc->tone(111, 22);
  // The second argument of a tone is its length in timer ticks: 22 ticks take about 1.2 seconds.
  EXPECT_NEAR(pc->time_of_day(), 3602.5 + 22 / Machine::kTicksPerSecond, 1e-9);
  double before = pc->time_of_day();
  fe->sleep(-3);  // never backwards
  EXPECT_DOUBLE_EQ(pc->time_of_day(), before);
  (void)pc->wait_key_for(0.5);  // runs out: its time has passed
  EXPECT_DOUBLE_EQ(pc->time_of_day(), before + 0.5);
  // A new start time does not reset the elapsed time. About 4.2 seconds have passed by now, so
  // 3599.5 becomes about 3603.7, which reads as 1:00:03.
  fe->set_start_time(3600.0 - 0.5);
  int h, m, s;
  pc->time(h, m, s);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(m, 0);
  EXPECT_EQ(s, 3);
  // The clock moves in whole timer ticks.
  EXPECT_NEAR(fe->elapsed(), 3.0 + 22 / Machine::kTicksPerSecond, 1e-9);
  fe->set_start_time(10.0);
  // About 14.2 seconds, or some 258.7 ticks. The clock has to give the last whole tick, 258, so it
  // is at most t and less than one tick behind. The tolerance below allows for float rounding.
  const double t = 10.0 + fe->elapsed();
  float c = pc->clock();
  EXPECT_LE(c, t);
  EXPECT_GT(c, t - 1 / 18.2);
  EXPECT_NEAR(c * Machine::kTicksPerSecond, std::round(c * Machine::kTicksPerSecond), 1e-3);
}

TEST_F(Headless, ClockStartsAtTheRealTimeOfDay) {
  start("");
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  double now = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec;
  double diff = pc->time_of_day() - now;
  // A start at 23:59:59 compared with a reading at 00:00:00 gives 86399, which becomes -1 here and
  // fits the two seconds allowed.
  if (diff > 43200) diff -= 86400;  // started just before midnight
  EXPECT_LE(std::abs(diff), 2.0);
  int d, mo, y;
  pc->date(d, mo, y);
  EXPECT_EQ(y, tm.tm_year + 1900);
  EXPECT_EQ(mo, tm.tm_mon + 1);
  EXPECT_EQ(d, tm.tm_mday);
}

// One second before midnight plus a pause of two gives 86401 seconds, which has to read as 1 on
// the next date.
TEST_F(Headless, PassingMidnightTurnsTheDate) {
  start("");
  int d0, m0, y0;
  pc->date(d0, m0, y0);
  fe->set_start_time(86399.0);
  pc->pause(2.0);
  EXPECT_NEAR(pc->time_of_day(), 1.0, 1e-9);
  int d1, m1, y1;
  pc->date(d1, m1, y1);
  std::tm next{};
  // mktime carries an overflowing day into the month and year, so 32 January becomes 1 February.
  // Noon keeps a change to or from summer time from shifting the day.
  next.tm_mday = d0 + 1;
  next.tm_mon = m0 - 1;
  next.tm_year = y0 - 1900;
  next.tm_hour = 12;
  std::mktime(&next);
  EXPECT_EQ(d1, next.tm_mday);
  EXPECT_EQ(m1, next.tm_mon + 1);
  EXPECT_EQ(y1, next.tm_year + 1900);
}

// Blank lines inside the text are kept, but a final line end adds no extra entry, so the line
// counts in the tests are exact.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(Dump, LayoutOfA40ColumnScreen) {
  Machine pc;
  pc.text.set_width(40);
  pc.text.print(ru("Привет  "));
  pc.text.put_cell(2, 40, 'x', 0x1E);
  pc.text.put_cell(3, 1, 0xC9, 0x9E);  // box corner, blinking
  pc.text.set_active_page(2);
  pc.text.set_colour(0, 3);
  // "ab" fills columns 39 and 40 of the last row. The wrap then scrolls the page, so the text ends
  // up in row 24 and the cursor at row 25, column 1.
  pc.text.locate(25, 39);
  pc.text.print("ab");  // wraps and scrolls page 2 only
  pc.text.set_shown_page(2);
  pc.bell();
  pc.tone(999, 1);
  pc.tone(111, 22);

  std::vector<std::string> l = lines_of(format_dump(pc));
  ASSERT_EQ(l.size(), 4u * 52 + 4);
  EXPECT_EQ(l[0], "page 0");
  EXPECT_EQ(l[1], "Привет");  // trailing blanks removed
  EXPECT_EQ(l[2], std::string(39, ' ') + "x");
  EXPECT_EQ(l[3], "╔");
  EXPECT_EQ(l[4], "");
  EXPECT_EQ(l[26], "attrs 0");
  std::string row1;
  for (int c = 0; c < 40; ++c) row1 += "07";
  EXPECT_EQ(l[27], row1);  // every column of the mode, blanks included
  // Each cell is two hex digits, so 78 digits cover columns 1 to 39 and the last pair is column
  // 40.
  EXPECT_EQ(l[28], row1.substr(0, 78) + "1e");
  EXPECT_EQ(l[29], "9e" + row1.substr(2));
  EXPECT_EQ(l[52], "page 1");
  EXPECT_EQ(l[78], "attrs 1");
  const int p2 = 104;
  EXPECT_EQ(l[p2], "page 2");
  EXPECT_EQ(l[p2 + 24], std::string(38, ' ') + "ab");
  EXPECT_EQ(l[p2 + 25], "");
  EXPECT_EQ(l[p2 + 26], "attrs 2");
  EXPECT_EQ(l[p2 + 26 + 24].substr(76), "3030");
  EXPECT_EQ(l[p2 + 26 + 25].substr(0, 4), "3030");  // the scrolled-in row takes the colours
  EXPECT_EQ(l[156], "page 3");
  EXPECT_EQ(l[208], "shown 2");
  EXPECT_EQ(l[209], "cursor 25 1");
  EXPECT_EQ(l[210], "mode text40");
  EXPECT_EQ(l[211], "tones bell 999:1 111:22");
}

TEST(Dump, EightyColumnsAndNoTones) {
  Machine pc;
  pc.text.locate(4, 2);
  std::vector<std::string> l = lines_of(format_dump(pc));
  ASSERT_EQ(l.size(), 4u * 52 + 4);
  // 80 columns at two hex digits each.
  EXPECT_EQ(l[27].size(), 160u);
  EXPECT_EQ(l[208], "shown 0");
  EXPECT_EQ(l[209], "cursor 4 2");
  EXPECT_EQ(l[210], "mode text80");
  EXPECT_EQ(l[211], "tones");
}

// This form has just the 25 rows of the shown page, with no titles or attributes. Blanks inside a
// row stay, and the text of page 0 must not appear in row 1.
TEST(Dump, ShownRowsOnly) {
  Machine pc;
  pc.text.print("page zero");
  pc.text.set_active_page(1);
  pc.text.locate(3, 1);
  pc.text.print(ru("страница   один"));
  pc.text.set_shown_page(1);
  std::vector<std::string> l = lines_of(format_shown_rows(pc));
  ASSERT_EQ(l.size(), 25u);
  EXPECT_EQ(l[0], "");
  EXPECT_EQ(l[2], "страница   один");
  EXPECT_EQ(l[24], "");
}

}  // namespace
}  // namespace torva
