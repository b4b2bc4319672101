// Glyphs drawn by rule for the code page 866 characters a console font lacks.
#pragma once
#include <cstdint>

namespace torva::font_rules {

bool is_blank(const uint8_t* rows);
// Characters whose glyph is empty on purpose (NUL, space, no-break space).
bool blank_by_design(char32_t cp);
// Draws the 16 rows of cp; never leaves a glyph blank that should not be.
void draw(char32_t cp, uint8_t* rows);

}  // namespace torva::font_rules
