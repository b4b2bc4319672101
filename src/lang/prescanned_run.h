// Running a line from its pre-scanned form.
#pragma once
#include "lang/prescan.h"

namespace torva {
struct Context;

enum class PlanOutcome {
  kDone,    // carried out; the line does not poll the keyboard
  kPoll,    // carried out; the executor's keyboard poll follows
  kFailed,  // the line failed and its error was reported (in command mode; a run throws)
};

// Carries out the plan. A line that fails is reported as the text path
// reports it: an error throws its LineError (during a run), a fault its
// Fault, with the error state the text path leaves.
PlanOutcome run_plan(Context& cx, const LinePlan& plan);

// Value of a pre-scanned expression; false when it fails (the error is not
// reported).
bool evaluate_prescanned(Context& cx, const PrescannedExpression& e, float& out);

}  // namespace torva
