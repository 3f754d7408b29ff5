// The stand-in host's open documents and their art, offered to the plug-in as
// "Stand-in Document Suite" and "AI Tag Suite". Art lives in a deque so that its handle (the
// record's address) stays valid while its document is open.
#pragma once

#include "platform/core/suites.h"

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace standin
{
class Host;

struct ArtTag
{
    std::string type;
    std::string value;
    bool operator==(const ArtTag&) const = default;
};

// One art object of a document. Tests read and arrange it directly.
struct HostArt
{
    int16_t kind = standin_api::kDocArtPath;
    std::vector<standin_api::DocSegment> segments;
    bool closed = false;
    bool selected = false;
    bool hasDictionary = true;
    std::map<std::string, std::string> dictionary;
    std::map<std::string, ArtTag> tags;

    // What the plug-in asked of this art: segment reads and writes (one per call), turns and tag calls.
    int64_t segmentReads = 0;
    int64_t segmentWrites = 0;
    int64_t rotations = 0;
    int64_t tagCalls = 0;
    // Tests: segment reads that take in this index fail.
    int32_t failReadsAt = -1;

    AIArtHandle handle() { return reinterpret_cast<AIArtHandle>(this); }
    static HostArt* from(AIArtHandle art) { return reinterpret_cast<HostArt*>(art); }
    void resetCounts();
};

// True when every coordinate of the segments is finite and on the canvas (kDocCanvasLimit).
bool onCanvas(const standin_api::DocPoint& p);
bool onCanvas(const std::vector<standin_api::DocSegment>& segments);

// The addresses of a document's art, asked on every tag call: an open-addressed table, since the
// node-based set costs a division and two cache misses per question. Art is only ever added.
class ArtSet
{
public:
    void insert(const HostArt* art);
    bool contains(const HostArt* art) const;

private:
    size_t slot(const HostArt* art) const;
    std::vector<const HostArt*> slots_;
    size_t size_ = 0;
};

class Document
{
public:
    explicit Document(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Throws std::invalid_argument, adding nothing, for segments that are not on the canvas.
    HostArt& addPath(std::vector<standin_api::DocSegment> segments, bool closed, bool selected);
    HostArt& addGroup(bool selected);
    std::deque<HostArt>& arts() { return arts_; }
    const std::deque<HostArt>& arts() const { return arts_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom) { zoom_ = zoom; }
    bool holds(AIArtHandle art) const { return members_.contains(HostArt::from(art)); }

    std::string dump() const;

private:
    std::string name_;
    std::deque<HostArt> arts_;
    ArtSet members_;
    double zoom_ = 1.0;
};

// A path as short text: anchors "x,y", each optionally followed by "<x,y" (in handle) and
// ">x,y" (out handle), "~" for a smooth anchor; a trailing "z" closes the path. A handle left out
// lies on its anchor.
std::string pathText(const HostArt& art);

// How many times the plug-in made each call of the document and tag suites, whatever the art.
struct DocCallCounts
{
    int64_t documentCount = 0;
    int64_t hasSelectedArt = 0;
    int64_t viewZoom = 0;
    int64_t matchingArt = 0;
    int64_t artKind = 0;
    int64_t segmentCount = 0;
    int64_t isClosed = 0;
    int64_t getSegments = 0;
    int64_t setSegments = 0;
    int64_t bounds = 0;
    int64_t rotate = 0;
    int64_t hasDictionary = 0;
    int64_t setDictionaryString = 0;
    int64_t setTag = 0;
    bool operator==(const DocCallCounts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DocCallCounts& counts);

class Documents
{
public:
    // Offers the document suite and the tag suite on the host.
    explicit Documents(Host& host);
    ~Documents();
    Documents(const Documents&) = delete;
    Documents& operator=(const Documents&) = delete;

    // ---- what the user does -----------------------------------------------------------------
    // Opens a new document and makes it the current one.
    Document& open(const std::string& name);
    // Closes it; the most recently opened remaining document becomes current.
    void close(Document& document);
    void makeCurrent(Document& document);
    Document* current() { return current_; }
    int32_t count() const { return static_cast<int32_t>(open_.size()); }

    // True when the art is in an open document.
    bool isLive(AIArtHandle art) const;

    // Every call the plug-in made of the two suites since the host started or the last reset.
    const DocCallCounts& calls() const { return calls_; }
    void resetCalls() { calls_ = DocCallCounts(); }
    DocCallCounts& countCalls() { return calls_; }

    std::string dump() const;

private:
    class DocSuite;
    Host& host_;
    DocCallCounts calls_;
    std::vector<std::unique_ptr<Document>> open_;
    Document* current_ = nullptr;
    std::unique_ptr<DocSuite> docSuite_;
};
} // namespace standin
