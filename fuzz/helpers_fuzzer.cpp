// The number, text and angle helpers on any values: every call returns (no hang, no undefined
// behaviour), a number written with 0 to 8 decimals reads back to within half its last decimal,
// and the text helpers keep their simple promises.
#include "base/helpers.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

using fuzzsupport::fail;

namespace
{
std::string lower(std::string text)
{
    for (char& c : text)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

double anyDouble(FuzzedDataProvider& in)
{
    // Raw bits half the time, so NaNs, infinities and subnormals come up as often as plain values.
    if (in.ConsumeBool())
    {
        const auto bits = in.ConsumeIntegral<uint64_t>();
        double value;
        static_assert(sizeof value == sizeof bits);
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    return in.ConsumeFloatingPoint<double>();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const double value = anyDouble(in);
    const double a = anyDouble(in);
    const double b = anyDouble(in);
    const double c = anyDouble(in);
    const auto precision = in.ConsumeIntegral<int16_t>();
    const std::string text = in.ConsumeRandomLengthString(256);
    const std::string needle = in.ConsumeRandomLengthString(16);
    const std::string replacement = in.ConsumeRandomLengthString(16);

    const std::string written = numberToText(value, precision);
    double read = 0.0;
    if (std::isfinite(value) && std::fabs(value) < 1e15 && precision >= 0 && precision <= 8)
    {
        if (!textToNumber(written, read) ||
            std::fabs(read - value) > 0.5 * std::pow(10.0, -precision) * 1.000001 + std::fabs(value) * 1e-15)
        {
            fail("numberToText(" + std::to_string(value) + ") = " + written + " does not read back");
        }
    }
    textToNumber(text, read);
    textToDouble(text, read);
    pointsTextToNumber(text, read);
    pointsTextToDouble(text, read);
    parseFraction(text, read);
    decimalToFraction(value);
    percentText(value, precision);
    pointsText(value, precision);
    millimetersText(value, precision);
    lengthText(value, needle, precision);
    angleText(value, precision);
    removeSpaces(text);
    trimNewlines(text);
    trimTrailingZeros(text);
    splitText(text, needle.empty() ? ',' : needle.front());
    displayLength(text);

    if (lineCount(text) != static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1)
    {
        fail("lineCount is not the newlines plus one");
    }
    if (replaceAll(text, "", replacement) != text || replaceAll(text, needle, needle) != text)
    {
        fail("replaceAll changed a text it had nothing to change in");
    }
    const std::string replaced = replaceAll(text, needle, replacement);
    if (!needle.empty() && text.find(needle) == std::string::npos && replaced != text)
    {
        fail("replaceAll changed a text without the needle");
    }
    if (findNoCase(text, needle) != lower(text).find(lower(needle)))
    {
        fail("findNoCase differs from a search of the lower-cased texts");
    }

    // The angle helpers, on finite values only (what the host can hand them).
    if (std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(value))
    {
        const hdi::core::Angle x(a);
        const hdi::core::Angle y(b);
        const hdi::core::Angle z(c);
        snapToAngle(x, y);
        snapToRightAngle(x);
        snapToIsometricAngle(x);
        snapToAngleStep(value, a, b, c);
        isBetween(value, a, b);
        isNegativeTurn(a, b);
        isAngleBetween(x, y, z);
        copyAngle(x);
    }
    return 0;
}
