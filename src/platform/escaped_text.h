// Text from a file or the command line made safe to show on a terminal: every
// byte that is not printable ASCII is written as an escape (a tab "\t", a NUL
// "\0", ESC "\x1b"), so no input can move the cursor, change the title or
// colours, or cut a message short.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string EscapedText(std::string_view text);

}  // namespace platform
