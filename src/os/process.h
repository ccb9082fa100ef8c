// Process-wide settings made once, before the run starts.
#pragma once

namespace kelmor {

// Descriptors 0-2 closed by the parent would be reused by the files the run opens, so that the
// report could go to the console or the replies come from the spectrum: they are parked on
// /dev/null. Nothing to do on Windows.
void openStandardDescriptors();

// Signals that would end the run halfway through a write: SIGPIPE (the console's reader went
// away, as with `kelmor | head`, or a report written into a pipe without reader) and SIGXFSZ (a
// file size limit). Ignored for the whole run, the failed write is seen instead: the console is
// then left alone and the run goes on, and the report is "Failed to write file" with status 1.
// Nothing to do where these signals do not exist (Windows).
void ignoreWriteSignals();

}  // namespace kelmor
