// The command table: the 340-character keyword string, lookup and dispatch.
#pragma once
#include <string_view>

namespace torva {
struct Context;

// 85 entries of four letters in slot order.
extern const char kKeywords[341];

// Slot 1..85 of a command word (its first four characters, ASCII letters
// lower-cased), or 0 when it is missing or misaligned.
int lookup_command(std::string_view line);

// Dispatches the line buffer; error 29 at column 1 for an unknown word.
void execute_command(Context& cx);
}  // namespace torva
