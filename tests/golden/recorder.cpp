// Records the golden outcome set from a binary:
//
//   torva_golden_record BINARY OUT_DIR SAMPLE.MRT
//
// makes the cases (fixed seeds), runs each of them twice with BINARY, the
// second pass after the first, and writes the bundles only when both
// passes gave the same outcome for every case.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "golden_cases.h"
#include "program_generator.h"

namespace torva::golden {
namespace {

using generated::Generator;

// Lines that print every variable and string a form may have changed.
const std::vector<std::string> kShowAll = {
    "list A;B;C;D;E;F;G;H;I;J;K;L;M\\", "list N;O;P;Q;R;S;T;U;V;W;X;Y;Z\\",
    "list $1;'|';$2;'|';$3;'|';$4;'|';$5\\", "list A[1];B[2];C[1,1]\\"};

Case program_case(const std::string& name, const std::string& program, const std::string& keys) {
  return {name, {"/R", "PROG"}, keys, {{"PROG.MRT", program}}};
}

bool starts_with_any(const std::string& line, const std::vector<std::string>& words) {
  for (const std::string& w : words)
    if (line.rfind(w, 0) == 0) return true;
  return false;
}

// Templates whose first word is one of `words`, leaving out those that
// read the host's clock or disk.
std::vector<const char*> templates_of(const std::vector<std::string>& words) {
  std::vector<const char*> out;
  for (const char* t : generated::line_templates())
    if (starts_with_any(t, words) && !generated::reads_the_host(t)) out.push_back(t);
  return out;
}

std::vector<Case> make_cases(const std::string& sample) {
  std::vector<Case> cases;
  char name[64];

  // Every form, once with ordinary operands and twice with extreme ones,
  // followed by lines that show what it changed.
  Generator forms(20261231, true);
  forms.end_with("stop");
  int i = 0;
  for (const char* t : generated::line_templates()) {
    ++i;
    if (generated::reads_the_host(t)) continue;
    for (int v = 0; v < 3; ++v) {
      std::vector<std::string> body = {forms.fill(t, v > 0)};
      body.insert(body.end(), kShowAll.begin(), kShowAll.end());
      std::snprintf(name, sizeof name, "form-%03d-%d", i, v);
      cases.push_back(program_case(name, forms.program_of(body), forms.keys()));
    }
  }

  // Whole generated programs: jumps, mutations, key scripts.
  Generator gen(20261232, true);
  gen.end_with("stop");
  for (int n = 0; n < 1500; ++n) {
    std::snprintf(name, sizeof name, "program-%04d", n);
    const std::string program = gen.program();
    cases.push_back(program_case(name, program, gen.keys()));
  }

  // Groups of one kind: drawing on the graphics screen, files, key answers.
  struct Group {
    const char* name;
    std::vector<std::string> first, words;
    int count;
  };
  const Group groups[] = {
      {"draw",
       {"graf"},
       {"pixl", "rdot", "line", "rama", "move", "krug", "pain", "cvet", "csim", "cfon", "sbmp", "text"},
       120},
      {"files",
       {"type 'f.txt' 'X=';A;' ';$1", "putf 'a.bin' 1A;2;1;5"},
       {"type", "read", "lenf", "udal", "file", "putf", "getf", "path", "sbmp"},
       120},
      {"keys", {}, {"vvod", "wait", "menu", "keys"}, 80},
  };
  Generator grouped(20261233, true);
  grouped.end_with("stop");
  for (const Group& g : groups) {
    const std::vector<const char*> ts = templates_of(g.words);
    for (int n = 0; n < g.count; ++n) {
      std::vector<std::string> body = g.first;
      for (int k = 0; k < 10; ++k)
        body.push_back(grouped.fill(ts[size_t(n * 7 + k * 3) % ts.size()], (n + k) % 3 == 0));
      if (std::string(g.name) == "draw") body.push_back("wait K");
      std::snprintf(name, sizeof name, "%s-%03d", g.name, n);
      cases.push_back(program_case(name, grouped.program_of(body), grouped.keys()));
    }
  }

  // The sample program: its menu walked part by part (the guessing game,
  // whose number comes from the clock, left out), and left by Esc.
  const std::string to_menu = "Иван<Enter>7<Enter>   ";
  const auto pick = [](int from, int to) {
    std::string k;
    for (int n = from; n < to; ++n) k += "<Down>";
    for (int n = from; n > to; --n) k += "<Up>";
    return k + "<Enter>";
  };
  const Files sample_files = {{"SAMPLE.MRT", sample}};
  cases.push_back({"sample-walk",
                   {"/R", "SAMPLE"},
                   to_menu + pick(1, 1) + " " + pick(1, 3) + " " + pick(3, 4) + " " + pick(4, 5) + " " +
                       pick(5, 6) + " " + pick(6, 7) + "x",
                   sample_files});
  for (int item : {1, 3, 4, 5, 6})
    cases.push_back(
        {"sample-part-" + std::to_string(item), {"/R", "SAMPLE"}, to_menu + pick(1, item), sample_files});
  cases.push_back({"sample-esc", {"/R", "SAMPLE"}, to_menu + "<Esc>x", sample_files});
  cases.push_back({"sample-edit", {"/E", "SAMPLE"}, "<PgDn><PgDn><Down><Down><End>", sample_files});

  // Editor and menu sessions.
  const std::string typed =
      "N=4<Enter>A=N*N<Enter>list 'A = ';A\\<Enter>vvod 'X? ';X<Enter>Y=X*2<Enter>list 'X*2 = ';Y<Enter>wait";
  const std::string clear =
      "<End><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp><Bksp>";
  const Files prog = {{"PROG.MRT", Generator(1).program_of({"list 'one'\\", "B=A+1", "list B\\", "wait"})}};
  const Files empty = {{"NEW.MRT", ""}};
  const std::vector<Case> sessions = {
      {"editor-type-run", {"/E", "NEW"}, typed + "<F10><F7>7<Enter>", empty},
      {"editor-type-save", {"/E", "NEW"}, typed + "<F10><F2><Enter>", empty},
      {"editor-save-as", {"/E", "NEW"}, typed + "<F10><F2>" + clear + "OTHER.MRT<Enter><F10>", empty},
      {"editor-trace", {"/E", "PROG"}, "<F10><F8><Enter><Enter><Enter><Enter><Enter>", prog},
      {"editor-trace-continue", {"/E", "PROG"}, "<F10><F8><Enter><Enter><Alt+F7>", prog},
      {"editor-command-mode",
       {"/E", "PROG"},
       "<F10><F9>A=5<Enter>list A*2<Enter><Enter>$1='x'<Enter>list $1<Enter>",
       prog},
      {"editor-error-fix", {"/E", "NEW"}, "A=1/0<Enter>list A<F10><F7><Enter><End><Bksp>2<F10><F7>", empty},
      {"editor-search", {"/E", "PROG"}, "<F7>list<Enter><Alt+F7><Alt+F7>", prog},
      {"editor-calculator", {"/E", "PROG"}, "<F9>2*3+1<Enter><Esc>", prog},
      {"editor-help", {"/E", "PROG"}, "<F1><PgDn><Down><Enter>", prog},
      {"editor-pages",
       {"/E", "PROG"},
       "<Ctrl+End>x<Ctrl+PgDn>y<PgUp><Ctrl+Home>z<Del><Del><F10><F2><Enter>",
       prog},
      {"editor-leave-unsaved", {"/E", "PROG"}, "abc<F10><F10>", prog},
      {"menu-run-twice", {"/E", "PROG"}, "<F10><F7><Enter><F7><Enter><F10>", prog},
      // From the start-up screen and the main menu.
      {"menu-type-run", {}, "<F5>" + typed + "<F10><F7>7<Enter>", {}},
      {"menu-type-save", {}, "<F5>" + typed + "<F10><F2>" + clear + "MINE.MRT<Enter><F10>", {}},
      {"menu-load-run", {}, "<F3>" + clear + "PROG.MRT<Enter><F7><Enter>", prog},
      {"menu-load-trace", {}, "<F3>" + clear + "PROG.MRT<Enter><F8><Enter><Enter><Enter><Enter>", prog},
      {"menu-command-mode", {}, "<F9>A=5<Enter>list A*2<Enter><Enter><F9>N=2<Enter>", {}},
      {"menu-help", {}, "<F1><Down><Down><Enter><PgDn><Esc>", {}},
      {"menu-exit", {}, "<F10>", {}},
  };
  cases.insert(cases.end(), sessions.begin(), sessions.end());
  return cases;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs every case of every shard, the shards side by side, each in a
// process of its own (a thread that copies the binary while another forks
// would leave the copy open in the child, and its exec would fail).
std::vector<std::vector<Outcome>> run_all(const std::string& binary, const std::string& dir,
                                          const std::vector<std::vector<Case>>& shards) {
  std::vector<pid_t> children;
  for (size_t s = 0; s < shards.size(); ++s) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid > 0) {
      children.push_back(pid);
      continue;
    }
    try {
      Room room(binary, int(s));
      std::vector<Outcome> out;
      for (const Case& c : shards[s]) out.push_back(room.run(c));
      save_outcomes(outcomes_file(dir, int(s)), out);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "shard %zu: %s\n", s, e.what());
      _exit(1);
    }
    _exit(0);
  }
  bool ok = true;
  for (pid_t pid : children) {
    int st = 0;
    waitpid(pid, &st, 0);
    ok = ok && WIFEXITED(st) && WEXITSTATUS(st) == 0;
  }
  if (!ok) throw std::runtime_error("a shard failed");
  std::vector<std::vector<Outcome>> out;
  for (size_t s = 0; s < shards.size(); ++s) out.push_back(load_outcomes(outcomes_file(dir, int(s))));
  return out;
}

}  // namespace
}  // namespace torva::golden

int main(int argc, char** argv) {
  using namespace torva::golden;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s BINARY OUT_DIR SAMPLE.MRT\n", argv[0]);
    return 2;
  }
  const std::string binary = argv[1], dir = argv[2];
  const std::vector<Case> cases = make_cases(slurp(argv[3]));
  std::vector<std::vector<Case>> shards(kShards);
  for (size_t n = 0; n < cases.size(); ++n) shards[n % kShards].push_back(cases[n]);
  const std::string scratch = dir + "/.recording";
  const auto first = run_all(binary, scratch + "/1", shards),
             second = run_all(binary, scratch + "/2", shards);
  std::filesystem::remove_all(scratch);
  int unsteady = 0;
  std::map<int, int> statuses;
  int pictures = 0, writers = 0;
  for (size_t s = 0; s < shards.size(); ++s)
    for (size_t n = 0; n < shards[s].size(); ++n) {
      const Outcome& o = first[s][n];
      ++statuses[o.status];
      pictures += !o.picture.empty();
      writers += !o.written.empty();
      const std::string d = difference(o, second[s][n]);
      if (d.empty()) continue;
      ++unsteady;
      std::fprintf(stderr, "%s\n%s\n", describe(shards[s][n]).c_str(), d.c_str());
    }
  std::printf("%zu cases; exit status:", cases.size());
  for (const auto& [st, n] : statuses) std::printf(" %d x%d", st, n);
  std::printf("; %d with a picture, %d wrote files\n", pictures, writers);
  if (unsteady) {
    std::fprintf(stderr, "%d cases gave another outcome on the second run; nothing written\n", unsteady);
    return 1;
  }
  for (size_t s = 0; s < shards.size(); ++s) {
    save_cases(cases_file(dir, int(s)), shards[s]);
    save_outcomes(outcomes_file(dir, int(s)), first[s]);
  }
  std::printf("written to %s\n", dir.c_str());
  return 0;
}
