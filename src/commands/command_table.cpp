#include "commands/command_table.h"

#include <array>
#include <cstring>
#include <string>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/error_report.h"
#include "platform/cp866.h"

namespace torva {

// Slot order matters: the editor inserts the entry whose slot equals the
// scan code of Alt+letter, so fillers repeat earlier keywords.
const char kKeywords[341] =
    "stopradigrdsordnoruptextmemcgrafclscmemcmemcmemccurrcurrcurr"
    "slepwaiteslireadtypelenfudalincrstropixlsortsortsize"
    "sizedatastlbdecrfilegotopathjuldkeyslistminamaxasuma"
    "doscumemsizeexitcsimvvodsbmpfindmenudlinrdotcvetline"
    "ramamovekrugpaingetfgetfgetfgetfputfputfputfputfread"
    "readtypetypetypeeslieslieslifindlirapolidtrmaproreak"
    "usertranntgrcfonfree";

namespace {

struct Entry {
  const char* keyword;
  CommandHandler handler;
};

// Every keyword and its handler; a repeated slot runs the handler of its
// keyword.
constexpr Entry kCommands[] = {
    {"stop", cmd_stop}, {"radi", cmd_radi}, {"grds", cmd_grds}, {"ordn", cmd_ordn},
    {"orup", cmd_orup},  {"text", cmd_text},  {"memc", cmd_memc},  {"graf", cmd_graf},
    {"clsc", cmd_clsc}, {"curr", cmd_curr},  {"slep", cmd_slep}, {"wait", cmd_wait},
    {"esli", cmd_esli}, {"read", cmd_read},  {"type", cmd_type},  {"lenf", cmd_lenf},
    {"udal", cmd_udal},  {"incr", cmd_incr}, {"stro", cmd_stro}, {"pixl", cmd_pixl},
    {"sort", cmd_sort}, {"size", cmd_size}, {"data", cmd_data},  {"stlb", cmd_stlb},
    {"decr", cmd_decr}, {"file", cmd_file},  {"goto", cmd_goto}, {"path", cmd_path},
    {"juld", cmd_juld},  {"keys", cmd_keys}, {"list", cmd_list}, {"mina", cmd_mina},
    {"maxa", cmd_maxa}, {"suma", cmd_suma}, {"dosc", cmd_dosc},  {"umem", cmd_umem},
    {"exit", cmd_exit}, {"csim", cmd_csim},  {"vvod", cmd_vvod}, {"sbmp", cmd_sbmp},
    {"find", cmd_find},  {"menu", cmd_menu}, {"dlin", cmd_dlin},  {"rdot", cmd_rdot},
    {"cvet", cmd_cvet},  {"line", cmd_line},  {"rama", cmd_rama},  {"move", cmd_move},
    {"krug", cmd_krug},  {"pain", cmd_pain},  {"getf", cmd_getf},  {"putf", cmd_putf},
    {"lira", cmd_lira}, {"poli", cmd_poli}, {"dtrm", cmd_dtrm}, {"apro", cmd_apro},
    {"reak", cmd_reak}, {"user", cmd_user}, {"tran", cmd_tran}, {"ntgr", cmd_ntgr},
    {"cfon", cmd_cfon},  {"free", cmd_free},
};

struct SlotTable {
  std::array<CommandHandler, kCommandSlots + 1> handler{};
  std::array<bool, kCommandSlots + 1> known{};
  SlotTable() {
    for (int slot = 1; slot <= kCommandSlots; ++slot)
      for (const Entry& e : kCommands)
        if (std::memcmp(e.keyword, kKeywords + (slot - 1) * 4, 4) == 0) {
          handler[slot] = e.handler;
          known[slot] = true;
          break;
        }
  }
};

const SlotTable& slots() {
  static const SlotTable table;
  return table;
}

}  // namespace

namespace {

// The first occurrence of the key in the keyword string, refused when it
// straddles two entries.
int search_keywords(std::string_view key) {
  if (key.empty()) return 0;
  size_t hit = std::string_view(kKeywords, 340).find(key);
  if (hit == std::string_view::npos) return 0;
  size_t p = hit + 1;                      // 1-based position
  if ((p + 3) % 4 != 0) return 0;          // straddles two entries
  return int((p + 3) / 4);
}

uint32_t pack4(const char* c) {
  return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
         uint32_t(uint8_t(c[3])) << 24;
}

// A four-letter key can only be found aligned if it is one of the 85
// entries, so the search's answer for each entry, worked out once, answers
// every key; the rest give 0. Looked up by hash: this runs for every
// command line.
struct KeyIndex {
  static constexpr size_t kSize = 256;  // a power of two, well over 85
  std::array<uint32_t, kSize> key{};    // 0: empty (no entry packs to 0)
  std::array<uint8_t, kSize> slot{};
  static size_t home(uint32_t k) { return (k * 2654435761u) >> 24; }
  KeyIndex() {
    for (int s = 1; s <= kCommandSlots; ++s) {
      const char* entry = kKeywords + (s - 1) * 4;
      const uint32_t k = pack4(entry);
      size_t i = home(k);
      while (key[i] != 0 && key[i] != k) i = (i + 1) % kSize;
      key[i] = k;
      slot[i] = uint8_t(search_keywords(std::string_view(entry, 4)));
    }
  }
  int find(uint32_t k) const {
    for (size_t i = home(k);; i = (i + 1) % kSize) {
      if (key[i] == k) return slot[i];
      if (key[i] == 0) return 0;
    }
  }
};

const KeyIndex& key_index() {
  static const KeyIndex index;
  return index;
}

}  // namespace

int lookup_command(std::string_view line) {
  if (line.size() < 4) {  // a short word may still match the start of an entry
    std::string key(line);
    for (char& c : key) c = ascii_lower(c);
    return search_keywords(key);
  }
  uint32_t k = 0;
  for (int i = 3; i >= 0; --i) k = k << 8 | uint8_t(ascii_lower(line[size_t(i)]));
  return key_index().find(k);
}

CommandHandler command_handler(int slot) {
  if (slot < 1 || slot > kCommandSlots) return nullptr;
  return slots().handler[slot];
}

bool command_slot_known(int slot) {
  return slot >= 1 && slot <= kCommandSlots && slots().known[slot];
}

void execute_command(Context& cx) {
  cx.sh.error_number = 0;
  cx.sh.error_column = 1;
  int slot = lookup_command(cx.sh.line);
  if (slot == 0) {
    raise_error(cx, 29, 1);
    return;
  }
  cx.sh.operand_cursor = 6;
  command_handler(slot)(cx);
}

}  // namespace torva
