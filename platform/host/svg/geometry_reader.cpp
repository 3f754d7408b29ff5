// The one unit that includes SVG++: its templates take long to compile, so nothing else sees them.
#include "platform/host/svg/geometry_reader.h"

#include <libxml/tree.h>
// SVG++'s adapter expects libxml2's headers first.
#include <svgpp/document_traversal.hpp>
#include <svgpp/policy/xml/libxml2.hpp>

#include <boost/mpl/set.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace standin::svg
{
namespace
{
using DocPoint = ReadPoint;
using DocSegment = ReadAnchor;

// Equal but for the rounding of an arc drawn back to its start (a circle's last quarter).
bool closeTo(const DocPoint& a, const DocPoint& b)
{
    const double scale = std::max({1.0, std::fabs(a.x), std::fabs(a.y)});
    return std::fabs(a.x - b.x) <= 1e-9 * scale && std::fabs(a.y - b.y) <= 1e-9 * scale;
}

// An anchor is smooth when both handles stand out of it on one line, on opposite sides.
bool isSmooth(const DocSegment& s)
{
    const double ix = s.p.x - s.in.x;
    const double iy = s.p.y - s.in.y;
    const double ox = s.out.x - s.p.x;
    const double oy = s.out.y - s.p.y;
    const double inLength = std::hypot(ix, iy);
    const double outLength = std::hypot(ox, oy);
    if (inLength == 0.0 || outLength == 0.0)
    {
        return false;
    }
    return std::fabs(ix * oy - iy * ox) <= 1e-9 * inLength * outLength && ix * ox + iy * oy > 0.0;
}

// Every context of the walk: the map to the document so far and whether the subtree is drawn art.
class BaseContext
{
public:
    explicit BaseContext(GeometryRead& result) : result_(&result) {}
    BaseContext(const BaseContext& parent, xmlNode*)
        : result_(parent.result_), toDocument_(parent.toDocument_), skip_(parent.skip_)
    {
    }

    void on_exit_element() {}

    void transform_matrix(const boost::array<double, 6>& m)
    {
        toDocument_ = toDocument_ * Matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
    }

protected:
    GeometryRead* result_;
    Matrix toDocument_;
    bool skip_ = false;
};

// A nested svg element opens a viewport of its own; its content is left as it is.
class NestedViewportContext : public BaseContext
{
public:
    NestedViewportContext(const BaseContext& parent, xmlNode* node) : BaseContext(parent, node)
    {
        if (!skip_)
        {
            result_->skipped.push_back(node);
        }
        skip_ = true;
    }
};

// A path or basic shape: collects its subpaths as anchors with handles.
class ShapeContext : public BaseContext
{
public:
    ShapeContext(const BaseContext& parent, xmlNode* node) : BaseContext(parent, node), node_(node) {}

    void path_move_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        finishSubpath();
        start_ = DocPoint{x, y};
        beginSubpath();
    }

    void path_line_to(double x, double y, svgpp::tag::coordinate::absolute)
    {
        ensureSubpath();
        const DocPoint p{x, y};
        current_.anchors.push_back(DocSegment{p, p, p, true});
    }

    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        ensureSubpath();
        current_.anchors.back().out = DocPoint{x1, y1};
        const DocPoint p{x, y};
        current_.anchors.push_back(DocSegment{p, DocPoint{x2, y2}, p, true});
    }

    void path_close_subpath()
    {
        if (!open_)
        {
            return;
        }
        current_.closed = true;
        // A closing side drawn out to the start point ends on the first anchor: one anchor, not two.
        auto& s = current_.anchors;
        if (s.size() > 1 && closeTo(s.back().p, s.front().p))
        {
            s.front().in = s.back().in;
            s.pop_back();
        }
        finishSubpath();
    }

    void path_exit() { finishSubpath(); }

    void on_exit_element()
    {
        finishSubpath();
        if (!skip_)
        {
            result_->shapes.push_back(ShapeGeometry{node_, toDocument_, std::move(subpaths_)});
        }
    }

private:
    void beginSubpath()
    {
        current_ = ReadSubpath{};
        current_.anchors.push_back(DocSegment{start_, start_, start_, true});
        open_ = true;
    }

    // After a close, drawing goes on from the closed subpath's start.
    void ensureSubpath()
    {
        if (!open_)
        {
            beginSubpath();
        }
    }

    void finishSubpath()
    {
        if (!open_)
        {
            return;
        }
        for (DocSegment& s : current_.anchors)
        {
            s.corner = !isSmooth(s);
        }
        subpaths_.push_back(std::move(current_));
        current_ = ReadSubpath{};
        open_ = false;
    }

    xmlNode* node_;
    std::vector<ReadSubpath> subpaths_;
    ReadSubpath current_;
    DocPoint start_;
    bool open_ = false;
};

struct ChildContextFactories
{
    template <class ParentContext, class ElementTag, class Enable = void> struct apply
    {
        typedef svgpp::factory::context::on_stack_with_xml_element<BaseContext> type;
    };
};

template <class ParentContext, class ElementTag>
struct ChildContextFactories::apply<
    ParentContext, ElementTag,
    typename boost::enable_if<boost::mpl::has_key<svgpp::traits::shape_elements, ElementTag>>::type>
{
    typedef svgpp::factory::context::on_stack_with_xml_element<ShapeContext> type;
};

template <class ParentContext>
struct ChildContextFactories::apply<ParentContext, svgpp::tag::element::svg, void>
{
    typedef svgpp::factory::context::on_stack_with_xml_element<NestedViewportContext> type;
};

// Elements and attributes SVG++ does not know are another program's business: passed over. A shape
// without its geometry (a path without data) draws nothing, as SVG 2 has it.
template <class Context> struct LenientErrors : svgpp::policy::error::raise_exception<Context>
{
    template <class... Args> static bool unknown_element(const Args&...) { return true; }
    template <class... Args> static bool unknown_attribute(const Args&...) { return true; }
    template <class... Args> static bool required_attribute_not_found(const Args&...) { return true; }
};
} // namespace
} // namespace standin::svg

namespace svgpp::policy::error
{
template <>
struct default_policy<standin::svg::BaseContext> : standin::svg::LenientErrors<standin::svg::BaseContext>
{
};
template <>
struct default_policy<standin::svg::ShapeContext> : standin::svg::LenientErrors<standin::svg::ShapeContext>
{
};
template <>
struct default_policy<standin::svg::NestedViewportContext>
    : standin::svg::LenientErrors<standin::svg::NestedViewportContext>
{
};
} // namespace svgpp::policy::error

namespace standin::svg
{
namespace
{
// One line of at most a hundred characters (a message may quote a whole path's data).
std::string shortened(std::string text)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > 100)
    {
        text.resize(97);
        text += "...";
    }
    return text;
}

typedef boost::mpl::set<svgpp::tag::element::svg, svgpp::tag::element::g, svgpp::tag::element::a,
                        svgpp::tag::element::circle, svgpp::tag::element::ellipse, svgpp::tag::element::line,
                        svgpp::tag::element::path, svgpp::tag::element::polygon,
                        svgpp::tag::element::polyline, svgpp::tag::element::rect>::type ProcessedElements;

typedef boost::mpl::insert<svgpp::traits::shapes_attributes_by_element,
                           svgpp::tag::attribute::transform>::type ProcessedAttributes;

typedef svgpp::document_traversal<
    svgpp::processed_elements<ProcessedElements>, svgpp::processed_attributes<ProcessedAttributes>,
    svgpp::context_factories<ChildContextFactories>, svgpp::path_policy<svgpp::policy::path::minimal>,
    svgpp::basic_shapes_policy<svgpp::policy::basic_shapes::all_to_path>>
    Traversal;
} // namespace

GeometryRead readGeometry(xmlNode* root)
{
    GeometryRead result;
    BaseContext context(result);
    try
    {
        Traversal::load_document(root, context);
    }
    catch (const svgpp::exception_base& e)
    {
        result.shapes.clear();
        result.error = shortened(e.what());
        typedef boost::error_info<svgpp::tag::error_info::xml_element, xmlNode*> ElementInfo;
        if (xmlNode* const* node = boost::get_error_info<ElementInfo>(e))
        {
            result.errorNode = *node;
        }
    }
    catch (const std::exception& e)
    {
        result.shapes.clear();
        result.error = shortened(e.what());
    }
    return result;
}
} // namespace standin::svg
