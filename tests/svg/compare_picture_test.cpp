/*
 * Checks the comparison picture made from a placed drawing after some of its art was changed: its
 * size, a colour each for before and after shown in the legend, a ring and a line for each moved
 * anchor, and the caption. Each case reads an SVG body, places it into a host document, applies
 * its Treatment to the placed art, renders with comparePicture and queries the resulting SVG
 * through XPath with the Picture helper.
 */
#include "platform/host/svg/compare_picture.h"

#include "platform/host/host.h"
#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
using standin::svg::Drawing;

std::string svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// The picture parsed, asked with XPath (its elements in the prefix s).
class Picture
{
public:
    // The text is parsed with network access off; a parse failure leaves doc_ null, no XPath
    // context is made, and parsed() reports it.
    explicit Picture(const std::string& text)
        : doc_(xmlReadMemory(text.data(), static_cast<int>(text.size()), "picture.svg", nullptr,
                             XML_PARSE_NONET))
    {
        if (doc_)
        {
            xpath_.reset(xmlXPathNewContext(doc_.get()));
            // XPath matches namespaced elements only through a prefix bound to the namespace, so
            // queries write s:svg, s:g and so on.
            xmlXPathRegisterNs(xpath_.get(), reinterpret_cast<const xmlChar*>("s"),
                               reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/svg"));
        }
    }
    bool parsed() const { return doc_ != nullptr; }

    std::vector<xmlNode*> nodes(const std::string& query) const
    {
        std::vector<xmlNode*> found;
        // The result object is freed by the unique_ptr on return; the node pointers copied out
        // belong to the document and stay valid while the Picture lives.
        std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
            xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), xpath_.get()),
            &xmlXPathFreeObject);
        if (result && result->nodesetval != nullptr)
        {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            {
                found.push_back(result->nodesetval->nodeTab[i]);
            }
        }
        return found;
    }
    std::string text(const std::string& query) const
    {
        std::string out;
        // The contents of all matching nodes are joined with nothing between them, which is why a
        // caption of two tspans reads like "1 path, 1 treated1 of 3 anchors moved".
        for (xmlNode* node : nodes(query))
        {
            xmlChar* content = xmlNodeGetContent(node);
            out += reinterpret_cast<const char*>(content);
            xmlFree(content);
        }
        return out;
    }
    static double number(xmlNode* node, const char* name)
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        // A missing attribute gives NaN, which fails every comparison made below; otherwise strtod
        // reads the leading number, so width="800" gives 800.
        const double n = value == nullptr ? NAN : std::strtod(reinterpret_cast<const char*>(value), nullptr);
        xmlFree(value);
        return n;
    }
    static std::string attribute(xmlNode* node, const char* name)
    {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::string out = value == nullptr ? "" : reinterpret_cast<const char*>(value);
        xmlFree(value);
        return out;
    }

private:
    struct DocFree
    {
        void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
    };
    struct ContextFree
    {
        void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
    };
    std::unique_ptr<xmlDoc, DocFree> doc_;
    std::unique_ptr<xmlXPathContext, ContextFree> xpath_;
};

// What the plug-in did to the placed art: a change to its segments, counted as a write.
using Treatment = std::function<void(standin::ArtStore& arts)>;

// Shifts the anchor together with both its handles, so the curve's shape around that point is
// kept, and counts it as one segment write.
void moveAnchor(standin::HostArt& art, size_t index, double dx, double dy)
{
    auto& s = art.segments[index];
    for (auto* p : {&s.p, &s.in, &s.out})
    {
        p->x += dx;
        p->y += dy;
    }
    ++art.segmentWrites;
}

struct PictureCase
{
    const char* name;
    const char* body;
    Treatment treat;
    size_t marks;        // anchors ringed as moved
    const char* caption; // the caption's text
    double moveX, moveY; // the first mark's direction on screen (signs), when there is one
};

std::ostream& operator<<(std::ostream& out, const PictureCase& c)
{
    return out << c.name;
}

class ComparePicture : public testsupport::HostFixture, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(ComparePicture, ShowsWhatMovedWithALegendAndACaption)
{
    const PictureCase& c = GetParam();
    std::string error;
    auto drawing = Drawing::fromText(svg(c.body), "drawing.svg", error);
    ASSERT_TRUE(drawing) << error;
    standin::Document& doc = host().documents().open("drawing.svg");
    ASSERT_TRUE(drawing->placeInto(doc, {}, error)) << error;
    c.treat(doc.arts());

    const std::string text = standin::svg::comparePicture(*drawing);
    Picture picture(text);
    ASSERT_TRUE(picture.parsed()) << text;
    SCOPED_TRACE(text);

    // Drawn in pixels, at least 800 wide, never wider than a screen holds.
    xmlNode* root = picture.nodes("/s:svg")[0];
    EXPECT_GE(Picture::number(root, "width"), 800);
    EXPECT_LE(Picture::number(root, "width"), 1600);
    EXPECT_LE(Picture::number(root, "height"), 1800);

    // Before and after in colours of their own, each shown in the legend.
    const std::string before = Picture::attribute(picture.nodes("//s:g[@id='before']")[0], "stroke");
    const std::string after = Picture::attribute(picture.nodes("//s:g[@id='after']")[0], "stroke");
    EXPECT_NE(before, after);
    for (const std::string& colour : {before, after})
    {
        // Each colour must appear as a stroke somewhere inside the legend group; the colour is
        // spliced into the XPath as a quoted literal.
        EXPECT_FALSE(picture.nodes("//s:g[@id='legend']//*[@stroke='" + colour + "']").empty()) << colour;
    }

    // Every moved anchor: a ring a person sees around where it is, a line from where it was.
    const auto rings = picture.nodes("//s:g[@id='moves']/s:g/s:circle");
    const auto lines = picture.nodes("//s:g[@id='moves']/s:g/s:line");
    ASSERT_EQ(rings.size(), c.marks);
    ASSERT_EQ(lines.size(), c.marks);
    for (size_t i = 0; i < c.marks; ++i)
    {
        // A ring of radius at least 5 stays visible whatever the drawing's scale; each line ends
        // at its ring's centre, the anchor's new place.
        EXPECT_GE(Picture::number(rings[i], "r"), 5);
        EXPECT_EQ(Picture::number(lines[i], "x2"), Picture::number(rings[i], "cx"));
        EXPECT_EQ(Picture::number(lines[i], "y2"), Picture::number(rings[i], "cy"));
    }
    if (c.marks > 0)
    {
        const double dx = Picture::number(lines[0], "x2") - Picture::number(lines[0], "x1");
        const double dy = Picture::number(lines[0], "y2") - Picture::number(lines[0], "y1");
        // Only the sign of the first line's direction is compared: in the first case the anchor
        // moved by (0, -0.5), so dx is 0 and dy negative, giving 0 and -1.
        EXPECT_EQ(dx > 0 ? 1 : dx < 0 ? -1 : 0, c.moveX);
        EXPECT_EQ(dy > 0 ? 1 : dy < 0 ? -1 : 0, c.moveY);
    }
    EXPECT_EQ(picture.text("//s:text[@id='caption']/s:tspan"), c.caption);
}

// Captions count paths, treated paths and anchors; in the wide case the path has three anchors and
// the rect four, 7 in all, and the rect's 250 pt move is the largest one named.
INSTANTIATE_TEST_SUITE_P(
    Changes, ComparePicture,
    ::testing::Values(
        PictureCase{"HalfAPointOnASmallIcon", "<path id='a' d='M0 0 L16 0.5 L16 16'/>",
                    [](standin::ArtStore& arts) { moveAnchor(arts[0], 1, 0, -0.5); }, 1,
                    "1 path, 1 treated1 of 3 anchors moved, the largest move 0.5 pt (path \"a\")", 0, -1},
        PictureCase{"RoundingIsNoMove", "<path id='a' d='M0 0 L16 0.5 L16 16'/>",
                    [](standin::ArtStore& arts) { moveAnchor(arts[0], 1, 1e-9, 0); }, 0,
                    "1 path, 1 treatedno anchor moved", 0, 0},
        PictureCase{"OnlyTreatedPathsAreMarked",
                    "<path id='a' d='M0 0 L400 1'/><path id='b' d='M0 50 L400 52'/>",
                    [](standin::ArtStore& arts)
                    {
                        moveAnchor(arts[1], 0, 0, 1);
                        moveAnchor(arts[1], 1, 0, -1);
                        // After two moves the write count is set back to 1; the caption still
                        // names one treated path, and path a, never written, gets no marks.
                        arts[1].segmentWrites = 1;
                    },
                    2, "2 paths, 1 treated2 of 2 anchors moved, the largest move 1 pt (path \"b\")", 0, 1},
        PictureCase{"HandlesCollapsedInPlace", "<path id='c' d='M0 0 C 10 10 20 10 30 0'/>",
                    [](standin::ArtStore& arts)
                    {
                        // Every handle is put on its anchor, so no anchor moves but the curve's
                        // two anchors get new handles, which the caption counts.
                        for (auto& s : arts[0].segments)
                        {
                            s.in = s.out = s.p;
                        }
                        ++arts[0].segmentWrites;
                    },
                    0, "1 path, 1 treatedno anchor moved; 2 anchors kept in place with new handles", 0, 0},
        PictureCase{
            "LargestOfSeveralOnAWideDrawing",
            "<path id='d' d='M0 0 L5000 3 L5000 900'/><rect id='e' x='10' y='10' width='50' height='50'/>",
            [](standin::ArtStore& arts)
            {
                // Path d's first two anchors move 1.5 down and up while the rect's third anchor
                // moves 250 to the left.
                moveAnchor(arts[0], 0, 0, 1.5);
                moveAnchor(arts[0], 1, 0, -1.5);
                moveAnchor(arts[1], 2, -250, 0);
            },
            3, "2 paths, 2 treated3 of 7 anchors moved, the largest move 250 pt (rect \"e\")", 0, 1},
        PictureCase{"TallAndThin", "<path id='f' d='M0 0 L1 10000'/>",
                    [](standin::ArtStore& arts) { moveAnchor(arts[0], 1, -1, 0); }, 1,
                    "1 path, 1 treated1 of 2 anchors moved, the largest move 1 pt (path \"f\")", -1, 0}));
} // namespace
