/*
 * Runs work in child processes: a pid already gone, a count of open descriptors, and a function
 * run as another user, with the result reported through the exit code.
 */
#include "tests/support/processes.h"

#include <cerrno>
#include <filesystem>
#include <grp.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
// The child's exit codes.
constexpr int kSucceeded = 0;
constexpr int kFailed = 1;
// A separate code lets the parent tell a failed switch of identity from work that returned false.
constexpr int kImpossible = 2;

int waitFor(pid_t child)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return status;
}
} // namespace

pid_t goneProcess()
{
    const pid_t child = ::fork();
    if (child < 0)
    {
        throw std::runtime_error("cannot start a process");
    }
    if (child == 0)
    {
        ::_exit(0);
    }
    waitFor(child);
    // The child is reaped before its pid is returned, so no process has that pid until the system
    // reuses it.
    return child;
}

int openDescriptors()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        (void)entry;
        ++count;
    }
    // Less the one the listing itself held.
    return count - 1;
}

AsOtherUser runAsOtherUser(const std::function<bool()>& work)
{
    if (::geteuid() != 0)
    {
        return AsOtherUser::impossible;
    }
    const pid_t child = ::fork();
    if (child < 0)
    {
        throw std::runtime_error("cannot start a process");
    }
    if (child == 0)
    {
        // Groups first, then the group id, then the user id: once the user is no longer root, the
        // group could no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGroup, kOtherGroup, kOtherGroup) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
        {
            ::_exit(kImpossible);
        }
        ::_exit(work() ? kSucceeded : kFailed);
    }
    const int status = waitFor(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kImpossible)
    {
        return AsOtherUser::impossible;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == kSucceeded ? AsOtherUser::succeeded
                                                                  : AsOtherUser::failed;
}
} // namespace testsupport
