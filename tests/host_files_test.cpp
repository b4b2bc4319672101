/*
 * Checks how DOS paths, written in CP866 and without regard to case, are turned into host paths,
 * and how reading, deleting and pattern matching behave on top of that. The fixture builds a
 * scratch tree under /tmp; dos() names something in it the DOS way, while put() creates files by
 * their host names. Expected failures are thrown as Fault, and fault_of turns them into numbers
 * that tables can compare. The working directory belongs to the whole process and decides what
 * relative paths mean, so tests that change it rely on TearDown to put it back.
 */
#include "host/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pc/cp866.h"
#include "pc/fault.h"
#include "unprivileged.h"

namespace torva {
namespace {

namespace fs = std::filesystem;

// Gives 0 when f returns normally, so a 0 in a failed comparison means that no fault was raised.
// Exceptions of other types pass through.
int fault_of(auto&& f) {
  try {
    f();
  } catch (const Fault& e) {
    return e.code;
  }
  return 0;
}

// A scratch tree with names in mixed case and in Russian.
class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/torva_hf_XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable array, and root can be
    // copied from it only afterwards.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    // The DOS form is upper case while the random suffix may hold small letters, so even finding
    // the root again depends on the search without case.
    dos_root = dos_path_of_host(root);
    fs::create_directories(root + "/Data");
    fs::create_directories(root + "/data2");
    fs::create_directories(root + "/Русский");
    fs::create_directories(root + "/Two Words");
    put("Two Words/My File.txt", "x");
    put("Data/Prog.MRT", "10 data\r\n");
    put("Русский/Файл.txt", "x");
    old_cwd = fs::current_path();
  }
  void TearDown() override {
    // Step out of the tree before it is removed; otherwise the process would stand in a deleted
    // folder and the next test's current_path() would fail.
    fs::current_path(old_cwd);
    fs::remove_all(root);
  }
  void put(const std::string& rel, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line looks for them. The parent folder must already exist.
    std::ofstream(root + "/" + rel, std::ios::binary) << bytes;
  }
  // rel is appended unchanged, so each case controls its own letter case and separators; Russian
  // names must already have gone through ru().
  std::string dos(const std::string& rel) { return dos_root + "\\" + rel; }

  std::string root, dos_root;
  fs::path old_cwd;
};

TEST_F(HostFiles, DosPathsFindHostNamesWithoutRegardToCase) {
  struct Case {
    std::string dos;
    std::string host;
  } cases[] = {
      {dos("DATA\\PROG.MRT"), root + "/Data/Prog.MRT"},
      {dos("data\\prog.mrt"), root + "/Data/Prog.MRT"},
      {dos("Data/Prog.MRT"), root + "/Data/Prog.MRT"},
      {"c" + dos("DATA\\PROG.MRT").substr(1), root + "/Data/Prog.MRT"},
      {dos("DATA\\NEW.TXT"), root + "/Data/NEW.TXT"},  // a new name as written
      {dos("DATA\\new.txt"), root + "/Data/new.txt"},
      {dos("DATA\\"), root + "/Data"},
      {dos("DATA\\.\\..\\DATA2"), root + "/data2"},
      {dos("DATA\\\\PROG.MRT"), root + "/Data/Prog.MRT"},
      {dos(ru("РУССКИЙ\\ФАЙЛ.TXT")), root + "/Русский/Файл.txt"},
      {dos(ru("русский\\файл.txt")), root + "/Русский/Файл.txt"},
      {dos(ru("русский\\Новый")), root + "/Русский/Новый"},
      {dos("TWO WORDS\\MY FILE.TXT"), root + "/Two Words/My File.txt"},
      {dos("two words\\my file.txt"), root + "/Two Words/My File.txt"},
      {"C:\\", "/"},
      {"\\", "/"},
      {"C:\\..", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(host_path(c.dos), c.host) << c.dos;
}

// A drive or folder that cannot be walked gives kPathNotFound, while text that cannot be a name at
// all, being empty or holding a zero byte, gives kBadFileName.
TEST_F(HostFiles, RefusedPaths) {
  put("file", "");
  // The first argument is the link's target: a relative "loop" beside itself points at itself. The
  // next two links point at each other.
  fs::create_symlink("loop", root + "/loop");
  fs::create_symlink(root + "/ring2", root + "/ring");
  fs::create_symlink(root + "/ring", root + "/ring2");
  struct Case {
    std::string dos;
    int fault;
  } cases[] = {
      {dos("NOPE\\X.TXT"), fault::kPathNotFound},  // a missing directory on the way
      {dos("FILE\\X.TXT"), fault::kPathNotFound},  // a file is no directory
      {"D:\\X", fault::kPathNotFound},             // the only drive is C:
      {"a:x", fault::kPathNotFound},
      {dos("RING\\X.TXT"), fault::kPathNotFound},  // a loop of links is no directory
      {dos("LOOP\\X.TXT"), fault::kPathNotFound},
      {"", fault::kBadFileName},
      {std::string("A\0B", 3), fault::kBadFileName},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_of([&] { host_path(c.dos); }), c.fault) << c.dos;
}

// The result stays relative instead of gaining the working directory in front. A drive without a
// backslash is relative too: C:DATA is Data, and C: alone is ".".
TEST_F(HostFiles, RelativePathsStartAtTheWorkingDirectory) {
  fs::current_path(root);
  EXPECT_EQ(host_path("data\\prog.mrt"), "Data/Prog.MRT");
  EXPECT_EQ(host_path("C:DATA"), "Data");
  EXPECT_EQ(host_path("C:"), ".");
  EXPECT_EQ(host_path(".\\Data2"), "data2");
  EXPECT_EQ(host_path("..\\NO_SUCH_TORVA_NAME"), "../NO_SUCH_TORVA_NAME");
  EXPECT_EQ(host_path("new.mrt"), "new.mrt");
  EXPECT_EQ(read_whole_file("DATA\\PROG.MRT", 1000), "10 data\r\n");
}

TEST_F(HostFiles, ExactSpellingWinsThenByteOrder) {
  fs::create_directories(root + "/cc");
  put("ab", "lower");
  put("AB", "upper");
  EXPECT_EQ(host_path(dos("ab")), root + "/ab");
  EXPECT_EQ(host_path(dos("AB")), root + "/AB");
  // Neither folder entry is spelled Ab, so both fit, and AB wins because 'A' (0x41) sorts before
  // 'a' (0x61).
  EXPECT_EQ(host_path(dos("Ab")), root + "/AB");
  EXPECT_EQ(host_path(dos("CC")), root + "/cc");
}

// A DOS path keeps no case, so the folder a program works in must not be
// mistaken for a neighbour whose name differs only in case (temporary
// folders side by side, say), whichever sorts first.
TEST_F(HostFiles, TheWorkingDirectoryAndRememberedFoldersAreFoundByTheirOwnNames) {
  for (const char* name : {"aB", "AB", "Ab", "ab"}) {
    fs::create_directories(root + "/" + name + "/In");
    put(std::string(name) + "/In/f.txt", name);
  }
  // AB is not in this list: byte order alone would pick it, so it would pass even if the working
  // directory were ignored.
  for (const char* name : {"Ab", "ab", "aB"}) {
    fs::current_path(root + "/" + name + "/In");
    const std::string dos_cwd = dos_path_of_host(fs::current_path().string());
    EXPECT_EQ(host_path(dos_cwd + "\\F.TXT"), root + "/" + name + "/In/f.txt") << name;
    EXPECT_EQ(host_path(dos_cwd + "\\..\\IN\\F.TXT"), root + "/" + name + "/In/f.txt") << name;
    EXPECT_EQ(host_path(dos_cwd + "\\NEW.MRT"), root + "/" + name + "/In/NEW.MRT") << name;
  }
  fs::current_path(root);
  EXPECT_EQ(host_path(dos("AB\\IN\\F.TXT")), root + "/AB/In/f.txt");  // no folder known: byte order
  remember_host_folder(root + "/ab");
  EXPECT_EQ(host_path(dos("AB\\IN\\F.TXT")), root + "/ab/In/f.txt");
  // A remembered folder beats even an exact spelling: AB exists under that very name, yet the
  // answer is ab.
  EXPECT_EQ(host_path(dos("AB")), root + "/ab");
  EXPECT_EQ(host_path(dos("DATA\\PROG.MRT")), root + "/Data/Prog.MRT");  // others as before
}

// The test creates none of the folders in the table, so the form has to come from the path's text.
// A trailing slash is dropped, but the root keeps its backslash.
TEST_F(HostFiles, DosFormOfHostPaths) {
  struct Case {
    std::string host, dos;
  } cases[] = {
      {"/", "C:\\"},
      {"/work/main/build", "C:\\WORK\\MAIN\\BUILD"},
      {"/work//main/", "C:\\WORK\\MAIN"},
      {"/a/./b/../c", "C:\\A\\C"},
      {"/tmp/Русский/ёлка", "C:\\TMP\\" + ru("РУССКИЙ\\ЁЛКА")},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_path_of_host(c.host), c.dos) << c.host;
  fs::current_path(root);
  EXPECT_EQ(dos_path_of_host("Data"), dos_root + "\\DATA");
  // The two forms lead back to each other.
  EXPECT_EQ(host_path(dos_path_of_host(root + "/Русский/Файл.txt")), root + "/Русский/Файл.txt");
}

TEST_F(HostFiles, OwnPathIsTheFolderOfTheProgramAndTorvaExe) {
  std::string own = own_dos_path();
  const std::string name = "\\TORVA.EXE";
  // Guards the subtractions below, which are unsigned and would wrap if the path were shorter than
  // the name.
  ASSERT_GT(own.size(), name.size());
  EXPECT_EQ(own.substr(0, 3), "C:\\");
  EXPECT_EQ(own.substr(own.size() - name.size()), name);
  EXPECT_EQ(cp866_upper(own), own);
  std::string folder = host_path(own.substr(0, own.size() - name.size() + 1));
  // Compares the identity of the folders, not their text, so a different route to the same folder
  // still passes.
  EXPECT_TRUE(fs::equivalent(folder, fs::read_symlink("/proc/self/exe").parent_path()));
}

TEST(HostErrors, ErrnoToFaultTable) {
  struct Case {
    int err, fault;
  } cases[] = {
      {ENOENT, 53}, {ENOSPC, 61},       {EDQUOT, 61}, {EACCES, 70}, {EROFS, 70},
      {EPERM, 70},  {ENOTDIR, 76},      {EMFILE, 67}, {ENFILE, 67}, {EISDIR, 75},
      {EIO, 57},    {ENAMETOOLONG, 64}, {EINVAL, 64}, {EEXIST, 75}, {EBADF, 75},
  };
  for (const Case& c : cases) EXPECT_EQ(fault_for_errno(c.err), c.fault) << c.err;
  // raise_errno_fault takes its code from errno, so nothing that could change errno may come
  // between these two lines.
  errno = ENOSPC;
  EXPECT_EQ(fault_of([] { raise_errno_fault(); }), 61);
}

TEST_F(HostFiles, ReadWholeFileAsBytes) {
  // The literal is split after \x1A because a hex escape takes in every hex digit that follows,
  // and the e of "end" is one.
  const char raw[] =
      "a\r\nb\0\xFF\x1A"
      "end";
  // The explicit length keeps the zero byte in the middle, and - 1 drops the terminator, leaving
  // 10 bytes.
  std::string bytes(raw, sizeof raw - 1);
  bytes += std::string(100000, 'z');  // more than one read
  put("Data/Bin.dat", bytes);
  // The bound is inclusive: the file has 100010 bytes, so 100010 reads it whole and 100009 faults.
  // The 0x1A byte, the DOS end-of-text mark, must not cut the read short.
  EXPECT_EQ(read_whole_file(dos("DATA\\BIN.DAT"), bytes.size()), bytes);
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("DATA\\BIN.DAT"), bytes.size() - 1); }),
            fault::kDeviceIo);  // above its bound
  put("empty", "");
  EXPECT_EQ(read_whole_file(dos("EMPTY"), 1000), "");
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("DATA\\MISSING.DAT"), 1000); }), fault::kFileNotFound);
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("MISSING\\A.DAT"), 1000); }), fault::kPathNotFound);
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("DATA"), 1000); }), fault::kPathAccess);
  // Nothing endless and no wait: a device or a pipe nobody writes is refused.
  fs::create_symlink("/dev/zero", root + "/zero");
  // Opening a pipe for reading normally blocks until a writer comes, so a lost check would show as
  // a hanging test.
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("ZERO"), 1000); }), fault::kPathAccess);
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("FIFO"), 1000); }), fault::kPathAccess);
}

TEST_F(HostFiles, LoopsAndLockedFilesAsFaults) {
  fs::create_symlink("loop", root + "/loop");
  EXPECT_EQ(fault_of([&] { read_whole_file(dos("LOOP"), 1000); }), fault::kPathNotFound);
  EXPECT_FALSE(file_exists(dos("LOOP")));

  // Permission bits bind only without privileges.
  const auto open_to_all = fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp makes the root 0700, which would keep another user out altogether. Read and execute
  // let it reach the names, but deleting needs write permission on the folder.
  fs::permissions(root, open_to_all);
  fs::permissions(root + "/Data", open_to_all);
  put("Data/secret.txt", "x");
  fs::permissions(root + "/Data/secret.txt", fs::perms::owner_read | fs::perms::owner_write);
  int got = test::run_unprivileged([&] {
    int read = fault_of([&] { read_whole_file(dos("DATA\\SECRET.TXT"), 1000); });
    int del = fault_of([&] { delete_file(dos("DATA\\PROG.MRT")); });  // the folder is not ours
    return read == fault::kPermissionDenied && del == fault::kPermissionDenied ? 1 : 2;
  });
  if (got < 0) GTEST_SKIP() << "no unprivileged process";
  EXPECT_EQ(got, 1);
  EXPECT_TRUE(fs::exists(root + "/Data/Prog.MRT"));
}

// Where reading would raise a fault, file_exists answers false, even for a missing folder or a
// wrong drive.
TEST_F(HostFiles, ExistsAndDelete) {
  EXPECT_TRUE(file_exists(dos("data\\prog.mrt")));
  EXPECT_FALSE(file_exists(dos("DATA")));  // a directory is no file
  EXPECT_FALSE(file_exists(dos("DATA\\NONE")));
  EXPECT_FALSE(file_exists(dos("NONE\\NONE")));
  EXPECT_FALSE(file_exists("Q:\\X"));
  delete_file(dos("DATA\\PROG.MRT"));
  EXPECT_FALSE(fs::exists(root + "/Data/Prog.MRT"));
  EXPECT_EQ(fault_of([&] { delete_file(dos("DATA\\PROG.MRT")); }), fault::kFileNotFound);
  EXPECT_EQ(fault_of([&] { delete_file(dos("DATA")); }), fault::kPathAccess);
  EXPECT_TRUE(fs::exists(root + "/Data"));
}

TEST_F(HostFiles, DeleteByPattern) {
  for (const char* n : {"TORVA1.tmp", "torva2.TMP", "TORVA3.tmp", "TORVA.HLP", "other.tmp", "TORVA"})
    put(n, "x");
  fs::create_directories(root + "/TORVA4.tmp");  // directories stay
  EXPECT_EQ(delete_matching(dos("TORVA*.tmp")), 3);
  for (const char* n : {"TORVA1.tmp", "torva2.TMP", "TORVA3.tmp"})
    EXPECT_FALSE(fs::exists(root + "/" + n)) << n;
  for (const char* n : {"TORVA.HLP", "other.tmp", "TORVA", "TORVA4.tmp"})
    EXPECT_TRUE(fs::exists(root + "/" + n)) << n;
  EXPECT_EQ(delete_matching(dos("TORVA*.tmp")), 0);  // nothing left: no fault
  // No match is a count of 0, but a folder that does not exist is still a fault.
  EXPECT_EQ(fault_of([&] { delete_matching(dos("NONE\\*.tmp")); }), fault::kPathNotFound);
  fs::current_path(root);
  // The three are TORVA.HLP, other.tmp and TORVA. Subfolders are not entered, so Prog.MRT survives
  // until the next pattern names its folder.
  EXPECT_EQ(delete_matching("*.*"), 3);  // every plain file here, with or without extension
  EXPECT_TRUE(fs::exists(root + "/Data/Prog.MRT"));
  EXPECT_EQ(delete_matching("C:DATA\\*.mrt"), 1);
}

TEST(DosNames, PatternMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "anything.txt", true},
      {"*.*", "noext", true},
      {"*.*", "a.b", true},
      {"*.tmp", "X.TMP", true},
      {"*.tmp", "x.tmpl", false},
      {"TORVA*.tmp", "torva12.tmp", true},
      {"TORVA*.tmp", "TORVA.tmp", true},
      {"TORVA*.tmp", "XTORVA1.tmp", false},
      {"?.mrt", "a.mrt", true},
      {"?.mrt", "ab.mrt", false},
      {"A?C", "abc", true},
      {"A?C", "ac", false},
      {"PROG.*", "prog", true},
      {"PROG.*", "prog.mrt", true},
      {"PROG.*", "program", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b", "ba", false},
      {"", "", true},
      {"ПРОГ*", "прог.mrt", true},
      {"ё*", "Ёлка", true},
  };
  // Both sides go through ru(), so matching works on CP866 bytes. A final ".*" also fits a name
  // without an extension: PROG.* takes prog but not program.
  for (const Case& c : cases)
    EXPECT_EQ(dos_name_matches(ru(c.pattern), ru(c.name)), c.match) << c.pattern << " / " << c.name;
}

}  // namespace
}  // namespace torva
