// The help file's example program runs as the help shows it, and its output
// stays on the screen until a key is pressed.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pc/cp866.h"
#include "scenario.h"

namespace torva {
namespace {

// The indented lines after `intro` up to the next empty line, as program
// lines in CP866 with CR LF.
std::string example_after(const std::string& help, const std::string& intro) {
  size_t at = help.find(intro);
  if (at == std::string::npos) return "";
  at = help.find("\r\n\r\n", at);
  std::string program;
  for (size_t p = at + 4; p < help.size();) {
    size_t end = help.find("\r\n", p);
    std::string line = help.substr(p, end - p);
    if (line.empty()) break;
    program += line.substr(line.find_first_not_of(' ')) + "\r\n";
    p = end + 2;
  }
  return program;
}

TEST(HelpExamples, TheSquaresTableRunsAndStaysReadable) {
  std::ifstream in(std::string(TORVA_SOURCE_DIR) + "/data/TORVA.HLP", std::ios::binary);
  std::string help((std::istreambuf_iterator<char>(in)), {});
  std::string program = example_after(help, ru("Программа спрашивает число"));
  ASSERT_NE(program, "");
  scenario::Session s;
  s.write("SQUARES.MRT", program);
  // 3 lines asked for; the run then waits in its last line for a key the
  // script does not have, with the table still shown.
  scenario::Result r = s.run("3<Enter>", {"/R", "SQUARES"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.dump.shown, 0);
  EXPECT_TRUE(r.dump.contains(0, " 3 в квадрате = 9")) << r.dump.text(0);
  EXPECT_TRUE(r.dump.contains(0, "Готово.")) << r.dump.text(0);
}

}  // namespace
}  // namespace torva
