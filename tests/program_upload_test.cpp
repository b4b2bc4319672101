// The upload check the web page runs on a file handed in by the browser.
#include <gtest/gtest.h>

#include <string>

#include "files/program_upload.h"
#include "pc/cp866.h"

namespace torva {
namespace {

TEST(ProgramUpload, NamesAndBytesAcceptedOrRefused) {
  const std::string program = "list 'hi'\r\nvvod A\r\n";
  std::string lines;
  for (int i = 0; i < 1001; ++i) lines += "A=1\r\n";
  const struct {
    std::string name, bytes;
    bool ok;
    std::string stored;  // UTF-8 of the name it is stored under
  } cases[] = {
      {"PROG.MRT", program, true, "PROG.MRT"},
      {"prog.mrt", program, true, "prog.mrt"},
      {"урок.MRT", program, true, "урок.MRT"},
      {"C:\\fakepath\\PROG.MRT", program, true, "PROG.MRT"},  // a browser's folder part is dropped
      {"../../PROG.MRT", program, true, "PROG.MRT"},
      {"PROG.TXT", program, false, ""},
      {"PROG", program, false, ""},
      {".MRT", program, false, ""},
      {"A*.MRT", program, false, ""},
      {"C:PROG.MRT", program, false, ""},
      {"日本.MRT", program, false, ""},  // no CP866 spelling
      {std::string("A\x01.MRT"), program, false, ""},
      {"BIG.MRT", lines, false, ""},  // more than 1000 lines
      {"EMPTY.MRT", "", true, "EMPTY.MRT"},
  };
  for (const auto& c : cases) {
    const UploadVerdict v = check_program_upload(c.name, c.bytes);
    EXPECT_EQ(v.ok, c.ok) << c.name;
    if (c.ok) EXPECT_EQ(cp866_to_utf8(v.name), c.stored) << c.name;
    else EXPECT_FALSE(v.why.empty()) << c.name;
  }
}

TEST(ProgramUpload, Cp866AndUtf8BytesBothLoad) {
  EXPECT_TRUE(check_program_upload("DOS.MRT", "list '\x92\xa5\xe1\xe2'\r\n").ok);
  EXPECT_TRUE(check_program_upload("UTF.MRT", "list 'Тест'\n").ok);
}

}  // namespace
}  // namespace torva
