// The one unit that includes SVG++: its templates take long to compile, so nothing else sees them.
#include "platform/host/svg/geometry_reader.h"

#include "platform/host/svg/closing.h"
#include "platform/host/svg/conditions.h"

#include <libxml/tree.h>
// Before any of SVG++'s parsers is instantiated; SVG++'s adapter expects libxml2's headers first.
#include "platform/host/svg/exact_real.h"
#include <svgpp/document_traversal.hpp>
#include <svgpp/policy/xml/libxml2.hpp>

#include <boost/mpl/fold.hpp>
#include <boost/mpl/set.hpp>
#include <boost/mpl/vector.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>
#include <utility>

namespace standin::svg
{
namespace
{
using DocPoint = ReadPoint;
using DocSegment = ReadAnchor;

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";

// Equal but for the rounding of a side drawn back to its start in relative steps. The path-data
// writer asks the same question, so that what it writes reads back with the same anchors.
bool closeTo(const DocPoint& a, const DocPoint& b)
{
    return closesOnStart(a.x, a.y, b.x, b.y);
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

// One line of at most `limit` characters (a message may quote a whole path's data).
std::string shortened(std::string text, size_t limit = 100)
{
    std::replace(text.begin(), text.end(), '\n', ' ');
    if (text.size() > limit)
    {
        text.resize(limit - 3);
        text += "...";
    }
    return text;
}

bool isSvgElement(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE && node->ns != nullptr &&
           xmlStrEqual(node->ns->href, reinterpret_cast<const xmlChar*>(kSvgNamespace)) != 0;
}

bool isShapeElement(const xmlNode* node)
{
    static const char* const names[] = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
    return isSvgElement(node) &&
           std::any_of(std::begin(names), std::end(names),
                       [node](const char* name)
                       { return xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>(name)) != 0; });
}

// The shapes in an element's subtree, the element included.
size_t countShapes(const xmlNode* node)
{
    size_t count = isShapeElement(node) ? 1 : 0;
    for (const xmlNode* child = node->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE)
        {
            count += countShapes(child);
        }
    }
    return count;
}

// The text of all of an element's attributes: what bounds the geometry it can describe.
size_t attributeBytes(const xmlNode* node)
{
    size_t bytes = 0;
    for (const xmlAttr* a = node->properties; a != nullptr; a = a->next)
    {
        for (const xmlNode* text = a->children; text != nullptr; text = text->next)
        {
            bytes += text->content != nullptr ? std::strlen(reinterpret_cast<const char*>(text->content)) : 0;
        }
    }
    return bytes;
}

// Every context of the walk: the map to the document so far, whether the subtree is drawn art, and
// why its element cannot be read, if it cannot.
class BaseContext
{
public:
    // Lengths in user units; a percentage is one of the nearest viewport's size.
    typedef svgpp::factory::length::unitless<> LengthFactory;

    BaseContext(GeometryRead& result, const std::vector<std::string>& languages, xmlNode* root)
        : result_(&result), languages_(&languages), node_(root)
    {
    }
    BaseContext(const BaseContext& parent, xmlNode* node)
        : result_(parent.result_), languages_(parent.languages_), node_(node),
          toDocument_(parent.toDocument_), lengths_(parent.lengths_),
          skip_(parent.skip_ || (parent.choosing_ && node != parent.chosen_))
    {
    }

    const LengthFactory& lengthFactory() const { return lengths_; }

    // The root's own viewport places the drawing in a window, not its shapes in the document: its
    // values are passed over.
    template <class... Args> void set(const Args&...) {}

    void on_exit_element() { reportIfFailed(); }

    // Only an element that is drawn and could be read has its content read.
    bool readsContent() const { return !skip_ && error_.empty(); }

    // The first reason the element cannot be read; it is then left as it is, with its content.
    void fail(std::string reason) const
    {
        if (error_.empty())
        {
            error_ = std::move(reason);
        }
    }

    void reportIfFailed()
    {
        if (!skip_ && !error_.empty())
        {
            result_->left.push_back(LeftElement{node_, error_, result_->shapes.size()});
        }
    }

    void transform_matrix(const boost::array<double, 6>& m)
    {
        apply(Matrix{m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    void transform_translate(double tx, double ty) { apply(Matrix{1, 0, 0, 1, tx, ty}); }
    void transform_scale(double sx, double sy) { apply(Matrix{sx, 0, 0, sy, 0, 0}); }
    void transform_rotate(double degrees)
    {
        const double r = degrees * std::numbers::pi / 180.0;
        apply(Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0});
    }
    void transform_skew_x(double degrees)
    {
        if (rightAngle(degrees))
        {
            fail("its transform skews by a right angle");
            return;
        }
        apply(Matrix{1, 0, std::tan(degrees * std::numbers::pi / 180.0), 1, 0, 0});
    }
    void transform_skew_y(double degrees)
    {
        if (rightAngle(degrees))
        {
            fail("its transform skews by a right angle");
            return;
        }
        apply(Matrix{1, std::tan(degrees * std::numbers::pi / 180.0), 0, 1, 0, 0});
    }

protected:
    // A skew by 90 degrees (or 270...) stretches the plane without end: its tangent is infinite.
    static bool rightAngle(double degrees) { return std::fmod(std::fabs(degrees), 180.0) == 90.0; }

    void apply(const Matrix& m)
    {
        toDocument_ = toDocument_ * m;
        if (!toDocument_.isFinite())
        {
            fail("its transform is out of range");
        }
    }

    GeometryRead* result_;
    const std::vector<std::string>* languages_;
    xmlNode* node_;
    Matrix toDocument_;
    LengthFactory lengths_;
    bool skip_ = false;
    // A switch draws one child only: the others are skipped.
    bool choosing_ = false;
    const xmlNode* chosen_ = nullptr;
    mutable std::string error_;
};

// A nested svg element places its content in a viewport of its own: SVG++ turns its x, y, width,
// height, viewBox and preserveAspectRatio into a transform. Its clipping plays no part in squaring.
class NestedViewportContext : public BaseContext
{
public:
    NestedViewportContext(const BaseContext& parent, xmlNode* node) : BaseContext(parent, node) {}

    void set_viewport(double, double, double width, double height)
    {
        lengths_.set_viewport_size(width, height);
    }
    void set_viewbox_size(double width, double height) { lengths_.set_viewport_size(width, height); }
    // A viewport of no width or no height draws nothing.
    void disable_rendering() { fail("a viewport of no size"); }
};

// Definitions, symbols, clip paths, masks, patterns and markers are drawn only where they are used.
class DefinitionsContext : public BaseContext
{
public:
    DefinitionsContext(const BaseContext& parent, xmlNode* node) : BaseContext(parent, node)
    {
        if (!skip_)
        {
            result_->shapesInDefinitions += countShapes(node);
        }
        skip_ = true;
    }
};

// A switch draws the first child whose conditions hold, and none of the others.
class SwitchContext : public BaseContext
{
public:
    SwitchContext(const BaseContext& parent, xmlNode* node) : BaseContext(parent, node)
    {
        if (skip_)
        {
            return;
        }
        choosing_ = true;
        chosen_ = chosenChild(node, *languages_);
        for (const xmlNode* child = node->children; child != nullptr; child = child->next)
        {
            if (child != chosen_ && child->type == XML_ELEMENT_NODE)
            {
                result_->shapesNotChosen += countShapes(child);
            }
        }
    }
};

// A path or basic shape: collects its subpaths as anchors with handles.
class ShapeContext : public BaseContext
{
public:
    ShapeContext(const BaseContext& parent, xmlNode* node)
        : BaseContext(parent, node), anchorsLeft_(kSlack + attributeBytes(node))
    {
    }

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
        add(DocSegment{p, p, p, true});
    }

    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        ensureSubpath();
        if (!current_.anchors.empty())
        {
            current_.anchors.back().out = DocPoint{x1, y1};
        }
        const DocPoint p{x, y};
        add(DocSegment{p, DocPoint{x2, y2}, p, true});
    }

    // SVG's rules for arcs: one that ends where it starts is left out, one with a zero radius is a
    // straight line, radii too small to reach the end point are scaled up, negative ones count as
    // positive. The rest becomes at most four cubics, a quarter turn or less each.
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool largeArc, bool sweep, double x,
                                double y, svgpp::tag::coordinate::absolute tag)
    {
        const DocPoint from = currentPoint();
        if (from.x == x && from.y == y)
        {
            return;
        }
        rx = std::fabs(rx);
        ry = std::fabs(ry);
        if (rx == 0.0 || ry == 0.0)
        {
            path_line_to(x, y, tag);
            return;
        }
        const double phi = rotation * std::numbers::pi / 180.0;
        const double cosPhi = std::cos(phi);
        const double sinPhi = std::sin(phi);
        // SVG's conversion from end points to centre (its implementation notes), in ratios only: no
        // radius or distance is squared, so that none underflows however small.
        const double dx2 = from.x * 0.5 - x * 0.5;
        const double dy2 = from.y * 0.5 - y * 0.5;
        const double x1 = cosPhi * dx2 + sinPhi * dy2;
        const double y1 = -sinPhi * dx2 + cosPhi * dy2;
        // The half chord on the circle the ellipse becomes when its y is stretched by rx / ry: its
        // length and direction.
        const double ratio = rx / ry;
        const double chord = std::hypot(x1, y1 * ratio);
        const double ux = x1 / chord;
        const double uy = y1 * ratio / chord;
        double reach = chord / rx;
        if (!(reach <= 1.0))
        {
            rx = chord;
            ry = chord / ratio;
            reach = 1.0;
        }
        double rise = std::sqrt(std::max(0.0, (1.0 - reach) * (1.0 + reach)));
        if (largeArc == sweep)
        {
            rise = -rise;
        }
        const double cxs = rise * rx * uy;
        const double cys = -rise * ry * ux;
        const double cx = cxs * cosPhi - cys * sinPhi + (from.x * 0.5 + x * 0.5);
        const double cy = cxs * sinPhi + cys * cosPhi + (from.y * 0.5 + y * 0.5);
        double theta1 = std::atan2(reach * uy + rise * ux, reach * ux - rise * uy);
        double theta2 = std::atan2(-reach * uy + rise * ux, -reach * ux - rise * uy);
        if (sweep && theta2 < theta1)
        {
            theta2 += 2 * std::numbers::pi;
        }
        else if (!sweep && theta2 > theta1)
        {
            theta2 -= 2 * std::numbers::pi;
        }
        const double span = theta2 - theta1;
        if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) || !std::isfinite(ry) ||
            !std::isfinite(span) || std::fabs(span) > 2 * std::numbers::pi)
        {
            fail("an arc out of range");
            return;
        }
        // The point of the ellipse at angle t, and its derivative.
        auto at = [&](double t)
        {
            return DocPoint{cx + rx * cosPhi * std::cos(t) - ry * sinPhi * std::sin(t),
                            cy + rx * sinPhi * std::cos(t) + ry * cosPhi * std::sin(t)};
        };
        auto tangent = [&](double t)
        {
            return DocPoint{-rx * cosPhi * std::sin(t) - ry * sinPhi * std::cos(t),
                            -rx * sinPhi * std::sin(t) + ry * cosPhi * std::cos(t)};
        };
        const int pieces =
            std::clamp(static_cast<int>(std::ceil(std::fabs(span) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
        const double step = span / pieces;
        const double alpha = 4.0 / 3.0 * std::tan(step / 4);
        DocPoint p0 = from;
        for (int i = 1; i <= pieces; ++i)
        {
            const double t0 = theta1 + step * (i - 1);
            const double t1 = i == pieces ? theta2 : theta1 + step * i;
            // The last piece ends on the end point itself, not on its rounding.
            const DocPoint p3 = i == pieces ? DocPoint{x, y} : at(t1);
            const DocPoint d0 = tangent(t0);
            const DocPoint d1 = tangent(t1);
            path_cubic_bezier_to(p0.x + alpha * d0.x, p0.y + alpha * d0.y, p3.x - alpha * d1.x,
                                 p3.y - alpha * d1.y, p3.x, p3.y, tag);
            p0 = p3;
        }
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
        if (skip_)
        {
            return;
        }
        if (!error_.empty())
        {
            reportIfFailed();
            return;
        }
        result_->shapes.push_back(ShapeGeometry{node_, toDocument_, std::move(subpaths_)});
    }

private:
    // Anchors an element may make beyond one for each byte of its attributes: a rounded rectangle
    // or a circle makes a few from a handful of bytes; path data takes two bytes or more for each.
    static constexpr size_t kSlack = 32;

    DocPoint currentPoint() const
    {
        return open_ && !current_.anchors.empty() ? current_.anchors.back().p : start_;
    }

    // No data makes more anchors than its text could describe: past that the element is in error
    // and reading it stops, so that memory stays within a small multiple of the file's size.
    void add(const DocSegment& s)
    {
        if (!error_.empty())
        {
            return;
        }
        if (anchorsLeft_ == 0)
        {
            fail("more anchors than its data describes");
            current_ = ReadSubpath{};
            subpaths_.clear();
            return;
        }
        --anchorsLeft_;
        current_.anchors.push_back(s);
    }

    void beginSubpath()
    {
        current_ = ReadSubpath{};
        add(DocSegment{start_, start_, start_, true});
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
        open_ = false;
        if (!error_.empty())
        {
            return;
        }
        for (DocSegment& s : current_.anchors)
        {
            s.corner = !isSmooth(s);
        }
        subpaths_.push_back(std::move(current_));
        current_ = ReadSubpath{};
    }

    std::vector<ReadSubpath> subpaths_;
    ReadSubpath current_;
    DocPoint start_;
    bool open_ = false;
    size_t anchorsLeft_;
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

template <class ParentContext>
struct ChildContextFactories::apply<ParentContext, svgpp::tag::element::switch_, void>
{
    typedef svgpp::factory::context::on_stack_with_xml_element<SwitchContext> type;
};

typedef boost::mpl::set<svgpp::tag::element::defs, svgpp::tag::element::symbol, svgpp::tag::element::clipPath,
                        svgpp::tag::element::mask, svgpp::tag::element::pattern,
                        svgpp::tag::element::marker>::type DefinitionElements;

template <class ParentContext, class ElementTag>
struct ChildContextFactories::apply<
    ParentContext, ElementTag,
    typename boost::enable_if<boost::mpl::has_key<DefinitionElements, ElementTag>>::type>
{
    typedef svgpp::factory::context::on_stack_with_xml_element<DefinitionsContext> type;
};

// Content is read only under elements that are drawn and could be read.
struct TraversalControl
{
    static bool proceed_to_element_content(const BaseContext& context) { return context.readsContent(); }
    static bool proceed_to_next_child(const BaseContext&) { return true; }
    template <class XMLElement> static bool process_child(const BaseContext&, const XMLElement&)
    {
        return true;
    }
};

// Elements and attributes SVG++ does not know are another program's business: passed over, and so is
// an attribute of SVG's on an element that does not take it, as SVG ignores it. A shape
// without its geometry (a path without data) draws nothing, as SVG 2 has it. A value that cannot be
// read puts its element in error: that element is left as it is, and the rest is read.
template <class Context> struct LenientErrors : svgpp::policy::error::raise_exception<Context>
{
    template <class... Args> static bool unknown_element(const Args&...) { return true; }
    template <class... Args> static bool unknown_attribute(const Args&...) { return true; }
    template <class... Args> static bool unexpected_attribute(const Args&...) { return true; }
    template <class... Args> static bool required_attribute_not_found(const Args&...) { return true; }

    template <class AttributeTag, class Value>
    static bool parse_failed(const Context& context, AttributeTag, const Value& value)
    {
        if constexpr (std::is_same_v<Context, BaseContext> &&
                      boost::mpl::has_key<svgpp::traits::viewport_attributes, AttributeTag>::value)
        {
            return true;
        }
        context.fail(std::string("its ") + svgpp::attribute_name<char>::get<AttributeTag>() +
                     " cannot be read: \"" +
                     shortened(std::string(boost::begin(value), boost::end(value)), 60) + "\"");
        return true;
    }

    template <class AttributeTag> static bool negative_value(const Context& context, AttributeTag)
    {
        context.fail(std::string("a negative ") + svgpp::attribute_name<char>::get<AttributeTag>());
        return true;
    }
};

// The path events SVG++ hands over: absolute moves, lines, cubics and arcs (arcs are turned into
// cubics here, where SVG's rules for them are kept).
struct PathPolicy
{
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    static const bool arc_as_cubic_bezier = false;
};

// Each transform of a list arrives on its own, so that one that cannot be drawn is seen as such.
struct TransformPolicy
{
    static const bool join_transforms = false;
    static const bool no_rotate_about_point = true;
    static const bool no_shorthands = true;
    static const bool only_matrix_transform = false;
};

// A root in no namespace: while it is read, its elements in no namespace are SVG's.
class NoNamespaceAsSvg
{
public:
    explicit NoNamespaceAsSvg(xmlNode* root)
    {
        if (root->ns != nullptr)
        {
            return;
        }
        ns_.type = XML_NAMESPACE_DECL;
        ns_.href = reinterpret_cast<const xmlChar*>(kSvgNamespace);
        lend(root);
    }
    ~NoNamespaceAsSvg()
    {
        for (xmlNode* node : lent_)
        {
            node->ns = nullptr;
        }
    }
    NoNamespaceAsSvg(const NoNamespaceAsSvg&) = delete;
    NoNamespaceAsSvg& operator=(const NoNamespaceAsSvg&) = delete;

private:
    void lend(xmlNode* node)
    {
        if (node->ns == nullptr)
        {
            node->ns = &ns_;
            lent_.push_back(node);
        }
        for (xmlNode* child = node->children; child != nullptr; child = child->next)
        {
            if (child->type == XML_ELEMENT_NODE)
            {
                lend(child);
            }
        }
    }

    xmlNs ns_{};
    std::vector<xmlNode*> lent_;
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
template <>
struct default_policy<standin::svg::DefinitionsContext>
    : standin::svg::LenientErrors<standin::svg::DefinitionsContext>
{
};
template <>
struct default_policy<standin::svg::SwitchContext> : standin::svg::LenientErrors<standin::svg::SwitchContext>
{
};
} // namespace svgpp::policy::error

namespace svgpp::policy::length
{
template <class Context> struct OwnLengths
{
    typedef const standin::svg::BaseContext::LengthFactory length_factory_type;
    static length_factory_type& length_factory(const Context& context) { return context.lengthFactory(); }
};
template <> struct default_policy<standin::svg::BaseContext> : OwnLengths<standin::svg::BaseContext>
{
};
template <> struct default_policy<standin::svg::ShapeContext> : OwnLengths<standin::svg::ShapeContext>
{
};
template <>
struct default_policy<standin::svg::NestedViewportContext> : OwnLengths<standin::svg::NestedViewportContext>
{
};
template <>
struct default_policy<standin::svg::DefinitionsContext> : OwnLengths<standin::svg::DefinitionsContext>
{
};
template <> struct default_policy<standin::svg::SwitchContext> : OwnLengths<standin::svg::SwitchContext>
{
};
} // namespace svgpp::policy::length

namespace svgpp::policy::viewport
{
template <> struct by_context<standin::svg::NestedViewportContext>
{
    typedef as_transform type;
};
} // namespace svgpp::policy::viewport

namespace standin::svg
{
namespace
{
typedef boost::mpl::set<svgpp::tag::element::svg, svgpp::tag::element::g, svgpp::tag::element::a,
                        svgpp::tag::element::switch_, svgpp::tag::element::defs, svgpp::tag::element::symbol,
                        svgpp::tag::element::clipPath, svgpp::tag::element::mask,
                        svgpp::tag::element::pattern, svgpp::tag::element::marker,
                        svgpp::tag::element::circle, svgpp::tag::element::ellipse, svgpp::tag::element::line,
                        svgpp::tag::element::path, svgpp::tag::element::polygon,
                        svgpp::tag::element::polyline, svgpp::tag::element::rect>::type ProcessedElements;

template <class Attribute> using OnSvg = boost::mpl::pair<svgpp::tag::element::svg, Attribute>;
typedef boost::mpl::fold<
    boost::mpl::vector<OnSvg<svgpp::tag::attribute::x>, OnSvg<svgpp::tag::attribute::y>,
                       OnSvg<svgpp::tag::attribute::width>, OnSvg<svgpp::tag::attribute::height>,
                       OnSvg<svgpp::tag::attribute::viewBox>,
                       OnSvg<svgpp::tag::attribute::preserveAspectRatio>>,
    boost::mpl::insert<svgpp::traits::shapes_attributes_by_element, svgpp::tag::attribute::transform>::type,
    boost::mpl::insert<boost::mpl::_1, boost::mpl::_2>>::type ProcessedAttributes;

typedef svgpp::document_traversal<
    svgpp::processed_elements<ProcessedElements>, svgpp::processed_attributes<ProcessedAttributes>,
    svgpp::context_factories<ChildContextFactories>, svgpp::path_policy<PathPolicy>,
    svgpp::transform_policy<TransformPolicy>, svgpp::document_traversal_control_policy<TraversalControl>,
    svgpp::basic_shapes_policy<svgpp::policy::basic_shapes::all_to_path>>
    Traversal;
} // namespace

GeometryRead readGeometry(xmlNode* root, const std::vector<std::string>& languages)
{
    GeometryRead result;
    NoNamespaceAsSvg asSvg(root);
    BaseContext context(result, languages, root);
    try
    {
        Traversal::load_document(root, context);
        context.reportIfFailed();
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
