#pragma once

#include <string>

#include "platform/core/text_out.h"

namespace suntan {

// Sends the runtime's log to the browser's console from now on: lines to
// console.log, warnings to console.warn and errors to console.error.
void SendLogToConsole();

// A writer whose every line goes to console.error: for what the game prints
// as errors (a content error, a trace that cannot be written).
TextOut& ConsoleErrorStream();
// The first lines written to ConsoleErrorStream, one a line: what the page
// shows when the game cannot start.
std::string ConsoleErrorLines();

}  // namespace suntan
