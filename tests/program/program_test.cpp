// kestrin-host end to end: the program run as a person runs it, with the built plug-in module loaded
// from its Plug-ins folder, on small drawings written here; the results read back with the host's
// drawing reader.
#include "platform/host/host.h"
#include "platform/host/svg/drawing.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <numbers>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::readFileBytes;
using testsupport::TempDir;

// The tag every reopened path is checked for. Tests compare its value with the recorded angle in
// radians, written with eight decimals: "0.00000000" under mode 0 and "0.52359878" for a constrain
// angle of 30 degrees.
constexpr const char* kTag = "RARevovEzurivoz";

// Wraps element text in an svg root that carries the SVG namespace, so inputs built with it pass
// the host's namespace check. ABadElementIsNamedAndWhatIsNotDrawnCounted writes its root by hand
// so that it lacks the namespace.
std::string svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

// Quotes text for a POSIX shell by putting single quotes around it and turning each single quote
// inside into '\'' (close, escaped quote, reopen). For example, it's becomes 'it'\''s'. Every
// argument and path given to std::system passes through here, so spaces and shell characters reach
// the program unchanged.
std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
    {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The result of one command line. status stays -1 when the shell did not exit normally, for
// instance when killed by a signal, which keeps that apart from every real exit code. out and err
// are whole captured streams.
struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

// Gives each test its own temporary folder. Every input, output, captured stream, home folder and
// host root a test uses lives under it, so tests cannot see each other's files or preferences.
class Program : public ::testing::Test
{
protected:
    // Only forms the path of a name inside the test's folder; nothing is created.
    fs::path file(const std::string& name) const { return dir_.path() / name; }

    fs::path write(const std::string& name, const std::string& text) const
    {
        // Written in binary mode so bytes such as \r\n reach the file exactly, which the
        // line-ending case of SavesOver depends on.
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }

    // Runs a command line under a home of the test's own, so the host's default folder is there.
    Outcome shell(const std::string& command) const
    {
        // HOME points into the test's folder and XDG_DATA_HOME is given an empty value, which is
        // the setup DefaultRootIsAFolderOfTheUsersThatPersists checks against. Both streams go to
        // files that each call overwrites; they are read back whole once the command ends.
        const std::string line = "HOME=" + quoted((dir_.path() / "home").string()) +
                                 " XDG_DATA_HOME= " + command + " >" + quoted(file("stdout").string()) +
                                 " 2>" + quoted(file("stderr").string());
        // std::system returns a wait status, not an exit code. WIFEXITED and WEXITSTATUS take the
        // shell's exit code out of it, and for a single command that is the program's own code.
        const int raw = std::system(line.c_str());
        Outcome run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = readFileBytes(file("stdout"));
        run.err = readFileBytes(file("stderr"));
        return run;
    }

    // Puts the program path from the KESTRIN_HOST_PROGRAM build definition first, then each
    // argument quoted on its own. For example, {"square", "a b.svg"} becomes 'prog' 'square' 'a
    // b.svg', so the shell never splits or expands an argument.
    static std::string commandLine(const std::vector<std::string>& args)
    {
        std::string command = quoted(KESTRIN_HOST_PROGRAM);
        for (const std::string& a : args)
        {
            command.append(" ").append(quoted(a));
        }
        return command;
    }

    // Runs the shell from the test runner's working directory, so relative names resolve there.
    // ADashIsStandardInputOrOutput adds its own cd to change that.
    Outcome host(const std::vector<std::string>& args) const { return shell(commandLine(args)); }

    // Squares the drawing with the given options under the test's root; the run must succeed.
    Outcome square(const std::string& text, const std::vector<std::string>& options = {})
    {
        // Replaces in.svg on every call. The output always goes to out.svg and the root is always
        // the test's root folder, so preferences stored by one call in a test are seen by the next
        // one.
        write("in.svg", text);
        std::vector<std::string> args = {"square", file("in.svg").string(), "-o", file("out.svg").string(),
                                         "--root", file("root").string()};
        // Extra options go after the fixed arguments.
        args.insert(args.end(), options.begin(), options.end());
        Outcome run = host(args);
        // This is an EXPECT rather than an ASSERT so that the outcome is still returned and the
        // caller can make its own checks on a failed run.
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        return run;
    }

    // The saved drawing opened in a host of its own, every path selected.
    struct Opened
    {
        // The host is kept alive here because document points into its documents. An Opened must
        // outlive any use of document or arts().
        std::unique_ptr<standin::Host> host;
        std::unique_ptr<standin::svg::Drawing> drawing;
        standin::Document* document = nullptr;
        standin::ArtStore& arts() { return document->arts(); }
    };
    Opened reopen(const fs::path& path) const
    {
        Opened o;
        // The reader's host has its own folder, apart from the program's root, so reading a result
        // back never touches the program's stored preferences.
        o.host = std::make_unique<standin::Host>(dir_.path() / "reader");
        std::string error;
        // Drawing::open reports a failure through error. An EXPECT keeps the test going, and the
        // document then stays empty.
        o.drawing = standin::svg::Drawing::open(path, error);
        EXPECT_TRUE(o.drawing) << error;
        // The document is opened even when reading failed, so arts() always has a document to
        // return. Only the placing step depends on the drawing.
        o.document = &o.host->documents().open(path.filename().string());
        if (o.drawing)
        {
            // Neither the result nor the error text is checked here. Tests find problems through
            // the arts they inspect afterwards.
            o.drawing->placeInto(*o.document, {}, error);
        }
        return o;
    }

    TempDir dir_;
};

std::string tagOf(const standin::HostArt& art)
{
    auto it = art.tags.find(kTag);
    return it == art.tags.end() ? "<none>" : it->second.value;
}

// In the frame turned by `degrees`, every side is on an axis or diagonal (neither axis within 22.5).
::testing::AssertionResult sidesTrueTo(const standin::HostArt& art, double degrees)
{
    // Converts degrees to radians for std::cos, std::sin and std::tan.
    const double a = degrees * std::numbers::pi / 180.0;
    const auto& s = art.segments;
    // A closed path has one side per anchor, the last one running back to the first; an open path
    // has one side fewer. For example, a closed path with 4 anchors has 4 sides, and at i = 3 the
    // modulo joins s[3] to s[0].
    const size_t sides = art.closed ? s.size() : s.size() - 1;
    for (size_t i = 0; i < sides; ++i)
    {
        const auto& p = s[i].p;
        // The modulo only wraps on the closing side of a closed path; on every other side i + 1 is
        // within range.
        const auto& q = s[(i + 1) % s.size()].p;
        // Turned back by the axis angle (counter-clockwise on screen with y down).
        const double dx = (q.x - p.x) * std::cos(a) - (q.y - p.y) * std::sin(a);
        const double dy = (q.y - p.y) * std::cos(a) + (q.x - p.x) * std::sin(a);
        // off is the side's smaller component in the turned frame and along is its larger one. A
        // side lying exactly on an axis has off equal to 0.
        const double off = std::min(std::fabs(dx), std::fabs(dy));
        const double along = std::max(std::fabs(dx), std::fabs(dy));
        // Fails only when off is above the 1e-6 tolerance yet below along times tan 22.5 degrees
        // (about 0.414), that is, within 22.5 degrees of an axis but not on it. Sides nearer a
        // diagonal pass, so diagonals are accepted too. Example: a side of (100, 3) gives off 3,
        // which is below 41.4, so it fails. A side of (100, 0) passes, and so does (100, 95),
        // because 95 is not below 41.4.
        if (off > 1e-6 && off < along * std::tan(22.5 * std::numbers::pi / 180.0))
        {
            return ::testing::AssertionFailure()
                   << "side " << i << " is off its axis by " << off << ": " << standin::pathText(art);
        }
    }
    // Each anchor's in and out handles must equal the anchor exactly, with no tolerance, which is
    // how collapsed handles show.
    for (const auto& seg : s)
    {
        if (seg.in.x != seg.p.x || seg.in.y != seg.p.y || seg.out.x != seg.p.x || seg.out.y != seg.p.y)
        {
            return ::testing::AssertionFailure() << "a handle off its anchor: " << standin::pathText(art);
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- every path-data form and shape, squared in mode 0 -------------------------------------------

struct FormCase
{
    // Gives the test its name in output.
    const char* name;
    // SVG markup placed inside the root by svg().
    const char* element;
};

// Lets gtest print a case by its name rather than as raw bytes in failure messages.
std::ostream& operator<<(std::ostream& out, const FormCase& c)
{
    return out << c.name;
}

// Runs the test below once for each FormCase listed in INSTANTIATE_TEST_SUITE_P.
class SquaresEachForm : public Program, public ::testing::WithParamInterface<FormCase>
{
};

TEST_P(SquaresEachForm, SidesOnTheAxesHandlesCollapsedAndTagged)
{
    // Mode 0 squares onto the unturned axes, so the sides are checked against angle 0 and the tag
    // must hold 0 radians.
    square(svg(GetParam().element), {"--mode", "0"});
    Opened o = reopen(file("out.svg"));
    // Makes sure at least one path came back, so the loop cannot pass by checking nothing.
    ASSERT_FALSE(o.arts().empty()) << readFileBytes(file("out.svg"));
    for (const auto& art : o.arts())
    {
        EXPECT_TRUE(sidesTrueTo(art, 0)) << readFileBytes(file("out.svg"));
        EXPECT_EQ(tagOf(art), "0.00000000") << readFileBytes(file("out.svg"));
    }
}

// Most forms draw sides slightly off the axes. For example, Absolute's first side runs 100 across
// and 3 down, and Polygon and Polyline use the same corners. Rect already lies on the axes.
// Circle, Ellipse and the curve forms also have to end up with every handle collapsed onto its
// anchor. TwoSubpaths puts two subpaths into one path element.
INSTANTIATE_TEST_SUITE_P(
    Forms, SquaresEachForm,
    ::testing::Values(FormCase{"Absolute", "<path d='M0 0 L100 3 L102 80 L1 78 Z'/>"},
                      FormCase{"Relative", "<path d='m0 0 l100 3 l2 77 l-101 -2 z'/>"},
                      FormCase{"Implicit", "<path d='M0 0 100 3 102 80 1 78z'/>"},
                      FormCase{"HorizontalVertical", "<path d='M0 0 H100 V80 h-99 v-78'/>"},
                      FormCase{"Cubics", "<path d='M0 0 C30 10 70 -5 100 2 S 110 60 101 80'/>"},
                      FormCase{"Quadratics", "<path d='M0 0 Q50 20 100 3 T 102 80 q -50 10 -101 -2'/>"},
                      FormCase{"Arcs", "<path d='M0 0 A60 60 0 0 1 100 3 a 40 40 0 0 1 2 77'/>"},
                      FormCase{"Rect", "<rect x='5' y='5' width='50' height='20'/>"},
                      FormCase{"Circle", "<circle cx='50' cy='50' r='20'/>"},
                      FormCase{"Ellipse", "<ellipse cx='50' cy='50' rx='20' ry='10'/>"},
                      FormCase{"Line", "<line x1='0' y1='0' x2='100' y2='4'/>"},
                      FormCase{"Polyline", "<polyline points='0,0 100,3 102,80'/>"},
                      FormCase{"Polygon", "<polygon points='0,0 100,3 102,80 1,78'/>"},
                      FormCase{"TwoSubpaths", "<path d='M0 0 L100 3 M0 50 L3 150'/>"}));

// ---- transforms, untouched parts, tags, selection, modes -----------------------------------------

TEST_F(Program, NestedTransformsKeptAndGeometryWrittenInTheElementsOwnFrame)
{
    // Three transforms are nested around the path: a rotation on the outer group, a translation on
    // the inner group and a scale on the path itself.
    const std::string text =
        svg("<g id='outer' transform='rotate(20 50 50)'><g transform='matrix(1 0 0 1 10 -4)'>"
            "<path id='inner' transform='scale(2 1.5)' d='M0 0 L50 1 L51 40 L0 39 Z'/></g></g>");
    square(text, {"--mode", "0"});
    const std::string saved = readFileBytes(file("out.svg"));
    // Each transform attribute must appear in the saved text exactly as written in the input.
    for (const char* kept :
         {"transform='rotate(20 50 50)'", "transform='matrix(1 0 0 1 10 -4)'", "transform='scale(2 1.5)'"})
    {
        EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
    }
    Opened o = reopen(file("out.svg"));
    ASSERT_EQ(o.arts().size(), 1u);
    // Only one path must come back, and its reopened geometry must lie on the axes at angle 0.
    EXPECT_TRUE(sidesTrueTo(o.arts()[0], 0)) << saved;
}

TEST_F(Program, WhatIsNotSelectedStaysAsItWasByteForByte)
{
    // The unselected path uses double quotes, a style attribute and a data attribute; all of these
    // must come back exactly as they were.
    const std::string keep = "<path id=\"b\" d=\"M0 50 L100 53\" style=\"stroke: red\" data-note=\"x\"/>";
    // Around the two paths, the input has an XML declaration, a comment, a second namespace with
    // an attribute in it, a title and text with an entity reference. A byte-for-byte save has to
    // keep all of them.
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!-- notes -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:ink=\"urn:ink\" ink:version=\"1\">\n  <title>t</title>\n  "
        "<path id=\"a\" d=\"M0 0 L100 3\"/>\n  " +
        keep + "\n  <text x=\"1\">A &amp; B</text>\n</svg>\n";
    // Only the element with id a is selected.
    Outcome run = square(text, {"--select", "a"});
    const std::string saved = readFileBytes(file("out.svg"));
    std::string expected = text;
    // The expected file is the input with only a's element replaced; that element is 30 characters
    // long. Its d becomes "M 0 1.5 H 100": the line from (0,0) to (100,3) levelled at the mean
    // height, (0 + 3) / 2 = 1.5. data-kestrin holds the dictionary and tags as JSON, with its
    // quotes escaped as &quot; because the attribute is double-quoted.
    expected.replace(
        expected.find("<path id=\"a\" d=\"M0 0 L100 3\"/>"), 30,
        "<path id=\"a\" d=\"M 0 1.5 H 100\" data-kestrin=\"{&quot;dictionary&quot;:{&quot;"
        "RARevovEzurivoz&quot;:&quot;0.00000000&quot;},&quot;tags&quot;:{&quot;RARevovEzurivoz&quot;:{"
        "&quot;type&quot;:&quot;string&quot;,&quot;value&quot;:&quot;0.00000000&quot;}}}\"/>");
    // The whole saved file is compared byte for byte, not just the changed element.
    EXPECT_EQ(saved, expected);
    // Two paths are in the drawing, only a was selected, and that one path was treated and tagged.
    EXPECT_NE(run.out.find("paths: 2, selected: 1, treated: 1, tagged: 1"), std::string::npos) << run.out;
}

TEST_F(Program, TagsSurviveSaveAndReopenAndASecondSession)
{
    // This first run stores mode 0 in the test's root.
    square(svg("<polygon id='p' points='0,0 100,3 102,80 1,78'/>"), {"--mode", "0"});
    const std::string first = readFileBytes(file("out.svg"));
    // The first output becomes the input of the later runs.
    fs::copy_file(file("out.svg"), file("again.svg"));
    // Selecting an id the drawing lacks must be refused with status 1 and a message naming the
    // input, and no output file may be made.
    Outcome run = host({"square", file("again.svg").string(), "-o", file("again-out.svg").string(), "--root",
                        file("root").string(), "--select", "nothing-here"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "kestrin-host: " + file("again.svg").string() + ": no element with the id \"nothing-here\"\n");
    EXPECT_FALSE(fs::exists(file("again-out.svg")));

    // The tag written by the first run must read back both as a tag and as a dictionary entry.
    Opened o = reopen(file("out.svg"));
    ASSERT_EQ(o.arts().size(), 1u);
    EXPECT_EQ(tagOf(o.arts()[0]), "0.00000000");
    EXPECT_EQ(o.arts()[0].dictionary[kTag], "0.00000000");

    // Squared again, nothing moves and the file is the same.
    run = host({"square", file("again.svg").string(), "-o", file("again-out.svg").string(), "--root",
                file("root").string()});
    // This run has no --mode, so it uses mode 0, which the first run stored in the same root.
    // Squaring an already squared and tagged drawing must give the same bytes: nothing moves and
    // the tag is written again unchanged.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFileBytes(file("again-out.svg")), first);
}

TEST_F(Program, ConstrainAngleModeTurnsTheAxes)
{
    // A rectangle 100 by 60 turned by 30 degrees, its corners disturbed by a point or two.
    const double a = std::numbers::pi / 6;
    // Turns a corner (x, y) of the rectangle by a = 30 degrees with y pointing down, adds the
    // disturbance (jx, jy) and places it around (200, 200). For example, corner(100, 0, 1, -1)
    // gives x = 200 + 86.6025 + 1 = 287.6025 and y = 200 - 50 - 1 = 149. std::to_string writes six
    // decimals.
    auto corner = [&](double x, double y, double jx, double jy)
    {
        return std::to_string(200 + x * std::cos(a) + y * std::sin(a) + jx) + "," +
               std::to_string(200 - x * std::sin(a) + y * std::cos(a) + jy);
    };
    // The four corners in drawing order make a closed polygon.
    const std::string points = corner(0, 0, 0, 0) + " " + corner(100, 0, 1, -1) + " " +
                               corner(100, 60, -1, 2) + " " + corner(0, 60, 1.5, 0);
    Outcome run =
        square(svg("<polygon id='r' points='" + points + "'/>"), {"--mode", "1", "--constrain-angle", "30"});
    Opened o = reopen(file("out.svg"));
    ASSERT_EQ(o.arts().size(), 1u);
    EXPECT_TRUE(sidesTrueTo(o.arts()[0], 30)) << readFileBytes(file("out.svg"));
    // 30 degrees is pi / 6, about 0.5235987756 radians, written with eight decimals.
    EXPECT_EQ(tagOf(o.arts()[0]), "0.52359878");
    // The transcript names the mode used and explains the tag in words, with "the 1 treated path"
    // in the singular for one path.
    EXPECT_NE(run.out.find("picked mode 1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("angle applied: 30 degrees, recorded in radians as the tag RARevovEzurivoz = "
                           "\"0.52359878\" on the 1 treated path\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Program, TheStoredModeIsKeptFromRunToRun)
{
    // Under mode 3 the curve's anchors stay where they were, so its end anchor keeps y = 3.
    square(svg("<path d='M0 0 C 30 40 60 40 100 3'/>"), {"--mode", "3"});
    {
        Opened first = reopen(file("out.svg"));
        ASSERT_EQ(first.arts().size(), 1u);
        // A plain scope, so the first reader's host and drawing are released before the second
        // run.
        EXPECT_EQ(first.arts()[0].segments[1].p.y, 3) << "mode 3 leaves the anchors";
    }
    // No --mode: the popup shows the mode stored by the last run.
    square(svg("<path d='M0 0 C 30 40 60 40 100 3'/>"));
    // The second run must reuse mode 3 from the shared root, which shows because the end anchor is
    // again left at y = 3.
    Opened second = reopen(file("out.svg"));
    EXPECT_EQ(second.arts()[0].segments[1].p.y, 3);
}

TEST_F(Program, DumpAndComparePicture)
{
    // Two paths are drawn and only a is selected. The JSON dump goes to standard output together
    // with the transcript, and the compare picture goes to its own file.
    Outcome run = square(svg("<path id='a' d='M0 0 L100 3'/><path id='b' d='M0 9 L1 9'/>"),
                         {"--select", "a", "--dump", "--compare", file("compare.svg").string()});
    // The JSON begins at the first '{' of standard output; the transcript lines come before it.
    const auto json = nlohmann::json::parse(run.out.substr(run.out.find('{')));
    ASSERT_EQ(json["paths"].size(), 2u) << run.out;
    EXPECT_EQ(json["paths"][0]["id"], "a");
    EXPECT_EQ(json["paths"][0]["treated"], true);
    EXPECT_EQ(json["paths"][0]["tags"][kTag]["value"], "0.00000000");
    // Segment 1 is the end anchor of L100 3, levelled to the mean height of 1.5.
    EXPECT_EQ(json["paths"][0]["segments"][1]["anchor"], nlohmann::json::array({100.0, 1.5}));
    // Path b was not selected, so it is listed but not treated.
    EXPECT_EQ(json["paths"][1]["treated"], false);
    // The picture reads back as a drawing; its caption counts what the session did.
    Opened picture = reopen(file("compare.svg"));
    // The compare picture must itself be a drawing the reader can place.
    EXPECT_FALSE(picture.arts().empty());
    const std::string drawn = readFileBytes(file("compare.svg"));
    // Both of path a's anchors moved by 1.5 pt (0 to 1.5 and 3 to 1.5). The quotes around the id
    // appear as &quot; in the picture's text.
    for (const char* line :
         {">2 paths, 1 treated<", ">2 of 2 anchors moved, the largest move 1.5 pt (path &quot;a&quot;)<"})
    {
        EXPECT_NE(drawn.find(line), std::string::npos) << line << "\n" << drawn;
    }
}

TEST_F(Program, APathTooLongForTheHostIsRefusedByNameAndTheOthersTreated)
{
    // The initial M plus 32767 L commands make 32768 anchors, one more than the limit the message
    // names. The y values alternate between 0 and 1 through i % 2.
    std::string big = "M0 0";
    for (int i = 1; i <= 32767; ++i)
    {
        big += " L" + std::to_string(i) + " " + std::to_string(i % 2);
    }
    // No options: the huge path must be refused by its id while the fine path is still treated.
    Outcome run = square(svg("<path id='huge' d='" + big + "'/><path id='fine' d='M0 0 L10 1'/>"));
    EXPECT_EQ(run.err, "kestrin-host: " + file("in.svg").string() +
                           ": path \"huge\": 32768 anchors, more than a path holds (32767); left as it is\n");
    const std::string saved = readFileBytes(file("out.svg"));
    // The refused path's d must be saved exactly as given, while the fine path is levelled at (0 +
    // 1) / 2 = 0.5.
    EXPECT_NE(saved.find(big), std::string::npos);
    EXPECT_NE(saved.find("d='M 0 0.5 H 10'"), std::string::npos);
}

TEST_F(Program, AnElementThatCannotBeInvertedIsLeftAlone)
{
    // scale(1 0) collapses the y axis, so the matrix has no inverse. The second path has no id and
    // is treated as usual.
    Outcome run =
        square(svg("<path id='flat' transform='scale(1 0)' d='M0 0 L10 1'/><path d='M0 0 L10 1'/>"));
    EXPECT_EQ(run.err, "kestrin-host: " + file("in.svg").string() +
                           ": path \"flat\": its transform cannot be inverted; left as it is\n");
    // The path that could not be inverted must be saved exactly as it stood in the input.
    EXPECT_NE(readFileBytes(file("out.svg")).find("<path id='flat' transform='scale(1 0)' d='M0 0 L10 1'/>"),
              std::string::npos);
}

TEST_F(Program, MakesNoConnectionWithoutOnline)
{
    // The first command of a run considers the automatic update check: without a network it ends
    // as an offline check does, silently, and the session goes on.
    Outcome run = square(svg("<path d='M0 0 L100 3'/>"));
    // The transcript records the failed network check, the click on the panel's button and the
    // host's quit, which shows the session went on to the end.
    EXPECT_NE(run.out.find("(no network)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("clicked \"Go\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("host quit"), std::string::npos) << run.out;
}

// ---- bad input ------------------------------------------------------------------------------------

struct BadCase
{
    const char* name;
    // Given the test's folder, prepare makes the input there (or leaves it absent) and returns the
    // path to pass.
    std::function<std::string(const fs::path& dir)> prepare; // returns the input path
    const char* message;                                     // after "kestrin-host: <input>: "
};

std::ostream& operator<<(std::ostream& out, const BadCase& c)
{
    return out << c.name;
}

class RefusesBadInput : public Program, public ::testing::WithParamInterface<BadCase>
{
};

TEST_P(RefusesBadInput, OneLineExitStatusOneAndNoOutput)
{
    // Each case prepares its input in the test's own folder.
    const std::string input = GetParam().prepare(dir_.path());
    // --compare is passed as well, so the test can check that neither destination gets written for
    // a refused input.
    Outcome run = host({"square", input, "-o", file("out.svg").string(), "--root", file("root").string(),
                        "--compare", file("compare.svg").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kestrin-host: " + input + ": " + GetParam().message + "\n");
    EXPECT_FALSE(fs::exists(file("out.svg")));
    EXPECT_FALSE(fs::exists(file("compare.svg")));
}

// Returns depth opening g tags and never closes them. With the svg root in front, 300 groups nest
// 301 levels, past the 256 the message names.
std::string nestedGroups(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
    {
        text += "<g>";
    }
    return text;
}

// Returns a preparer that writes text in binary to bad.svg. The lambda holds its own copy of text,
// so it stays valid after withText returns.
std::function<std::string(const fs::path&)> withText(std::string text)
{
    return [text](const fs::path& dir)
    {
        std::ofstream(dir / "bad.svg", std::ios::binary) << text;
        return (dir / "bad.svg").string();
    };
}

// In EntityBomb each entity repeats the one before ten times over nine levels: a has 10
// characters, b 100, and so on up to i, which expands to 10^9 characters inside one class
// attribute. The file itself is under a kilobyte. NestedTooDeep never closes its root.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusesBadInput,
    ::testing::Values(
        BadCase{"Missing", [](const fs::path& dir) { return (dir / "missing.svg").string(); },
                "no such file"},
        BadCase{"Folder",
                [](const fs::path& dir)
                {
                    // A folder carrying a drawing's name must be refused as a folder, not read as
                    // a file.
                    fs::create_directory(dir / "folder.svg");
                    return (dir / "folder.svg").string();
                },
                "is a folder, not a drawing"},
        BadCase{"Empty", withText(""), "is empty"},
        BadCase{"NotXml", withText("hello"), "not readable XML: Start tag expected, '<' not found (line 1)"},
        BadCase{"BinaryBytes", withText("PK\x03\x04 not a drawing"),
                "not readable XML: binary data, not text"},
        BadCase{"NotSvg", withText("<?xml version='1.0'?><html/>"),
                "not an SVG drawing (the root is not an svg element in the SVG namespace)"},
        BadCase{
            "EntityBomb",
            withText(
                "<!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
                "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'><!ENTITY f '&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;'>"
                "<!ENTITY g '&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;'><!ENTITY h '&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;'>"
                "<!ENTITY i '&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;'>]>"
                "<svg xmlns='http://www.w3.org/2000/svg'><path class='&i;' d='M0 0 L1 1'/></svg>"),
            "not readable XML: entity references that expand to far more text than the file holds (line 1)"},
        // 106 kB that once made 200 MB of one attribute's text.
        BadCase{"EntityAmplifiedInAnAttribute",
                [](const fs::path& dir)
                {
                    // 2000 references to an entity of 100000 characters expand to 2 × 10^8
                    // characters. That is over both limits the message names: 10 MB, and ten times
                    // the file's size.
                    std::string references;
                    for (int i = 0; i < 2000; ++i)
                    {
                        references += "&x;";
                    }
                    // withText is built and then called right away because this input is assembled
                    // while the test runs rather than written out in the case list.
                    return withText("<!DOCTYPE svg [<!ENTITY x '" + std::string(100'000, 'x') +
                                    "'>]><svg xmlns='http://www.w3.org/2000/svg'><path class='" + references +
                                    "' d='M0 0 L1 1'/></svg>")(dir);
                },
                "not readable XML: entity references that expand to more than 10 MB of text, over 10 times "
                "the file's size (line 1)"},
        BadCase{"NestedTooDeep",
                withText(std::string("<svg xmlns='http://www.w3.org/2000/svg'>") + nestedGroups(300)),
                "not readable XML: nested more than 256 levels deep (line 1)"}));

TEST_F(Program, ABadElementIsNamedAndWhatIsNotDrawnCounted)
{
    // The root names no namespace. The switch holds a foreignObject with requiredExtensions, then
    // a group holding path a, then another path. The expectations require the group to be drawn
    // and the last path to count among the children not drawn. A path inside defs and path bad,
    // whose 1e400 is beyond what a double holds, complete the input.
    Outcome run = square("<svg><switch><foreignObject requiredExtensions='urn:private'/><g>"
                         "<path id='a' d='M0 0 L100 3'/></g><path d='M0 0 L1 1'/></switch>"
                         "<defs><path d='M0 0 L1 1'/></defs><path id='bad' d='M0 0 L1e400 1'/></svg>");
    // Every message line starts with the program name and the input path.
    const std::string prefix = "kestrin-host: " + file("in.svg").string() + ": ";
    EXPECT_EQ(run.err,
              prefix +
                  "the svg root names no namespace (xmlns=\"http://www.w3.org/2000/svg\" is missing); "
                  "read as SVG\n" +
                  prefix + "path \"bad\": its d cannot be read: \"M0 0 L1e400 1\"; left as it is\n");
    // Only path a is counted as a path here; the shapes that are not drawn and the refused path
    // are not.
    EXPECT_NE(run.out.find("paths: 1, selected: 1, treated: 1, tagged: 1\n"), std::string::npos) << run.out;
    EXPECT_NE(
        run.out.find("left as they are: 1 shape in defs, symbol, clipPath, mask, pattern or marker (drawn "
                     "only where used)\nleft as they are: 1 shape in the children a switch does not draw\n"),
        std::string::npos)
        << run.out;
    // The refused path must be saved exactly as given, and path a must be levelled at y = 1.5.
    const std::string saved = readFileBytes(file("out.svg"));
    EXPECT_NE(saved.find("<path id='bad' d='M0 0 L1e400 1'/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<path id='a' d='M 0 1.5 H 100'"), std::string::npos) << saved;
}

TEST_F(Program, EntitiesAndUnreadableArtDataAreNamedAndTheRestSquared)
{
    // The namespace comes from an entity, and another entity's replacement text is a whole path
    // element, w1. Path junk carries a data-kestrin attribute that is not JSON.
    const std::string text =
        "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"
        "<!ENTITY wall \"<path id='w1' d='M 0 0 L 50 3'/>\">]>\n"
        "<svg xmlns=\"&ns_svg;\"><path id=\"junk\" data-kestrin=\"not json\" d=\"M 0 0 L 10 1\"/>"
        "<path id=\"own\" d=\"M 0 0 L 50 2\"/>&wall;</svg>\n";
    // w1 and own are selected. Only own can be changed, because w1 exists only through the entity
    // reference.
    Outcome run = square(text, {"--select", "w1,own"});
    const std::string prefix = "kestrin-host: " + file("in.svg").string() + ": ";
    // Both refusals are reported, in the order the paths appear in the drawing.
    EXPECT_EQ(run.err,
              prefix + "path \"junk\": its data-kestrin cannot be read; left as it is\n" + prefix +
                  "path \"w1\": written by an entity, whose text a save does not change; left as it is\n");
    EXPECT_NE(run.out.find("paths: 1, selected: 1, treated: 1, tagged: 1\n"), std::string::npos) << run.out;
    const std::string saved = readFileBytes(file("out.svg"));
    const std::string own = "<path id=\"own\" d=\"M 0 0 L 50 2\"/>";
    // Guards the substr below, which relies on own appearing in the input.
    ASSERT_NE(text.find(own), std::string::npos);
    // Everything before own must match the input byte for byte: the DOCTYPE with its entities, the
    // root element that uses &ns_svg;, and the junk path.
    EXPECT_EQ(saved.substr(0, saved.find("<path id=\"own\"")), text.substr(0, text.find(own))) << saved;
    // own runs from (0,0) to (50,2) and is levelled at height 1.
    EXPECT_NE(saved.find("<path id=\"own\" d=\"M 0 1 H 50\" data-kestrin="), std::string::npos) << saved;
    // The &wall; reference must stay as a reference, with the rest of the file unchanged after it.
    EXPECT_EQ(saved.substr(saved.find("/>&wall;")), "/>&wall;</svg>\n") << saved;
}

// ---- the saved file ------------------------------------------------------------------------------

struct OutputCase
{
    const char* name;
    // prepare runs before the input is written and sets up whatever stands at out.svg beforehand.
    std::function<void(const fs::path& dir)> prepare; // what stands at out.svg before the run
    int status;
    // When not empty, err begins with ": " so that it follows the path directly.
    const char* err; // after "kestrin-host: <out.svg>"; empty: nothing on stderr
    // check runs after the stream checks, against the same folder.
    std::function<void(const fs::path& dir)> check;
};

std::ostream& operator<<(std::ostream& out, const OutputCase& c)
{
    return out << c.name;
}

class SavesOver : public Program, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(SavesOver, KeepingWhatTheUserGaveTheFile)
{
    // The output's prior state is set up first; the input is written afterwards, the same way in
    // every case.
    GetParam().prepare(dir_.path());
    // CRLF line endings throughout. The ANewFileWithTheInputsLineEndings case expects them kept in
    // the output, as kSquared shows.
    write("in.svg", "<?xml version=\"1.0\"?>\r\n" + svg("\r\n<path d='M0 0 L100 3'/>\r\n") + "\r\n");
    Outcome run = host(
        {"square", file("in.svg").string(), "-o", file("out.svg").string(), "--root", file("root").string()});
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    const std::string err = GetParam().err;
    // An empty err means standard error must be empty. Otherwise the line is the prefix, the
    // out.svg path and err.
    EXPECT_EQ(run.err, err.empty() ? "" : "kestrin-host: " + file("out.svg").string() + err + "\n");
    GetParam().check(dir_.path());
    // Any entry in the folder whose name starts with a dot counts as left behind by the save.
    for (const auto& entry : fs::directory_iterator(dir_.path()))
    {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
    }
}

// Returns the permission, setuid, setgid and sticky bits. The stat result is not checked; info
// starts out zeroed.
mode_t modeOf(const fs::path& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    // 07777 masks off the file-type bits, so a file with mode 0600 compares as 0600.
    return info.st_mode & 07777;
}

// The exact bytes the squared in.svg must become. The CRLF endings are kept and the path is
// levelled at 1.5. data-kestrin is single-quoted here, so its JSON keeps plain double quotes,
// unlike the double-quoted case in WhatIsNotSelectedStaysAsItWasByteForByte, which escapes them.
const std::string kSquared =
    "<?xml version=\"1.0\"?>\r\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\r\n<path d='M 0 1.5 H 100' "
    "data-kestrin='{\"dictionary\":{\"RARevovEzurivoz\":\"0.00000000\"},\"tags\":{"
    "\"RARevovEzurivoz\":{\"type\":\"string\",\"value\":\"0.00000000\"}}}'/>\r\n</svg>\r\n";

// The last argument names each generated test after its case, for example
// Outputs/SavesOver.KeepingWhatTheUserGaveTheFile/APrivateFileStaysPrivate.
INSTANTIATE_TEST_SUITE_P(
    Outputs, SavesOver,
    ::testing::Values(
        OutputCase{"ANewFileWithTheInputsLineEndings", [](const fs::path&) {}, 0, "",
                   [](const fs::path& dir) { EXPECT_EQ(readFileBytes(dir / "out.svg"), kSquared); }},
        OutputCase{"APrivateFileStaysPrivate",
                   [](const fs::path& dir)
                   {
                       // An existing out.svg with mode 0600.
                       std::ofstream(dir / "out.svg") << "old";
                       // The replaced file must keep its 0600 permissions rather than take the
                       // default ones for new files.
                       fs::permissions(dir / "out.svg", fs::perms::owner_read | fs::perms::owner_write);
                   },
                   0, "", [](const fs::path& dir) { EXPECT_EQ(modeOf(dir / "out.svg"), 0600u); }},
        OutputCase{"AReadOnlyFileIsRefused",
                   [](const fs::path& dir)
                   {
                       // The permissions become 0440, which the owner cannot write. The run must
                       // end with status 1 and leave both the contents and the mode as they were.
                       std::ofstream(dir / "out.svg") << "old";
                       fs::permissions(dir / "out.svg", fs::perms::owner_read | fs::perms::group_read);
                   },
                   1, ": is read-only; not replaced",
                   [](const fs::path& dir)
                   {
                       EXPECT_EQ(readFileBytes(dir / "out.svg"), "old");
                       EXPECT_EQ(modeOf(dir / "out.svg"), 0440u);
                   }},
        OutputCase{"ALinkIsWrittenThrough",
                   [](const fs::path& dir)
                   {
                       // out.svg is a relative symbolic link to target.svg.
                       std::ofstream(dir / "target.svg") << "old";
                       // After the run, out.svg must still be a link and the new drawing must be
                       // in target.svg.
                       fs::create_symlink("target.svg", dir / "out.svg");
                   },
                   0, "",
                   [](const fs::path& dir)
                   {
                       EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "out.svg")));
                       EXPECT_EQ(readFileBytes(dir / "target.svg"), kSquared);
                   }},
        OutputCase{"OtherHardLinksKeepTheOldDrawingAndTheUserIsTold",
                   [](const fs::path& dir)
                   {
                       // other.svg is a second name for the same file as out.svg.
                       std::ofstream(dir / "out.svg") << "old";
                       // out.svg gets the new drawing as a new file, while other.svg keeps "old",
                       // and the user is told how many other links there were.
                       fs::create_hard_link(dir / "out.svg", dir / "other.svg");
                   },
                   0, ": saved as a new file; 1 other hard link(s) to the old file keep the old drawing",
                   [](const fs::path& dir)
                   {
                       EXPECT_EQ(readFileBytes(dir / "out.svg"), kSquared);
                       EXPECT_EQ(readFileBytes(dir / "other.svg"), "old");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// "-" is standard input as the drawing and standard output as a destination, never a file named
// "-"; what the program reports then goes to standard error, so nothing mixes with the drawing.
TEST_F(Program, ADashIsStandardInputOrOutput)
{
    // Two paths, both of which are selected by default.
    write("in.svg", svg("<path id='a' d='M0 0 L100 3'/><path d='M0 50 L3 150'/>"));
    // The common options go after each case's own arguments, and every run uses mode 0 and the
    // same root.
    const std::vector<std::string> common = {"--mode", "0", "--root", file("root").string()};
    // Builds square, then the case's arguments, then the common options.
    auto args = [&](std::vector<std::string> given)
    {
        given.insert(given.begin(), "square");
        given.insert(given.end(), common.begin(), common.end());
        return given;
    };
    // The reference run writes the drawing and the compare picture to ordinary files. Each case's
    // standard output or written file is compared with these.
    Outcome reference = host(args({file("in.svg").string(), "-o", file("ref.svg").string(), "--compare",
                                   file("ref-compare.svg").string()}));
    ASSERT_EQ(reference.status, 0) << reference.err;

    struct Case
    {
        const char* name;
        std::vector<std::string> given;
        const char* toStandardOutput; // the file standard output must equal; null: the report goes there
        const char* written;          // a file that must equal ref.svg afterwards, or null
        const char* opened;           // how the transcript names the drawing
    } cases[] = {
        {"DrawingToStandardOutput", {"in.svg", "-o", "-"}, "ref.svg", nullptr, "in.svg"},
        {"DrawingFromStandardInput", {"-", "-o", "out.svg"}, nullptr, "out.svg", "standard input"},
        {"AFilter", {"-", "-o", "-"}, "ref.svg", nullptr, "standard input"},
        {"ComparePictureToStandardOutput",
         {"in.svg", "-o", "out.svg", "--compare", "-"},
         "ref-compare.svg",
         "out.svg",
         "in.svg"},
        {"TheDumpStaysOffTheDrawing", {"in.svg", "-o", "-", "--dump"}, "ref.svg", nullptr, "in.svg"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leftovers from the previous case are removed so that this case's existence checks only
        // see what this run made.
        fs::remove(file("out.svg"));
        fs::remove(file("-"));
        // The shell changes into the test's folder so the relative names in the cases resolve
        // there. Standard input always comes from in.svg, even in cases that read in.svg by name.
        Outcome run = shell("cd " + quoted(dir_.path().string()) + " && " + commandLine(args(c.given)) +
                            " <" + quoted(file("in.svg").string()));
        ASSERT_EQ(run.status, 0) << run.err;
        // symlink_status catches a file, folder or even a dangling link named "-".
        EXPECT_FALSE(fs::exists(fs::symlink_status(file("-")))) << "a file named \"-\" was written";
        if (c.written != nullptr)
        {
            EXPECT_EQ(readFileBytes(file(c.written)), readFileBytes(file("ref.svg")));
        }
        // Whenever the drawing or the picture takes standard output, the transcript must be on
        // standard error instead.
        const std::string& report = c.toStandardOutput != nullptr ? run.err : run.out;
        if (c.toStandardOutput != nullptr)
        {
            // Standard output must be exactly the file the reference run wrote, with nothing mixed
            // in.
            EXPECT_EQ(run.out, readFileBytes(file(c.toStandardOutput)));
        }
        // The transcript names the drawing "standard input" when it was read from "-".
        EXPECT_NE(report.find(std::string("opened ") + c.opened + "\n"), std::string::npos) << report;
        EXPECT_NE(report.find("paths: 2, selected: 2, treated: 2, tagged: 2\n"), std::string::npos) << report;
    }
}

TEST_F(Program, AWrongCommandLineSaysSoWithStatusTwo)
{
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"round", "a.svg"}, "unknown command \"round\""},
        {{"square", "a.svg"}, "no output given (-o OUT.svg)"},
        {{"square", "-o", "b.svg"}, "no drawing given"},
        {{"square", "a.svg", "-o", "b.svg", "--mode", "4"}, "--mode wants 0, 1, 2 or 3, not \"4\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "inf"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"inf\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "nan"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"nan\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "1e9"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"1e9\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "-360.5"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"-360.5\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "1e-400"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"1e-400\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "30deg"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"30deg\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "+-45"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"+-45\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "++45"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"++45\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "+"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"+\""},
        {{"square", "a.svg", "-o", "b.svg", "--constrain-angle", "+360.5"},
         "--constrain-angle wants an angle from -360 to 360 degrees, not \"+360.5\""},
        {{"square", "a.svg", "-o", "b.svg", "--mode", "01"}, "--mode wants 0, 1, 2 or 3, not \"01\""},
        {{"square", "a.svg", "-o", "b.svg", "--mode", "-0"}, "--mode wants 0, 1, 2 or 3, not \"-0\""},
        {{"square", "a.svg", "-o", "b.svg", "--compare", "./b.svg"},
         "the compare picture and the output are the same file"},
        {{"square", "a.svg", "-o", "b.svg", "--compare", "a.svg"},
         "the compare picture would replace the drawing itself"},
        {{"square", "a.svg", "-o", "-", "--compare", "-"},
         "the drawing and the compare picture cannot both go to standard output"},
        {{"square", "a.svg", "-o", "b.svg", "--select", "a,,b"},
         "--select wants all or ids separated by commas, not \"a,,b\""},
        {{"square", "a.svg", "-o", "b.svg", "--fast"}, "unknown option --fast"},
    };
    // Taken by non-const reference because --root is added to each case's arguments.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // The case with no arguments gets nothing added, so the program runs bare.
        if (!c.args.empty())
        {
            // --root goes last, so every refusal comes from the arguments before it.
            c.args.insert(c.args.end(), {"--root", file("root").string()});
        }
        Outcome run = host(c.args);
        // A wrong command line exits with 2, apart from the status 1 of a refused drawing or
        // destination.
        EXPECT_EQ(run.status, 2);
        // Every message ends with the pointer to --help.
        EXPECT_EQ(run.err, std::string("kestrin-host: ") + c.message + " (see kestrin-host --help)\n");
        // Nothing refused reaches the host's preferences for later runs.
        EXPECT_FALSE(fs::exists(file("root")));
    }
    // --help is not a refusal: it exits with 0 and prints its usage on standard output.
    Outcome help = host({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: kestrin-host square IN.svg -o OUT.svg", 0), 0u) << help.out;
}

TEST_F(Program, AnglesAtTheLimitsAreAccepted)
{
    // 360 and -360 turn the axes a whole way round, and -0 is zero, so all three must square onto
    // the unturned axes.
    for (const char* angle : {"360", "-360", "-0"})
    {
        SCOPED_TRACE(angle);
        // Each angle reuses the same input and output names, replacing the previous run's files.
        square(svg("<polygon points='0,0 100,3 102,80 1,78'/>"), {"--mode", "1", "--constrain-angle", angle});
        Opened o = reopen(file("out.svg"));
        ASSERT_EQ(o.arts().size(), 1u);
        EXPECT_TRUE(sidesTrueTo(o.arts()[0], 0)) << readFileBytes(file("out.svg"));
    }
}

// A plus sign is a number's sign: the angle squares as the same angle without it.
TEST_F(Program, APlusSignedAngleIsTheAngle)
{
    const std::string polygon = svg("<polygon points='0,0 100,30 80,102 -20,78'/>");
    // For each pair, the plain angle runs first and the plus-signed one second, and their outputs
    // must match byte for byte.
    for (const auto& [signed_, plain] :
         {std::pair{"+45", "45"}, {"+360", "360"}, {"+.5", "0.5"}, {"+0", "0"}})
    {
        SCOPED_TRACE(signed_);
        // Both runs share the root, and each passes --mode 1 explicitly, so the stored mode is the
        // same for both.
        square(polygon, {"--mode", "1", "--constrain-angle", plain});
        const std::string expected = readFileBytes(file("out.svg"));
        square(polygon, {"--mode", "1", "--constrain-angle", signed_});
        EXPECT_EQ(readFileBytes(file("out.svg")), expected);
    }
}

// What a path names once links are followed: S_IFREG, S_IFIFO, ... (0 when nothing is there).
mode_t kindOf(const fs::path& path)
{
    struct stat info
    {
    };
    // stat follows links, so a link to a pipe reports S_IFIFO. A dangling link, a loop of links or
    // a missing name gives 0.
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// The result of mkfifo is not checked; cases with a kind check that the node exists and skip when
// it does not.
void makePipe(const fs::path& dir)
{
    ::mkfifo((dir / "pipe").c_str(), 0644);
}

// The null device's numbers, made in the test's folder (only where the user may make devices), so no
// fault can touch the system's own.
void makeDevice(const fs::path& dir)
{
    ::mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3));
}

// Each destination is checked before either is written: the drawing already there stays as it was
// when the compare picture cannot be written, and the host never starts.
TEST_F(Program, ADestinationThatCannotBeWrittenStopsTheRunBeforeAnythingIsReplaced)
{
    struct Case
    {
        const char* name;
        std::function<void(const fs::path& dir)> prepare;
        const char* output;
        const char* compare;
        // Relative to the case's folder, like output and compare.
        const char* failing; // the destination named in the message
        const char* reason;  // after it; {dir} stands for the case's folder
        mode_t kind = 0;     // what the failing destination is, and still is afterwards (0: not checked)
    } cases[] = {
        {"CompareInAMissingFolder", [](const fs::path&) {}, "out.svg", "missing/compare.svg",
         "missing/compare.svg", "no folder {dir}/missing to write it in"},
        {"OutputInAMissingFolder", [](const fs::path&) {}, "missing/out.svg", "compare.svg",
         "missing/out.svg", "no folder {dir}/missing to write it in"},
        {"CompareIsAFolder", [](const fs::path& dir) { fs::create_directory(dir / "compare.svg"); },
         "out.svg", "compare.svg", "compare.svg", "is a folder"},
        {"CompareIsReadOnly",
         [](const fs::path& dir)
         {
             // An existing compare picture that only the owner may read (0400).
             std::ofstream(dir / "compare.svg") << "kept";
             fs::permissions(dir / "compare.svg", fs::perms::owner_read);
         },
         "out.svg", "compare.svg", "compare.svg", "is read-only; not replaced"},
        {"CompareThroughALinkToAMissingFolder",
         [](const fs::path& dir) { fs::create_symlink(dir / "gone" / "c.svg", dir / "compare.svg"); },
         "out.svg", "compare.svg", "compare.svg", "no folder {dir}/gone to write it in"},
        {"CompareIsALinkToItself",
         [](const fs::path& dir) { fs::create_symlink("compare.svg", dir / "compare.svg"); }, "out.svg",
         "compare.svg", "compare.svg", "a loop of symbolic links"},
        // Neither a pipe nor a device is a drawing a new file may take the place of.
        {"OutputIsANamedPipe", makePipe, "pipe", "compare.svg", "pipe",
         "is not a regular file (a named pipe); not replaced", S_IFIFO},
        {"CompareIsANamedPipe", makePipe, "out.svg", "pipe", "pipe",
         "is not a regular file (a named pipe); not replaced", S_IFIFO},
        {"OutputIsALinkChainToANamedPipe",
         [](const fs::path& dir)
         {
             // The output far links by absolute path to near, which links relatively to the pipe;
             // the message must name far, the name as given.
             makePipe(dir);
             fs::create_symlink("pipe", dir / "near");
             fs::create_symlink(dir / "near", dir / "far");
         },
         "far", "compare.svg", "far", "is not a regular file (a named pipe); not replaced", S_IFIFO},
        {"CompareIsALinkToANamedPipe",
         [](const fs::path& dir)
         {
             // The compare picture is a link to the pipe.
             makePipe(dir);
             fs::create_symlink("pipe", dir / "link");
         },
         "out.svg", "link", "link", "is not a regular file (a named pipe); not replaced", S_IFIFO},
        {"OutputIsAFolder", [](const fs::path& dir) { fs::create_directory(dir / "folder"); }, "folder",
         "compare.svg", "folder", "is a folder", S_IFDIR},
        {"OutputIsACharacterDevice", makeDevice, "device", "compare.svg", "device",
         "is not a regular file (a character device); not replaced", S_IFCHR},
        {"CompareIsACharacterDevice", makeDevice, "out.svg", "device", "device",
         "is not a regular file (a character device); not replaced", S_IFCHR},
        {"OutputIsALinkToACharacterDevice",
         [](const fs::path& dir)
         {
             // A link to the device node made in the case's folder.
             makeDevice(dir);
             fs::create_symlink("device", dir / "link");
         },
         "link", "compare.svg", "link", "is not a regular file (a character device); not replaced", S_IFCHR},
    };
    // One input shared by every case.
    write("in.svg", svg("<path d='M0 0 L100 3'/>"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has its own subfolder, named after the case, so the nodes made in one case
        // cannot meet another.
        const fs::path dir = file(c.name);
        fs::create_directory(dir);
        c.prepare(dir);
        // The case is skipped, with a note printed, when its node could not be made, for example
        // where the user may not make devices, rather than failing.
        if (c.kind != 0 && kindOf(dir / c.failing) != c.kind)
        {
            std::cout << c.name << ": skipped, it cannot be made here\n";
            continue;
        }
        // Each folder has an out.svg with known text, even when the output under test is a pipe or
        // a folder, so the check below shows that no existing drawing was replaced.
        std::ofstream(dir / "out.svg") << "the drawing before";
        // The root is removed before each run; finding it still absent afterwards shows the host
        // never started.
        fs::remove_all(file("root"));
        Outcome run = host({"square", file("in.svg").string(), "-o", (dir / c.output).string(), "--compare",
                            (dir / c.compare).string(), "--root", file("root").string()});
        EXPECT_EQ(run.status, 1);
        std::string reason = c.reason;
        // {dir} is five characters long and is replaced by the folder's canonical path, which is
        // how the host names the missing folder.
        if (const size_t at = reason.find("{dir}"); at != std::string::npos)
        {
            reason.replace(at, 5, fs::canonical(dir).string());
        }
        // The failing destination itself is named as given, not resolved.
        EXPECT_EQ(run.err, "kestrin-host: " + (dir / c.failing).string() + ": " + reason + "\n");
        EXPECT_EQ(readFileBytes(dir / "out.svg"), "the drawing before");
        EXPECT_FALSE(fs::exists(file("root"))) << "the host started";
        EXPECT_EQ(run.out, "");
        if (c.kind != 0)
        {
            // A pipe or device must still be the same kind of node afterwards; it must not have
            // been replaced by a regular file.
            EXPECT_EQ(kindOf(dir / c.failing), c.kind);
        }
        for (const auto& entry : fs::directory_iterator(dir))
        {
            // Any entry whose name starts with a dot counts as left behind by the run.
            EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
        }
    }
}

// A name as long as a folder entry may be is a name like any other, for the drawing and the picture.
TEST_F(Program, NamesUpToTheLongestAFolderTakesAreWritten)
{
    write("in.svg", svg("<path d='M0 0 L100 3'/>"));
    // Four characters of each name are the .svg extension. For example, 255 gives 251 d's followed
    // by ".svg".
    for (const size_t length : {size_t{250}, size_t{255}})
    {
        SCOPED_TRACE(length);
        const fs::path dir = file("long" + std::to_string(length));
        fs::create_directory(dir);
        const fs::path out = dir / (std::string(length - 4, 'd') + ".svg");
        const fs::path picture = dir / (std::string(length - 4, 'p') + ".svg");
        // A drawing is already there and must be replaced.
        std::ofstream(out) << "the drawing before";
        Outcome run = host({"square", file("in.svg").string(), "-o", out.string(), "--compare",
                            picture.string(), "--root", file("root").string()});
        EXPECT_EQ(run.status, 0) << run.err;
        // The transcript names both destinations by their full paths.
        EXPECT_NE(run.out.find("saved " + out.string() + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("wrote the compare picture " + picture.string() + "\n"), std::string::npos);
        EXPECT_NE(readFileBytes(out).find("<path"), std::string::npos);
        EXPECT_NE(readFileBytes(picture).find("<svg"), std::string::npos);
        // Any entry whose name starts with a dot counts as left behind by the run.
        for (const auto& entry : fs::directory_iterator(dir))
        {
            EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
        }
    }
}

// A picture that cannot be written once the host has run (here a file size limit, as a full disk
// would be) leaves the drawing as it was, on disk or unwritten to standard output, and the user is
// told what was and was not written.
TEST_F(Program, APictureThatFailsLeavesTheDrawingUnreplacedAndSaysSo)
{
    // Forty paths: the drawing (about 6 KB) and what is printed fit under the limit, the picture
    // (about 20 KB, both drawings and the marks) does not.
    std::string paths;
    // Each path runs from (0, 10i) to (100, 10i + 3).
    for (int i = 0; i < 40; ++i)
    {
        paths += "<path d='M0 " + std::to_string(i * 10) + " L100 " + std::to_string(i * 10 + 3) + "'/>";
    }
    // A first run installs the plug-in (megabytes) into the host's folder, out of the limit's reach.
    square(svg(paths), {"--compare", file("compare.svg").string()});
    // Confirms the sizes the limit depends on: the drawing is under 8192 bytes and the picture
    // over 16384 bytes, so the limit lies between them whichever block size the shell uses.
    ASSERT_LT(fs::file_size(file("out.svg")), 8192u);
    ASSERT_GT(fs::file_size(file("compare.svg")), 16384u);
    const struct
    {
        const char* name;
        const char* output;
        // Where the transcript goes, and its line for the drawing.
        bool reportOnStandardError;
        std::string drawingLine;
    } cases[] = {
        {"DrawingToAFile", "out.svg", false,
         "did not save " + file("out.svg").string() + "; it is left as it was\n"},
        {"DrawingToStandardOutput", "-", true, "did not write the drawing to standard output\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both destinations hold known text before each run.
        std::ofstream(file("out.svg")) << "the drawing before";
        std::ofstream(file("compare.svg")) << "the picture before";
        // "-" is passed as is, meaning standard output; any other output is a file in the test's
        // folder.
        const std::string output = std::string(c.output) == "-" ? "-" : file(c.output).string();
        const std::vector<std::string> args = {
            "square",    file("in.svg").string(),      "-o",     output,
            "--compare", file("compare.svg").string(), "--root", file("root").string()};
        // 16 blocks: 8 KB where the shell counts 512 bytes (as POSIX has it), 16 KB where it counts 1024.
        Outcome run = shell("ulimit -f 16 && " + commandLine(args));
        // Status 1 even though the host ran and treated every path.
        EXPECT_EQ(run.status, 1) << run.err << run.out;
        const std::string error = "kestrin-host: " + file("compare.svg").string() + ": cannot be written\n";
        // When the drawing would go to standard output, the transcript moves to standard error.
        const std::string& report = c.reportOnStandardError ? run.err : run.out;
        EXPECT_TRUE(run.err.ends_with(error)) << run.err;
        // Writing the drawing to standard output leaves standard output empty. Otherwise standard
        // error holds only the error line.
        EXPECT_EQ(c.reportOnStandardError ? run.out : run.err, c.reportOnStandardError ? "" : error);
        // Neither file is replaced: the drawing stays, even though it fitted under the limit,
        // because the picture failed.
        EXPECT_EQ(readFileBytes(file("out.svg")), "the drawing before");
        EXPECT_EQ(readFileBytes(file("compare.svg")), "the picture before");
        // The transcript still reports the click, what was and was not written, the quit and the
        // counts for all 40 paths.
        for (const std::string& line :
             std::vector<std::string>{"clicked \"Go\"\n", c.drawingLine,
                                      "did not write the compare picture " + file("compare.svg").string() +
                                          "; it is left as it was\n",
                                      "host quit\n", "paths: 40, selected: 40, treated: 40, tagged: 40\n"})
        {
            EXPECT_NE(report.find(line), std::string::npos) << line << " missing from:\n" << report;
        }
        // Any entry whose name starts with a dot counts as left behind by the failed run.
        for (const auto& entry : fs::directory_iterator(dir_.path()))
        {
            EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
        }
    }
}

// Both new files are complete before either takes its place, and the drawing takes its place last:
// whatever fails before it, the user's drawing is not replaced.
TEST_F(Program, ThePictureTakesItsPlaceBeforeTheDrawing)
{
    write("in.svg", svg("<path d='M0 0 L100 3'/>"));
    // Non-blocking, so that reading after the run drains the queued events and then returns -1
    // instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_MOVED_TO reports only names renamed into the folder. This shows the order in which each
    // finished file took its place.
    ASSERT_GE(::inotify_add_watch(watch, dir_.path().c_str(), IN_MOVED_TO), 0);
    Outcome run = host({"square", file("in.svg").string(), "-o", file("out.svg").string(), "--compare",
                        file("compare.svg").string(), "--root", file("root").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> moved;
    // The buffer is aligned for inotify_event because events are read in place from it.
    alignas(inotify_event) char buffer[1 << 16];
    // Reads until read returns 0 or -1, which with IN_NONBLOCK means no events remain.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
    {
        for (ssize_t at = 0; at < n;)
        {
            // Events vary in length: each header is followed by len bytes of name, padded with
            // nulls.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
            {
                moved.emplace_back(event->name);
            }
            // Moves past the header and the name to the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    // The picture must be renamed into place first and the drawing last, with no other names moved
    // in.
    EXPECT_EQ(moved, (std::vector<std::string>{"compare.svg", "out.svg"}));
}

TEST_F(Program, WhatHappensIsPrintedInItsOrderAndTheAngleSaysWhatItIs)
{
    Outcome run = square(svg("<path d='M0 0 L100 3'/><path d='M0 50 L3 150'/>"),
                         {"--mode", "0", "--compare", file("compare.svg").string()});
    const std::vector<std::string> order = {
        "clicked \"Go\"\n",
        "saved " + file("out.svg").string() + "\n",
        "wrote the compare picture " + file("compare.svg").string() + "\n",
        "host quit\n",
        "paths: 2, selected: 2, treated: 2, tagged: 2\n",
        "angle applied: 0 degrees, recorded in radians as the tag RARevovEzurivoz = \"0.00000000\" on each "
        "of the 2 treated paths\n",
    };
    // at marks where the previous line ended. Each line is searched for from there, so the lines
    // must come in this order.
    size_t at = 0;
    for (const std::string& line : order)
    {
        const size_t found = run.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order:\n" << run.out;
        at = found + line.size();
    }
    // The last line must end the output, with nothing printed after it.
    EXPECT_EQ(at, run.out.size()) << run.out;
}

TEST_F(Program, DefaultRootIsAFolderOfTheUsersThatPersists)
{
    write("in.svg", svg("<path d='M0 0 L100 3'/>"));
    // No --root, so the host has to choose its default root under the test's home.
    Outcome run = host({"square", file("in.svg").string(), "-o", file("out.svg").string(), "--mode", "2"});
    ASSERT_EQ(run.status, 0) << run.err;
    // HOME points to the home folder inside the test's folder, which puts the default root at
    // .local/share/kestrin-host there.
    const fs::path root = dir_.path() / "home" / ".local" / "share" / "kestrin-host";
    EXPECT_TRUE(fs::exists(root)) << run.out;
    // The transcript names the root it used.
    EXPECT_NE(run.out.find(root.string()), std::string::npos) << run.out;
}

// ---- the README's run command ----------------------------------------------------------------------

TEST_F(Program, ScriptsRunSquaresAnExampleAsANewcomerWould)
{
    // Runs scripts/run from the source folder the way the README shows, with the build folder and
    // an output folder of the test's own passed in the environment.
    const std::string command =
        "cd " + quoted(KESTRIN_SOURCE_DIR) + " && KESTRIN_BUILD_DIR=" + quoted(KESTRIN_BUILD_DIR) +
        " KESTRIN_OUT_DIR=" + quoted(file("out").string()) + " scripts/run examples/floorplan.svg";
    Outcome run = shell(command);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("clicked \"Go\""), std::string::npos) << run.out;
    // The script writes a folder named after the drawing, holding the squared drawing and its
    // compare picture.
    const fs::path result = file("out") / "floorplan" / "floorplan-squared.svg";
    EXPECT_NE(run.out.find((file("out") / "floorplan").string()), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(result)) << run.out;
    EXPECT_TRUE(fs::exists(file("out") / "floorplan" / "floorplan-compare.svg"));
    Opened o = reopen(result);
    ASSERT_FALSE(o.arts().empty());
    for (const auto& art : o.arts())
    {
        // Every path of the example must carry the mode-0 tag.
        EXPECT_EQ(tagOf(art), "0.00000000");
    }
}

// The README's selection example names ids its drawing has: run as written, it treats that many.
TEST_F(Program, TheReadmesSelectionExampleSelectsWhatItNames)
{
    // Reads the README's selection example, for instance "scripts/run examples/x.svg --select
    // a,b". The drawing is the text between the last "scripts/run " before " --select " and "
    // --select " itself. The ids run up to the next backtick.
    const std::string readme = readFileBytes(fs::path(KESTRIN_SOURCE_DIR) / "README.md");
    const size_t select = readme.find(" --select ");
    ASSERT_NE(select, std::string::npos) << "no selection example in the README";
    // 12 is the length of "scripts/run ".
    const size_t start = readme.rfind("scripts/run ", select) + 12;
    const std::string drawing = readme.substr(start, select - start);
    // 10 is the length of " --select ".
    const size_t listed = select + 10;
    const std::string ids = readme.substr(listed, readme.find('`', listed) - listed);
    SCOPED_TRACE(drawing + " --select " + ids);
    Outcome run = host({"square", (fs::path(KESTRIN_SOURCE_DIR) / drawing).string(), "-o",
                        file("out.svg").string(), "--root", file("root").string(), "--select", ids});
    ASSERT_EQ(run.status, 0) << run.err;
    // The ids are separated by commas, so their count is the number of commas plus one; for
    // example, a,b gives 2.
    const size_t named = static_cast<size_t>(std::count(ids.begin(), ids.end(), ',') + 1);
    EXPECT_NE(run.out.find(", selected: " + std::to_string(named) + ", treated: " + std::to_string(named)),
              std::string::npos)
        << run.out;
}
} // namespace
