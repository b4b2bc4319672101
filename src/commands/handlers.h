// Handlers of the commands dispatched by the command table. Each reads its
// operands from the line buffer and reports its own errors.
#pragma once
#include "lang/keywords.h"
#include "numerics/numeric_commands.h"

namespace torva {
struct Context;

using CommandHandler = void (*)(Context&);

// Handler of a slot (null outside 1..kCommandSlots), and whether the slot's
// keyword is in the table at all.
CommandHandler command_handler(int slot);
bool command_slot_known(int slot);

// Flow control, pauses and key waits.
void cmd_goto(Context& cx);
void cmd_esli(Context& cx);
void cmd_stop(Context& cx);
void cmd_exit(Context& cx);
void cmd_slep(Context& cx);
void cmd_wait(Context& cx);

// Text output, cursor and keyboard input.
void cmd_clsc(Context& cx);
void cmd_stro(Context& cx);
void cmd_stlb(Context& cx);
void cmd_list(Context& cx);
void cmd_vvod(Context& cx);
void cmd_keys(Context& cx);
void cmd_menu(Context& cx);

// The graphics screen and drawing, and its picture file.
void cmd_text(Context& cx);
void cmd_graf(Context& cx);
void cmd_orup(Context& cx);
void cmd_ordn(Context& cx);
void cmd_csim(Context& cx);
void cmd_cfon(Context& cx);
void cmd_cvet(Context& cx);
void cmd_pixl(Context& cx);
void cmd_line(Context& cx);
void cmd_rama(Context& cx);
void cmd_move(Context& cx);
void cmd_krug(Context& cx);
void cmd_pain(Context& cx);
void cmd_rdot(Context& cx);
void cmd_sbmp(Context& cx);

// Text data files and binary files by byte position.
void cmd_read(Context& cx);
void cmd_type(Context& cx);
void cmd_getf(Context& cx);
void cmd_putf(Context& cx);

// The disk and the host's command interpreter.
void cmd_lenf(Context& cx);
void cmd_udal(Context& cx);
void cmd_file(Context& cx);
void cmd_path(Context& cx);
void cmd_free(Context& cx);
void cmd_dosc(Context& cx);

// Strings, the text table and the calendar.
void cmd_find(Context& cx);
void cmd_dlin(Context& cx);
void cmd_memc(Context& cx);
void cmd_curr(Context& cx);
void cmd_umem(Context& cx);
void cmd_data(Context& cx);
void cmd_juld(Context& cx);
}  // namespace torva
