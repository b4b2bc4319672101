/*
 * Exercises directory listing from the bottom up: first mask matching, entry lines and errno
 * statuses as plain functions, then list_directory on a real scratch tree. The Listing fixture
 * builds that tree under /tmp and reaches it through an upper-case DOS path, so the lookups also
 * depend on finding host names without regard to case. Its list helper refills the array and
 * passes the maximum in count, which comes back as the number of entries; listed then takes
 * entries 1 to count. A status of -1 means a complete listing and -2 a filled array, while the
 * refusals tested here give 0 or more and a count of 0.
 */
#include "files/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "files/dos_wildcard.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "unprivileged.h"

namespace torva {
namespace {

namespace fs = std::filesystem;
using test::CommandBench;

// Mask and name are each split at the last dot, and the two parts are matched separately. For
// "archive.tar.gz" the parts are "archive.tar" and "gz", so "archive.*" fails on the first part
// while "*.*z" fits both.
TEST(DosWildcard, EightThreeMasks) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      // "*.*" is every name, with or without a dot.
      {"*.*", "a.mrt", true},
      {"*.*", "noext", true},
      {"*.*", "abc.", true},
      {"*.*", ".profile", true},
      {"*.*", "archive.tar.gz", true},
      // A mask without a dot has an empty extension.
      {"*", "noext", true},
      {"*", "a.mrt", false},
      {"*.", "noext", true},
      {"*.", "a.b", false},
      {"PROG", "prog", true},
      {"PROG", "prog.mrt", false},
      // Letters without regard to case, Russian ones too.
      {"*.MRT", "a.mrt", true},
      {"a.mrt", "A.MRT", true},
      {"ПРОГ.*", "прог.txt", true},
      {"ё*.*", "Ёлка.txt", true},
      {"*.mrt", "a.mrtx", false},
      {"*.mrt", "a.mr", false},
      // "?" is one character, or nothing at the end of a part.
      {"?.mrt", "a.mrt", true},
      {"?.mrt", "ab.mrt", false},
      {"A?.TXT", "a.txt", true},
      {"A?C", "abc", true},
      {"A?C", "ac", false},
      {"?A", "a", false},
      {"*.MR?", "x.mr", true},
      {"*.M?T", "x.mt", false},
      {"????????.*", "abcdefgh.x", true},
      {"????????.*", "averylongname.x", false},
      {"???", "abcd", false},
      // "*" is any run within its part, long names too; the rest still counts.
      {"*.mrt", "averylongname.mrt", true},
      {"REPORT*.*", "report_2024 final.txt", true},
      {"*1.txt", "file1.txt", true},
      {"*1.txt", "file2.txt", false},
      {"a*b*c.*", "axxbyyc.d", true},
      {"a*b*c.*", "axxcyyb.d", false},
      {"*.t*", "x.text", true},
      {"*.*z", "x.tar.gz", true},
      {"archive.*", "archive.tar.gz", false},  // parts split at the last dot
      {"x*.y*", "x.y", true},
      {"*.*", "", true},
      {"?", "", true},
      {"a", "", false},
  };
  // Both strings go through ru first: in CP866 a Russian letter is one byte, so "?" can stand for
  // it and case can be folded letter by letter.
  for (const Case& c : cases)
    EXPECT_EQ(dos_wildcard_match(ru(c.mask), ru(c.name)), c.match) << c.mask << " / " << c.name;
  EXPECT_TRUE(has_wildcards("A?.TXT"));
  EXPECT_TRUE(has_wildcards("*"));
  // Drive colon, backslashes and the dot are not wildcards; a plain path has to be told from a
  // mask.
  EXPECT_FALSE(has_wildcards("C:\\WORK\\A.TXT"));
}

TEST(DosWildcard, ManyStarsOnALongNameStayCheap) {
  std::string name(250, 'a');
  std::string mask;
  for (int i = 0; i < 60; ++i) mask += "*a";
  // The 60 letters in the mask need 60 of the 250 in the name, and the stars take up the rest.
  // With a final "b" there is no match, which is the costly case for a matcher that retries every
  // way of placing the stars.
  EXPECT_TRUE(dos_wildcard_match(mask + "*", name));
  EXPECT_FALSE(dos_wildcard_match(mask + "b", name));  // backtracking would take ages here
}

TEST(EntryLines, FormatsAndAttributeLetters) {
  using namespace dos_attr;
  EXPECT_EQ(attribute_letters(0), "......");
  EXPECT_EQ(attribute_letters(kArchive | kReadOnly), "A....R");
  // Six fixed places run from the highest bit to the lowest: 0x20 gives the leading A and 0x01 the
  // final R. A bit that is not set leaves a dot in its place.
  EXPECT_EQ(attribute_letters(0x3F), "APMSHR");
  // Format 2 is a bar, the name padded to 12, a bar, six letters and a bar: 1 + 12 + 1 + 6 + 1 =
  // 21 characters. The R is the last letter, at offset 1 + 12 + 1 + 5 = 19.
  EXPECT_EQ(directory_entry_line("X.MRT", kReadOnly, 2), "\xB3x.mrt       \xB3.....R\xB3");
  EXPECT_EQ(directory_entry_line("X.MRT", kReadOnly, 2).substr(19, 1), "R");  // position 20
  EXPECT_EQ(directory_entry_line("X.MRT", kReadOnly, 2).size(), 21u);
  // Directories are shown in upper case and files in lower case, so the two can be told apart even
  // in format 1, which has no letters.
  EXPECT_EQ(directory_entry_line("Sub", kDirectory, 1), "SUB         ");
  EXPECT_EQ(directory_entry_line(ru("Файл.txt"), kArchive, 1), ru("файл.txt    "));
  EXPECT_EQ(directory_entry_line("abcdefgh.mrt", 0, 1), "abcdefgh.mrt");
  // Twelve characters hold an 8.3 name with its dot. A longer name is not cut, so the line grows
  // beyond the usual width.
  EXPECT_EQ(directory_entry_line("A Long Name.text", kArchive, 1), "a long name.text");
  // The literal is split because a hex escape takes in all hex digits that follow: an "a" or "A"
  // straight after \xB3 would become part of the escape.
  EXPECT_EQ(directory_entry_line("A Long Name.text", kArchive, 2),
            "\xB3"
            "a long name.text\xB3"
            "A.....\xB3");
  struct Back {
    std::string line;
    // With a 16-character name the letters start at offset 18 instead of 14, so reading them back
    // cannot rely on one fixed position for all lines.
    int format;
    const char* name;
    const char* letters;
  } back[] = {
      {directory_entry_line("a.mrt", kArchive, 1), 1, "a.mrt", ""},
      {directory_entry_line("a.mrt", kArchive | kReadOnly, 2), 2, "a.mrt", "A....R"},
      {directory_entry_line("a long name.text", kHidden, 2), 2, "a long name.text", "....H."},
      {directory_entry_line("abcdefgh.mrt", 0, 2), 2, "abcdefgh.mrt", "......"},
  };
  for (const Back& b : back) {
    EXPECT_EQ(entry_name(b.line, b.format), b.name);
    // Format 1 lines carry no attribute letters, so there is nothing to read back from them.
    if (b.format == 2) {
      EXPECT_EQ(entry_attributes(b.line), b.letters);
    }
  }
}

TEST(EntryLines, HostErrorsAsStatuses) {
  struct Case {
    // Trouble with the path itself gives 3, refused access gives 4, and other errors, such as too
    // many open files, give 8.
    int err, status;
  } cases[] = {{ENOENT, 3}, {ENOTDIR, 3}, {ELOOP, 3}, {EACCES, 4}, {EPERM, 4}, {EIO, 8}, {EMFILE, 8}};
  for (const Case& c : cases) EXPECT_EQ(listing_status_for_errno(c.err), c.status) << c.err;
}

// A scratch tree; the working directory is saved and restored around each test.
class Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = fs::current_path();
    // A writable array is needed because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/torva_dl_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // substr(5) drops "/tmp/", so a folder like /tmp/torva_dl_aB3xYz becomes
    // C:\TMP\TORVA_DL_AB3XYZ\. The closing backslash lets tests append their part directly.
    dos_root = "C:\\TMP\\" + cp866_upper(root.substr(5)) + "\\";
    fs::create_directories(root + "/Work/User");
  }
  void TearDown() override {
    // The old working directory comes back before the tree is removed, because some tests move
    // into it.
    fs::current_path(saved);
    std::error_code ec;
    // Two tests take rights away from this folder, and without them remove_all could not empty it.
    // The error code keeps a failure here from throwing.
    fs::permissions(root + "/Work/User", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root);
  }
  void put(const std::string& rel, const std::string& bytes = "x") {
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // when put returns. The parent folder must exist already.
    std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
  }
  // Lists into a fresh array whose spare slots hold "keep".
  int list(const std::string& pattern, int max = 127, int format = 1, int flags = 0) {
    entries.assign(3, "keep");
    // count works both ways: it holds the maximum on entry and the number of entries after the
    // call.
    count = max;
    return list_directory(b.cx, entries, count, format, flags, pattern);
  }
  // Entries are numbered from 1, so the range skips entry 0.
  std::vector<std::string> listed() const { return {entries.begin() + 1, entries.begin() + 1 + count}; }

  CommandBench b;
  fs::path saved;
  std::string root, dos_root;
  std::vector<std::string> entries;
  int count = 0;
};

TEST_F(Listing, ProgramFilesOfADirectory) {
  put("Work/User/b.mrt");
  put("Work/User/a.mrt");
  put("Work/User/notes.txt");
  const std::string pattern = dos_root + "WORK\\USER\\*.MRT";
  EXPECT_EQ(list(pattern), -1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.mrt       ", "b.mrt       "}));
  EXPECT_EQ(entries[0], "keep");    // entry 0 is left alone
  ASSERT_GE(entries.size(), 128u);  // room for the maximum
  // The array started with three elements, so slot 3 was added by the call and is empty, unlike an
  // old slot above the count, which keeps its text.
  EXPECT_EQ(entries[3], "");

  EXPECT_EQ(list(pattern, 1), -1);  // never -2 when the maximum is 1
  EXPECT_EQ(count, 1);
  EXPECT_EQ(entries[1], "a.mrt       ");
  EXPECT_EQ(entries[2], "keep");    // above count: untouched
  // Two files match and two fit, yet the status is -2: it says that the maximum was reached, not
  // that more files exist. With a maximum of 3 the same folder gives -1.
  EXPECT_EQ(list(pattern, 2), -2);  // the array filled up
  EXPECT_EQ(count, 2);
  EXPECT_EQ(list(pattern, 3), -1);
  put("Work/User/c.mrt");
  EXPECT_EQ(list(pattern, 2), -2);
  // The third file does not fit; the entries kept are the first ones in name order.
  EXPECT_EQ(listed(), (std::vector<std::string>{"a.mrt       ", "b.mrt       "}));
}

TEST_F(Listing, ReadOnlyAndArchiveLetters) {
  put("Work/User/x.mrt");
  put("Work/User/w.mrt");
  // Leaves no write permission on x.mrt, which is what the R in its line reflects; w.mrt keeps its
  // own and serves as the contrast.
  fs::permissions(root + "/Work/User/x.mrt", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(list(dos_root + "WORK\\USER\\*.MRT", 127, 2), -1);
  EXPECT_EQ(listed(), (std::vector<std::string>{"\xB3w.mrt       \xB3"
                                                "A.....\xB3",
                                                "\xB3x.mrt       \xB3"
                                                "A....R\xB3"}));
  EXPECT_EQ(entries[2][19], 'R');
}

TEST_F(Listing, WhatTheSearchAttributeAdmits) {
  put("Work/User/plain.txt");
  put("Work/User/.hidden.txt");
  fs::create_directories(root + "/Work/User/Sub.txt");
  fs::create_directories(root + "/Work/User/.git");
  // A pipe is neither a file nor a directory, so it must be missing from every list below, as must
  // the link whose target does not exist.
  ASSERT_EQ(mkfifo((root + "/Work/User/pipe.txt").c_str(), 0644), 0);
  fs::create_symlink(root + "/nowhere", root + "/Work/User/dead.txt");
  // A working link is listed like the file it points to.
  fs::create_symlink(root + "/Work/User/plain.txt", root + "/Work/User/link.txt");
  const std::string pattern = dos_root + "WORK\\USER\\*.*";
  // Bit 0x02 admits hidden names and 0x10 directories. A hidden directory needs both, so .GIT is
  // missing under 0x10 alone and appears under 0x16. Bit 0x100 by itself changes nothing.
  // Directories are sorted among the files, without regard to case.
  struct Case {
    int flags;
    std::vector<std::string> lines;
  } cases[] = {
      {0,
       {"\xB3link.txt    \xB3"
        "A.....\xB3",
        "\xB3plain.txt   \xB3"
        "A.....\xB3"}},
      {0x100,
       {"\xB3link.txt    \xB3"
        "A.....\xB3",
        "\xB3plain.txt   \xB3"
        "A.....\xB3"}},
      {0x10,
       {"\xB3link.txt    \xB3"
        "A.....\xB3",
        "\xB3plain.txt   \xB3"
        "A.....\xB3",
        "\xB3SUB.TXT     \xB3"
        ".P....\xB3"}},
      {0x02,
       {"\xB3.hidden.txt \xB3"
        "A...H.\xB3",
        "\xB3link.txt    \xB3"
        "A.....\xB3",
        "\xB3plain.txt   \xB3"
        "A.....\xB3"}},
      {0x16,
       {"\xB3.GIT        \xB3"
        ".P..H.\xB3",
        "\xB3.hidden.txt \xB3"
        "A...H.\xB3",
        "\xB3link.txt    \xB3"
        "A.....\xB3",
        "\xB3plain.txt   \xB3"
        "A.....\xB3",
        "\xB3SUB.TXT     \xB3"
        ".P....\xB3"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list(pattern, 127, 2, c.flags), -1) << c.flags;
    EXPECT_EQ(listed(), c.lines) << c.flags;
  }
  // Each of these values has bit 0x40 set, and the call is refused with status 2 before anything
  // is counted. The 0x100 accepted above shows that a high value alone is not the reason.
  for (int flags : {64, 255, 0x1C0, -1}) {
    EXPECT_EQ(list(pattern, 127, 2, flags), 2) << flags;
    EXPECT_EQ(count, 0);
  }
}

TEST_F(Listing, NamesInOrderAndLongNamesWhole) {
  put("Work/User/Beta.TXT");
  put("Work/User/alpha.txt");
  put("Work/User/Two Words And More.txt");
  put("Work/User/Отчёт.txt");
  put("Work/User/zeta.txt");
  put("Work/User/zeta.text");
  EXPECT_EQ(list(dos_root + "WORK\\USER\\*.txt"), -1);
  // The order ignores case, since by bytes "Beta" would come before "alpha", and Russian names
  // follow the Latin ones. The extension must match in full, so zeta.text is left out, and the
  // 22-character name is not shortened.
  EXPECT_EQ(listed(), (std::vector<std::string>{"alpha.txt   ", "beta.txt    ", "two words and more.txt",
                                                "zeta.txt    ", ru("отчёт.txt   ")}));
  // An exact name finds its file without regard to case, as a file-length
  // test asks; a long name is found by its own spelling.
  EXPECT_EQ(list(dos_root + "work\\user\\BETA.txt", 2), -1);
  EXPECT_EQ(listed(), std::vector<std::string>{"beta.txt    "});
  EXPECT_EQ(list(dos_root + "WORK\\USER\\two words and more.txt", 2, 2), -1);
  EXPECT_EQ(entry_name(entries[1], 2), "two words and more.txt");
  EXPECT_EQ(entry_attributes(entries[1]), "A.....");
  // The letter Ё lies apart from the rest of the alphabet in CP866, so folding it is worth a test
  // of its own.
  EXPECT_EQ(list(dos_root + "WORK\\USER\\" + ru("ОТЧЁТ.TXT"), 2), -1);
  EXPECT_EQ(count, 1);
}

// Names that differ only in case: each host name is listed once and in a
// form that leads back to it; a plain name lists the file an open finds.
TEST_F(Listing, NamesDifferingOnlyInCase) {
  put("Work/User/P.MRT");
  put("Work/User/p.mrt");
  put("Work/User/Q.Mrt");
  put("Work/User/r.MRT");
  put("Work/User/R.mrt");
  const std::string dir = dos_root + "WORK\\USER\\";
  EXPECT_EQ(list(dir + "*.mrt"), -1);
  // Q.Mrt has no rival and is shown in lower case as usual. Doing the same to P.MRT and p.mrt
  // would give two equal lines, so names in such a pair keep their host spelling.
  EXPECT_EQ(listed(), (std::vector<std::string>{"P.MRT       ", "p.mrt       ", "q.mrt       ",
                                                "R.mrt       ", "r.MRT       "}));
  struct Case {
    const char* name;
    const char* listed;
  } cases[] = {
      {"P.MRT", "P.MRT"}, {"p.mrt", "p.mrt"},
      {"p.Mrt", "P.MRT"},  // no exact name: the first in byte order, as an open takes
      {"Q.MRT", "q.mrt"}, {"r.mrt", "R.mrt"},
  };
  for (const Case& c : cases) {
    // The maximum is 127, so the single entry expected below comes from the choice of one file and
    // not from a full array.
    EXPECT_EQ(list(dir + c.name, 127, 2), -1) << c.name;
    ASSERT_EQ(count, 1) << c.name;
    EXPECT_EQ(entry_name(entries[1], 2), c.listed) << c.name;
    // The listed name leads to the file an open of the typed name finds.
    EXPECT_EQ(host_path(dir + entry_name(entries[1], 2)), host_path(dir + c.name)) << c.name;
  }
}

TEST_F(Listing, RelativePatternsFollowTheWorkingDirectory) {
  put("Work/User/a.mrt");
  put("Work/b.mrt");
  // Relative patterns start from here, and a drive letter without a backslash after it, as in
  // "C:*.mrt", is relative too.
  fs::current_path(root + "/Work");
  struct Case {
    const char* pattern;
    const char* first;
  } cases[] = {
      {"*.mrt", "b.mrt       "},       {"C:*.mrt", "b.mrt       "},    {"c:B.MRT", "b.mrt       "},
      {"user\\*.mrt", "a.mrt       "}, {"USER/A.MRT", "a.mrt       "}, {".\\user\\..\\b.mrt", "b.mrt       "},
      {"C:user\\*.*", "a.mrt       "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list(c.pattern), -1) << c.pattern;
    // One entry shows that subfolders are not searched: "*.mrt" in Work must not bring in a.mrt
    // from User.
    EXPECT_EQ(count, 1) << c.pattern;
    EXPECT_EQ(entries[1], c.first) << c.pattern;
  }
}

TEST_F(Listing, FailuresCountNothing) {
  put("Work/User/a.mrt");
  put("Work/file.txt");
  const std::string user = dos_root + "WORK\\USER\\";
  struct Case {
    std::string pattern;
    int max, status;
  } cases[] = {
      {user + "*.zzz", 127, 7},  // nothing matched
      {user + "nosuch.mrt", 2, 7},
      {user, 127, 7},  // an empty mask matches nothing
      {"C:", 127, 7},
      {user + "*.mrt", 0, 1},  // maximum below 1
      {user + "*.mrt", -3, 1},
      {"", 127, 9},                     // empty pattern
      {std::string(128, 'a'), 127, 9},  // 128 characters or more
      {user + "NOSUCH\\*.*", 127, 3},   // missing directory
      {dos_root + "NO\\SUCH\\*.*", 127, 3},
      {dos_root + "WORK\\FILE.TXT\\*.*", 127, 3},  // a file on the way
      {dos_root + "W*\\*.*", 127, 3},              // no wildcards in directories
      {"Q:*.*", 127, 5},                           // no such drive
      {"a:\\x.mrt", 2, 5},
      {"1:x", 2, 5},
      {std::string("a\0b", 3), 2, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list(c.pattern, c.max), c.status) << c.pattern;
    EXPECT_EQ(count, 0) << c.pattern;
    // A refused call leaves the array as it was, although count has already been changed from the
    // maximum to 0.
    EXPECT_EQ(entries[1], "keep") << c.pattern;
  }
  std::string long_spec = dos_root + "NOSUCH\\";
  // Pads the pattern to exactly 127 characters. Status 3 instead of 9 proves that it passed the
  // length check and got as far as the missing folder.
  long_spec += std::string(127 - long_spec.size(), 'a');
  EXPECT_EQ(list(long_spec), 3);  // 127 characters are still looked at
}

TEST_F(Listing, PermissionDenied) {
  put("Work/User/a.mrt");
  fs::permissions(root + "/Work/User", fs::perms::none);
  // Permission bits do not stop root from reading a directory, so the expected status would not
  // appear there.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every directory";
  EXPECT_EQ(list(dos_root + "WORK\\USER\\*.*"), 4);
  EXPECT_EQ(count, 0);
}

// Run without privileges, so that the permission bits bind even for root.
TEST_F(Listing, DirectoriesThatCannotBeRead) {
  put("Work/User/a.mrt");
  const auto open_to_all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp gives the folder to its owner alone. Without opening the parents, the unprivileged run
  // would already fail above User, and the status would say nothing about the permissions under
  // test.
  fs::permissions(root, open_to_all);
  fs::permissions(root + "/Work", open_to_all);
  using P = fs::perms;
  struct Case {
    P perms;
    const char* what;
  } cases[] = {
      {P::none, "no access"},
      {P::owner_read | P::group_read | P::others_read, "names readable, entries not"},
      {P::owner_exec | P::group_exec | P::others_exec, "entries reachable, names not"},
  };
  // A wildcard mask and a plain name are both tried, since a plain name might be found without
  // reading the whole directory, and both have to report the refusal.
  for (const char* mask : {"*.*", "A.MRT"}) {
    for (const Case& c : cases) {
      fs::permissions(root + "/Work/User", c.perms);
      int got = test::run_unprivileged([&] {
        int status = list(dos_root + "WORK\\USER\\" + mask);
        // Adding 10 turns the statuses -2 and -1 into 8 and 9, so they stay apart from the
        // negative result that means no unprivileged process. 99 marks a count that is not 0; the
        // expected status 4 arrives as 14.
        return count == 0 ? status + 10 : 99;
      });
      if (got < 0) GTEST_SKIP() << "no unprivileged process";
      EXPECT_EQ(got - 10, 4) << c.what << " " << mask;  // access denied, not "no file"
    }
  }
}

TEST_F(Listing, LinkLoopsAndNamesWithoutACp866Spelling) {
  put("Work/User/a.mrt");
  fs::create_symlink("loop.mrt", root + "/Work/User/loop.mrt");  // a link to itself
  fs::create_symlink(root + "/Work/Ring2", root + "/Work/Ring");
  fs::create_symlink(root + "/Work/Ring", root + "/Work/Ring2");
  put("Work/User/caf\xC3\xA9.mrt");  // "é" has no CP866 form
  put("Work/User/\xE9t\xE9.mrt");    // no UTF-8 at all
  const std::string user = dos_root + "WORK\\USER\\";
  // One bad entry must not spoil the listing: the self-referring link and the two names that
  // cannot be spelled are skipped, and the status is still -1.
  EXPECT_EQ(list(user + "*.mrt"), -1);
  EXPECT_EQ(listed(), std::vector<std::string>{"a.mrt       "});
  // The "?" would fit one character, but a name without a CP866 form is not offered to the mask at
  // all, so nothing matches.
  EXPECT_EQ(list(user + "caf?.mrt"), 7);
  EXPECT_EQ(list(user + "?t?.mrt"), 7);
  EXPECT_EQ(list(user + "loop.mrt", 2), 7);
  struct Case {
    const char* pattern;
    // A loop among the directories of the path is a path error, 3, in contrast to the looping file
    // above, which counts as no match, 7.
    int status;
  } cases[] = {{"WORK\\RING\\*.*", 3}, {"WORK\\RING\\SUB\\*.*", 3}, {"WORK\\RING2\\A.MRT", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(list(dos_root + c.pattern), c.status) << c.pattern;
    EXPECT_EQ(count, 0) << c.pattern;
  }
}

TEST_F(Listing, PatternsOf127And128Characters) {
  const std::string user = dos_root + "WORK\\USER\\";
  // Fills the path up to the limit. The user part is 33 characters and "\A.MRT" is 6, which leaves
  // 127 - 33 - 6 = 88 letters for the folder name.
  const std::string sub(127 - user.size() - std::string("\\A.MRT").size(), 'd');
  fs::create_directories(root + "/Work/User/" + sub);
  put("Work/User/" + sub + "/a.mrt");
  put("Work/User/" + sub + "/ab.mrt");
  std::string pattern = user + cp866_upper(sub) + "\\A.MRT";
  ASSERT_EQ(pattern.size(), 127u);
  EXPECT_EQ(list(pattern), -1);
  EXPECT_EQ(listed(), std::vector<std::string>{"a.mrt       "});
  pattern = user + cp866_upper(sub) + "\\AB.MRT";
  // The file ab.mrt exists, so 9 can come from nothing but the length of 128.
  EXPECT_EQ(list(pattern), 9);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries[1], "keep");
}

TEST_F(Listing, MemoryTestComesFirst) {
  put("Work/User/a.mrt");
  const std::string pattern = dos_root + "WORK\\USER\\*.MRT";
  // 127 entries need 127 * 14 * 2 + 1024 = 4580 text bytes in format 1 and
  // 127 * 27 * 2 + 1024 = 7882 in format 2.
  b.cx.mem.text_capacity = (kTextPoolBytes - 6000) / 75;
  ASSERT_GE(text_memory(b.cx), 4580);
  ASSERT_LT(text_memory(b.cx), 7882);
  EXPECT_EQ(list(pattern, 127, 1), -1);
  EXPECT_EQ(list(pattern, 127, 2), 0);
  EXPECT_EQ(count, 0);
  // An empty pattern would give 9, so the 0 shows that memory is tested before the pattern.
  EXPECT_EQ(list("", 127, 2), 0);  // before every other check
  b.cx.mem.text_capacity = 0;
  // With the text memory free again, the array block now takes the far pool down to about 16000
  // bytes. That is below 16384, so even a single entry is refused.
  b.cx.mem.a1.block.resize(size_t(kFarPoolBytes - 16000) / 4);
  ASSERT_LT(free_memory(b.cx), 16384);
  EXPECT_EQ(list(pattern, 1, 1), 0);
  // A maximum no memory could hold is refused, not allocated.
  b.cx.mem.a1.block.clear();
  // 2^30 entries at 28 bytes each come to about 30 thousand million, far beyond a 32-bit int. The
  // need has to be computed in a wider type, or it could wrap to a small number and pass.
  EXPECT_EQ(list(pattern, 1 << 30, 1), 0);
  // An unknown format does not get around the memory test.
  EXPECT_EQ(list(pattern, 1 << 30, -7), 0);
}

}  // namespace
}  // namespace torva
