/*
 * Registers the plug-in's pictures with the host's UI suite once per attachment; the attachment is
 * recorded only after the suite is found, so a call without the suite lets a later call retry.
 */
#include "platform/core/pictures.h"

#include "platform/core/hooks.h"
#include "platform/core/host_link.h"

#include <string>

namespace hdi::core
{
void registerPluginPictures()
{
    static uint64_t registeredFor = 0;
    const uint64_t current = hostlink::attachment();
    if (current == registeredFor)
    {
        return;
    }
    auto* ui = hostlink::suite<standin_api::UISuite>(standin_api::kUISuite, standin_api::kUISuiteVersion);
    if (ui == nullptr)
    {
        return;
    }
    registeredFor = current;
    for (const PictureResource& picture : pluginPictures())
    {
        ui->addPicture(picture.id, picture.format,
                       std::string(reinterpret_cast<const char*>(picture.bytes), picture.size));
    }
}
} // namespace hdi::core
