// The window's close button: torva ends as `exit` ends it, but a changed
// program is not given up unasked.
#pragma once

namespace torva {
struct Context;

// Asks on the bottom row of the shown screen whether a changed program is
// to be saved (F2, through the save dialog), dropped (F10) or kept with
// torva running on (Esc, the screen as it was). An unchanged program ends
// at once.
void answer_close_request(Context& cx);

// Makes the machine answer close requests with answer_close_request.
void install_close_handler(Context& cx);

}  // namespace torva
