/*
 * Follows a command line to its handler: lookup_command searches one packed keyword string for the
 * line's first four characters, ignoring ASCII case, and the place of the hit gives a slot counted
 * from 1, with 0 for no command. The early tests compare the string and the lookup with fixed
 * tables and with a plain search; the later ones check the slot's handler and run whole lines
 * through a CommandBench to see the error state left behind. Some keywords fill several slots, so
 * a slot and the slot its keyword looks up to can differ.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/handlers.h"
#include "lang/error_report.h"
#include "pc/cp866.h"

namespace torva {
namespace {

using test::CommandBench;

// Entries are four bytes with no separator: slot 8 starts at (8 - 1) * 4 = 28 and reads "graf".
// The caller must keep the slot within 1..kCommandSlots.
std::string keyword_of(int slot) { return std::string(kKeywords + (slot - 1) * 4, 4); }

TEST(KeywordString, HoldsEightyFiveEntriesOfFourLowerCaseLetters) {
  // Asserted rather than expected, because the code below reads up to byte 339 and would run past
  // the end of a shorter string.
  ASSERT_EQ(std::strlen(kKeywords), 340u);
  for (int i = 0; i < 340; ++i) EXPECT_TRUE(kKeywords[i] >= 'a' && kKeywords[i] <= 'z') << i;
  std::set<std::string> distinct;
  for (int slot = 1; slot <= kCommandSlots; ++slot) distinct.insert(keyword_of(slot));
  EXPECT_EQ(distinct.size(), 62u);
}

TEST(KeywordString, EverySlotHoldsItsKeyword) {
  // Each keyword with all the slots it fills; the first is the one a lookup finds.
  struct Row {
    const char* keyword;
    std::vector<int> slots;
  } rows[] = {
      {"stop", {1}},
      {"radi", {2}},
      {"grds", {3}},
      {"ordn", {4}},
      {"orup", {5}},
      {"text", {6}},
      {"memc", {7, 10, 11, 12}},
      {"graf", {8}},
      {"clsc", {9}},
      {"curr", {13, 14, 15}},
      {"slep", {16}},
      {"wait", {17}},
      {"esli", {18, 72, 73, 74}},
      {"read", {19, 67, 68}},
      {"type", {20, 69, 70, 71}},
      {"lenf", {21}},
      {"udal", {22}},
      {"incr", {23}},
      {"stro", {24}},
      {"pixl", {25}},
      {"sort", {26, 27}},
      {"size", {28, 29, 44}},
      {"data", {30}},
      {"stlb", {31}},
      {"decr", {32}},
      {"file", {33}},
      {"goto", {34}},
      {"path", {35}},
      {"juld", {36}},
      {"keys", {37}},
      {"list", {38}},
      {"mina", {39}},
      {"maxa", {40}},
      {"suma", {41}},
      {"dosc", {42}},
      {"umem", {43}},
      {"exit", {45}},
      {"csim", {46}},
      {"vvod", {47}},
      {"sbmp", {48}},
      {"find", {49, 75}},
      {"menu", {50}},
      {"dlin", {51}},
      {"rdot", {52}},
      {"cvet", {53}},
      {"line", {54}},
      {"rama", {55}},
      {"move", {56}},
      {"krug", {57}},
      {"pain", {58}},
      {"getf", {59, 60, 61, 62}},
      {"putf", {63, 64, 65, 66}},
      {"lira", {76}},
      {"poli", {77}},
      {"dtrm", {78}},
      {"apro", {79}},
      {"reak", {80}},
      {"user", {81}},
      {"tran", {82}},
      {"ntgr", {83}},
      {"cfon", {84}},
      {"free", {85}},
  };
  std::set<int> covered;
  for (const Row& r : rows) {
    for (int slot : r.slots) {
      EXPECT_EQ(keyword_of(slot), r.keyword) << "slot " << slot;
      // insert reports false for a slot already seen. With no slot listed twice, the size check
      // after the loop reaches 85 only if none is left out.
      EXPECT_TRUE(covered.insert(slot).second) << "slot " << slot << " listed twice";
    }
    EXPECT_EQ(lookup_command(r.keyword), r.slots.front()) << r.keyword;
  }
  EXPECT_EQ(covered.size(), size_t(kCommandSlots));
}

TEST(KeywordString, AltLetterSlotsHoldTheirCommands) {
  // The editor inserts the keyword whose slot equals the Alt+letter scan code.
  struct Case {
    char letter;
    const char* keyword;
  } cases[] = {{'Q', "slep"}, {'W', "wait"}, {'E', "esli"}, {'R', "read"}, {'T', "type"}, {'Y', "lenf"},
               {'U', "udal"}, {'I', "incr"}, {'O', "stro"}, {'P', "pixl"}, {'A', "data"}, {'S', "stlb"},
               {'D', "decr"}, {'F', "file"}, {'G', "goto"}, {'H', "path"}, {'J', "juld"}, {'K', "keys"},
               {'L', "list"}, {'Z', "size"}, {'X', "exit"}, {'C', "csim"}, {'V', "vvod"}, {'B', "sbmp"},
               {'N', "find"}, {'M', "menu"}};
  // Read straight from the slot, not through lookup_command: Alt+Z has scan code 44 and slot 44
  // holds "size", but looking "size" up gives 28. Moving a keyword in the string therefore changes
  // what an Alt letter inserts.
  for (const Case& c : cases) EXPECT_EQ(keyword_of(scan::alt_letter(c.letter)), c.keyword) << c.letter;
}

// The first hit decides, and it must begin at a multiple of 4. "lin" is first met at byte 201,
// inside "dlin" of slot 51, so the answer is 0 although "line" starts slot 54; the full "line" is
// found at byte 212, and 212 / 4 + 1 = 54.
TEST(CommandLookup, FindsFirstAlignedOccurrence) {
  struct Case {
    const char* line;
    int slot;
  } cases[] = {
      {"stop", 1},
      {"STOP", 1},
      {"Stop", 1},
      {"stopx", 1},
      {"sto", 1},
      {"gra", 8},
      {"lin", 0},
      {"opra", 0},
      {"abcd", 0},
      {"memc", 7},
      {"curr 1A", 13},
      {"slep 5", 16},
      {"esli A", 18},
      {"read 'f' $", 19},
      {"type", 20},
      {"sort", 26},
      {"size 10", 28},
      {"goto 5", 34},
      {"exit", 45},
      {"find", 49},
      {"menu", 50},
      {"line", 54},
      {"getf", 59},
      {"putf", 63},
      {"lira", 76},
      {"cfon", 84},
      {"free", 85},
      {"LiSt 'a'", 38},
      {"st0p", 0},
      {"s", 1},
      {"", 0},
      {"opr", 0},
      {"ee", 0},
      {"pstop", 0},
      // Shorter keys: the first occurrence decides, aligned or not.
      {"ra", 2},
      {"st", 1},
      {"mem", 7},
      {"cur", 13},
      {"tra", 82},
      {"ext", 0},
      {"ize", 0},
      {"fil", 33},
      // Non-letters are compared as they are.
      {"sto ", 0},
      {"sto;", 0},
      {"1sto", 0},
      {"s;", 0},
      {"GOTO5", 34},
  };
  for (const Case& c : cases) EXPECT_EQ(lookup_command(c.line), c.slot) << c.line;
  // Only ASCII letters are lower-cased: a Cyrillic word never matches.
  EXPECT_EQ(lookup_command(ru("стоп")), 0);
}

TEST(CommandLookup, EveryKeywordFindsItsFirstSlot) {
  for (int slot = 1; slot <= kCommandSlots; ++slot) {
    std::string kw = keyword_of(slot);
    // The division would hide a hit straddling two entries, but lookup_command answers 0 for one,
    // so the comparison still fails. For slots 13, 14 and 15 the first "curr" is at byte 48,
    // giving 13.
    int first = int(std::string(kKeywords).find(kw)) / 4 + 1;
    EXPECT_EQ(lookup_command(kw), first) << kw;
  }
}

TEST(CommandLookup, EveryFourLettersOfTheKeywordStringAnswerAsTheSearchDoes) {
  const std::string all(kKeywords);
  for (size_t i = 0; i + 4 <= all.size(); ++i) {
    std::string key = all.substr(i, 4);
    // The key is cut from the string itself, so find cannot miss, though the hit may lie before i.
    // At i = 2 the key "opra" spans "stop" and "radi", and 0 is expected.
    size_t hit = all.find(key);
    int expected = hit % 4 == 0 ? int(hit / 4) + 1 : 0;  // a straddling first hit is refused
    EXPECT_EQ(lookup_command(key), expected) << key;
    // The same key in capitals and with a tail must give the same slot: case is ignored and
    // nothing after the fourth character counts.
    for (char& c : key) c = char(c - 'a' + 'A');
    EXPECT_EQ(lookup_command(key + ";x"), expected) << key;
  }
}

// The lookup gives what a search of the keyword string gives, for every key
// of up to three characters over letters of both cases and a few others,
// and for every four-character window of the string and its neighbours.
TEST(CommandLookup, AgreesWithTheSearchOfTheKeywordStringForKeysOfEveryLength) {
  // Searches for the whole key without cutting it, so keys must have at most four characters. The
  // empty key is not among them: find would place it at 0 and give slot 1, while lookup_command
  // gives 0.
  auto searched = [](std::string key) {
    for (char& c : key) c = ascii_lower(c);
    size_t hit = std::string_view(kKeywords, 340).find(key);
    if (hit == std::string_view::npos || hit % 4 != 0) return 0;
    return int(hit / 4 + 1);
  };
  // 34 characters, giving 34 + 1156 + 39304 keys of one to three. The capitals exercise case
  // folding, and the last one is a byte beyond ASCII.
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzAGSZ ;1\x80";
  std::vector<std::string> keys;
  for (char a : alphabet) {
    keys.push_back({a});
    for (char b : alphabet) {
      keys.push_back({a, b});
      for (char c : alphabet) keys.push_back({a, b, c});
    }
  }
  for (size_t at = 0; at + 4 <= 340; ++at) {
    std::string w(kKeywords + at, 4);
    keys.push_back(w);
    for (char c : alphabet) keys.push_back(w.substr(0, 3) + c), keys.push_back(c + w.substr(1));
  }
  int found = 0;
  for (const std::string& k : keys) {
    ASSERT_EQ(lookup_command(k), searched(k)) << k;
    found += searched(k) != 0;
  }
  EXPECT_GT(found, 400);  // the cases reach aligned hits, not only misses
}

TEST(CommandDispatch, EverySlotIsKnownAndRepeatedSlotsShareTheirHandler) {
  for (int slot = 1; slot <= kCommandSlots; ++slot) {
    EXPECT_TRUE(command_slot_known(slot)) << slot;
    EXPECT_NE(command_handler(slot), nullptr) << slot;  // every command does its work
    // Slot 44 holds "size", which looks up to slot 28, so both must give the same function.
    EXPECT_EQ(command_handler(slot), command_handler(lookup_command(keyword_of(slot)))) << slot;
  }
  EXPECT_FALSE(command_slot_known(0));
  EXPECT_FALSE(command_slot_known(86));
}

TEST(CommandDispatch, CommandsOfThisSetHaveTheirHandlers) {
  struct Case {
    const char* keyword;
    CommandHandler handler;
  } cases[] = {{"stop", cmd_stop}, {"radi", cmd_radi}, {"grds", cmd_grds}, {"clsc", cmd_clsc},
               {"slep", cmd_slep}, {"wait", cmd_wait}, {"esli", cmd_esli}, {"incr", cmd_incr},
               {"stro", cmd_stro}, {"sort", cmd_sort}, {"size", cmd_size}, {"stlb", cmd_stlb},
               {"decr", cmd_decr}, {"goto", cmd_goto}, {"keys", cmd_keys}, {"list", cmd_list},
               {"mina", cmd_mina}, {"maxa", cmd_maxa}, {"suma", cmd_suma}, {"exit", cmd_exit},
               {"vvod", cmd_vvod}, {"menu", cmd_menu}};
  for (const Case& c : cases) EXPECT_EQ(command_handler(lookup_command(c.keyword)), c.handler) << c.keyword;
  for (int slot : {10, 11, 12}) EXPECT_EQ(command_handler(slot), command_handler(7));
  for (int slot : {72, 73, 74}) EXPECT_EQ(command_handler(slot), cmd_esli);
  for (int slot : {27}) EXPECT_EQ(command_handler(slot), cmd_sort);
  for (int slot : {29, 44}) EXPECT_EQ(command_handler(slot), cmd_size);
}

TEST(CommandDispatch, UnknownWordIsErrorTwentyNineAtColumnOne) {
  for (const char* line : {"abcd 1", "opra", "lin", "A = 5", "xyz"}) {
    CommandBench b;
    // A column other than 1 beforehand, so that the check below proves it was set.
    b.cx.sh.error_column = 40;
    b.run(line);
    EXPECT_EQ(b.error(), 29) << line;
    EXPECT_EQ(b.column(), 1) << line;
    EXPECT_EQ(b.cx.sh.stop_message, ru("неопознанный оператор")) << line;
  }
}

TEST(CommandDispatch, ClearsTheErrorStateBeforeTheHandler) {
  CommandBench b;
  // Stale values of an earlier error. run() itself clears only the stop message, so the 0 and 1
  // checked below come from execute_command.
  b.cx.sh.error_number = 9;
  b.cx.sh.error_column = 33;
  b.run("grds");
  EXPECT_FALSE(b.failed());
  EXPECT_EQ(b.error(), 0);
  EXPECT_EQ(b.column(), 1);
  EXPECT_NE(b.cx.sh.angle_mode, 0.0f);
}

TEST(CommandDispatch, TextAfterTheKeywordIsNotCheckedByTheDispatcher) {
  CommandBench b;
  b.run("radiant");
  EXPECT_FALSE(b.failed());
  b.cx.sh.angle_mode = 1;
  b.run("RADI!!");
  EXPECT_EQ(b.cx.sh.angle_mode, 0.0f);
  b.run("clsc with words");
  EXPECT_FALSE(b.failed());
  b.run("stopx");
  // The stop command sets -1; an unrecognised "stopx" would have given 29.
  EXPECT_EQ(b.error(), -1);
}

}  // namespace
}  // namespace torva
