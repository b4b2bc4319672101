// The harness reads back exactly what the headless frontend writes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "frontends/headless_frontend.h"
#include "pc/cp866.h"
#include "pc/machine.h"
#include "scenario.h"

namespace torva {
namespace {

TEST(ScenarioDump, ReadsBackTheFrontendsDump) {
  Machine pc;
  pc.text.set_width(40);
  // Foreground 14 on background 4 gives the attribute 4 * 16 + 14 = 0x4E, checked below at column
  // 3. Column 2, left of the printed text, keeps 0x07.
  pc.text.set_colour(14, 4);
  pc.text.locate(2, 3);
  // Printing starts at column 3, so the box characters fill columns 6 to 8 and the two blanks 9
  // and 10. row() drops those blanks, cells() still returns them.
  pc.text.print(ru("Ёж ╔═╗  "));
  pc.text.set_active_page(3);
  pc.text.put_cell(25, 40, 'z', 0x9F);
  pc.text.set_shown_page(3);
  pc.text.locate(7, 8);
  pc.bell();
  pc.tone(1111, 1);

  scenario::Dump d = scenario::parse_dump(format_dump(pc));
  EXPECT_EQ(d.width, 40);
  EXPECT_EQ(d.mode, "text40");
  EXPECT_EQ(d.shown, 3);
  EXPECT_EQ(d.cursor_row, 7);
  EXPECT_EQ(d.cursor_col, 8);
  EXPECT_EQ(d.tones, (std::vector<scenario::Tone>{{0, 0, true}, {1111, 1, false}}));
  EXPECT_EQ(d.row(0, 2), "  Ёж ╔═╗");
  EXPECT_EQ(d.cells(0, 2, 3, 3), "Ёж ");
  EXPECT_EQ(d.cells(0, 2, 9, 3), "   ");  // past the trimmed end: blanks
  EXPECT_EQ(d.attr(0, 2, 3), 0x4E);
  EXPECT_EQ(d.attr(0, 2, 2), 0x07);
  EXPECT_EQ(d.row(3, 25), std::string(39, ' ') + "z");
  EXPECT_EQ(d.attr(3, 25, 40), 0x9F);
  EXPECT_TRUE(d.contains(0, "╔═╗"));
  EXPECT_FALSE(d.contains(1, "╔═╗"));
  // Row 1 is blank but still adds its "\n"; only empty rows at the end are dropped.
  EXPECT_EQ(d.text(0), "\n  Ёж ╔═╗");
  EXPECT_EQ(d.text(1), "");
}

TEST(ScenarioDump, MalformedDumpsAreRefused) {
  Machine pc;
  std::string good = format_dump(pc);
  ASSERT_NO_THROW(scenario::parse_dump(good));
  std::string cut = good.substr(0, good.find("attrs 2"));
  std::string bad_hex = good;
  // The 8 skips "attrs 0\n" itself, so "zz" lands on the first attribute byte of page 0.
  bad_hex.replace(bad_hex.find("attrs 0\n") + 8, 2, "zz");
  std::string extra = good + "more\n";
  std::string bad_tone = good.substr(0, good.rfind("tones")) + "tones 440\n";
  for (const std::string& s : {cut, bad_hex, extra, bad_tone, std::string()})
    EXPECT_THROW(scenario::parse_dump(s), std::runtime_error);
}

}  // namespace
}  // namespace torva
