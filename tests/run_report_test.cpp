// The run-outcome report, the transcript, the program's last screen and the
// expected-output check of headless runs, read as a grader reads them.
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include <gtest/gtest.h>

#include "fault_of.h"
#include "file_test_dir.h"
#include "grader/run_report_reading.h"
#include "grader/test_case.h"
#include "host/confinement.h"
#include "host/host_files.h"
#include "host/output_compare.h"
#include "pc/cp866.h"
#include "scenario.h"

namespace {

using nlohmann::json;
using torva::scenario::Session;

struct Outcome {
  // What one run left behind: the exit status, the parsed report and the raw text of the files.
  // last_screen stays empty when the run wrote no l.txt.
  int status;
  json report;
  std::string transcript, last_screen, out;
};

// Runs one program in the session's folder under fixed file names, so a second call in the same
// session replaces P.MRT and k.keys. A missing or broken r.json makes json::parse throw, which
// fails the test at once.
Outcome run(Session& s, const std::string& program, const std::string& keys,
            std::vector<std::string> extra = {}) {
  s.write("P.MRT", torva::scenario::program_file(program));
  s.write("k.keys", keys);
  std::vector<std::string> args = {"--screen=headless",  "--keys=k.keys",       "--report=r.json",
                                   "--transcript=t.txt", "--last-screen=l.txt", "--time-limit=2"};
  // Extra options have to come before /R and the program name, which close the command line.
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {"/R", "P"});
  auto r = s.run_args(args);
  Outcome out{r.status, json::parse(s.read("r.json")), s.read("t.txt"),
              s.exists("l.txt") ? s.read("l.txt") : std::string(), r.out};
  return out;
}

// The report, the screen, the transcript and the last screen are four views of one fault, and the
// test holds them against each other.
TEST(RunReport, ErrorRunNamesWhatRow25Shows) {
  Session s;
  Outcome r = run(s, "list 'один'\\\nA=1\n  B=(A+2\nlist 'два'\\", "");
  EXPECT_EQ(r.status, 3);
  const json& j = r.report;
  EXPECT_EQ(j["version"], 1);
  EXPECT_EQ(j["ended"], "error");
  EXPECT_EQ(j["exit_status"], 3);
  EXPECT_EQ(j["program"], "P.MRT");
  EXPECT_EQ(j["error"]["number"], 6);
  EXPECT_EQ(j["error"]["text"], "несоответствие числа скобок");
  EXPECT_EQ(j["error"]["line"], 3);
  // "  B=(A+2" is 8 characters long with its two blanks, so column 9 is the place just past the
  // end, where the closing bracket was still awaited.
  EXPECT_EQ(j["error"]["column"], 9);  // the indent counts, as on the screen
  EXPECT_TRUE(j["waiting_for"].is_null());
  EXPECT_EQ(j["lines_executed"], 3);
  EXPECT_GT(j["virtual_seconds"].get<double>(), 1.0);  // the fault tone
  EXPECT_GE(j["wall_seconds"].get<double>(), 0.0);
  EXPECT_EQ(j["transcript"], s.path("t.txt"));
  EXPECT_TRUE(j["refused"].is_null());
  EXPECT_TRUE(j["expected"].is_null());
  const json& screen = j["screen"];
  EXPECT_EQ(screen["mode"], "text80");
  EXPECT_TRUE(screen["picture"].is_null());
  // Stops the test here if the count is off, because rows 0 and 24 are indexed below. Screen row
  // 25 is index 24.
  ASSERT_EQ(screen["rows"].size(), 25u);
  EXPECT_EQ(screen["rows"][0], "один");
  EXPECT_EQ(screen["rows"][24], "несоответствие числа скобок в строке 3 , столбец 9");
  // The report text can end in padding blanks while the screen row has none, so the blanks are cut
  // before the two are compared.
  std::string report = j["error"]["report"];
  EXPECT_EQ(report.substr(0, report.find_last_not_of(' ') + 1), screen["rows"][24]);
  // The transcript stops before the report row; the last screen keeps it.
  EXPECT_EQ(r.transcript, "один\n");
  EXPECT_NE(r.last_screen.find("в строке 3 , столбец 9"), std::string::npos);
}

TEST(RunReport, EndedRunKeepsItsOwnScreenNotTheMenu) {
  Session s;
  Outcome r = run(s, "list 'готово'\\", "");
  EXPECT_EQ(r.report["ended"], "ended");
  EXPECT_TRUE(r.report["error"].is_null());
  EXPECT_EQ(r.report["screen"]["rows"][0], "готово");
  // The 20 is in bytes: 7 for "page 0" and its newline, 12 for six Cyrillic letters of two bytes
  // each, and 1 for the last newline.
  EXPECT_EQ(r.last_screen.substr(0, 20), "page 0\nготово\n");
  EXPECT_NE(r.last_screen.find("\nmode text80\n"), std::string::npos);
}

// Lines of blanks are no lines: none is counted, whether the run goes
// through the fast loop or line by line beside the watch panel.
TEST(RunReport, LinesExecutedCountTheSameWithTheWatchPanel) {
  for (const char* watch : {"", "--watch"}) {
    Session s;
    std::vector<std::string> extra;
    // The empty string stands for the run without the panel; passing it on would add an empty
    // argument to the command line.
    if (*watch) extra.push_back(watch);
    Outcome r = run(s, "A=1\n\nB=2\n   \n\nlist 'x'\\", "", extra);
    EXPECT_EQ(r.report["ended"], "ended") << watch;
    EXPECT_EQ(r.report["lines_executed"], 3) << watch;
  }
}

// Each program asks for input with no keys to give. The exit status is 3, the same as for an
// error, so only "ended" and "waiting_for" tell the cases apart.
TEST(RunReport, WaitsAreNamedWhenTheKeysRunOut) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"vvod 'Число? ';A", "number"}, {"vvod 'Имя? ';$1", "string"}, {"wait", "key"}};
  for (const auto& [line, what] : cases) {
    Session s;
    Outcome r = run(s, line, "");
    EXPECT_EQ(r.report["ended"], "input-exhausted") << line;
    EXPECT_EQ(r.report["waiting_for"], what) << line;
    EXPECT_EQ(r.status, 3);
  }
}

// Both programs loop forever. The first is stopped by the two-second limit that run() sets and has
// a status of its own, 4; the second is stopped from the keys.
TEST(RunReport, TimeLimitAndInterruptAreTheirOwnEnds) {
  Session s;
  Outcome loop = run(s, "@A\ngoto @A", "");
  EXPECT_EQ(loop.status, 4);
  EXPECT_EQ(loop.report["ended"], "time-limit");
  EXPECT_GT(loop.report["lines_executed"].get<long>(), 1000);
  Outcome stop = run(s, "@A\nA=A+1\ngoto @A", "<Now><Ctrl+Bksp>");
  EXPECT_EQ(stop.report["ended"], "interrupted");
  // An interrupted run also fills in the error entry, with number -1, so a non-null "error" alone
  // does not mean a fault in the program.
  EXPECT_EQ(stop.report["error"]["number"], -1);
}

TEST(RunReport, GraphicsScreenIsAPictureBesideTheReport) {
  Session s;
  Outcome r = run(s, "graf\nline 0;0;639;479", "");
  EXPECT_EQ(r.report["screen"]["mode"], "graphics");
  EXPECT_EQ(r.report["screen"]["picture"], s.path("r.png"));
  // A PNG file starts with one non-text byte and then the letters, hence the offset of 1.
  EXPECT_EQ(s.read("r.png").substr(1, 3), "PNG");
  EXPECT_EQ(s.read("l.txt.bmp").substr(0, 2), "BM");
}

TEST(Transcript, KeepsClearedAndScrolledOffLinesAndTypedAnswers) {
  Session s;
  // Twenty lines, a cleared screen, ten more, then a line too long for the
  // bottom row, which scrolls the screen as it wraps.
  const std::string long_text(30, 'x');
  Outcome r = run(s,
                  "vvod 'Сколько? ';N\\\nI=0\n@L\nI=I+1\nlist 'строка ';I\\\nesli I |= 20; @N\nclsc\n@N\n"
                  "esli I << N; @L\nstro 25\nstlb 61\nlist '" +
                      long_text + "'",
                  "30<Enter>");
  // The wanted text starts with the prompt and the typed answer on one line, since the echo of the
  // keys belongs to the transcript.
  std::string want = "Сколько? 30\n";
  // Two blanks: one ends the quoted text, the other is printed before the number.
  for (int i = 1; i <= 30; ++i) want += "строка  " + std::to_string(i) + "\n";
  // Column 61 leaves 20 cells of an 80-column row, so 20 of the 30 letters fit and 10 wrap to the
  // next line.
  want += std::string(60, ' ') + std::string(20, 'x') + "\n" + std::string(10, 'x') + "\n";
  // Between line 30 and the long one lie the blank rows down to row 25.
  std::string got = r.transcript;
  // Squeezes the first run of newlines down to one. With "30\n\n\n x", blank is 2 and past is 5,
  // so two characters go from index 3. A blank line left by clsc would be found here first and
  // make the comparison below fail.
  size_t blank = got.find("\n\n");
  ASSERT_NE(blank, std::string::npos);
  size_t past = got.find_first_not_of('\n', blank);
  got.erase(blank + 1, past - blank - 1);
  EXPECT_EQ(got, want);
  EXPECT_EQ(r.report["ended"], "ended");
}

// Status 0 means the output matched, 5 that it differed, and the run's own status wins when it
// failed earlier. good.out carries trailing blanks and an extra empty line so that trim and exact
// give different answers.
TEST(Expect, StatusAndDiffTellWhetherTheOutputIsRight) {
  Session s;
  s.write("good.out", "итог  5   \n\n");
  s.write("bad.out", "итог  6\n");
  Outcome good = run(s, "A=5\nlist 'итог ';A\\", "", {"--expect=good.out"});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, "");  // with --expect, standard output is the diff's
  EXPECT_EQ(good.report["expected"]["same"], true);
  EXPECT_EQ(good.report["expected"]["compare"], "trim");
  Outcome exact = run(s, "A=5\nlist 'итог ';A\\", "", {"--expect=good.out", "--compare=exact"});
  EXPECT_EQ(exact.status, 5);
  Outcome bad = run(s, "A=5\nlist 'итог ';A\\", "", {"--expect=bad.out"});
  EXPECT_EQ(bad.status, 5);
  // The expected line has the minus and the program's line the plus.
  EXPECT_NE(bad.out.find("-итог  6\n+итог  5\n"), std::string::npos) << bad.out;
  // The same good.out passes here, so the numbers mode forgives trailing blanks and empty lines
  // too.
  Outcome near = run(s, "A=5.0000001\nlist 'итог ';A\\", "", {"--expect=good.out", "--compare=numbers"});
  EXPECT_EQ(near.status, 0);
  // A run that did not come to its end keeps its own status.
  Outcome err = run(s, "A=(5", "", {"--expect=good.out"});
  EXPECT_EQ(err.status, 3);
}

TEST(Confine, ProgramFilesStayInTheWorkingFolder) {
  Session s;
  s.write("secret.txt", "x\r\n");
  std::filesystem::create_directories(s.path("w"));
  s.write("w/P.MRT", torva::scenario::program_file("read '../secret.txt' $\nlist 'прочитал'\\"));
  s.write("k.keys", "");
  auto r = s.run_args({"--screen=headless", "--keys=" + s.path("k.keys"), "--report=" + s.path("r.json"),
                       "--confine", "--", "/R", "w/P.MRT"});
  // The program itself is outside the confined folder (the working one).
  EXPECT_EQ(json::parse(s.read("r.json"))["refused"]["kind"], "file");
}

// Calls host_path inside the test process, so the current folder and the confinement changed here
// are shared with the tests that follow.
TEST(Confine, HostPathRefusesWaysOut) {
  torva::test::ScratchDir d;
  std::filesystem::create_directories(d.root + "/in/sub");
  d.put("in/a.txt", "a");
  d.put("outside.txt", "o");
  std::filesystem::create_symlink(d.root + "/outside.txt", d.root + "/in/link.txt");
  std::filesystem::current_path(d.root + "/in");
  // Has to come after the change of folder, as "." names the current one.
  torva::confine_files_to(".");
  EXPECT_NO_THROW(torva::host_path("A.TXT"));
  // A step up is allowed as long as the result stays inside, and the file need not exist.
  EXPECT_NO_THROW(torva::host_path("SUB\\..\\NEW.TXT"));
  // In turn: a step to the parent, a link whose name looks harmless but whose target is outside, a
  // drive path, and a path from the root.
  for (const char* way_out : {"..\\OUTSIDE.TXT", "LINK.TXT", "C:\\ETC\\PASSWD", "\\TMP"})
    EXPECT_EQ(torva::test::fault_of([&] { torva::host_path(way_out); }), 70) << way_out;
  EXPECT_EQ(torva::first_refusal().kind, "file");
  torva::confine_files_to("/");  // the whole host again for the other tests
}

TEST(Compare, Modes) {
  using torva::CompareMode;
  // The tolerance matters only in the numbers rows: 1.01 against 1 differs by 0.01, which fails at
  // 1e-6 and passes at 0.02. Even a wide tolerance excuses neither a changed word ("y=" for "x=")
  // nor an extra number.
  struct Case {
    const char *got, *want;
    CompareMode mode;
    double tol;
    bool same;
  } cases[] = {
      {"a\nb\n", "a\nb\n", CompareMode::exact, 0, true},
      {"a \nb\n", "a\nb\n", CompareMode::exact, 0, false},
      {"a\nb", "a\nb\n", CompareMode::exact, 0, false},
      {"a  \nb\n\n\n", "a\nb", CompareMode::trim, 0, true},
      {"a\n\nb\n", "a\nb\n", CompareMode::trim, 0, false},
      {"x= 1.0000001 y\n", "x= 1 y\n", CompareMode::numbers, 1e-6, true},
      {"x= 1.01\n", "x= 1\n", CompareMode::numbers, 1e-6, false},
      {"x= 1.01\n", "x=   1\n", CompareMode::numbers, 0.02, true},
      {"y= 1\n", "x= 1\n", CompareMode::numbers, 0.5, false},
      {"1 2\n", "1\n", CompareMode::numbers, 0.5, false},
  };
  for (const Case& c : cases) {
    torva::CompareOptions o{c.mode, c.tol};
    auto r = torva::compare_output(c.got, c.want, o);
    EXPECT_EQ(r.same, c.same) << c.got << " vs " << c.want;
    // The diff must be empty exactly when the outputs count as the same.
    EXPECT_EQ(r.diff.empty(), c.same);
  }
}

TEST(Compare, UnifiedDiffHunks) {
  std::vector<std::string> a, b;
  for (int i = 1; i <= 20; ++i) a.push_back(std::to_string(i));
  b = a;
  b[1] = "two";
  b.erase(b.begin() + 15);
  EXPECT_EQ(
      torva::unified_diff(a, b, "want", "got"),
      "--- want\n+++ got\n@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n@@ -13,7 +13,6 @@\n 13\n 14\n 15\n-16\n"
      " 17\n 18\n 19\n");
  // An empty side is written as 0,0, and a count of one is left out, hence "+1".
  EXPECT_EQ(torva::unified_diff({}, {"x"}, "a", "b"), "--- a\n+++ b\n@@ -0,0 +1 @@\n+x\n");
}

TEST(TestCase, OptionsAreCheckedOneByOne) {
  torva::grade::TestCase t;
  torva::grade::apply_test_options(R"({"time_limit": 0.5, "compare": "numbers", "tolerance": 0.01})", t);
  EXPECT_EQ(t.time_limit, 0.5);
  EXPECT_EQ(t.compare.mode, torva::CompareMode::numbers);
  EXPECT_EQ(t.compare.tolerance, 0.01);
  // Malformed JSON and a wrong value raise the same exception type. The last entry is a misspelt
  // key, which must be refused rather than ignored.
  for (const char* bad : {"[]", "{", R"({"time_limit": 0})", R"({"time_limit": "5"})", R"({"compare": 1})",
                          R"({"compare": "loose"})", R"({"tolerance": -1})", R"({"timelimit": 5})"})
    EXPECT_THROW(torva::grade::apply_test_options(bad, t), std::invalid_argument) << bad;
}

// Passes a real report through the grader's reader, so a change of format on one side alone fails
// here.
TEST(RunReportReading, ReadsWhatTorvaWrites) {
  Session s;
  Outcome r = run(s, "list 'a'\\\nB=(1", "");
  auto back = torva::grade::parse_run_report(r.report.dump());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ended, "error");
  EXPECT_EQ(back->error_number, 6);
  EXPECT_EQ(back->error_line, 2);
  // "B=(1" has 4 characters; the column is again one past the end.
  EXPECT_EQ(back->error_column, 5);
  EXPECT_EQ(back->screen_rows.at(0), "a");
  // A bad report gives an empty result, not an exception, even when only one nested value has the
  // wrong type.
  for (const char* bad : {"", "[]", R"({"ended": "won"})", R"({"ended": "error", "error": 5})",
                          R"({"ended": "ended", "screen": {"rows": [1]}})"})
    EXPECT_FALSE(torva::grade::parse_run_report(bad)) << bad;
}

}  // namespace
