// Running a line from its pre-scanned form.
#pragma once
#include "lang/prescan.h"

namespace torva {
struct Context;

enum class PlanOutcome {
  kDone,  // carried out; the line does not poll the keyboard
  kPoll,  // carried out; the executor's keyboard poll follows
  kText,  // nothing changed: the line must run from its text
};

// Carries out the plan, or changes nothing and says kText at the first sign
// that the text path would report an error or raise a fault.
PlanOutcome run_plan(Context& cx, const LinePlan& plan);

// Value of a pre-scanned expression; false when the text path must decide.
// Faults propagate.
bool evaluate_prescanned(Context& cx, const PrescannedExpression& e, float& out);

}  // namespace torva
