#include "base/helpers.h"

#include "platform/core/host_app.h"

double constrainAngle()
{
    double value = 0.0;
    auto* prefs = hdi::core::HostApp::instance()->preferences();
    if (prefs->getReal("", "constrain/angle", value))
    {
        return value;
    }
    return 0.0;
}
