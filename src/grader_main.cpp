// torva-grade: a class's programs checked in one command. Every submission
// runs on every test in a child torva of its own, confined; the verdicts go
// to results.csv and a one-file HTML report.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "grader/confined_child.h"
#include "grader/grading.h"
#include "grader/results_table.h"
#include "grader/test_case.h"
#include "host/host_files.h"

namespace {

namespace fs = std::filesystem;
using namespace torva::grade;

constexpr int kCannotWork = 1, kUsage = 2;

const char* const kUsageText =
    "torva-grade - проверка программ класса на наборе тестов\n"
    "\n"
    "Вызов: torva-grade ТЕСТЫ ПРОГРАММЫ [-o ПАПКА] [-j N] [--allow-host-commands]\n"
    "                   [--memory=МБ] [--one ПРОГРАММА ТЕСТ]\n"
    "\n"
    "  ТЕСТЫ      папка: для каждого теста ИМЯ.keys (нажимаемые клавиши, как в\n"
    "             --keys), ИМЯ.out (ожидаемый вывод) и, если нужно, ИМЯ.json\n"
    "             ({\"time_limit\": 5, \"compare\": \"trim\", \"tolerance\": 1e-6})\n"
    "  ПРОГРАММЫ  папка с файлами .MRT (CP866 или UTF-8)\n"
    "  -o ПАПКА   куда писать results.csv и report.html (grade-report)\n"
    "  -j N       сколько программ выполнять сразу (число ядер)\n"
    "  --allow-host-commands  разрешить программам команды ОС (dosc)\n"
    "  --memory=МБ            предел памяти одного выполнения (512; 0 - без предела)\n"
    "  --one ПРОГРАММА ТЕСТ   проверить одну клетку и вывести её строку CSV\n"
    "\n"
    "Коды завершения: 0 - все выполнения прошли (каковы бы ни были вердикты);\n"
    "1 - проверка не смогла работать; 2 - неверные параметры.\n";

// Prints the message and hands back the exit status, so main can report and leave in one return
// statement.
int usage_error(const std::string& message) {
  std::cerr << "torva-grade: " << message << "\n(torva-grade --help перечисляет параметры)\n";
  return kUsage;
}

int cannot_work(const std::string& message) {
  std::cerr << "torva-grade: " << message << "\n";
  return kCannotWork;
}

// Takes digits only, so signs, spaces and an empty string are refused, but 0 passes, which is why
// -j tests n < 1 itself. The limit of nine digits keeps std::stol from overflowing and throwing.
// `out` is written even when the value turns out to exceed `max`.
bool positive_int(const std::string& s, long& out, long max) {
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stol(s);
  return out <= max;
}

// A scratch folder for the runs, removed at the end.
struct Scratch {
  // Stays empty when mkdtemp fails; main checks for that, and the destructor then removes nothing.
  std::string path;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so it needs
    // this writable string.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/torva-grade-XXXXXX";
    if (mkdtemp(pattern.data())) path = pattern;
  }
  // Runs on the early returns of main as well. A removal error is dropped, as nothing may be
  // thrown from here.
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

bool write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closing flushes the buffer, so a write that fails only at that point, as on a full disk, still
  // shows in the result.
  out.close();
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  GradeOptions o;
  std::vector<std::string> positional;
  std::string one_submission, one_test;
  bool one = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    long n = 0;
    if (a == "--help" || a == "-h") {
      std::cout << kUsageText;
      return 0;
    } else if (a == "-o") {
      // The increment consumes the value, so args[i] is now the folder, even if it begins with
      // "-".
      if (++i >= args.size() || args[i].empty()) return usage_error("-o требует папки");
      o.out = args[i];
    } else if (a == "-j") {
      if (++i >= args.size() || !positive_int(args[i], n, 1024) || n < 1)
        return usage_error("-j требует целого числа от 1 до 1024");
      o.jobs = int(n);
    } else if (a == "--allow-host-commands") {
      o.allow_host_commands = true;
    } else if (a.rfind("--memory=", 0) == 0) {
      // The largest value is 1048576 megabytes; 0 passes and stands for no limit.
      if (!positive_int(a.substr(9), n, 1 << 20)) return usage_error("--memory= требует числа мегабайт");
      o.memory_mb = n;
    } else if (a == "--one") {
      // Both values must exist: with 5 arguments and i = 3, i + 2 is 5 and the call is refused, as
      // only one argument follows.
      if (i + 2 >= args.size()) return usage_error("--one требует программы и теста");
      one = true;
      one_submission = args[++i];
      one_test = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      // A lone "-" has size 1 and so goes on to be taken as a folder name.
      return usage_error("неизвестный параметр " + a);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return usage_error("нужны две папки: ТЕСТЫ и ПРОГРАММЫ");
  o.tests = positional[0];
  o.submissions = positional[1];
#if defined(__SANITIZE_ADDRESS__)
  // Comes after the options are read, so it overrides --memory= too.
  o.memory_mb = 0;  // the sanitizer's shadow memory is reserved address space
#endif
  o.torva = torva::own_folder() + "/torva";
  if (access(o.torva.c_str(), X_OK) != 0) return cannot_work("нет torva рядом с torva-grade: " + o.torva);

  std::vector<TestCase> tests;
  std::vector<std::string> submissions, test_list;
  // Every test is loaded before the first run, so one broken test stops the command before any
  // result is written. test_list and tests stay in the same order, index for index.
  try {
    test_list = one ? std::vector<std::string>{one_test} : test_names(o.tests);
    for (const std::string& name : test_list) tests.push_back(read_test_case(o.tests, name));
    // Only the file name is kept: "x/a.mrt" means a.mrt in the programs folder given on the
    // command line.
    submissions = one ? std::vector<std::string>{fs::path(one_submission).filename().string()}
                      : submission_names(o.submissions);
  } catch (const std::invalid_argument& e) {
    return cannot_work(e.what());
  }
  if (tests.empty()) return cannot_work(o.tests + ": нет тестов (ИМЯ.keys с ИМЯ.out)");
  if (submissions.empty()) return cannot_work(o.submissions + ": нет программ .MRT");
  for (const std::string& s : submissions) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(o.submissions) / s, ec)) return cannot_work("нет программы " + s);
  }
  Scratch scratch;
  if (scratch.path.empty()) return cannot_work("не удаётся создать временную папку");
  // Only a warning, and grading goes on. It goes to stderr so that the CSV row of --one stays
  // alone on stdout.
  if (landlock_abi() == 0)
    std::cerr << "torva-grade: ядро без Landlock: файлы программ ограничивает только сам torva (--confine)\n";

  if (one) {
    std::cout << csv_row(grade_cell(o, submissions[0], tests[0], scratch.path)) << "\n";
    return 0;
  }
  std::error_code ec;
  // An existing folder is no error. Making it before the runs lets an unusable path fail before
  // the long work rather than after it.
  fs::create_directories(o.out, ec);
  if (ec) return cannot_work(o.out + ": " + ec.message());
  const bool tty = isatty(STDOUT_FILENO);
  // The terminal line has no newline, so it must be flushed to be seen. Elsewhere, with a total of
  // 25, the calls for 10, 20 and 25 print.
  auto progress = [&](size_t done, size_t total) {
    // On a terminal one line that keeps changing; elsewhere every tenth.
    if (tty) std::cout << "\rпроверено " << done << " из " << total << std::flush;
    else if (done == total || done % 10 == 0) std::cout << "проверено " << done << " из " << total << "\n";
  };
  std::vector<Cell> cells = grade_all(o, submissions, tests, scratch.path, progress);
  if (tty) std::cout << "\n";
  for (const std::string& s : submissions) std::cout << summary_line(s, cells) << "\n";
  // The summaries are already printed by now, so they survive a failed write. If results.csv
  // fails, report.html is not tried.
  if (!write_file(fs::path(o.out) / "results.csv", results_csv(cells)) ||
      !write_file(fs::path(o.out) / "report.html", report_html(cells, submissions, test_list)))
    return cannot_work(o.out + ": не удаётся записать результаты");
  std::cout << "результаты: " << (fs::path(o.out) / "results.csv").string() << ", "
            << (fs::path(o.out) / "report.html").string() << std::endl;
  return 0;
}
