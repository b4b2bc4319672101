/*
 * Feeds argument lists to parse_platform_options and compares the fields of the PlatformOptions it
 * returns. Some of those results go on to choose_screen with two flags, one for stdin being a
 * terminal and one for a display, to check which ScreenKind comes out. Most of the lists stand in
 * local tables that a loop walks, with the first argument in the failure text to tell the rows
 * apart. The text of usage_text is checked apart from the parser. No state passes between the
 * tests, so their order does not matter.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "pc/cp866.h"

namespace torva {
namespace {

using Args = std::vector<std::string>;

TEST(PlatformOptions, OptionsThenTheDosTail) {
  PlatformOptions o = parse_platform_options(
      {"--screen=headless", "--keys=k.txt", "--dump=out/d.txt", "/r", "prog", "1", "2"});
  EXPECT_EQ(o.screen, ScreenKind::headless);
  EXPECT_EQ(o.keys_file, "k.txt");
  EXPECT_EQ(o.dump_file, "out/d.txt");
  EXPECT_FALSE(o.help);
  // The words from "/r" on are upper-cased and joined by single blanks; the file names given to
  // --keys and --dump keep their small letters.
  EXPECT_EQ(o.tail, "/R PROG 1 2");

  o = parse_platform_options({});
  // Empty rather than a default kind, so that choose_screen can tell a screen that was asked for
  // from none.
  EXPECT_EQ(o.screen, std::nullopt);
  EXPECT_TRUE(o.centre);
  EXPECT_EQ(o.tail, "");

  o = parse_platform_options({"--align=topleft", "--screen=terminal", "--help"});
  EXPECT_FALSE(o.centre);
  EXPECT_EQ(o.screen, ScreenKind::terminal);
  EXPECT_TRUE(o.help);
  EXPECT_FALSE(parse_platform_options({"--align=centre", "--align=topleft"}).centre);  // the last one holds
  EXPECT_TRUE(parse_platform_options({"--align=center"}).centre);
  EXPECT_EQ(parse_platform_options({"--screen=window"}).screen, ScreenKind::window);
}

TEST(PlatformOptions, TheTailStartsAtTheFirstWordThatIsNoOption) {
  struct Case {
    Args args;
    // In CP866, hence ru() for the Russian row; "€" has no place there and becomes "?". A blank
    // word starts the tail too, but outer blanks go: "  ", " prog.txt", "a b" give "PROG.TXT A B".
    std::string tail;
    bool help;
  } cases[] = {
      {{"prog", "--help"}, "PROG --HELP", false},  // after the tail begins, all is tail
      {{"--", "--help"}, "--HELP", false},         // "--" ends the options
      {{"--help", "-x"}, "-X", true},
      {{"/?"}, "/?", false},
      {{"/E", "my", "file"}, "/E MY FILE", false},
      {{"  ", " prog.txt", "a b"}, "PROG.TXT A B", false},
      {{"привет", "ёжик", "Mir"}, ru("ПРИВЕТ ЁЖИК MIR"), false},
      {{"€"}, "?", false},
      {{""}, "", false},
  };
  // The failure text reads args[0], so a row needs at least one argument, if only an empty one.
  for (const Case& c : cases) {
    PlatformOptions o = parse_platform_options(c.args);
    EXPECT_EQ(o.tail, c.tail) << c.args[0];
    EXPECT_EQ(o.help, c.help) << c.args[0];
  }
}

TEST(PlatformOptions, BadOptionsAreRefusedWithAMessage) {
  struct Case {
    Args args;
    // Text the message must contain: the refused value or the option's name. For a screen that
    // clashes with --keys or --dump it is "headless", and the clash must be found whichever of the
    // two options comes first.
    const char* part;
  } cases[] = {
      {{"--screen=sdl"}, "sdl"},
      {{"--screen"}, "--screen"},
      {{"--bogus"}, "--bogus"},
      {{"--keys="}, "--keys"},
      {{"--dump="}, "--dump"},
      {{"--align=middle"}, "middle"},
      {{"--screen=terminal", "--keys=k"}, "headless"},
      {{"--dump=d", "--screen=window"}, "headless"},
      {{"--home="}, "--home"},
  };
  for (const Case& c : cases) {
    // Caught by hand because EXPECT_THROW would not give access to the message; ADD_FAILURE lets
    // the remaining rows run.
    try {
      parse_platform_options(c.args);
      ADD_FAILURE() << c.args[0] << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.part), std::string::npos) << e.what();
    }
  }
}

// An explicit --screen wins over both flags. Without one, --keys or --dump gives headless, and so
// does a stdin that is no terminal, even with a display. Only then does the display decide between
// window and terminal: true, true gives window and true, false gives terminal.
TEST(PlatformOptions, ChoiceOfTheScreen) {
  struct Case {
    Args args;
    bool stdin_terminal, display;
    ScreenKind kind;
  } cases[] = {
      {{}, true, false, ScreenKind::terminal},
      {{}, true, true, ScreenKind::window},
      {{}, false, false, ScreenKind::headless},
      {{}, false, true, ScreenKind::headless},  // a piped key script
      {{"--keys=k"}, true, true, ScreenKind::headless},
      {{"--dump=d"}, true, true, ScreenKind::headless},
      {{"--screen=terminal"}, false, true, ScreenKind::terminal},
      {{"--screen=headless"}, true, true, ScreenKind::headless},
      {{"--screen=window"}, true, false, ScreenKind::window},
      {{"--scale=2", "--mute"}, true, true, ScreenKind::window},
  };
  for (const Case& c : cases)
    EXPECT_EQ(choose_screen(parse_platform_options(c.args), c.stdin_terminal, c.display), c.kind)
        << (c.args.empty() ? "" : c.args[0]) << " " << c.stdin_terminal << " " << c.display;
}

TEST(PlatformOptions, ScaleAndMute) {
  PlatformOptions o = parse_platform_options({"--scale=3", "--mute", "--watch", "/R", "P"});
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.mute);
  EXPECT_TRUE(o.watch);
  EXPECT_EQ(o.tail, "/R P");
  o = parse_platform_options({});
  // 0 stands for no scale given; it cannot come from the command line, since "--scale=0" is
  // refused below.
  EXPECT_EQ(o.scale, 0);
  EXPECT_FALSE(o.mute);
  EXPECT_FALSE(o.watch);
  // "2x" shows that the whole value must be a number, and the last one is too big for a 32-bit
  // int, so it must be refused and not wrapped.
  for (const char* bad :
       {"--scale=", "--scale=0", "--scale=17", "--scale=2x", "--scale=-1", "--scale=99999999999"})
    EXPECT_THROW(parse_platform_options({bad}), std::invalid_argument) << bad;
}

TEST(PlatformOptions, VersionAndAGivenHome) {
  PlatformOptions o = parse_platform_options({"--version", "--home=/media/usb/torva", "/E", "P"});
  EXPECT_TRUE(o.version);
  EXPECT_EQ(o.home, "/media/usb/torva");  // as given: a host path, not upper-cased as the tail is
  EXPECT_EQ(o.tail, "/E P");
  o = parse_platform_options({"/E", "--version"});
  EXPECT_FALSE(o.version) << "after the tail began it is the DOS command line's";
  EXPECT_EQ(o.home, "");
}

TEST(PlatformOptions, HelpNamesTheOptionsAndTheDosForms) {
  std::string u = usage_text();
  for (const char* part :
       {"--screen=window|terminal|headless", "--keys=", "--dump=", "--align=centre|topleft", "--scale=N",
        "--mute", "--home=", "TORVA_HOME", "~/.local/share/torva", "--version", "--help", "/?",
        "/E filename.ext", "[/R] filename.ext"})
    EXPECT_NE(u.find(part), std::string::npos) << part;
  // Every line is text the system's code page can hold: nothing turns into "?".
  std::istringstream in(u);
  // getline takes the line ends off, so just the text itself makes the round trip.
  for (std::string line; std::getline(in, line);) EXPECT_EQ(cp866_to_utf8(utf8_to_cp866(line)), line);
}

}  // namespace
}  // namespace torva

namespace torva {
namespace {

TEST(PlatformOptions, RunReportOptions) {
  PlatformOptions o = parse_platform_options({"--report=r.json", "--transcript=t.txt", "--last-screen=l.txt",
                                              "--expect=e.out", "--compare=numbers", "--tolerance=0.5",
                                              "--confine=files", "/R", "P"});
  EXPECT_EQ(o.report_file, "r.json");
  EXPECT_EQ(o.transcript_file, "t.txt");
  EXPECT_EQ(o.last_screen_file, "l.txt");
  EXPECT_EQ(o.expect_file, "e.out");
  EXPECT_EQ(o.compare.mode, CompareMode::numbers);
  // 0.5 is exact in binary, so comparing for equality is sound here.
  EXPECT_EQ(o.compare.tolerance, 0.5);
  EXPECT_TRUE(o.confine_files);
  // "--confine=files" sets the file half alone; the bare "--confine" below sets both.
  EXPECT_FALSE(o.refuse_host_commands);
  EXPECT_EQ(choose_screen(o, true, true), ScreenKind::headless);
  o = parse_platform_options({"--confine"});
  EXPECT_TRUE(o.confine_files && o.refuse_host_commands);
  EXPECT_EQ(parse_platform_options({}).compare.mode, CompareMode::trim);
  // In the last row each option is accepted by itself; it is the pair that is refused, as a report
  // needs the headless screen.
  for (const Args& bad :
       {Args{"--report="}, Args{"--compare=loose"}, Args{"--tolerance=-1"}, Args{"--tolerance=x"},
        Args{"--confine=all"}, Args{"--screen=window", "--report=r"}})
    EXPECT_THROW(parse_platform_options(bad), std::invalid_argument) << bad[0];
}

}  // namespace
}  // namespace torva
