// Work run on threads of its own beside the calling thread. The work must
// touch nothing the calling thread uses meanwhile. Work that fails (out of
// memory, no thread to be had) leaves its result unmade: whoever needs it
// makes it then.
#pragma once

#include <functional>
#include <vector>

// Runs work on another thread while here runs on this one; returns when both
// have finished.
void RunBeside(const std::function<void()>& work, const std::function<void()>& here);

// Runs every piece of work at once, each on a thread of its own (the last on
// this thread); returns when all have finished.
void RunTogether(const std::vector<std::function<void()>>& work);
