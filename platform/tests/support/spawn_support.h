// What the tests' posix_spawn starts share (run_to_end.h, spawned_process.h):
// the attributes of a program started as from a shell, and the argument and
// environment arrays the call takes.
#pragma once

#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>

namespace suite::test {

// No signal blocked or ignored in the program (the test's threads may block
// some, and SIGPIPE is ignored while input is fed), which it would inherit
// otherwise.
class ShellSpawnAttributes {
public:
    ShellSpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~ShellSpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    ShellSpawnAttributes(const ShellSpawnAttributes&) = delete;
    ShellSpawnAttributes& operator=(const ShellSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// The words as the null-ended array of pointers posix_spawn takes; valid
// while the words are.
inline std::vector<char*> SpawnPointers(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace suite::test
