// Number, text and angle helpers of the plug-in base. They keep no state; every text helper takes
// its texts as inputs and returns a new one.
#pragma once

#include "platform/core/angle.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- text helpers -----------------------------------------------------------------------------

// A negative precision writes the stream's general form (6 significant digits); 0 and above write
// fixed-point with that many decimals, at most 8.
std::string numberToText(double value, int16_t precision);

// Every occurrence of the needle replaced; the search goes on behind each inserted replacement, so a
// replacement holding the needle is not replaced again. An empty needle leaves the text as it is.
std::string replaceAll(const std::string& text, const std::string& needle, const std::string& replacement);

// The leading number of the text (blanks before it skipped, anything after it ignored). False for an
// empty text or one without a leading number; out is written only on success.
bool textToNumber(const std::string& text, double& out);
bool textToDouble(const std::string& text, double& out);

// As textToNumber; a unit "pt" in any letter case after the number is accepted.
bool pointsTextToNumber(const std::string& text, double& out);
bool pointsTextToDouble(const std::string& text, double& out);

std::string percentText(double value, int16_t precision);
std::string pointsText(double points, int16_t precision);
std::string millimetersText(double points, int16_t precision);
// "mm" gives millimetres; "pt" and every other unit give points.
std::string lengthText(double points, const std::string& unit, int16_t precision);
// The number with trailing decimal zeros dropped, followed by the degree sign.
std::string angleText(double value, int16_t precision);

// A mixed fraction such as "3-1/2" on a grid of 32nds up to 7/32 and 16ths above; values off the grid
// stay decimals. 0 or less gives "0".
std::string decimalToFraction(double value);
// Reads "3", "1/2" or "3 1/2". False only for a zero denominator; out is written only on success.
bool parseFraction(const std::string& text, double& out);

// Spaces after the first byte removed, then a trailing "." removed.
std::string removeSpaces(const std::string& text);
// Newlines removed from both ends.
std::string trimNewlines(const std::string& text);
// Trailing zeros after a decimal point removed, then a trailing "." removed.
std::string trimTrailingZeros(const std::string& text);
// Newlines plus one.
int32_t lineCount(const std::string& text);
// Fields between delimiters; a trailing delimiter gives no empty last field.
std::vector<std::string> splitText(const std::string& text, char delimiter);
// Bytes, with the three-byte dashes, quotes and ellipsis counted once each.
std::size_t displayLength(const std::string& text);
std::string pointerToText(const void* pointer);
// The first position of the needle in the text, ignoring ASCII case; std::string::npos when absent.
std::size_t findNoCase(const std::string& text, const std::string& needle);

// ---- angle helpers ----------------------------------------------------------------------------

// The host's constrain angle in degrees; 0 when the host does not give it.
double constrainAngle();

// The orientation of the line b that points within a quarter turn of a: b or b plus pi.
hdi::core::Angle snapToAngle(const hdi::core::Angle& a, const hdi::core::Angle& b);
// The nearest of 0, 90, 180 and 270 degrees; zero for an angle exactly halfway between two.
hdi::core::Angle snapToRightAngle(const hdi::core::Angle& angle);
// The nearest of 30, 90, ... 330 degrees; zero for an angle exactly halfway between two.
hdi::core::Angle snapToIsometricAngle(const hdi::core::Angle& angle);
// In degrees: the angle snapped to the grid origin + k * step when within width / 2 of a grid line,
// brought into (-180, 180]. A step or width of 0 gives the angle as passed.
double snapToAngleStep(double angle, double origin, double step, double width);
// Both bounds included, in either order.
bool isBetween(double x, double b, double c);
// In degrees: whether the shorter turn from one direction to the other is clockwise (negative).
bool isNegativeTurn(double from, double to);
// Both ends excluded. A range whose upper bound lies below its lower bound runs through zero.
bool isAngleBetween(const hdi::core::Angle& x, const hdi::core::Angle& lower, const hdi::core::Angle& upper);
hdi::core::Angle copyAngle(const hdi::core::Angle& angle);
