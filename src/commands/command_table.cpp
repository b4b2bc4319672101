/*
 * Turns a command line into a call of the handler for its keyword. The keyword and handler pairs
 * are matched once against the packed list kKeywords, giving a table indexed by slot number; after
 * that a dispatch is an array access. execute_command resets the error state, finds the slot, sets
 * the operand cursor and runs the handler. A static initialiser at the end registers it with the
 * language layer.
 */
#include "commands/command_table.h"

#include <array>
#include <cstring>
#include <string>

#include "commands/handlers.h"
#include "core/context.h"
#include "lang/command_dispatch.h"
#include "lang/error_report.h"
#include "lang/keywords.h"
#include "pc/cp866.h"

namespace torva {

namespace {

// The keyword needs at least four characters, as four bytes are compared.
struct Entry {
  const char* keyword;
  CommandHandler handler;
};

// Every keyword and its handler; a repeated slot runs the handler of its
// keyword.
constexpr Entry kCommands[] = {
    {"stop", cmd_stop}, {"radi", cmd_radi}, {"grds", cmd_grds}, {"ordn", cmd_ordn}, {"orup", cmd_orup},
    {"text", cmd_text}, {"memc", cmd_memc}, {"graf", cmd_graf}, {"clsc", cmd_clsc}, {"curr", cmd_curr},
    {"slep", cmd_slep}, {"wait", cmd_wait}, {"esli", cmd_esli}, {"read", cmd_read}, {"type", cmd_type},
    {"lenf", cmd_lenf}, {"udal", cmd_udal}, {"incr", cmd_incr}, {"stro", cmd_stro}, {"pixl", cmd_pixl},
    {"sort", cmd_sort}, {"size", cmd_size}, {"data", cmd_data}, {"stlb", cmd_stlb}, {"decr", cmd_decr},
    {"file", cmd_file}, {"goto", cmd_goto}, {"path", cmd_path}, {"juld", cmd_juld}, {"keys", cmd_keys},
    {"list", cmd_list}, {"mina", cmd_mina}, {"maxa", cmd_maxa}, {"suma", cmd_suma}, {"dosc", cmd_dosc},
    {"umem", cmd_umem}, {"exit", cmd_exit}, {"csim", cmd_csim}, {"vvod", cmd_vvod}, {"sbmp", cmd_sbmp},
    {"find", cmd_find}, {"menu", cmd_menu}, {"dlin", cmd_dlin}, {"rdot", cmd_rdot}, {"cvet", cmd_cvet},
    {"line", cmd_line}, {"rama", cmd_rama}, {"move", cmd_move}, {"krug", cmd_krug}, {"pain", cmd_pain},
    {"getf", cmd_getf}, {"putf", cmd_putf}, {"lira", cmd_lira}, {"poli", cmd_poli}, {"dtrm", cmd_dtrm},
    {"apro", cmd_apro}, {"reak", cmd_reak}, {"user", cmd_user}, {"tran", cmd_tran}, {"ntgr", cmd_ntgr},
    {"cfon", cmd_cfon}, {"free", cmd_free},
};

// Slots count from 1, so index 0 stays empty. A slot whose keyword has no entry keeps a null
// handler and known = false.
struct SlotTable {
  std::array<CommandHandler, kCommandSlots + 1> handler{};
  std::array<bool, kCommandSlots + 1> known{};
  SlotTable() {
    // Going through the slots rather than the entries gives a keyword that occurs in several slots
    // its handler in each. Slot 3, for example, is compared at kKeywords + 8.
    for (int slot = 1; slot <= kCommandSlots; ++slot)
      for (const Entry& e : kCommands)
        if (std::memcmp(e.keyword, kKeywords + (slot - 1) * 4, 4) == 0) {
          handler[slot] = e.handler;
          known[slot] = true;
          break;
        }
  }
};

// Built on the first call, so it does not depend on the order of static initialisation.
const SlotTable& slots() {
  static const SlotTable table;
  return table;
}

}  // namespace

// Null for a slot out of range and for one without an entry.
CommandHandler command_handler(int slot) {
  if (slot < 1 || slot > kCommandSlots) return nullptr;
  return slots().handler[slot];
}

bool command_slot_known(int slot) { return slot >= 1 && slot <= kCommandSlots && slots().known[slot]; }

void execute_command(Context& cx) {
  // Cleared before the lookup, so that an error of the previous command does not remain.
  cx.sh.error_number = err::none;
  cx.sh.error_column = 1;
  int slot = lookup_command(cx.sh.line);
  if (slot == 0) {
    raise_error(cx, err::unknown_operator, 1);
    return;
  }
  // Handlers read their operands from this cursor and move it on, so it is set anew for each
  // command.
  cx.sh.operand_cursor = kFirstOperand;
  command_handler(slot)(cx);
}

namespace {
// The language reaches the commands through this; see command_dispatch.h.
[[maybe_unused]] const bool kDispatchSet = (set_command_dispatch(execute_command), true);
}  // namespace

}  // namespace torva
