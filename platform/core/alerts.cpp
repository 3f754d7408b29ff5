/*
 * Shows a modal alert through the attached host app, and does nothing when none is attached.
 */
#include "platform/core/alerts.h"

#include "platform/core/host_link.h"

namespace hdi::core
{
void showAlert(const std::string& message)
{
    if (auto* app = hostlink::app(); app != nullptr)
    {
        app->showAlert(message);
    }
}
} // namespace hdi::core
