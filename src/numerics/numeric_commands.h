// Handlers of the numeric commands: arrays and their statistics, linear
// systems, least-squares fits, equations and integration.
#pragma once

namespace torva {
struct Context;

// Arrays, sorting, statistics and small numeric commands.
void cmd_size(Context& cx);
void cmd_sort(Context& cx);
void cmd_mina(Context& cx);
void cmd_maxa(Context& cx);
void cmd_suma(Context& cx);
void cmd_incr(Context& cx);
void cmd_decr(Context& cx);
void cmd_radi(Context& cx);
void cmd_grds(Context& cx);

// Linear systems, determinants and polynomial values.
void cmd_lira(Context& cx);
void cmd_dtrm(Context& cx);
void cmd_poli(Context& cx);

// Least-squares fits of measured points.
void cmd_apro(Context& cx);
void cmd_reak(Context& cx);

// Equations, formula fitting and integration of formulas held as text.
void cmd_tran(Context& cx);
void cmd_user(Context& cx);
void cmd_ntgr(Context& cx);

}  // namespace torva
