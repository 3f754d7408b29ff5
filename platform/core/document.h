// The framework's access to the host's documents: the current document, its matching-art query,
// art objects with their path segments, bounds, rotation and dictionary, and the document view.
// Objects handed out by pointer belong to the caller.
#pragma once

#include "platform/core/geometry.h"
#include "platform/core/suites.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hdi::core
{
class Art;
class HostApp;

enum ArtType : int16_t
{
    ArtTypeUnknown = 0,
    ArtTypeGroup = 1,
    ArtTypePath = 2
};

enum ArtAttribute : int32_t
{
    ArtAttrSelected = 1
};

enum ArtAttributeState : int32_t
{
    ArtAttrStateSet = 10,
    ArtAttrStateClear = 11
};

// Matches art of one type whose attribute is in the wanted state.
class MatchArtSpec
{
public:
    MatchArtSpec(ArtType type, ArtAttribute attribute, ArtAttributeState state)
        : type(type), attribute(attribute), state(state)
    {
    }

    ArtType type;
    ArtAttribute attribute;
    ArtAttributeState state;
};

// The path part of an art object; owned by the art's shared record.
class ArtPath
{
private:
    friend class Art;
    ArtPath() = default;
};

namespace ai
{
// The dictionary of one host art object.
class Dictionary
{
public:
    Dictionary() = default;
    bool isEmpty() const { return art_ == nullptr; }
    bool setStringEntry(const std::string& key, const std::string& value);

private:
    friend class hdi::core::Art;
    Dictionary(AIArtHandle art, standin_api::DocumentSuite* suite) : art_(art), suite_(suite) {}
    AIArtHandle art_ = nullptr;
    // The art's suite, so that setting an entry needs no lookup.
    standin_api::DocumentSuite* suite_ = nullptr;
};
} // namespace ai

// A handle on one host art object. Copies share one record; an empty art does nothing. Deleting
// the object leaves the host art alone.
class Art
{
public:
    Art() = default;
    explicit Art(AIArtHandle art);

    bool isEmpty() const;
    AIArtHandle artHandle() const;
    ArtType artType() const;

    // The path part, null for art that is not a path.
    ArtPath* path() const;
    // The segment count of the path part (one anchor each); 0 for a null part or on failure.
    int16_t pathSegmentCount(const ArtPath* path) const;
    bool isClosedPath(const ArtPath* path) const;
    // Replaces the contents of segs with count segments from start; false (segs empty) on failure.
    bool readPathSegments(const ArtPath* path, int16_t start, int16_t count,
                          std::vector<ArtboardSegPoint>& segs) const;
    // Replaces the segments from start with segs (anchor, handles and corner flag).
    bool writePathSegments(ArtPath* path, int16_t start, const std::vector<ArtboardSegPoint>& segs);

    ArtboardRect bounds() const;
    // Turns the art about the pivot, counter-clockwise on screen for a positive angle. An angle of
    // exactly 0 leaves the art untouched. The stand-in has no patterns, so the flag changes nothing.
    bool rotate(const Angle& angle, const ArtboardPoint& pivot, bool transformPatterns = false);

    // A new dictionary of the art the caller deletes; null when the art has none.
    ai::Dictionary* dictionary() const;

private:
    friend class CurrentDocument;
    // For the matching-art query, which has the suite at hand already.
    Art(AIArtHandle art, standin_api::DocumentSuite* suite);
    // Art the host matched by its type: the type is known without asking.
    Art(AIArtHandle art, standin_api::DocumentSuite* suite, ArtType type);

    struct Record;
    std::shared_ptr<Record> rec_;
};

// The current document's view.
class DocumentView
{
public:
    double zoom() const;

private:
    friend class CurrentDocument;
    DocumentView() = default;
};

// Always the host's current document at the time of each call.
class CurrentDocument
{
public:
    bool hasSelectedArt() const;
    // New art objects, one per matching host art in the host's order; the caller deletes each.
    std::vector<Art*> matchingArt(const std::vector<MatchArtSpec>& specs) const;
    // A new view of the document the caller deletes; null when no document is open.
    DocumentView* view() const;

private:
    friend class HostApp;
    CurrentDocument() = default;
};

// The basic suite the framework keeps from the host's messages, for code that calls a host suite
// directly; null when no host is attached.
const SPBasicSuite* basicSuite();
} // namespace hdi::core
