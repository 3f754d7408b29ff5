// The stand-in host's open documents and their art, offered to the plug-in as
// "Stand-in Document Suite" and "AI Tag Suite".
#pragma once

#include "platform/core/suites.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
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

// A document's art, in blocks of a fixed number of records that never move: a record's address is
// its handle and stays valid while the document is open. Whether an address is one of its records is
// answered from the blocks' ranges alone, without touching the address, as a handle a plug-in passes
// may be stale. Art is only ever added.
class ArtStore
{
    static constexpr size_t kBlock = 256;

public:
    template <typename Store, typename Art> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = HostArt;
        using difference_type = std::ptrdiff_t;
        using pointer = Art*;
        using reference = Art&;

        Iterator(Store* store, size_t index) : store_(store), index_(index) {}
        reference operator*() const { return (*store_)[index_]; }
        pointer operator->() const { return &(*store_)[index_]; }
        Iterator& operator++()
        {
            ++index_;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const Iterator& other) const { return index_ == other.index_; }

    private:
        Store* store_;
        size_t index_;
    };
    using iterator = Iterator<ArtStore, HostArt>;
    using const_iterator = Iterator<const ArtStore, const HostArt>;

    HostArt& emplace_back();
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    HostArt& operator[](size_t i) { return blocks_[i / kBlock][i % kBlock]; }
    const HostArt& operator[](size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // True when the address is that of one of the records.
    bool contains(const HostArt* art) const;

private:
    std::vector<std::unique_ptr<HostArt[]>> blocks_;
    // Each block's first address and its index, by address.
    std::vector<std::pair<uintptr_t, size_t>> byAddress_;
    // Where the last address asked was found: a plug-in asks about its art in order. The host runs
    // the plug-in's calls on one thread.
    mutable size_t lastFound_ = 0;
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
    ArtStore& arts() { return arts_; }
    const ArtStore& arts() const { return arts_; }
    double zoom() const { return zoom_; }
    void setZoom(double zoom) { zoom_ = zoom; }
    bool holds(AIArtHandle art) const { return arts_.contains(HostArt::from(art)); }

    std::string dump() const;

private:
    std::string name_;
    ArtStore arts_;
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
