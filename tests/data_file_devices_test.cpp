// read and type on pipes, devices and endless files: no open waits for
// ever, a line without end is a damaged file, and the interrupt key is seen
// while a command waits or reads long.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "command_fixture.h"
#include "commands/file_channel.h"
#include "file_test_dir.h"
#include "pc/fault.h"
#include "shell/run_control.h"

namespace torva {
namespace {

using test::CommandBench;
using test::ScratchDir;

// The outcome of one command line: a fault code, an interpreter error, or
// neither.
struct Outcome {
  int fault = 0;
  int error = 0;
};

Outcome run_line(CommandBench& b, const std::string& line) {
  Outcome o;
  try {
    b.run(line);
  } catch (const Fault& f) {
    o.fault = f.code;
  }
  if (b.failed()) o.error = b.error();
  return o;
}

struct Devices : ::testing::Test {
  ScratchDir dir;
  Devices() {
    std::filesystem::create_symlink("/dev/zero", dir.root + "/ZERO");
    mkfifo((dir.root + "/FIFO").c_str(), 0600);
  }
};

// /dev/zero has no line end: every form of read ends with the fault of a
// damaged file, unless the interrupt key was pressed first.
TEST_F(Devices, AnEndlessLineIsADamagedFileOrIsInterrupted) {
  struct Case {
    const char* keys;
    const char* line;
    Outcome want;
  } cases[] = {
      {"", "read 'ZERO' $", {kDamagedFileFault, 0}},   {"", "read 'ZERO' A", {kDamagedFileFault, 0}},
      {"", "read 'ZERO' A,B", {kDamagedFileFault, 0}}, {"<Now><Ctrl+Bksp>", "read 'ZERO' $", {0, -1}},
      {"<Now><Ctrl+Bksp>", "read 'ZERO' A", {0, -1}},
  };
  for (const Case& c : cases) {
    CommandBench b(c.keys);
    b.run("size 4");
    b.make_array('A', {1, 2, 3});
    b.cx.mem.a1.slot[2] = 1;  // B shares the array: any 1-D array will do
    Outcome got = run_line(b, c.line);
    EXPECT_EQ(got.fault, c.want.fault) << c.keys << c.line;
    EXPECT_EQ(got.error, c.want.error) << c.keys << c.line;
    EXPECT_FALSE(file_channel_open()) << c.line;
    if (c.want.error == -1) {
      EXPECT_EQ(b.column(), 6) << c.line;
    }
  }
}

// Keys other than the interrupt key that were waiting stay waiting.
TEST_F(Devices, OtherKeysStayInTheKeyboard) {
  CommandBench b("<Now>x<Now><Up>");
  b.run("size 4");
  EXPECT_EQ(run_line(b, "read 'ZERO' $").fault, kDamagedFileFault);
  std::optional<Key> first = b.pc.poll_key(), second = b.pc.poll_key();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->code, 'x');
  EXPECT_TRUE(second->extended());
  EXPECT_FALSE(b.pc.poll_key());
}

// A pipe nobody writes to is waited for, and the interrupt key ends the wait.
TEST_F(Devices, AWaitForAWriterEndsByTheInterruptKey) {
  for (const char* line : {"read 'FIFO' $", "read 'FIFO' A"}) {
    CommandBench b("<Now><Ctrl+Bksp>");
    b.run("size 4");
    b.make_array('A', {1, 2});
    Outcome got = run_line(b, line);
    EXPECT_EQ(got.error, -1) << line;
    EXPECT_EQ(got.fault, 0) << line;
    EXPECT_FALSE(file_channel_open()) << line;
  }
}

// Ctrl+C, which stops a run from a terminal, ends the wait as well.
TEST_F(Devices, AWaitForAWriterEndsByCtrlC) {
  CommandBench b("<Now><Ctrl+C>");
  b.run("size 4");
  Outcome got = run_line(b, "read 'FIFO' $");
  EXPECT_EQ(got.error, -1);
  EXPECT_EQ(got.fault, 0);
  EXPECT_FALSE(file_channel_open());
}

// A writer that comes later is read to its end.
TEST_F(Devices, APipeIsReadOnceItsWriterComes) {
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    int fd = open((dir.root + "/FIFO").c_str(), O_WRONLY);
    if (fd < 0) return;
    const std::string text = "one\r\ntwo\r\n";
    ssize_t w = write(fd, text.data(), text.size());
    (void)w;
    close(fd);
  });
  CommandBench b;
  b.run("size 4");
  Outcome got = run_line(b, "read 'FIFO' $");
  writer.join();
  EXPECT_EQ(got.fault, 0);
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(b.cx.mem.text_count, 2);
  EXPECT_EQ(b.cx.mem.text_table[1].substr(0, 3), "two");
}

TEST_F(Devices, APipeNobodyReadsIsRefusedAtOnce) {
  CommandBench b;
  EXPECT_EQ(run_line(b, "type 'FIFO' 'x'").fault, fault::kDeviceUnavailable);
  EXPECT_FALSE(file_channel_open());
}

// A long read of an ordinary file looks at the keyboard between blocks; a
// short one is not cut (the run stops at the key after the command).
TEST_F(Devices, ALongReadOfAFileSeesTheInterruptKey) {
  dir.put("long.txt", std::string(300000, 'x') + "\r\nend\r\n");
  dir.put("short.txt", "a\r\nb\r\n");
  CommandBench b("<Now><Ctrl+Bksp>");
  b.run("size 4");
  Outcome got = run_line(b, "read 'short.txt' $");
  EXPECT_EQ(got.error, 0);
  EXPECT_EQ(b.cx.mem.text_count, 2);
  got = run_line(b, "read 'long.txt' $");
  EXPECT_EQ(got.error, -1);
  EXPECT_EQ(b.cx.mem.text_count, 2);
}

// In a run, the damaged file is reported at its line like any file fault.
TEST(DeviceRun, AnEndlessLineStopsTheRunWithItsReport) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/zero", dir.root + "/ZERO");
  HeadlessFrontend fe = HeadlessFrontend::from_text("<Esc>");
  Machine pc{&fe};
  Context cx{pc};
  fe.attach(pc);
  cx.services.edit_program = [](Context&) { return -1; };
  cx.sh.memory_budget = 1000;
  cx.sh.program.set(1, "size 4");
  cx.sh.program.set(2, "read 'ZERO' $");
  cx.sh.program.set(3, "A=1");
  run_program(cx);
  std::string row;
  for (int c = 1; c <= 80; ++c) row += char(pc.text.cell(0, 25, c).ch);
  row.erase(row.find_last_not_of(' ') + 1);
  EXPECT_EQ(cp866_to_utf8(row), "сбой на устройстве в/в в строке 2 , столбец 6");
  EXPECT_EQ(cx.mem.var[1], 0);
  EXPECT_FALSE(file_channel_open());
}

}  // namespace
}  // namespace torva
