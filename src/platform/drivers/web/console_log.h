#pragma once

namespace suntan {

// Sends the runtime's log to the browser's console from now on: lines to
// console.log, warnings to console.warn and errors to console.error.
void SendLogToConsole();

}  // namespace suntan
