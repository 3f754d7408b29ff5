#include "base/helpers.h"

#include "platform/core/host_app.h"
#include "platform/core/utils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <utility>

namespace
{
constexpr double kPointsPerMillimeter = 2.8346456692913384;
constexpr int16_t kMaxDecimals = 8;
constexpr const char* kDegreeSign = "\xC2\xB0";
// Beyond this many degrees whole turns are taken off at once rather than one at a time.
constexpr double kLoopLimitDegrees = 1.0e6;

// Every 32nd up to 7/32 and every 16th from 1/4; the odd 32nds above stay decimals.
constexpr std::array<std::pair<const char*, const char*>, 20> kFractions = {{
    {"0.00000", ""},    {"0.03125", "1/32"},  {"0.06250", "1/16"}, {"0.09375", "3/32"},
    {"0.12500", "1/8"}, {"0.15625", "5/32"},  {"0.18750", "3/16"}, {"0.21875", "7/32"},
    {"0.25000", "1/4"}, {"0.31250", "5/16"},  {"0.37500", "3/8"},  {"0.43750", "7/16"},
    {"0.50000", "1/2"}, {"0.56250", "9/16"},  {"0.62500", "5/8"},  {"0.68750", "11/16"},
    {"0.75000", "3/4"}, {"0.81250", "13/16"}, {"0.87500", "7/8"},  {"0.93750", "15/16"},
}};

std::string fixedText(double value, int decimals)
{
    std::ostringstream stream;
    stream << std::fixed << std::setprecision(decimals) << value;
    return stream.str();
}

// Zeros dropped from the end (never the first byte), then a trailing point.
void dropTrailingZeros(std::string& text)
{
    while (text.size() > 1 && text.back() == '0')
    {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.')
    {
        text.pop_back();
    }
}

// Brings degrees into [-180, 180] by whole turns. Repeated subtraction never ends for infinite or
// huge values, so those are passed through or reduced first.
double intoHalfTurns(double degrees)
{
    if (!std::isfinite(degrees))
    {
        return degrees;
    }
    if (std::fabs(degrees) > kLoopLimitDegrees)
    {
        degrees = std::fmod(degrees, 360.0);
    }
    while (degrees > 180.0)
    {
        degrees -= 360.0;
    }
    while (degrees < -180.0)
    {
        degrees += 360.0;
    }
    return degrees;
}

hdi::core::Angle degrees(double value)
{
    return hdi::core::Angle(value, hdi::geo::Angle::Units_Degrees);
}

// The first of count candidates start, start + step, ... within the tolerance of the angle; zero when
// the angle lies exactly halfway between two of them.
hdi::core::Angle snapToCandidates(const hdi::core::Angle& angle, const hdi::core::Angle& tolerance,
                                  const hdi::core::Angle& step, hdi::core::Angle candidate, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (angle.equalWithinTol(candidate, tolerance))
        {
            return candidate;
        }
        candidate += step;
    }
    return hdi::core::Angle::zero();
}
} // namespace

// ---- text helpers -----------------------------------------------------------------------------

std::string numberToText(double value, int16_t precision)
{
    // The same texts a default stream gives (general notation, 6 digits; or fixed-point), without
    // building a stream for every call: the squaring command writes one per treated path.
    char text[512];
    const int length = precision >= 0 ? std::snprintf(text, sizeof text, "%.*f",
                                                      std::min<int>(precision, kMaxDecimals), value)
                                      : std::snprintf(text, sizeof text, "%g", value);
    return std::string(text, static_cast<std::size_t>(std::max(length, 0)));
}

std::string replaceAll(const std::string& text, const std::string& needle, const std::string& replacement)
{
    std::string result = text;
    if (needle.empty())
    {
        return result;
    }
    for (std::size_t pos = result.find(needle); pos != std::string::npos;
         pos = result.find(needle, pos + replacement.size()))
    {
        result.replace(pos, needle.size(), replacement);
    }
    return result;
}

bool textToNumber(const std::string& text, double& out)
{
    if (text.empty())
    {
        return false;
    }
    double value = 0.0;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1)
    {
        return false;
    }
    out = value;
    return true;
}

bool textToDouble(const std::string& text, double& out)
{
    return textToNumber(text, out);
}

bool pointsTextToNumber(const std::string& text, double& out)
{
    if (text.empty())
    {
        return false;
    }
    std::string lowered = text;
    for (char& c : lowered)
    {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The letter runs are only matched, never stored: a stored run would need a buffer as long as the
    // text. %n is reached only when both runs matched.
    double value = 0.0;
    int consumed = -1;
    if (std::sscanf(lowered.c_str(), "%lf %*[p]%*[t]%n", &value, &consumed) == 1 && consumed >= 0)
    {
        out = value;
        return true;
    }
    return textToNumber(text, out);
}

bool pointsTextToDouble(const std::string& text, double& out)
{
    return pointsTextToNumber(text, out);
}

std::string percentText(double value, int16_t precision)
{
    return numberToText(value * 100.0, precision) + "%";
}

std::string pointsText(double points, int16_t precision)
{
    return numberToText(points, precision) + " pt";
}

std::string millimetersText(double points, int16_t precision)
{
    return numberToText(points / kPointsPerMillimeter, precision) + " mm";
}

std::string lengthText(double points, const std::string& unit, int16_t precision)
{
    return unit == "mm" ? millimetersText(points, precision) : pointsText(points, precision);
}

std::string angleText(double value, int16_t precision)
{
    std::string text = numberToText(value, precision);
    if (findNoCase(text, ".") != std::string::npos)
    {
        dropTrailingZeros(text);
    }
    return text + kDegreeSign;
}

std::string decimalToFraction(double value)
{
    if (value <= 0.0)
    {
        return "0";
    }
    double whole = 0.0;
    double part = value;
    if (value >= 1.0)
    {
        part = std::modf(value, &whole);
    }
    std::string fraction = fixedText(part, 5);
    // A part that rounds up to a whole one carries, so 2.999999 reads 3 rather than 2-1.
    if (fraction == "1.00000")
    {
        whole += 1.0;
        fraction = "0.00000";
    }
    for (const auto& [decimal, text] : kFractions)
    {
        if (fraction == decimal)
        {
            fraction = text;
            break;
        }
    }
    fraction = trimTrailingZeros(fraction);

    std::string wholeText;
    if (whole >= 1.0)
    {
        wholeText = fixedText(whole, 0);
        if (!fraction.empty() && fraction.front() == '0')
        {
            fraction.erase(0, 1);
        }
        else if (!fraction.empty())
        {
            wholeText += "-";
        }
    }
    return wholeText + fraction;
}

bool parseFraction(const std::string& text, double& out)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const double first = std::strtod(start, &end);
    double result = first;
    if (*end == ' ')
    {
        char* afterSecond = nullptr;
        const double second = std::strtod(end + 1, &afterSecond);
        if (*afterSecond == '/')
        {
            const double third = std::strtod(afterSecond + 1, nullptr);
            if (third == 0.0)
            {
                return false;
            }
            result = first + second / third;
        }
    }
    else if (*end == '/')
    {
        const double second = std::strtod(end + 1, nullptr);
        if (second == 0.0)
        {
            return false;
        }
        result = first / second;
    }
    out = result;
    return true;
}

std::string removeSpaces(const std::string& text)
{
    if (text.empty())
    {
        return text;
    }
    std::string result(1, text.front());
    std::copy_if(text.begin() + 1, text.end(), std::back_inserter(result), [](char c) { return c != ' '; });
    if (result.back() == '.')
    {
        result.pop_back();
    }
    return result;
}

std::string trimNewlines(const std::string& text)
{
    if (text.find('\n') == std::string::npos)
    {
        return text;
    }
    std::string result = text;
    while (result.size() > 1 && result.back() == '\n')
    {
        result.pop_back();
    }
    const std::size_t first = result.find_first_not_of('\n');
    result.erase(0, first == std::string::npos ? result.size() : first);
    return result;
}

std::string trimTrailingZeros(const std::string& text)
{
    std::string result = text;
    if (result.find('.') != std::string::npos)
    {
        dropTrailingZeros(result);
    }
    return result;
}

int32_t lineCount(const std::string& text)
{
    return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::vector<std::string> splitText(const std::string& text, char delimiter)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t pos = text.find(delimiter, start);
        if (pos == std::string::npos)
        {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    return fields;
}

std::size_t displayLength(const std::string& text)
{
    // The two lead pairs never overlap each other, so the subtraction cannot pass below zero.
    return text.size() - 2 * hdi::utils::stringSubstrCount(text, "\xE2\x80") -
           2 * hdi::utils::stringSubstrCount(text, "\xE2\x81");
}

std::string pointerToText(const void* pointer)
{
    std::ostringstream stream;
    stream << pointer;
    return stream.str();
}

std::size_t findNoCase(const std::string& text, const std::string& needle)
{
    return hdi::utils::stringLower(text).find(hdi::utils::stringLower(needle), 0);
}

// ---- angle helpers ----------------------------------------------------------------------------

double constrainAngle()
{
    double value = 0.0;
    auto* prefs = hdi::core::HostApp::instance()->preferences();
    if (prefs->getReal("", "constrain/angle", value))
    {
        return value;
    }
    return 0.0;
}

hdi::core::Angle snapToAngle(const hdi::core::Angle& a, const hdi::core::Angle& b)
{
    if (a.equalWithinTol(b, hdi::core::Angle::pi() / 2))
    {
        return b;
    }
    return b + hdi::core::Angle::pi();
}

hdi::core::Angle snapToRightAngle(const hdi::core::Angle& angle)
{
    return snapToCandidates(angle, degrees(45.0), degrees(90.0), hdi::core::Angle(0.0), 4);
}

hdi::core::Angle snapToIsometricAngle(const hdi::core::Angle& angle)
{
    return snapToCandidates(angle, degrees(30.0), degrees(60.0), degrees(30.0), 6);
}

double snapToAngleStep(double angle, double origin, double step, double width)
{
    if (step == 0.0 || width == 0.0)
    {
        return angle;
    }
    // A negative step would walk away from the angle for ever; its magnitude gives the same grid.
    step = std::fabs(step);
    angle = intoHalfTurns(angle);
    origin = intoHalfTurns(origin);

    const double reach = std::fabs(width * 0.5);
    const double limit = angle + 360.0;
    double line = origin - 360.0;
    bool found = false;
    double target = 0.0;
    auto holds = [&](double g) { return g <= limit && g - reach <= angle && angle <= g + reach; };

    constexpr double kMaxWalk = 1.0e6;
    if ((limit - line) / step <= kMaxWalk)
    {
        // Lines only grow, so once a line's window starts above the angle no later line can hold it.
        while (line <= limit && line - reach <= angle)
        {
            if (holds(line))
            {
                found = true;
                target = line;
                break;
            }
            const double next = line + step;
            if (next == line)
            {
                break;
            }
            line = next;
        }
    }
    else
    {
        // Too many lines to walk: the first line whose window reaches up to the angle is found
        // directly, and its neighbours are tried in case rounding put the angle just outside it.
        const double first = std::max(0.0, std::ceil((angle - reach - line) / step));
        for (double k : {first - 1.0, first, first + 1.0})
        {
            const double g = std::fma(k, step, line);
            if (k >= 0.0 && holds(g))
            {
                found = true;
                target = g;
                break;
            }
        }
    }
    if (!found || target > 360.0)
    {
        return angle;
    }
    if (target > 180.0)
    {
        target -= 360.0;
    }
    if (target < -180.0)
    {
        target += 360.0;
    }
    return target == -180.0 ? 180.0 : target;
}

bool isBetween(double x, double b, double c)
{
    return std::min(b, c) <= x && x <= std::max(b, c);
}

bool isNegativeTurn(double from, double to)
{
    return intoHalfTurns(to - from) < 0.0;
}

bool isAngleBetween(const hdi::core::Angle& x, const hdi::core::Angle& lower, const hdi::core::Angle& upper)
{
    // The comparisons work within one turn, so raising the upper bound by a turn would change nothing
    // and a range through zero (350 to 10 degrees) would hold no angle. Such a range holds the angles
    // above its lower bound together with those below its upper bound, as a user reading it expects.
    if (upper < lower)
    {
        return x > lower || x < upper;
    }
    return x > lower && x < upper;
}

hdi::core::Angle copyAngle(const hdi::core::Angle& angle)
{
    return angle;
}
