// One line of error text on standard error that never holds the program up: a pipe nobody
// reads, a terminal scrolled to a stop or a broken descriptor loses the line instead.
#pragma once

#include <string_view>

namespace vorlendaze::platform::posix {

// Writes "<program>: <message>\n" to descriptor 2 when it takes the line now; a line longer
// than a pipe takes at once (4096 bytes) is cut to that.
void WriteErrorLine(std::string_view message);

}  // namespace vorlendaze::platform::posix
