// A loopback port that nothing listens on, for requests that must fail to connect without leaving
// the machine or asking a name server.
#pragma once

namespace testsupport
{
// A port of 127.0.0.1 that was free a moment ago: connecting to it is refused. Throws
// std::system_error when the system gives no port, so the test fails instead of using port 0.
int closedLoopbackPort();
} // namespace testsupport
