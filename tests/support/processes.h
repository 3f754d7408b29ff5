// What tests of files left behind need of processes: one that no longer runs, the descriptors
// this one holds, and a piece of work done as another user.
#pragma once

#include <functional>
#include <sys/types.h>

namespace testsupport
{
// The id of a process that has ended and been waited for.
pid_t goneProcess();

// How many descriptors this process holds open.
int openDescriptors();

// The user and group an unprivileged child takes.
inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

enum class AsOtherUser
{
    succeeded,
    failed,
    // The process may not take another user's identity (not the superuser, or a user namespace
    // that does not map that user): the test cannot run here.
    impossible,
};

// Runs work in a child process that has taken kOtherUser and kOtherGroup (and no other group).
AsOtherUser runAsOtherUser(const std::function<bool()>& work);
} // namespace testsupport
