// The framework's JSON preferences file. A `Preferences` object holds one loaded document; the
// value handles (`StringPref`, `NumberPref`, `BoolPref`) stand for one member of its "Prefs"
// object. Every class here is a handle: copying shares the record, a default handle is empty and
// every operation on it does nothing and returns false, 0 or an empty value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace hdi::core
{
struct PrefNode;
struct PrefsDocument;

class StringPref
{
public:
    StringPref() = default;
    bool isEmpty() const { return node_ == nullptr; }
    std::string value() const;
    bool setValue(const std::string& value);

private:
    friend class Preferences;
    std::shared_ptr<PrefNode> node_;
};

class NumberPref
{
public:
    NumberPref() = default;
    bool isEmpty() const { return node_ == nullptr; }
    // A real value is rounded to the nearest integer, halves away from zero.
    int64_t value() const;
    // Stores an integer (written without a decimal point).
    bool setValue(int64_t value);

private:
    friend class Preferences;
    std::shared_ptr<PrefNode> node_;
};

class BoolPref
{
public:
    BoolPref() = default;
    bool isEmpty() const { return node_ == nullptr; }
    bool value() const;
    bool setValue(bool value);

private:
    friend class Preferences;
    std::shared_ptr<PrefNode> node_;
};

class Preferences
{
public:
    Preferences() = default;

    // Reads the file into a new document held by this object. A missing or empty file, or one
    // that does not parse as an object holding an object "Prefs", gives a new document (the first
    // save then keeps the old bytes beside the file as "<name>.unreadable"). False when the
    // framework has no plug-in context or a file exists there that cannot be read; the object is
    // then left as it was.
    bool load(const std::string& path);
    // As load: the file read anew into a new document that replaces the loaded one.
    bool reload(const std::string& path);
    // True while no document is loaded.
    bool isEmpty() const { return doc_ == nullptr; }
    // Raises "SaveCount" by one and writes the whole document. The old file is replaced only
    // once the new text is safely on disk; a symbolic link at the path is written through, its
    // target replaced. False when nothing is loaded or the write failed.
    bool save(const std::string& path);

    // Binds the handle to the member of "Prefs" named by the key, creating it with the default
    // when missing. A member of another type leaves the handle bound to a detached value holding
    // the default (so writes through it never reach the file) and gives false.
    bool getString(const std::string& key, const std::string& defaultValue, StringPref& pref);
    bool getNumber(const std::string& key, int64_t defaultValue, NumberPref& pref);
    bool getBool(const std::string& key, bool defaultValue, BoolPref& pref);
    // Removes the member of "Prefs" named by the key; handles bound to it keep a detached value.
    // False when nothing is loaded or there is no such member.
    bool remove(const std::string& key);

    // The document as the writer would put it on disk; empty while none is loaded.
    std::string text() const;

private:
    std::shared_ptr<PrefsDocument> doc_;
};
} // namespace hdi::core
