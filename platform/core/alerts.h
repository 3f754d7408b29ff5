// Modal alerts of the framework.
#pragma once

#include <string>

namespace hdi::core
{
// A modal alert with the message and one OK button; returns once the user has closed it. Does
// nothing when no host is attached.
void showAlert(const std::string& message);
} // namespace hdi::core
