/*
 * Implements the document layer over the host's document suite, which docSuite looks up again on
 * each call. HostApp counts documents and hands out one shared CurrentDocument while any is open.
 * Each Art holds a shared Record with the host handle, the suite and the kind. The segment methods
 * compare their path argument against path() to make sure the path belongs to this art.
 */
#include "platform/core/document.h"

#include "platform/core/host_app.h"
#include "platform/core/host_link.h"

#include <algorithm>

namespace hdi::core
{
namespace
{
standin_api::DocumentSuite* docSuite()
{
    return hostlink::suite<standin_api::DocumentSuite>(standin_api::kDocumentSuite,
                                                       standin_api::kDocumentSuiteVersion);
}

ArtboardPoint toPoint(const standin_api::DocPoint& p)
{
    return ArtboardPoint(p.x, p.y);
}
standin_api::DocPoint toDoc(const ArtboardPoint& p)
{
    return standin_api::DocPoint{p.x, p.y};
}

// A single segment (the usual call) goes through the stack, so it allocates nothing.
} // namespace

const SPBasicSuite* basicSuite()
{
    return hostlink::basicSuite();
}

// ---- HostApp ---------------------------------------------------------------------------------------

int32_t HostApp::documentCount() const
{
    auto* docs = docSuite();
    return docs != nullptr ? docs->documentCount() : 0;
}

CurrentDocument* HostApp::currentDocument()
{
    static CurrentDocument current;
    // The same static object each time; null while no document is open, and also when the suite is
    // unavailable and the count is 0.
    return documentCount() > 0 ? &current : nullptr;
}

// ---- CurrentDocument -------------------------------------------------------------------------------

bool CurrentDocument::hasSelectedArt() const
{
    auto* docs = docSuite();
    return docs != nullptr && docs->hasSelectedArt();
}

std::vector<Art*> CurrentDocument::matchingArt(const std::vector<MatchArtSpec>& specs) const
{
    std::vector<Art*> result;
    auto* docs = docSuite();
    if (docs == nullptr || specs.empty())
    {
        return result;
    }
    std::vector<standin_api::DocMatchSpec> hostSpecs;
    hostSpecs.reserve(specs.size());
    for (const MatchArtSpec& s : specs)
    {
        // Only the selected attribute maps to a host bit; any other attribute gives a zero mask,
        // and the wanted value is the bit only for a set state.
        const int32_t bit = s.attribute == ArtAttrSelected ? standin_api::kDocArtSelected : 0;
        hostSpecs.push_back(standin_api::DocMatchSpec{static_cast<int16_t>(s.type), bit,
                                                      s.state == ArtAttrStateSet ? bit : 0});
    }
    std::vector<AIArtHandle> handles;
    docs->matchingArt(hostSpecs.data(), static_cast<int32_t>(hostSpecs.size()), handles);
    // When every spec asks for one type, every match is of that type.
    const bool oneType = std::all_of(specs.begin(), specs.end(),
                                     [&](const MatchArtSpec& s) { return s.type == specs.front().type; });
    result.reserve(handles.size());
    for (AIArtHandle h : handles)
    {
        // The returned objects come from new and are the caller's to delete; a known single type
        // spares one host kind query per handle.
        result.push_back(oneType ? new Art(h, docs, specs.front().type) : new Art(h, docs));
    }
    return result;
}

DocumentView* CurrentDocument::view() const
{
    // A new view on each call, for the caller to delete.
    return HostApp::instance()->documentCount() > 0 ? new DocumentView() : nullptr;
}

double DocumentView::zoom() const
{
    auto* docs = docSuite();
    return docs != nullptr ? docs->viewZoom() : 0.0;
}

// ---- Art -------------------------------------------------------------------------------------------

struct Art::Record
{
    AIArtHandle handle = nullptr;
    // Kept from construction: segment calls are frequent and the lookup by name is not free.
    standin_api::DocumentSuite* suite = nullptr;
    ArtType type = ArtTypeUnknown;
    // The object path() points into; copies of an Art share the Record, so they hand out the same
    // path pointer.
    ArtPath pathPart;
};

Art::Art(AIArtHandle art) : Art(art, docSuite()) {}

Art::Art(AIArtHandle art, standin_api::DocumentSuite* docs) : Art(art, docs, ArtTypeUnknown)
{
    // The host is asked for the kind only when the delegated constructor made a record, that is
    // when handle and suite are both non-null.
    if (rec_ != nullptr)
    {
        rec_->type = static_cast<ArtType>(docs->artKind(art));
    }
}

Art::Art(AIArtHandle art, standin_api::DocumentSuite* docs, ArtType type)
{
    if (art == nullptr || docs == nullptr)
    {
        return;
    }
    // A null handle or suite leaves rec_ null, giving an empty Art that every accessor treats as
    // none.
    rec_ = std::make_shared<Record>();
    rec_->handle = art;
    rec_->suite = docs;
    rec_->type = type;
}

bool Art::isEmpty() const
{
    return rec_ == nullptr;
}

AIArtHandle Art::artHandle() const
{
    return rec_ != nullptr ? rec_->handle : nullptr;
}

ArtType Art::artType() const
{
    return rec_ != nullptr ? rec_->type : ArtTypeUnknown;
}

ArtPath* Art::path() const
{
    return rec_ != nullptr && rec_->type == ArtTypePath ? &rec_->pathPart : nullptr;
}

int16_t Art::pathSegmentCount(const ArtPath* path) const
{
    // Also rejects non-path art, whose path() is null, and a path pointer from another record.
    if (path == nullptr || path != this->path())
    {
        return 0;
    }
    return rec_->suite->segmentCount(rec_->handle);
}

bool Art::isClosedPath(const ArtPath* path) const
{
    return path != nullptr && path == this->path() && rec_->suite->isClosed(rec_->handle);
}

bool Art::readPathSegments(const ArtPath* path, int16_t start, int16_t count,
                           std::vector<ArtboardSegPoint>& segs) const
{
    // Cleared first, so a failed read always leaves segs empty.
    segs.clear();
    if (path == nullptr || path != this->path() || count <= 0)
    {
        return false;
    }
    standin_api::DocSegment one;
    std::vector<standin_api::DocSegment> many;
    standin_api::DocSegment* buffer = &one;
    // Example: count 1 uses the stack segment, count 5 a five-element vector; start is passed on
    // unchecked for the host to judge.
    if (count > 1)
    {
        many.resize(static_cast<size_t>(count));
        buffer = many.data();
    }
    if (rec_->suite->getSegments(rec_->handle, start, count, buffer) != kSPNoError)
    {
        return false;
    }
    for (int16_t i = 0; i < count; ++i)
    {
        const auto& s = buffer[i];
        segs.emplace_back(toPoint(s.p), toPoint(s.in), toPoint(s.out), s.corner);
    }
    return true;
}

bool Art::writePathSegments(ArtPath* path, int16_t start, const std::vector<ArtboardSegPoint>& segs)
{
    // The count goes to the host as int16_t, so more than INT16_MAX segments, such as 40000, is
    // refused.
    if (path == nullptr || path != this->path() || segs.empty() || segs.size() > INT16_MAX)
    {
        return false;
    }
    standin_api::DocSegment one;
    std::vector<standin_api::DocSegment> many;
    standin_api::DocSegment* buffer = &one;
    if (segs.size() > 1)
    {
        many.resize(segs.size());
        buffer = many.data();
    }
    for (size_t i = 0; i < segs.size(); ++i)
    {
        buffer[i] =
            standin_api::DocSegment{toDoc(segs[i].p), toDoc(segs[i].in), toDoc(segs[i].out), segs[i].corner};
    }
    return rec_->suite->setSegments(rec_->handle, start, static_cast<int16_t>(segs.size()), buffer) ==
           kSPNoError;
}

ArtboardRect Art::bounds() const
{
    if (rec_ == nullptr)
    {
        return ArtboardRect();
    }
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    if (rec_->suite->bounds(rec_->handle, left, top, right, bottom) != kSPNoError)
    {
        return ArtboardRect();
    }
    // The host reports edges, while the rect stores width and height: left 10 and right 30 give
    // width 20.
    return ArtboardRect(left, top, right - left, bottom - top);
}

bool Art::rotate(const Angle& angle, const ArtboardPoint& pivot, bool /*transformPatterns*/)
{
    if (rec_ == nullptr)
    {
        return false;
    }
    // A zero angle succeeds without a host call; any other value, even 2pi, goes to the host
    // unreduced.
    if (angle.asRadians() == 0.0)
    {
        return true;
    }
    return rec_->suite->rotate(rec_->handle, angle.asRadians(), pivot.x, pivot.y) == kSPNoError;
}

ai::Dictionary* Art::dictionary() const
{
    if (rec_ == nullptr || !rec_->suite->hasDictionary(rec_->handle))
    {
        return nullptr;
    }
    // A new object on each call, owned by the caller; null when the art is empty or has no
    // dictionary.
    return new ai::Dictionary(rec_->handle, rec_->suite);
}

bool ai::Dictionary::setStringEntry(const std::string& key, const std::string& value)
{
    // False without an art or a suite, or when the host call fails.
    return art_ != nullptr && suite_ != nullptr &&
           suite_->setDictionaryString(art_, key, value) == kSPNoError;
}
} // namespace hdi::core
