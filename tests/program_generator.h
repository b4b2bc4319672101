// Generated Mirtel programs for the soak test and the golden outcome set:
// lines of every command and assignment form filled with ordinary and
// extreme operands, some mutated, jumps only forward so every program ends,
// and key scripts that answer vvod, wait and menu.
#pragma once
#include <random>
#include <string>
#include <vector>

namespace torva::generated {

// `N an operand (extreme or ordinary), `A a letter with a 1-D array, `V any
// letter, `S a string digit.
const std::vector<const char*>& line_templates();

// A line reads the time of day, the date, the random generator (seeded from
// the time) or the free disk space: its outcome differs run to run.
bool reads_the_host(const std::string& line);

class Generator {
 public:
  // `repeatable` leaves out the lines for which reads_the_host holds, so the
  // same program gives the same outcome on every run.
  explicit Generator(unsigned seed, bool repeatable = false) : rng_(seed), repeatable_(repeatable) {}

  // A line put after the end label: the golden set ends with "stop", whose
  // report keeps the program's screen in the dump.
  void end_with(std::string line) { last_line_ = std::move(line); }

  // A prologue that fills variables, strings and arrays, 18 to 33 lines
  // from the templates (one in eight a forward jump, one in five mutated)
  // and the end label; CR LF line ends, CP866.
  std::string program();
  // The same prologue and end around these lines, as they are.
  std::string program_of(const std::vector<std::string>& body);
  // A template filled in; `extreme` picks only extreme numbers.
  std::string fill(const char* t, bool extreme);
  // Typed into vvod, menu and wait, then into the editor after a report.
  std::string keys();

 private:
  size_t pick(size_t n) { return size_t(rng_() % n); }
  std::string fill(const char* t);
  std::string operand(int extreme);
  std::string jump(size_t from, size_t last);
  std::string mutated(const std::string& line);
  static std::vector<std::string> prologue();
  std::string joined(const std::vector<std::string>& lines) const;

  std::mt19937 rng_;
  bool repeatable_;
  int extreme_ = -1;
  std::string last_line_;  // -1: one operand in three is extreme; 1: all are
};

}  // namespace torva::generated
