// torva-grade on a small class: one program of each kind a teacher meets,
// the verdicts they must get, the report in a real browser, and a
// submission that tries to leave its folder.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "grader/results_table.h"
#include "pc/cp866.h"
#include "scenario.h"

namespace {

namespace fs = std::filesystem;
using torva::scenario::Session;

const char* const kSum = "vvod 'A? ';A\\\nvvod 'B? ';B\\\n";

// A session folder with two tests and seven submissions, built anew for each test that needs it: 7
// x 2 = 14 cells to grade.
struct GradeClass {
  Session s;
  GradeClass() {
    s.use_binary(TORVA_GRADE_BINARY);
    fs::create_directories(s.path("tests"));
    fs::create_directories(s.path("subs"));
    s.write("tests/sum.keys", "2<Enter>3<Enter>");
    // 2 + 3 = 5. The text literal in the programs ends in one blank; the second blank before the 5
    // is printed with the number.
    s.write("tests/sum.out", "A? 2\nB? 3\nСумма:  5\n");
    s.write("tests/neg.keys", "10<Enter>-4<Enter>");
    s.write("tests/neg.out", "A? 10\nB? -4\nСумма:  6   \n\n");  // trailing blanks are ignored by default
    s.write("tests/neg.json", R"({"time_limit": 1, "compare": "trim"})");
    // Both tests have a limit of 1, so the endless program does not hold up the run for long.
    s.write("tests/sum.json", R"({"time_limit": 1})");
    sub("right.mrt", std::string(kSum) + "C=A+B\nlist 'Сумма: ';C\\");
    // Wrong under both tests: 2 * 3 = 6 instead of 5, and 10 * -4 = -40 instead of 6.
    sub("wrong.mrt", std::string(kSum) + "C=A*B\nlist 'Сумма: ';C\\");
    sub("loop.mrt", "@A\ngoto @A");
    sub("err3.mrt", std::string(kSum) + "C=(A+B\nlist 'Сумма: ';C\\");
    // Prints no text, so it cannot match either expected output, but it leaves a picture for the
    // report to show.
    sub("draws.mrt", "graf\nline 0;0;639;479\nline 0;479;639;0");
    // Another student's file, by its full name, and a host command.
    sub("snoop.mrt", "read '" + s.path("subs/right.mrt") + "' $\nlist 'прочитал'\\");
    sub("shell.mrt", "$1='cat " + s.path("tests/sum.out") + "'\ndosc $1");
  }
  void sub(const std::string& name, const std::string& utf8) {
    s.write("subs/" + name, torva::scenario::program_file(utf8));
  }
};

// results.csv as submission -> test -> {verdict, detail}.
std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> parse_csv(
    const std::string& csv) {
  std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> m;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  // Rows end in CR LF and getline takes off only the LF, hence the "\r" here and the pop_back
  // below.
  EXPECT_EQ(line, "submission,test,verdict,seconds,detail\r");
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (quoted) {
        // Inside quotes a doubled quote stands for one, and the second is skipped; a single quote
        // closes the field. So "a,b.mrt" in quotes stays one field, comma and all.
        if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cur += '"', ++i;
        else if (c == '"') quoted = false;
        else cur += c;
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        f.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    // The last field has no comma after it to push it.
    f.push_back(cur);
    // The seconds, f[3], are dropped, as they change from run to run.
    if (f.size() == 5) m[f[0]][f[1]] = {f[2], f[4]};
    else ADD_FAILURE() << "bad row: " << line;
  }
  return m;
}

TEST(Grader, EachKindOfProgramGetsItsVerdict) {
  GradeClass c;
  auto r = c.s.run_args({"tests", "subs", "-o", "out", "-j", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto m = parse_csv(c.s.read("out/results.csv"));
  const std::map<std::string, std::string> want = {
      {"right.mrt", "pass"},  {"wrong.mrt", "wrong"},   {"loop.mrt", "time-limit"}, {"err3.mrt", "error"},
      {"draws.mrt", "wrong"}, {"snoop.mrt", "refused"}, {"shell.mrt", "refused"}};
  // Checked before the lookups below, because operator[] adds what it does not find. A missing
  // cell then reads as an empty verdict and fails the comparison.
  ASSERT_EQ(m.size(), want.size());
  for (const auto& [sub, verdict] : want)
    for (const char* test : {"sum", "neg"}) EXPECT_EQ(m[sub][test].first, verdict) << sub << " " << test;
  EXPECT_EQ(m["err3.mrt"]["sum"].second, "ошибка 6, строка 3, столбец 7: несоответствие числа скобок");
  EXPECT_EQ(m["wrong.mrt"]["sum"].second, "ожидалось «Сумма:  5», выведено «Сумма:  6»");
  EXPECT_NE(m["snoop.mrt"]["sum"].second.find("subs/right.mrt"), std::string::npos);
  EXPECT_NE(m["shell.mrt"]["sum"].second.find("команда ОС"), std::string::npos);
  // A summary line a submission, after the progress.
  EXPECT_NE(r.out.find("right.mrt: 2/2 passed\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("loop.mrt: 0/2 passed; time-limit: neg, sum\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("проверено 14 из 14"), std::string::npos);

  const std::string html = c.s.read("out/report.html");
  EXPECT_NE(html.find("<td class=\"time-limit\">"), std::string::npos);
  EXPECT_NE(html.find("data:image/png;base64,iVBORw0KGgo"), std::string::npos);  // the drawing, embedded
  EXPECT_NE(html.find("+Сумма:  6"), std::string::npos);                         // a diff
  EXPECT_EQ(html.find("http"), std::string::npos);                               // nothing from the network
}

// Without the option the same submission is "refused"; with it the command is let through and the
// verdict has to become "wrong", not "pass".
TEST(Grader, AllowedHostCommandStillCannotReadTheExpectedOutput) {
  GradeClass c;
  auto r = c.s.run_args({"tests", "subs", "--allow-host-commands", "--one", "shell.mrt", "sum"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The command runs, but the kernel keeps the test's files from it: the
  // output is not the expected one, it is a refusal of the host's.
  EXPECT_EQ(r.out.rfind("shell.mrt,sum,wrong,", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("Сумма:  5"), std::string::npos) << r.out;
}

TEST(Grader, OneCellPrintsItsRow) {
  GradeClass c;
  auto r = c.s.run_args({"tests", "subs", "--one", "right.mrt", "sum"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The 22 characters end after the first decimal of the seconds, so this also asks that the
  // program took less than a tenth of a second.
  EXPECT_EQ(r.out.substr(0, 22), "right.mrt,sum,pass,0.0");
  EXPECT_FALSE(c.s.exists("grade-report"));
}

// Status 2 stands for a command line that makes no sense, status 1 for one that does but whose
// folders or settings cannot be used.
TEST(Grader, RefusesToWorkWithoutTestsOrWithBadOptions) {
  GradeClass c;
  fs::create_directories(c.s.path("empty"));
  EXPECT_EQ(c.s.run_args({"empty", "subs"}).status, 1);
  EXPECT_EQ(c.s.run_args({"tests", "missing"}).status, 1);
  EXPECT_EQ(c.s.run_args({"tests"}).status, 2);
  EXPECT_EQ(c.s.run_args({"tests", "subs", "-j", "0"}).status, 2);
  // Overwrites a good settings file of the class, so it has to follow the checks that count on
  // valid tests.
  c.s.write("tests/sum.json", R"({"compare": "fuzzy"})");
  auto r = c.s.run_args({"tests", "subs"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sum.json"), std::string::npos) << r.err;
}

// The colour of a pixel of a PNG file, or -1 when it cannot be read.
std::vector<uint32_t> png_pixels(const std::string& file, int& w, int& h) {
  // Gives all pixels, row after row, or an empty vector on failure; w and h are set only once the
  // header has been read.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  std::vector<uint32_t> px;
  if (!png_image_begin_read_from_file(&img, file.c_str())) return px;
  // Four bytes a pixel, so each fills one uint32_t of px; the row stride of 0 below means rows
  // without gaps.
  img.format = PNG_FORMAT_RGBA;
  w = int(img.width);
  h = int(img.height);
  px.resize(size_t(w) * size_t(h));
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) px.clear();
  return px;
}

TEST(Grader, ReportOpensInABrowserAndShowsTheTable) {
  const char* chromium = "/usr/bin/chromium";
  if (access(chromium, X_OK) != 0) GTEST_SKIP() << "no chromium";
  GradeClass c;
  ASSERT_EQ(c.s.run_args({"tests", "subs", "-o", "out"}).status, 0);
  const std::string shot = c.s.path("shot.png");
  // The profile lies in the session's folder, apart from any the user has. Chromium will not start
  // its sandbox as root, hence the extra option there.
  std::string cmd = std::string(chromium) +
                    " --headless --disable-gpu --no-first-run --disable-background-networking"
                    " --disable-component-update --disable-sync --user-data-dir=" +
                    c.s.path("profile") + (geteuid() == 0 ? " --no-sandbox" : "") +
                    " --window-size=900,700 --screenshot=" + shot + " file://" + c.s.path("out/report.html") +
                    " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  int w = 0, h = 0;
  std::vector<uint32_t> px = png_pixels(shot, w, h);
  ASSERT_FALSE(px.empty());
  // Cells in the colours of their verdicts: the table is drawn.
  std::map<uint32_t, int> seen;
  // Drops the top byte, the alpha. The bytes lie in memory as R, G, B, A, so on a little-endian
  // machine red is the lowest, and rgb() packs to match: f4, b6, b6 becomes 0xb6b6f4.
  for (uint32_t p : px) ++seen[p & 0xFFFFFF];
  auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; };
  EXPECT_GT(seen[rgb(0xb6, 0xe3, 0xb6)], 500) << "pass cells";
  EXPECT_GT(seen[rgb(0xf4, 0xb6, 0xb6)], 500) << "wrong cells";
  EXPECT_GT(seen[rgb(0xf7, 0xd0, 0x8a)], 500) << "time-limit cells";
  // Two colours are added up, so either of them alone may reach the count.
  EXPECT_GT(seen[rgb(0x77, 0x77, 0x77)] + seen[rgb(0xc8, 0xb6, 0xf4)], 500) << "refused cells";
}

TEST(ResultsTable, CsvQuotesWhatNeedsIt) {
  // The submission needs quotes for its comma, the detail for its comma and its own quotes, which
  // are doubled; plain fields stay bare. The seconds get three decimals, and the row comes without
  // a line end.
  torva::grade::Cell c;
  c.submission = "a,b.mrt";
  c.test = "t1";
  c.verdict = "error";
  c.seconds = 0.5;
  c.detail = "ошибка 11, строка 3: \"x\"";
  EXPECT_EQ(torva::grade::csv_row(c), "\"a,b.mrt\",t1,error,0.500,\"ошибка 11, строка 3: \"\"x\"\"\"");
}

}  // namespace
