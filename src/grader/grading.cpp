/*
 * Runs programs against tests and turns each run into a cell with a verdict. grade_all spreads the
 * submission and test pairs over worker threads, and each worker calls grade_cell, which lays out
 * a temporary folder, starts the confined child there and reads back the files it left. judge then
 * settles the verdict from how the process ended, then from its report, and only a run with
 * nothing else to say reaches the comparison of outputs. The workers share an atomic counter that
 * hands out cells and a mutex-guarded count of finished ones, which the calling thread turns into
 * progress calls.
 */
#include "grader/grading.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "grader/confined_child.h"
#include "grader/run_report_reading.h"
#include "host/output_compare.h"

namespace torva::grade {
namespace {

namespace fs = std::filesystem;

// At most `limit` bytes of a file the child wrote ("" when there is none).
std::string read_file(const fs::path& p, size_t limit = 64 << 20) {
  std::ifstream in(p, std::ios::binary);
  std::string s;
  if (!in) return s;
  std::error_code ec;
  // The size is capped before anything is allocated, so a huge file costs at most `limit` bytes of
  // memory. The resize after the read cuts the string to what really arrived.
  s.resize(std::min<size_t>(limit, size_t(fs::file_size(p, ec))));
  in.read(s.data(), std::streamsize(s.size()));
  s.resize(size_t(in.gcount()));
  return s;
}

bool write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return bool(out);
}

// Default stream formatting drops trailing zeros: 2.0 gives "2" and 0.5 gives "0.5". The same text
// goes into the child's --time-limit option and into the cell's detail.
std::string seconds_text(double s) {
  std::ostringstream o;
  o << s;
  return o.str();
}

// At most 200 bytes. Without a newline find gives npos, the largest size_t, so the min falls back
// to 200.
std::string first_line(const std::string& s) {
  size_t end = s.find('\n');
  return s.substr(0, std::min(end, size_t(200)));
}

// Any other value, an empty one included, is reported as waiting for a key.
const char* awaiting_text(const std::string& w) {
  if (w == "number") return "ждёт ввода числа";
  if (w == "string") return "ждёт ввода строки";
  return "ждёт клавишу";
}

// The verdict of a run that came to its end: its output against the test's.
void judge_output(Cell& c, const TestCase& t, const std::string& transcript) {
  Comparison cmp = compare_output(transcript, t.expected, t.compare, t.name + ".out", "вывод");
  if (cmp.same) {
    c.verdict = "pass";
    return;
  }
  c.verdict = "wrong";
  c.diff = cmp.diff;
  // The first line expected and the first line printed instead.
  std::string want, got;
  for (const std::string& l : split_lines(cmp.diff)) {
    // The diff's file headings also begin with - and +, and must not be taken for changed lines.
    if (l.rfind("---", 0) == 0 || l.rfind("+++", 0) == 0) continue;
    // An expected line counts only until a printed one is found. With "-5" then "+6" the detail
    // shows «5» and «6»; when "+6" comes first, nothing was expected there and `want` stays empty.
    // The quotes go in here, so a blank line shows as «» and is not mistaken for a missing one.
    if (want.empty() && got.empty() && !l.empty() && l[0] == '-') want = "«" + l.substr(1) + "»";
    if (got.empty() && !l.empty() && l[0] == '+') got = "«" + l.substr(1) + "»";
  }
  c.detail = "ожидалось " + (want.empty() ? "ничего" : want) + ", выведено " + (got.empty() ? "ничего" : got);
}

// The order of the checks matters, because several can hold for one run and the first decides. The
// process's own end comes before the report, since a killed child may have left none; past the !r
// check the report can be read freely.
void judge(Cell& c, const TestCase& t, const ChildOutcome& child, const std::optional<RunReport>& r,
           const std::string& transcript, const std::string& err) {
  if (!child.started) {
    c.verdict = "crashed";
    c.detail = "не запустилась: " + child.error;
    return;
  }
  // Must come before the signal check: a child killed at the wall deadline also carries SIGKILL in
  // `signal` and would otherwise count as crashed.
  if (child.timed_out || child.signal == SIGXCPU || (r && r->ended == "time-limit")) {
    c.verdict = "time-limit";
    c.detail = "дольше " + seconds_text(t.time_limit) + " с";
    return;
  }
  if (child.signal) {
    c.verdict = "crashed";
    c.detail = "сигнал " + std::to_string(child.signal);
    return;
  }
  if (!r) {
    c.verdict = "crashed";
    c.detail =
        "нет отчёта, код " + std::to_string(child.exit_status) + (err.empty() ? "" : ": " + first_line(err));
    return;
  }
  // Looked at before `ended`, so a run that was refused something and then stopped with an error
  // is still listed as refused.
  if (!r->refused.empty()) {
    c.verdict = "refused";
    c.detail = (r->refused == "file" ? "файл вне своей папки: " : "команда ОС: ") + r->refused_what;
    return;
  }
  if (r->ended == "error" || r->ended == "interrupted") {
    c.verdict = "error";
    c.detail = "ошибка " + std::to_string(r->error_number) + ", строка " + std::to_string(r->error_line) +
               ", столбец " + std::to_string(r->error_column) + ": " + r->error_text;
    return;
  }
  if (r->ended == "input-exhausted") {
    c.verdict = "input-exhausted";
    c.detail = awaiting_text(r->waiting_for);
    return;
  }
  if (r->ended == "not-run") {
    c.verdict = "error";
    c.detail = "программа не запускалась" + (err.empty() ? "" : ": " + first_line(err));
    return;
  }
  judge_output(c, t, transcript);
}

}  // namespace

std::vector<std::string> submission_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  // A folder that does not open gives an empty range with `ec` set, so the loop is skipped and the
  // throw below reports it.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string ext = e.path().extension().string();
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext == ".mrt" && e.is_regular_file(ec)) names.push_back(e.path().filename().string());
  }
  if (ec) throw std::invalid_argument(folder + ": папка не читается");
  // Directory order is unspecified. The sort compares bytes, so "B.MRT" comes before "a.mrt".
  std::sort(names.begin(), names.end());
  return names;
}

Cell grade_cell(const GradeOptions& o, const std::string& submission, const TestCase& t,
                const std::string& scratch) {
  Cell c;
  c.submission = submission;
  c.test = t.name;
  std::string pattern = scratch + "/run-XXXXXX";
  // mkdtemp replaces the XXXXXX in place with a unique suffix, so workers sharing `scratch` never
  // meet in one folder.
  if (!mkdtemp(pattern.data())) {
    c.verdict = "crashed";
    c.detail = "нет временной папки";
    return c;
  }
  const fs::path run = pattern, work = run / "work";
  std::error_code ec;
  fs::create_directory(work, ec);
  // The program gets a copy of itself and nothing else: the expected output
  // stays with the grader, the other submissions in their folder.
  fs::copy_file(fs::path(o.submissions) / submission, work / "PROG.MRT", ec);
  // The child's standard input is /dev/null, so the test's keys reach it through this file.
  write_file(run / "keys.txt", t.keys);
  const std::string report = (run / "report.json").string(), transcript = (run / "transcript.txt").string();
  std::vector<std::string> argv = {
      o.torva, "--screen=headless", "--mute", "--keys=" + (run / "keys.txt").string(),
      "--time-limit=" + seconds_text(t.time_limit), "--report=" + report, "--transcript=" + transcript,
      o.allow_host_commands ? "--confine=files" : "--confine",
      // A home of its own: an installed torva would set one up
      // for the user, which a confined run may not write.
      "--home=" + (run / "home").string(), "/R", "PROG.MRT"};
  // The help file is looked for beside the torva binary. It may be absent: run_confined skips a
  // read-only path that does not exist.
  const fs::path home = fs::path(o.torva).parent_path();
  ChildLimits limits;
  limits.wall_seconds = t.time_limit + 2;  // the child's own limit ends it first, with a report
  limits.cpu_seconds = t.time_limit + 2;
  limits.memory_mb = o.memory_mb;
  ChildOutcome child =
      run_confined(argv, work.string(), run.string(), {o.torva, (home / "TORVA.HLP").string()},
                   (run / "stderr.txt").string(), limits);
  std::optional<RunReport> r = parse_run_report(read_file(report));
  judge(c, t, child, r, read_file(transcript), read_file(run / "stderr.txt", 4096));
  c.seconds = r ? r->wall_seconds : child.seconds;
  if (r) {
    c.screen_rows = r->screen_rows;
    // The child wrote the report, so the path in it is the child's choice. Only a picture directly
    // in this run's folder is read.
    if (!r->picture.empty() && fs::path(r->picture).parent_path() == run)
      c.picture_png = read_file(r->picture);
  }
  // Comes last, once everything wanted from the folder is in the cell. With `ec` a failed removal
  // does not throw and the verdict stands.
  fs::remove_all(run, ec);
  return c;
}

std::vector<Cell> grade_all(const GradeOptions& o, const std::vector<std::string>& submissions,
                            const std::vector<TestCase>& tests, const std::string& scratch,
                            const std::function<void(size_t, size_t)>& progress) {
  const size_t total = submissions.size() * tests.size();
  std::vector<Cell> cells(total);
  std::atomic<size_t> next{0};
  std::mutex m;
  std::condition_variable cv;
  size_t done = 0;
  int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
  // No more threads than cells, but at least one: 16 cores and 6 cells give 6 workers.
  jobs = int(std::min<size_t>(size_t(jobs), std::max<size_t>(total, 1)));
  std::vector<std::thread> workers;
  for (int w = 0; w < jobs; ++w)
    workers.emplace_back([&] {
      // Each k goes to one worker, which writes only cells[k] of a vector that is never resized,
      // so the cells need no lock. With 3 tests, k = 7 is submission 2, test 1, counting from 0.
      // An empty test list makes total 0, and the division is never reached.
      for (size_t k; (k = next++) < total;) {
        cells[k] = grade_cell(o, submissions[k / tests.size()], tests[k % tests.size()], scratch);
        std::lock_guard<std::mutex> lock(m);
        ++done;
        cv.notify_one();
      }
    });
  {
    std::unique_lock<std::mutex> lock(m);
    for (size_t shown = 0; shown < total;) {
      // Several cells may finish before this thread wakes, so `shown` can jump, say from 1 to 3,
      // and progress is then called once for both.
      cv.wait(lock, [&] { return done > shown; });
      shown = done;
      // Released during the callback, so a slow one does not hold up workers that want to count a
      // finished cell.
      lock.unlock();
      if (progress) progress(shown, total);
      lock.lock();
    }
  }
  // The workers use this function's locals by reference and must end before it returns.
  for (std::thread& t : workers) t.join();
  return cells;
}

}  // namespace torva::grade
