// A loopback port that nothing listens on, for requests that must fail to connect without leaving
// the machine or asking a name server.
#pragma once

namespace testsupport
{
// A port of 127.0.0.1 that was free a moment ago: connecting to it is refused.
int closedLoopbackPort();
} // namespace testsupport
