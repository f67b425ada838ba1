// A call that could wait for ever (an open of a pipe, a read of a device)
// run in a child process under a time limit: a wait shows as a failure of
// the test instead of holding the test run.
#pragma once

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace suite::test {

// Whether check() returns true in a child process within seconds (a child
// still blocked or reading then is ended by the alarm).
inline bool PassesWithin(unsigned seconds, const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(seconds);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace suite::test
