// A command run for the reply at the closing prompt.
#pragma once

#include <string>

namespace korv {

// Runs the command line through the system's command processor and waits for it; its result
// is ignored.
void runCommand(const std::string& command);

}  // namespace korv
