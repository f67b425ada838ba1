// Things whose end takes long (scratch folders full of files, a few hundred
// pictures) ended on a thread of their own, so that a window closing does not
// wait for them.
#pragma once

#include <functional>

namespace platform {

// Runs disposal on the disposal thread, after the disposals given before it;
// what it holds (captured by value) ends there too. The thread runs while
// there are disposals to run and ends soon after the last; the program's end
// waits for it. Without a thread to be had, disposal runs here. Any
// thread's call.
void DisposeBeside(std::function<void()> disposal);

// Waits until every disposal given so far has run.
void WaitForDisposals();

} // namespace platform
