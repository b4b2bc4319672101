/*
 * Feeds byte strings as terminals send them to the key decoder and checks which PC keys come out.
 * One table of inputs and expected keys runs twice, through decode_keys in a single read and
 * through a KeyDecoder byte by byte, so both routes must agree. The other tests drive a KeyDecoder
 * directly and pass made-up times to feed and tick, so nothing really waits. Keys are appended to
 * the caller's vector, while pasted text stays in the decoder until take_paste.
 */
#include "frontends/terminal_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "pc/cp866.h"

namespace torva {
namespace {

// Turns keys into text for comparing and for readable failures: a plain key is its code, an
// extended one is x and its scan, so Esc and then the up arrow read "27 x72". The prefix keeps
// Ctrl+P, ch(16), apart from Alt+Q, ext(16).
std::string show(const std::vector<Key>& keys) {
  std::string s;
  for (Key k : keys) {
    if (!s.empty()) s += ' ';
    s += k.extended() ? "x" + std::to_string(k.scan) : std::to_string(k.code);
  }
  return s;
}

Key ch(int c) { return Key::ch(uint8_t(c)); }
Key ext(int s) { return Key::ext(uint8_t(s)); }

struct Case {
  const char* name;
  // A std::string, because Ctrl+Space arrives as a NUL byte, which would end a C string and leave
  // the input empty.
  std::string bytes;
  std::vector<Key> keys;
};

// Modified keys follow the xterm number, which is 1 plus 1 for Shift, 2 for Alt and 4 for Ctrl. In
// "\x1b[18;3~" 18 is F7 and 3 is Alt, giving ext(110). In "\x1b[1;7H" the 7 is Alt and Ctrl
// together, and Alt decides, giving ext(151).
const std::vector<Case>& cases() {
  // Literals are split where a hex escape is followed by another hex digit: "\x1b1" would be read
  // as one escape, so the 1 stands in a literal of its own.
  static const std::vector<Case> table = {
      // Plain characters and control codes.
      {"letters and digits", "aZ9 ~", {ch('a'), ch('Z'), ch('9'), ch(' '), ch('~')}},
      {"enter", "\r", {ch(13)}},
      {"line feed is enter", "\n", {ch(13)}},
      {"tab", "\t", {ch(9)}},
      {"terminal backspace is PC backspace", "\x7f", {ch(8)}},
      {"ctrl+backspace (^H) is the interrupt key", "\x08", {ch(127)}},
      {"ctrl+c is a key, not a signal", "\x03", {ch(3)}},
      {"ctrl+letters", "\x01\x16\x19\x10\x1a", {ch(1), ch(22), ch(25), ch(16), ch(26)}},
      {"ctrl+space", std::string("\0", 1), {ext(3)}},
      // Function keys in their several dialects.
      {"F1..F4 in SS3 form", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
      {"F1..F5 in the old xterm form",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {ext(59), ext(60), ext(61), ext(62), ext(63)}},
      {"F6..F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", {ext(64), ext(65), ext(66), ext(67), ext(68)}},
      {"F1..F5 on the Linux console",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {ext(59), ext(60), ext(61), ext(62), ext(63)}},
      {"alt+F7", "\x1b[18;3~", {ext(110)}},
      {"ctrl+F10", "\x1b[21;5~", {ext(103)}},
      {"shift+F1 in CSI form", "\x1b[1;2P", {ext(84)}},
      {"ctrl+F1 with the modifier after SS3", "\x1bO5P", {ext(94)}},
      {"F11 and F12", "\x1b[23~\x1b[24~", {ext(133), ext(134)}},
      // Cursor keys, normal and application mode.
      {"arrows, normal mode", "\x1b[A\x1b[B\x1b[C\x1b[D", {ext(72), ext(80), ext(77), ext(75)}},
      {"arrows, application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {ext(72), ext(80), ext(77), ext(75)}},
      {"home and end, all forms",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
       {ext(71), ext(79), ext(71), ext(79), ext(71), ext(79), ext(71), ext(79)}},
      {"pgup pgdn ins del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {ext(73), ext(81), ext(82), ext(83)}},
      {"ctrl+home end pgup pgdn",
       "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {ext(119), ext(117), ext(132), ext(118)}},
      {"ctrl+arrows", "\x1b[1;5D\x1b[1;5C", {ext(115), ext(116)}},
      {"shift+arrow is the arrow", "\x1b[1;2A", {ext(72)}},
      {"alt wins over ctrl", "\x1b[1;7H", {ext(151)}},
      {"shift+tab", "\x1b[Z", {ext(15)}},
      {"rxvt: ctrl+F10, ctrl+home, shift+F1 and ctrl+shift+end",
       "\x1b[21^\x1b[7^\x1b[11$\x1b[8@",
       {ext(103), ext(119), ext(84), ext(117)}},
      {"rxvt: ctrl+arrows and shift+arrows", "\x1bOa\x1bOd\x1b[b", {ext(141), ext(115), ext(80)}},
      {"keypad in application mode", "\x1bOM\x1bOp\x1bOk", {ch(13), ch('0'), ch('+')}},
      // Alt+letters and friends.
      {"alt+letters", "\x1bq\x1bP\x1bm\x1bz", {ext(16), ext(25), ext(50), ext(44)}},
      {"alt+digits",
       "\x1b"
       "1\x1b"
       "0\x1b-",
       {ext(120), ext(129), ext(130)}},
      {"alt+backspace", "\x1b\x7f", {ext(14)}},
      {"alt+Russian letter is alt of its key", "\x1b\xd0\xb9\x1b\xd0\xa4", {ext(16), ext(30)}},  // й Ф
      // Other encodings of ambiguous keys.
      {"CSI u: ctrl+backspace", "\x1b[127;5u", {ch(127)}},
      {"CSI u: backspace", "\x1b[127u", {ch(8)}},
      {"CSI u: ctrl+letter and alt+letter", "\x1b[99;5u\x1b[120;3u", {ch(3), ext(45)}},
      {"modifyOtherKeys: ctrl+backspace", "\x1b[27;5;127~", {ch(127)}},
      {"CSI u and modifyOtherKeys: ctrl+backspace as ^H", "\x1b[8;5u\x1b[27;5;8~", {ch(127), ch(127)}},
      // Text.
      {"Cyrillic to CP866", "\xd0\x90\xd1\x8f\xd0\x81", {ch(0x80), ch(0xEF), ch(0xF0)}},
      {"box drawing to CP866", "\xe2\x95\x94", {ch(0xC9)}},
      {"a PC control glyph typed is no control key", "\xe2\x98\xba", {}},
      {"unmapped character dropped",
       "\xe4\xb8\xad"
       "a",
       {ch('a')}},
      // Esc and unknown input.
      {"lone esc", "\x1b", {ch(27)}},
      {"esc esc", "\x1b\x1b", {ch(27), ch(27)}},
      // Esc before a whole sequence is Alt with that key (rxvt, "meta sends escape").
      {"meta prefix: alt+F7 as rxvt sends it", "\x1b\x1b[18~", {ext(110)}},
      {"meta prefix: alt+up, alt+F1 in SS3 form", "\x1b\x1b[A\x1b\x1bOP", {ext(152), ext(104)}},
      {"meta prefix: Linux console alt+F5", "\x1b\x1b[[E", {ext(108)}},
      {"meta prefix: CSI u letter", "\x1b\x1b[120u", {ext(45)}},
      {"meta prefix on an alt key stays alt", "\x1b\x1b[18;3~", {ext(110)}},
      {"three escs: the first is a key", "\x1b\x1b\x1b[18~", {ch(27), ext(110)}},
      {"esc then alt+letter", "\x1b\x1bx", {ch(27), ext(45)}},
      {"esc then a meta-prefixed report is dropped whole", "\x1b\x1b[?1;2cy", {ch('y')}},
      {"esc then a control key", "\x1b\x01", {ch(27), ch(1)}},
      {"esc O alone is alt+O", "\x1bO", {ext(24)}},
      {"unknown CSI swallowed whole", "\x1b[99~x\x1b[1;5X\x1b[?1;2cy", {ch('x'), ch('y')}},
      {"mouse report swallowed", "\x1b[<0;10;5Mz", {ch('z')}},
      // A bracketed paste is one paste key, whatever it holds; its text waits apart.
      {"bracketed paste is one paste key", "\x1b[200~ab\x1b[201~", {ext(scan::kPaste)}},
      {"keys inside a paste are not keys",
       "\x1b[200~x\r\x1b[21~\x1b[A\x1b\x1b[201~y",
       {ext(scan::kPaste), ch('y')}},
      {"ctrl+shift+z as CSI u", "\x1b[122;6u", {ext(scan::kRedo)}},
      {"ctrl+shift+v as modifyOtherKeys", "\x1b[27;6;86~", {ext(scan::kPaste)}},
      {"shift+ins pastes", "\x1b[2;2~", {ext(scan::kPaste)}},
      {"focus events swallowed", "\x1b[I\x1b[Oq", {ch('q')}},
      {"sequence cut by a control byte", "\x1b[1;\rk", {ch(13), ch('k')}},
      {"unfinished CSI dropped", "\x1b[1;5", {}},
      {"very long parameters swallowed", "\x1b[" + std::string(200, '1') + "~w", {ch('w')}},
      {"invalid UTF-8 dropped",
       "\x80\xc0\xaf\xff"
       "b\xd0"
       "c",
       {ch('b'), ch('c')}},
      {"overlong and surrogate forms dropped",
       "\xe0\x80\xaf\xed\xa0\x80"
       "d",
       {ch('d')}},
  };
  return table;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class KeyTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTable, DecodesInOneRead) {
  const Case& c = GetParam();
  // The same keys are expected as in the byte-by-byte test, which ends with a tick, so decode_keys
  // must itself settle what is left at the end, such as a lone Esc.
  EXPECT_EQ(show(decode_keys(c.bytes)), show(c.keys));
}

// A terminal may deliver a sequence over several reads; what counts is that
// no pause as long as the Esc wait falls inside it.
TEST_P(KeyTable, DecodesByteByByte) {
  const Case& c = GetParam();
  KeyDecoder d;
  std::vector<Key> out;
  double t = 0;
  for (char b : c.bytes) {
    // The view covers the loop variable, which is gone after this step, so the decoder has to copy
    // what it holds of an unfinished sequence.
    d.feed(std::string_view(&b, 1), t, out);
    t += 0.001;
  }
  // By now t is a millisecond past the last byte, so this tick lies beyond the deadline and
  // settles whatever is still held.
  d.tick(t + KeyDecoder::kEscTimeout, out);
  EXPECT_EQ(show(out), show(c.keys));
  EXPECT_FALSE(d.pending());
}

// GoogleTest wants unique names without spaces or punctuation. Other characters become underscores
// and the index keeps look-alikes apart: "letters and digits" at index 0 becomes
// letters_and_digits_0. The cast is needed because isalnum is undefined for negative values.
INSTANTIATE_TEST_SUITE_P(Terminal, KeyTable, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n + "_" + std::to_string(info.index);
});

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\x1b", 10.0, out);
  ASSERT_TRUE(d.pending());
  EXPECT_DOUBLE_EQ(*d.deadline(), 10.0 + KeyDecoder::kEscTimeout);
  d.tick(10.0 + KeyDecoder::kEscTimeout / 2, out);
  EXPECT_TRUE(out.empty());
  d.tick(10.0 + KeyDecoder::kEscTimeout, out);
  EXPECT_EQ(show(out), "27");
  EXPECT_FALSE(d.pending());
  EXPECT_FALSE(d.deadline().has_value());
}

TEST(KeyDecoder, EscFollowedSoonIsASequenceLateIsTwoKeys) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\x1b", 0.0, out);
  d.feed("x", KeyDecoder::kEscTimeout / 2, out);
  EXPECT_EQ(show(out), "x45");  // Alt+X

  out.clear();
  d.feed("\x1b", 1.0, out);
  // feed itself has to notice that the Esc has expired and emit 27 before it looks at the x, or
  // the two would merge into Alt+X.
  d.feed("x", 1.0 + 2 * KeyDecoder::kEscTimeout, out);  // no tick in between
  EXPECT_EQ(show(out), "27 120");

  // Esc pressed, and an arrow a while later: two keys, no Alt.
  out.clear();
  d.feed("\x1b", 2.0, out);
  d.feed("\x1b[A", 2.0 + 2 * KeyDecoder::kEscTimeout, out);
  EXPECT_EQ(show(out), "27 x72");
}

TEST(KeyDecoder, SlowSequenceKeepsItsTimeoutFromTheLatestByte) {
  KeyDecoder d;
  std::vector<Key> out;
  // Each gap is three quarters of the wait, so none expires, but the whole sequence takes three
  // waits. A deadline counted from the Esc would pass before the 1 arrives, at one and a half
  // waits.
  double step = KeyDecoder::kEscTimeout * 0.75;
  d.feed("\x1b", 0, out);
  d.feed("[", step, out);
  d.feed("1", 2 * step, out);
  d.feed("5", 3 * step, out);
  d.feed("~", 4 * step, out);
  EXPECT_EQ(show(out), "x63");
}

TEST(KeyDecoder, TerminalWhoseBackspaceSendsCtrlH) {
  KeyDecoder d(/*erase_is_ctrl_h=*/true);
  std::vector<Key> out;
  // The option swaps the two raw bytes, ^H giving 8 and 0x7f giving 127. The CSI u form names
  // Ctrl+Backspace outright, so it gives 127 with either setting.
  d.feed("\x08\x7f\x1b[127;5u", 0, out);
  EXPECT_EQ(show(out), "8 127 127");
}

TEST(KeyDecoder, SplitUtf8AcrossReads) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\xd0", 0, out);
  EXPECT_TRUE(out.empty());
  d.feed("\x96", 0.001, out);  // Ж
  EXPECT_EQ(show(out), std::to_string(uint8_t(ru("Ж")[0])));
}

// Whatever arrives, the decoder neither crashes nor invents the empty
// extended key, and it always comes back to rest.
TEST(KeyDecoder, RandomInputGivesOnlyRealKeys) {
  std::mt19937 rng(12345);
  const char raw[] = "\x1b[O;0123456789~ABCDHFPQRSZu<?a\x7f\x08\r\xd0\xd1\x90\xe2\x95\xff";
  // The explicit length keeps the array's closing NUL out of the alphabet. Many of its bytes open,
  // continue or end sequences, so random picks often come close to real input.
  const std::string alphabet(raw, sizeof raw - 1);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int len = int(rng() % 24);
    for (int i = 0; i < len; ++i) bytes += alphabet[rng() % alphabet.size()];
    KeyDecoder d;
    std::vector<Key> out;
    d.feed(bytes, 0, out);
    d.tick(1.0, out);
    EXPECT_FALSE(d.pending()) << round;
    for (Key k : out) EXPECT_FALSE(k.code == 0 && k.scan == 0) << round;
  }
}

TEST(TerminalPaste, TheTextOfEachPasteWaitsInOrder) {
  KeyDecoder d;
  std::vector<Key> out;
  // The read ends inside the closing marker, so the decoder has to hold "\x1b[20" until the 1~ of
  // the next read shows that it closes the paste and is not text.
  d.feed("\x1b[200~list 'a'\r\n\x1b[20", 0, out);
  d.tick(10, out);  // a slow paste is not cut by the Esc wait
  EXPECT_TRUE(out.empty());
  d.feed("1~\x1b[200~\xd0\x96\x1b[201~", 10, out);
  EXPECT_EQ(show(out), show({ext(scan::kPaste), ext(scan::kPaste)}));
  // Texts come out oldest first, one per paste key, and then nullopt. They keep their line ends
  // and their UTF-8, where typed letters become CP866 codes.
  EXPECT_EQ(d.take_paste(), "list 'a'\r\n");
  EXPECT_EQ(d.take_paste(), "\xd0\x96");
  EXPECT_EQ(d.take_paste(), std::nullopt);
}

TEST(TerminalPaste, AnEndlessPasteKeepsItsFirstMegabyte) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\x1b[200~", 0, out);
  const std::string block(1 << 16, 'x');
  // Twenty blocks of 65536 bytes make 1310720, past a megabyte of 1048576. The surplus is dropped,
  // but the closing marker must still be seen after it, or no key would come out.
  for (int i = 0; i < 20; ++i) d.feed(block, 0, out);
  d.feed("\x1b[201~", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(d.take_paste()->size(), KeyDecoder::kMaxPaste);
}

}  // namespace
}  // namespace torva
