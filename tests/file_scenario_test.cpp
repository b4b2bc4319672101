// Program files through whole sessions of the binary: saving under a new
// name with F2, loading back with F3 from the list, the file named on the
// command line, and the save offered at the exit.
#include <gtest/gtest.h>

#include <string>

#include "pc/cp866.h"
#include "scenario.h"

namespace torva {
namespace {

using scenario::Session;

// A program with empty lines, trailing blanks and an 80-character line that
// a load cuts in two; every piece is a line that runs.
std::string demo_program() {
  return ru("list 'загружено'   ") + "\r\n\r\n\r\n" + "!" + std::string(74, 'x') + "!yyyy\r\n" +
         "vvod $1\r\n";
}

std::string saved_demo() {
  return ru("list 'загружено'") + "\r\n\r\n\r\n!" + std::string(74, 'x') + "\r\n!yyyy\r\nvvod $1\r\n";
}

TEST(FileSessions, SaveUnderANewNameWithF2) {
  Session s;
  s.write("prog.mrt", demo_program());
  auto r = s.run("<F3><Esc>PROG<Enter><Enter><F2><Esc>NEW<Enter><F10>");
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(s.exists("NEW.mrt"));
  const std::string bytes = s.read("NEW.mrt");
  EXPECT_EQ(bytes, saved_demo());
  EXPECT_EQ(bytes.find("\r\n\r\n\r\n!"), bytes.find("\r\n")) << "the empty lines 2 and 3 kept";
  EXPECT_EQ(bytes.find(" \r\n"), std::string::npos) << "no trailing blanks";
  EXPECT_EQ(s.read("prog.mrt"), demo_program()) << "the loaded file is left alone";
}

TEST(FileSessions, F3OffersTheSavedFileAndLoadsItBack) {
  Session s;
  s.write("NEW.mrt", saved_demo());
  s.write("other.txt", "!not a program file\r\n");
  // The list of the load waits for a choice.
  auto offer = s.run("<F3><Esc>N*<Enter>");
  ASSERT_TRUE(offer.has_dump) << offer.err;
  EXPECT_EQ(offer.dump.row(0, 1), "введите имя файла (и путь) для чтения с диска:");
  EXPECT_EQ(offer.dump.row(0, 2), "N*");
  EXPECT_EQ(offer.dump.cells(0, 3, 4, 12), "new.mrt     ");
  EXPECT_EQ(offer.dump.row(0, 4), "");

  // Chosen and run: the loaded program prints and waits in its input field.
  auto run = s.run("<F3><Esc>N*<Enter><Enter><F7>");
  ASSERT_TRUE(run.has_dump) << run.err;
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.dump.contains(0, "загружено")) << run.dump.text(0);

  // The save dialog now proposes the loaded file under its full name.
  auto again = s.run("<F3><Esc>N*<Enter><Enter><F2>");
  ASSERT_TRUE(again.has_dump) << again.err;
  const std::string row2 = again.dump.row(0, 2);
  ASSERT_GE(row2.size(), 8u);
  EXPECT_EQ(row2.substr(0, 3), "C:\\");
  EXPECT_EQ(row2.substr(row2.size() - 8), "\\new.mrt");
}

TEST(FileSessions, TheDefaultLoadOffersTheUserFolder) {
  Session s;
  auto r = s.run("<F3><Enter>");
  ASSERT_TRUE(r.has_dump) << r.err;
  const std::string pattern = r.dump.row(0, 2);
  ASSERT_GE(pattern.size(), 11u);
  EXPECT_EQ(pattern.substr(pattern.size() - 11), "\\USER\\*.mrt");
  EXPECT_EQ(r.dump.cells(0, 3, 4, 12), "sample.mrt  ");  // the sample beside the program
}

TEST(FileSessions, RunFromTheCommandLineWithParameters) {
  Session s;
  s.write("prog.mrt", "list $0\r\nvvod $1\r\n");  // found without regard to case
  auto r = s.run("", {"/R", "PROG", "1", "2"});
  ASSERT_TRUE(r.has_dump) << r.err;
  EXPECT_EQ(r.status, 3);  // waiting in vvod when the keys ran out
  EXPECT_EQ(r.dump.row(0, 1), "1 2");

  auto plain = s.run("", {"prog", "a", "b"});  // the tail is upper-cased
  ASSERT_TRUE(plain.has_dump) << plain.err;
  EXPECT_EQ(plain.dump.row(0, 1), "A B");
}

TEST(FileSessions, AMissingFileOnTheCommandLineEndsTheProgram) {
  for (const char* option : {"/R", "/E"}) {
    Session s;
    auto r = s.run("<Enter>", {option, "NONE"});
    ASSERT_TRUE(r.has_dump) << r.err;
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_TRUE(r.dump.contains(0, "файл не найден")) << option << "\n" << r.dump.text(0);
    EXPECT_FALSE(s.exists("NONE.MRT")) << option;
  }
}

TEST(FileSessions, AFailedSaveIsToldAndTheProgramGoesOn) {
  // The message waits for its key on the bottom row; the script ends there,
  // so the dump shows it. The program is not ended by it.
  Session s;
  s.write("plain", "a file\r\n");
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"NODIR\\X", "путь не найден"},
      {"PLAIN\\X", "путь не найден"},
  };
  for (const Case& c : cases) {
    auto r = s.run(std::string("<F2><Esc>") + c.typed + "<Enter>");
    ASSERT_TRUE(r.has_dump) << r.err;
    EXPECT_EQ(r.status, 3) << c.typed;
    EXPECT_EQ(r.dump.row(0, 25), c.message) << c.typed << "\n" << r.dump.text(0);
    // After the key the menu is back.
    auto back = s.run(std::string("<F2><Esc>") + c.typed + "<Enter>x");
    EXPECT_EQ(back.status, 3);
    EXPECT_TRUE(back.dump.contains(0, "<F2> - запись")) << back.dump.text(0);
    EXPECT_EQ(s.read("plain"), "a file\r\n");
  }
}

// The editor discards the keys already waiting when it opens, those typed
// ahead of the start-up included; a key typed once it waits is kept.
TEST(FileSessions, KeysTypedAheadOfTheEditorAreDiscardedWhenItOpens) {
  Session s;
  s.write("Prog.mrt", "A=1\r\n");
  for (const char* keys : {"<Now>x", "<Now>x<Now>y"}) {
    auto r = s.run(std::string(keys) + "q", {"/E", "PROG"});
    ASSERT_TRUE(r.has_dump) << r.err;
    EXPECT_EQ(r.dump.cells(1, 3, 1, 10), "  1│qA=1  ") << keys << "\n" << r.dump.text(1);
  }
}

TEST(FileSessions, EditFromTheCommandLineAndSaveAtTheExit) {
  Session s;
  s.write("Prog.mrt", demo_program());
  // The editor shows the loaded file; leaving it and the program offers to
  // save under the name from the command line.
  auto shown = s.run("", {"/E", "PROG"});
  ASSERT_TRUE(shown.has_dump) << shown.err;
  EXPECT_TRUE(shown.dump.contains(1, "Редактируется файл `PROG.MRT`")) << shown.dump.text(1);
  EXPECT_TRUE(shown.dump.contains(1, "list 'загружено'")) << shown.dump.text(1);

  auto offered = s.run("<F10><F10>", {"/E", "PROG"});
  ASSERT_TRUE(offered.has_dump) << offered.err;
  EXPECT_EQ(offered.dump.row(0, 1), "введите имя файла (и путь) для записи на диск:");
  EXPECT_EQ(offered.dump.row(0, 2), "PROG.MRT");

  auto saved = s.run("<F10><F10><Enter>", {"/E", "PROG"});
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(s.read("Prog.mrt"), saved_demo());
}

// A load replaces the program, so a changed one is offered for saving first,
// as the exit does; an empty answer goes on to the load.
TEST(FileSessions, LoadOverAChangedProgramOffersTheSaveFirst) {
  const char* kLoadPrompt = "введите имя файла (и путь) для чтения с диска:";
  Session s;
  s.write("Prog.mrt", demo_program());
  auto offered = s.run("<F10><F3>", {"/E", "PROG"});
  ASSERT_TRUE(offered.has_dump) << offered.err;
  EXPECT_EQ(offered.dump.row(0, 1), "введите имя файла (и путь) для записи на диск:");
  EXPECT_EQ(offered.dump.row(0, 2), "PROG.MRT");

  auto declined = s.run("<F10><F3><Esc><Enter>", {"/E", "PROG"});
  EXPECT_EQ(declined.dump.row(0, 1), kLoadPrompt) << declined.dump.text(0);
  EXPECT_EQ(s.read("Prog.mrt"), demo_program());

  auto saved = s.run("<F10><F3><Enter>", {"/E", "PROG"});
  EXPECT_EQ(saved.dump.row(0, 1), kLoadPrompt) << saved.dump.text(0);
  EXPECT_EQ(s.read("Prog.mrt"), saved_demo());

  // A program never changed goes straight to the load.
  auto unchanged = s.run("<F3>");
  EXPECT_EQ(unchanged.dump.row(0, 1), kLoadPrompt) << unchanged.dump.text(0);
}

}  // namespace
}  // namespace torva
