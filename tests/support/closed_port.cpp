#include "tests/support/closed_port.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace testsupport
{
namespace
{
[[noreturn]] void fail(const char* call, int fd)
{
    const int error = errno;
    if (fd >= 0)
    {
        close(fd);
    }
    throw std::system_error(error, std::generic_category(), std::string("closedLoopbackPort: ") + call);
}
} // namespace

int closedLoopbackPort()
{
    // The kernel picks a free port; closing the socket unbound leaves nothing listening there.
    // Each call is checked: a port of 0 would send the request to the address's own port.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
    {
        fail("socket", fd);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        fail("bind", fd);
    }
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    {
        fail("getsockname", fd);
    }
    close(fd);
    if (addr.sin_port == 0)
    {
        errno = EADDRNOTAVAIL;
        fail("getsockname gave port 0", -1);
    }
    return ntohs(addr.sin_port);
}
} // namespace testsupport
