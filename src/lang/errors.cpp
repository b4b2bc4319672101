/*
 * Expands the shared error list into one constant table, which both lookups search by number,
 * front to back.
 */
#include "lang/errors.h"

#include "pc/cp866.h"

namespace torva {

namespace {

struct ErrorEntry {
  int number;
  std::string_view text;
  ErrorKind kind;
};

constexpr ErrorEntry kErrors[] = {
#define TORVA_ERROR_ENTRY(name, number, text, kind) {number, text, ErrorKind::kind},
    TORVA_ERRORS(TORVA_ERROR_ENTRY)
#undef TORVA_ERROR_ENTRY
};

const ErrorEntry* find(int number) {
  for (const ErrorEntry& e : kErrors)
    if (e.number == number) return &e;
  return nullptr;
}

}  // namespace

std::string error_text(int number) {
  const ErrorEntry* e = find(number);
  // Number 0 has no entry, so it gives an empty text, and report_error then returns without
  // throwing.
  return e ? ru(e->text) : std::string();
}

ErrorKind error_kind(int number) {
  const ErrorEntry* e = find(number);
  return e ? e->kind : ErrorKind::kSyntax;
}

}  // namespace torva
