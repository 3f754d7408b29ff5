// The preferences file from any bytes: the load never fails on a readable file, and a save followed
// by a reload gives back the same document (a number written "-0" reads back as the integer 0) and
// values; bytes that gave no document are kept aside.
#include "fuzz/fuzz_support.h"
#include "platform/core/preferences.h"

#include <cstddef>
#include <cstdint>
#include <string>

using fuzzsupport::fail;
using hdi::core::BoolPref;
using hdi::core::NumberPref;
using hdi::core::Preferences;
using hdi::core::StringPref;

namespace
{
// The plug-in's keys as a start-up reads them.
struct Values
{
    StringPref due;
    NumberPref frequency;
    BoolPref autoCheck;
    NumberPref mode;
    bool dueBound = false;
    bool frequencyBound = false;
    bool autoCheckBound = false;
    bool modeBound = false;

    void read(Preferences& prefs)
    {
        dueBound = prefs.getString("vCheckDue", "2024-02-28", due);
        frequencyBound = prefs.getNumber("vCheckFreq", 60, frequency);
        autoCheckBound = prefs.getBool("autoVCheck", true, autoCheck);
        modeBound = prefs.getNumber("Kestrin mode", 0, mode);
    }
};

// The text with every number written "-0" as "0": a negative real that rounds to zero is written
// "-0", which reads back as the integer 0.
std::string minusZeroAsZero(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool starts = i > 0 && (text[i - 1] == ':' || text[i - 1] == '[' || text[i - 1] == ',');
        const bool ends =
            i + 2 == text.size() ||
            (i + 2 < text.size() && (text[i + 2] == ',' || text[i + 2] == ']' || text[i + 2] == '\n'));
        if (starts && ends && text.compare(i, 2, "-0") == 0)
        {
            continue;
        }
        out += text[i];
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::host();
    const std::filesystem::path folder = fuzzsupport::scratch() / "prefs";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Preferences";
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzzsupport::writeBytes(file, input);

    Preferences prefs;
    if (!prefs.load(file.string()))
    {
        fail("a readable file did not load");
    }
    Values first;
    first.read(prefs);
    // What the plug-in writes back at its first save.
    first.due.setValue(first.due.value());
    first.frequency.setValue(first.frequency.value());
    first.autoCheck.setValue(first.autoCheck.value());
    first.mode.setValue(first.mode.value());
    if (!prefs.save(file.string()))
    {
        fail("the save failed");
    }
    const std::string saved = fuzzsupport::readBytes(file);
    if (saved != prefs.text())
    {
        fail("the file differs from the saved document");
    }
    const std::filesystem::path aside = folder / "Preferences.unreadable";
    if (std::filesystem::exists(aside) && (input.empty() || fuzzsupport::readBytes(aside) != input))
    {
        fail("the bytes kept aside differ from the old file");
    }

    Preferences again;
    if (!again.load(file.string()) || minusZeroAsZero(again.text()) != minusZeroAsZero(saved))
    {
        fail("a reload of the saved file gives another document:\n" + saved + "\n---\n" + again.text());
    }
    Values second;
    second.read(again);
    if ((first.dueBound && (!second.dueBound || second.due.value() != first.due.value())) ||
        (first.frequencyBound &&
         (!second.frequencyBound || second.frequency.value() != first.frequency.value())) ||
        (first.autoCheckBound &&
         (!second.autoCheckBound || second.autoCheck.value() != first.autoCheck.value())) ||
        (first.modeBound && (!second.modeBound || second.mode.value() != first.mode.value())))
    {
        fail("a value read after the reload differs from the value saved");
    }
    if (!prefs.reload(file.string()) || minusZeroAsZero(prefs.text()) != minusZeroAsZero(saved))
    {
        fail("reload in place gives another document");
    }
    return 0;
}
