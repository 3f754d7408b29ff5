/*
 * Keeps the host's open documents and their art, and answers the plug-in's document and tag suite
 * calls on them. Art records live in an ArtStore, whose fixed blocks keep every record at one
 * address, so a record's address serves as its handle and a handle can be checked against the
 * blocks without being read. Document adds validated paths and groups to its store. DocSuite
 * serves segment reads and writes, bounds, rotation and dictionary calls, counting each call in
 * the owning Documents' DocCallCounts. The tag suite function finds the running host through
 * Host::current and tags only art that isLive reports as open. Documents tracks which document is
 * current and notifies the host when one opens or closes.
 */
#include "platform/host/documents.h"

#include "platform/host/host.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace standin
{
using standin_api::DocPoint;
using standin_api::DocSegment;

// Clears only the four call counters; failReadsAt, the dictionary and the tags stay as they are.
void HostArt::resetCounts()
{
    segmentReads = 0;
    segmentWrites = 0;
    rotations = 0;
    tagCalls = 0;
}

// A block is allocated only when every existing one is full: with kBlock 256, the 257th record
// (size_ 256) allocates block 1. byAddress_ is kept sorted by start address so that contains can
// search it.
HostArt& ArtStore::emplace_back()
{
    if (size_ == blocks_.size() * kBlock)
    {
        blocks_.push_back(std::make_unique<HostArt[]>(kBlock));
        const std::pair<uintptr_t, size_t> entry{reinterpret_cast<uintptr_t>(blocks_.back().get()),
                                                 blocks_.size() - 1};
        byAddress_.insert(std::upper_bound(byAddress_.begin(), byAddress_.end(), entry), entry);
    }
    // The block's records already exist, value-initialised by make_unique; handing one out only
    // moves size_ past it.
    HostArt& art = (*this)[size_];
    ++size_;
    return art;
}

// The arithmetic is unsigned, so offset wraps for an address below the block's start, which the
// address >= entry.first test rules out. An address counts only if it lies inside the block, falls
// on a record boundary and indexes a record already handed out. Example: address S + 3 *
// sizeof(HostArt) in block 1 starting at S gives index 256 + 3 = 259, true only while size_ > 259.
bool ArtStore::contains(const HostArt* art) const
{
    const auto address = reinterpret_cast<uintptr_t>(art);
    auto inside = [&](const std::pair<uintptr_t, size_t>& entry)
    {
        const uintptr_t offset = address - entry.first;
        return address >= entry.first && offset / sizeof(HostArt) < kBlock && offset % sizeof(HostArt) == 0 &&
               entry.second * kBlock + offset / sizeof(HostArt) < size_;
    };
    // Checked before the cached probe, since byAddress_[0] does not exist while no block has been
    // allocated.
    if (art == nullptr || byAddress_.empty())
    {
        return false;
    }
    if (inside(byAddress_[lastFound_]))
    {
        return true;
    }
    // The first block starting past the address; only the block before it can hold the address.
    auto after = std::upper_bound(byAddress_.begin(), byAddress_.end(), address,
                                  [](uintptr_t a, const std::pair<uintptr_t, size_t>& entry)
                                  { return a < entry.first; });
    if (after == byAddress_.begin() || !inside(*std::prev(after)))
    {
        return false;
    }
    // Caches the block's position in byAddress_, not its block index, so the next probe reads the
    // same entry.
    lastFound_ = static_cast<size_t>(std::prev(after) - byAddress_.begin());
    return true;
}

bool onCanvas(const DocPoint& p)
{
    // Written so that NaN fails too.
    return std::fabs(p.x) <= standin_api::kDocCanvasLimit && std::fabs(p.y) <= standin_api::kDocCanvasLimit;
}

// Handles are checked as well as anchors; an empty vector passes.
bool onCanvas(const std::vector<DocSegment>& segments)
{
    return std::all_of(segments.begin(), segments.end(),
                       [](const DocSegment& s)
                       { return onCanvas(s.p) && onCanvas(s.in) && onCanvas(s.out); });
}

// Validation comes before emplace_back, so a throw leaves the store unchanged. The returned
// reference stays valid because records never move.
HostArt& Document::addPath(std::vector<DocSegment> segments, bool closed, bool selected)
{
    if (!onCanvas(segments))
    {
        throw std::invalid_argument("a path with a coordinate that is not finite or lies off the canvas");
    }
    HostArt& art = arts_.emplace_back();
    art.kind = standin_api::kDocArtPath;
    art.segments = std::move(segments);
    art.closed = closed;
    art.selected = selected;
    return art;
}

HostArt& Document::addGroup(bool selected)
{
    HostArt& art = arts_.emplace_back();
    art.kind = standin_api::kDocArtGroup;
    art.selected = selected;
    return art;
}

namespace
{
// Writes with the stream's current precision, which pathText sets to 10 digits.
void writePoint(std::ostream& out, const DocPoint& p)
{
    out << p.x << "," << p.y;
}

bool same(const DocPoint& a, const DocPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// Widens [lo, hi] on one axis by the extremes of the cubic a..d.
void cubicExtent(double a, double b, double c, double d, double& lo, double& hi)
{
    // Both ends always belong to the curve, so they widen the range first.
    lo = std::min({lo, a, d});
    hi = std::max({hi, a, d});
    // Handles between the two ends keep the curve between them (the usual case, and every straight side).
    const double low = std::min(a, d);
    const double high = std::max(a, d);
    if (b >= low && b <= high && c >= low && c <= high)
    {
        return;
    }
    // The derivative over 3: qa t^2 + qb t + qc.
    const double qa = -a + 3.0 * b - 3.0 * c + d;
    const double qb = 2.0 * (a - 2.0 * b + c);
    const double qc = b - a;
    double roots[2];
    int n = 0;
    // A near-zero quadratic term leaves a linear derivative with the one root -qc/qb. Example: a
    // 0, b 1, c 1, d 0 gives qa 0, qb -2, qc 1, so t = 0.5, which evaluates to 0.75 and raises hi
    // to 0.75. When qb is also near zero, the derivative has no root.
    if (std::fabs(qa) < 1e-12)
    {
        if (std::fabs(qb) > 1e-12)
        {
            roots[n++] = -qc / qb;
        }
    }
    else
    {
        const double disc = qb * qb - 4.0 * qa * qc;
        // A negative discriminant means the derivative never vanishes, so the extremes lie at the
        // ends already counted.
        if (disc >= 0.0)
        {
            const double s = std::sqrt(disc);
            roots[n++] = (-qb + s) / (2.0 * qa);
            roots[n++] = (-qb - s) / (2.0 * qa);
        }
    }
    for (int i = 0; i < n; ++i)
    {
        const double t = roots[i];
        // Only roots strictly inside the curve matter; t of 0 or 1 are the ends.
        if (t > 0.0 && t < 1.0)
        {
            const double u = 1.0 - t;
            // The cubic Bezier in Bernstein form at t.
            const double v = u * u * u * a + 3.0 * u * u * t * b + 3.0 * u * t * t * c + t * t * t * d;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
}

void turn(DocPoint& p, double cosA, double sinA, double px, double py)
{
    // With y down, a point at on-screen angle a from the pivot goes to a + angle.
    const double dx = p.x - px;
    const double dy = p.y - py;
    // Example: angle pi/2 (cos 0, sin 1), pivot 0,0 and point 1,0 give dx 1, dy 0, so the point
    // goes to 0,-1.
    p.x = px + dx * cosA + dy * sinA;
    p.y = py + dy * cosA - dx * sinA;
}
} // namespace

// Any kind other than a path prints as "(group)". Example: anchor 0,0 as a corner, then 10,0
// smooth with out handle 15,0, gives "0,0 10,0>15,0~". A closed path without segments prints just
// "z".
std::string pathText(const HostArt& art)
{
    if (art.kind != standin_api::kDocArtPath)
    {
        return "(group)";
    }
    std::ostringstream out;
    out.precision(10);
    bool first = true;
    for (const DocSegment& s : art.segments)
    {
        if (!first)
        {
            out << " ";
        }
        first = false;
        writePoint(out, s.p);
        if (!same(s.in, s.p))
        {
            out << "<";
            writePoint(out, s.in);
        }
        if (!same(s.out, s.p))
        {
            out << ">";
            writePoint(out, s.out);
        }
        if (!s.corner)
        {
            out << "~";
        }
    }
    if (art.closed)
    {
        out << (first ? "z" : " z");
    }
    return out.str();
}

// Art is listed in store order with its index; dictionary entries and tags come in key order since
// both are std::map.
std::string Document::dump() const
{
    std::ostringstream out;
    out << "document \"" << name_ << "\" zoom " << zoom_ << "\n";
    int index = 0;
    for (const HostArt& art : arts_)
    {
        out << "  art " << index++ << (art.selected ? " selected" : "") << ": " << pathText(art) << "\n";
        out << "    reads " << art.segmentReads << ", writes " << art.segmentWrites << ", turns "
            << art.rotations << ", tag calls " << art.tagCalls << (art.hasDictionary ? "" : ", no dictionary")
            << "\n";
        for (const auto& [key, value] : art.dictionary)
        {
            out << "    dictionary " << key << " = \"" << value << "\"\n";
        }
        for (const auto& [name, tag] : art.tags)
        {
            out << "    tag " << name << " (" << tag.type << ") = \"" << tag.value << "\"\n";
        }
    }
    return out.str();
}

// The host's side of "Stand-in Document Suite". Segment calls are the hot path of the squaring
// command: they check the index and copy, nothing more.
class Documents::DocSuite final : public standin_api::DocumentSuite
{
public:
    explicit DocSuite(Documents& docs) : docs_(docs) {}

    // Every suite call bumps its counter before it answers, refused or not.
    int32_t documentCount() override
    {
        ++docs_.countCalls().documentCount;
        return docs_.count();
    }

    bool hasSelectedArt() override
    {
        ++docs_.countCalls().hasSelectedArt;
        Document* doc = docs_.current();
        return doc != nullptr && std::any_of(doc->arts().begin(), doc->arts().end(),
                                             [](const HostArt& a) { return a.selected; });
    }

    double viewZoom() override
    {
        ++docs_.countCalls().viewZoom;
        // With no current document the zoom is 0.0.
        return docs_.current() != nullptr ? docs_.current()->zoom() : 0.0;
    }

    // Appends to out without clearing it. Only the selected bit makes up an art's attributes, and
    // an art matches a spec when those attributes masked by whichAttr equal attr. Example:
    // whichAttr kDocArtSelected with attr 0 picks only unselected art. The break adds each art at
    // most once, and a count of zero or less matches nothing.
    void matchingArt(const standin_api::DocMatchSpec* specs, int32_t count,
                     std::vector<AIArtHandle>& out) override
    {
        ++docs_.countCalls().matchingArt;
        Document* doc = docs_.current();
        if (doc == nullptr || specs == nullptr)
        {
            return;
        }
        for (HostArt& art : doc->arts())
        {
            const int32_t attrs = art.selected ? standin_api::kDocArtSelected : 0;
            for (int32_t i = 0; i < count; ++i)
            {
                if (art.kind == specs[i].kind && (attrs & specs[i].whichAttr) == specs[i].attr)
                {
                    out.push_back(art.handle());
                    break;
                }
            }
        }
    }

    int16_t artKind(AIArtHandle art) override
    {
        ++docs_.countCalls().artKind;
        // A null handle gives kind 0.
        return art != nullptr ? HostArt::from(art)->kind : 0;
    }

    int16_t segmentCount(AIArtHandle art) override
    {
        ++docs_.countCalls().segmentCount;
        const HostArt* a = path(art);
        // Clamped because the count is int16_t; a null or non-path handle gives 0.
        return a != nullptr ? static_cast<int16_t>(std::min<size_t>(a->segments.size(), INT16_MAX)) : 0;
    }

    bool isClosed(AIArtHandle art) override
    {
        ++docs_.countCalls().isClosed;
        const HostArt* a = path(art);
        return a != nullptr && a->closed;
    }

    SPErr getSegments(AIArtHandle art, int16_t start, int16_t count, DocSegment* out) override
    {
        ++docs_.countCalls().getSegments;
        HostArt* a = path(art);
        // failReadsAt fails any read whose range takes it in: with failReadsAt 5, start 4 and
        // count 2 take in 5 and fail.
        if (a == nullptr || out == nullptr || !inRange(*a, start, count) ||
            (a->failReadsAt >= start && a->failReadsAt < start + count))
        {
            return kSPBadParameterError;
        }
        // One read per successful call, whatever the count, including a count of 0.
        ++a->segmentReads;
        const DocSegment* from = a->segments.data() + start;
        for (int16_t i = 0; i < count; ++i)
        {
            out[i] = from[i];
        }
        return kSPNoError;
    }

    SPErr setSegments(AIArtHandle art, int16_t start, int16_t count, const DocSegment* in) override
    {
        ++docs_.countCalls().setSegments;
        HostArt* a = path(art);
        if (a == nullptr || in == nullptr || !inRange(*a, start, count))
        {
            return kSPBadParameterError;
        }
        // All coordinates are checked before any is written, so a refused call leaves the path
        // untouched.
        for (int16_t i = 0; i < count; ++i)
        {
            if (!onCanvas(in[i].p) || !onCanvas(in[i].in) || !onCanvas(in[i].out))
            {
                return kSPBadParameterError;
            }
        }
        ++a->segmentWrites;
        DocSegment* to = a->segments.data() + start;
        for (int16_t i = 0; i < count; ++i)
        {
            to[i] = in[i];
        }
        return kSPNoError;
    }

    SPErr bounds(AIArtHandle art, double& left, double& top, double& right, double& bottom) override
    {
        ++docs_.countCalls().bounds;
        const HostArt* a = path(art);
        if (a == nullptr || a->segments.empty())
        {
            return kSPBadParameterError;
        }
        const auto& s = a->segments;
        // The first anchor seeds the range, so a one-segment open path, with no sides, bounds to
        // that anchor.
        left = right = s[0].p.x;
        top = bottom = s[0].p.y;
        // An open path with n anchors has n - 1 sides; a closed one also has the side from the
        // last anchor back to the first, hence the modulo.
        const size_t sides = a->closed ? s.size() : s.size() - 1;
        for (size_t i = 0; i < sides; ++i)
        {
            const DocSegment& from = s[i];
            const DocSegment& to = s[(i + 1) % s.size()];
            cubicExtent(from.p.x, from.out.x, to.in.x, to.p.x, left, right);
            // top and bottom get the smallest and largest y.
            cubicExtent(from.p.y, from.out.y, to.in.y, to.p.y, top, bottom);
        }
        return kSPNoError;
    }

    SPErr rotate(AIArtHandle art, double radians, double pivotX, double pivotY) override
    {
        ++docs_.countCalls().rotate;
        HostArt* a = path(art);
        if (a == nullptr || !std::isfinite(radians) || !std::isfinite(pivotX) || !std::isfinite(pivotY))
        {
            return kSPBadParameterError;
        }
        const double c = std::cos(radians);
        const double s = std::sin(radians);
        // The whole turn or none of it: a turn that would take any point off the canvas is refused.
        auto fits = [&](DocPoint p)
        {
            turn(p, c, s, pivotX, pivotY);
            return onCanvas(p);
        };
        if (!std::all_of(a->segments.begin(), a->segments.end(),
                         [&](const DocSegment& seg) { return fits(seg.p) && fits(seg.in) && fits(seg.out); }))
        {
            return kSPBadParameterError;
        }
        // Counted only when the turn is applied.
        ++a->rotations;
        for (DocSegment& seg : a->segments)
        {
            turn(seg.p, c, s, pivotX, pivotY);
            turn(seg.in, c, s, pivotX, pivotY);
            turn(seg.out, c, s, pivotX, pivotY);
        }
        return kSPNoError;
    }

    bool hasDictionary(AIArtHandle art) override
    {
        ++docs_.countCalls().hasDictionary;
        return art != nullptr && HostArt::from(art)->hasDictionary;
    }

    // Refused for art without a dictionary; an existing key is overwritten.
    SPErr setDictionaryString(AIArtHandle art, const std::string& key, const std::string& value) override
    {
        ++docs_.countCalls().setDictionaryString;
        if (art == nullptr || !HostArt::from(art)->hasDictionary)
        {
            return kSPBadParameterError;
        }
        HostArt::from(art)->dictionary[key] = value;
        return kSPNoError;
    }

private:
    // Null for a null handle or for art that is not a path.
    static HostArt* path(AIArtHandle art)
    {
        HostArt* a = HostArt::from(art);
        return a != nullptr && a->kind == standin_api::kDocArtPath ? a : nullptr;
    }

    static bool inRange(const HostArt& a, int16_t start, int16_t count)
    {
        // Summed in size_t so start plus count cannot overflow int16_t: start 30000 with count
        // 30000 compares 60000 against the size.
        return start >= 0 && count >= 0 &&
               static_cast<size_t>(start) + static_cast<size_t>(count) <= a.segments.size();
    }

    Documents& docs_;
};

namespace
{
// The host's side of "AI Tag Suite": finds the running host's documents and tags live art only.
SPErr setTag(AIArtHandle art, const char* name, const char* type, const char* value)
{
    Host* host = Host::current();
    if (host != nullptr)
    {
        // The call is counted even when refused below, as long as a host is running.
        ++host->documents().countCalls().setTag;
    }
    if (host == nullptr || name == nullptr || type == nullptr || value == nullptr ||
        !host->documents().isLive(art))
    {
        return kSPBadParameterError;
    }
    HostArt* a = HostArt::from(art);
    ++a->tagCalls;
    // operator[] creates the tag on first use; both type and value are replaced.
    ArtTag& tag = a->tags[name];
    tag.type.assign(type);
    tag.value.assign(value);
    return kSPNoError;
}

// The function table handed to the host as the tag suite.
const AITagSuite kTagSuite = {&setTag};
} // namespace

// docSuite_ is built in the initializer list, so it exists when the constructor body offers it.
Documents::Documents(Host& host) : host_(host), docSuite_(std::make_unique<DocSuite>(*this))
{
    host.offerSuite(standin_api::kDocumentSuite, standin_api::kDocumentSuiteVersion,
                    static_cast<standin_api::DocumentSuite*>(docSuite_.get()));
    host.offerSuite(kAITagSuite, kAITagSuiteVersion, &kTagSuite);
}

Documents::~Documents() = default;

// The new document becomes current before the notification, so anything notified sees it as
// current.
Document& Documents::open(const std::string& name)
{
    open_.push_back(std::make_unique<Document>(name));
    current_ = open_.back().get();
    Document& opened = *current_;
    host_.notify(kAIDocumentOpenedNotifier);
    return opened;
}

// A document that is not open is ignored and sends no notification.
void Documents::close(Document& document)
{
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& d) { return d.get() == &document; });
    if (it == open_.end())
    {
        return;
    }
    open_.erase(it);
    // Only the address is compared, which is why this can follow the erase that destroyed the
    // document.
    if (current_ == &document)
    {
        current_ = open_.empty() ? nullptr : open_.back().get();
    }
    // Sent once the document no longer counts among the open ones.
    host_.notify(kAIDocumentClosedNotifier);
}

// A document that is not open leaves the current one unchanged.
void Documents::makeCurrent(Document& document)
{
    for (const auto& d : open_)
    {
        if (d.get() == &document)
        {
            current_ = d.get();
        }
    }
}

std::ostream& operator<<(std::ostream& out, const DocCallCounts& c)
{
    return out << "documentCount " << c.documentCount << ", hasSelectedArt " << c.hasSelectedArt
               << ", viewZoom " << c.viewZoom << ", matchingArt " << c.matchingArt << ", artKind "
               << c.artKind << ", segmentCount " << c.segmentCount << ", isClosed " << c.isClosed
               << ", getSegments " << c.getSegments << ", setSegments " << c.setSegments << ", bounds "
               << c.bounds << ", rotate " << c.rotate << ", hasDictionary " << c.hasDictionary
               << ", setDictionaryString " << c.setDictionaryString << ", setTag " << c.setTag;
}

// Membership is decided by ArtStore::contains, which never reads through the handle.
bool Documents::isLive(AIArtHandle art) const
{
    if (art == nullptr)
    {
        return false;
    }
    // Most art asked about is the current document's.
    if (current_ != nullptr && current_->holds(art))
    {
        return true;
    }
    // The current document was already checked, so it is skipped.
    return std::any_of(open_.begin(), open_.end(),
                       [&](const auto& d) { return d.get() != current_ && d->holds(art); });
}

std::string Documents::dump() const
{
    std::ostringstream out;
    out << "documents: " << open_.size() << " open; calls: " << calls_ << "\n";
    for (const auto& d : open_)
    {
        // Marks the current document.
        if (d.get() == current_)
        {
            out << "(current) ";
        }
        out << d->dump();
    }
    return out.str();
}
} // namespace standin
