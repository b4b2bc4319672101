// Without host commands (web_pty_command.cpp) there is no terminal of one to
// show: the view keeps its size and shows nothing.
#include "host/host_terminal_view.h"

namespace torva {

HostTerminalView::HostTerminalView(TextScreen& text, std::function<void()> bell)
    : text_(text), bell_(std::move(bell)), cols_(text.width()), default_attr_(0x07) {}

HostTerminalView::~HostTerminalView() = default;

void HostTerminalView::show(std::string_view) {}

std::string HostTerminalView::bytes_of(Key) { return ""; }

}  // namespace torva
