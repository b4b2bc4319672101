// The secant sweeps behind tran and user.
#pragma once

namespace torva {
struct Context;

// Solves the equations $1 = 0 .. $K = 0 for elements 1..K of the 1-D array
// `member` (0: the array is missing, a fault once it is reached): each sweep
// makes one secant step of difference `step` per equation, then counts in
// `unsolved` the equations whose value is still at least `step`. `sweeps` is
// counted down once per sweep; the sweeps end at 0 or when all hold.
// Between sweeps the interrupt key ends it with error -1. False when an
// error ended it; the error is set but not reported.
bool secant_sweep_solver(Context& cx, int member, int equations, float step, float& sweeps, float& unsolved);
}  // namespace torva
