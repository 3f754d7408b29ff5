/*
 * Writes each placed path art, in placed order, as a JSON object. Each object joins its source
 * element's name, id and subpath number with the art's flags, segments, tags and dictionary, and
 * the drawing's notices are added under leftAlone.
 */
#include "platform/host/svg/document_json.h"

#include "platform/host/svg/xml_attribute.h"

#include <libxml/tree.h>
#include <nlohmann/json.hpp>

namespace standin::svg
{
using standin_api::DocPoint;
using standin_api::DocSegment;

std::string documentJson(const Drawing& drawing)
{
    // Each point becomes a two-number array [x, y].
    auto point = [](const DocPoint& p) { return nlohmann::json::array({p.x, p.y}); };
    nlohmann::json paths = nlohmann::json::array();
    for (const Drawing::Placed& p : drawing.placed())
    {
        const xmlNode* node = drawing.shapes()[p.shape].node;
        nlohmann::json segments = nlohmann::json::array();
        for (const DocSegment& s : p.art->segments)
        {
            segments.push_back(
                {{"anchor", point(s.p)}, {"in", point(s.in)}, {"out", point(s.out)}, {"corner", s.corner}});
        }
        nlohmann::json tags = nlohmann::json::object();
        for (const auto& [name, tag] : p.art->tags)
        {
            tags[name] = {{"type", tag.type}, {"value", tag.value}};
        }
        // An empty id, as attribute returns when the element has none, is written as JSON null
        // instead of "".
        const std::string id = attribute(node, "id");
        paths.push_back({{"element", reinterpret_cast<const char*>(node->name)},
                         {"id", id.empty() ? nlohmann::json() : nlohmann::json(id)},
                         {"subpath", p.subpath},
                         {"selected", p.art->selected},
                         {"treated", Drawing::treated(p)},
                         {"closed", p.art->closed},
                         {"segments", segments},
                         {"tags", tags},
                         {"dictionary", p.art->dictionary}});
    }
    // dump(1) indents each level by one space, and a newline ends the text.
    return nlohmann::json{{"paths", paths}, {"leftAlone", drawing.notices()}}.dump(1) + "\n";
}
} // namespace standin::svg
