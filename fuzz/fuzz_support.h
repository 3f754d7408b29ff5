// What every harness shares: a scratch folder and a stand-in host for the whole run, a way to stop
// on a broken property, and a listing of a folder that shows any change made in it.
#pragma once

#include "platform/host/host.h"

#include <filesystem>
#include <map>
#include <string>

namespace fuzzsupport
{
// A folder of the run's own, removed when the run ends.
const std::filesystem::path& scratch();
// A stand-in host, attached to the framework for the whole run.
standin::Host& host();
// A property broke: says which and aborts, so libFuzzer keeps the input.
[[noreturn]] void fail(const std::string& what);
// Every entry under the folder by relative path: its kind and, for a file, its bytes (and, when
// asked, its number of hard links); links are listed, never followed.
std::map<std::string, std::string> listing(const std::filesystem::path& folder, bool linkCounts = false);
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
} // namespace fuzzsupport
