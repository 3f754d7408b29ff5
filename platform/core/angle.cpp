/*
 * Implements the radian-based angle. Arithmetic works on the raw stored value, while ordering and
 * tolerance checks first fold both sides into [0, 2pi) with oneTurn.
 */
#include "platform/core/angle.h"

#include <cmath>
#include <numbers>

namespace hdi::core
{
namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double oneTurn(double radians)
{
    // fmod keeps the sign of its input, so -pi/2 stays -pi/2 here and is lifted to 3pi/2 below.
    double r = std::fmod(radians, kTwoPi);
    if (r < 0.0)
    {
        r += kTwoPi;
    }
    // A tiny negative value plus a full turn can round up to the full turn itself.
    if (r >= kTwoPi)
    {
        r = 0.0;
    }
    return r;
}
} // namespace

Angle Angle::zero()
{
    return Angle(0.0);
}
Angle Angle::pi()
{
    return Angle(std::numbers::pi);
}
Angle Angle::twoPi()
{
    return Angle(kTwoPi);
}

Angle Angle::operator+(const Angle& rhs) const
{
    return Angle(radians_ + rhs.radians_);
}
Angle Angle::operator-(const Angle& rhs) const
{
    return Angle(radians_ - rhs.radians_);
}
Angle Angle::operator-() const
{
    return Angle(-radians_);
}
Angle Angle::operator*(double factor) const
{
    return Angle(radians_ * factor);
}
Angle Angle::operator/(double divisor) const
{
    return Angle(radians_ / divisor);
}

Angle& Angle::operator+=(const Angle& rhs)
{
    radians_ += rhs.radians_;
    return *this;
}

Angle& Angle::operator-=(const Angle& rhs)
{
    radians_ -= rhs.radians_;
    return *this;
}

bool Angle::operator==(const Angle& rhs) const
{
    return radians_ == rhs.radians_;
}
bool Angle::operator<(const Angle& rhs) const
{
    // Folding makes -pi/2 and 3pi/2 compare equal, and makes 2pi sort below pi because it folds to
    // 0.
    return oneTurn(radians_) < oneTurn(rhs.radians_);
}
bool Angle::operator>(const Angle& rhs) const
{
    return oneTurn(radians_) > oneTurn(rhs.radians_);
}

bool Angle::equalWithinTol(const Angle& other, const Angle& tolerance) const
{
    const double a = oneTurn(radians_);
    const double b = oneTurn(other.radians_);
    double diff = std::fabs(a - b);
    // Takes the short way round: 0.1 and 2pi-0.1 are 2pi-0.2 apart directly, which exceeds pi, so
    // the difference becomes 0.2.
    if (diff > std::numbers::pi)
    {
        diff = kTwoPi - diff;
    }
    // The tolerance's sign is ignored, so a negative tolerance acts like its magnitude.
    const double tol = std::fabs(tolerance.radians_);
    if (tol == 0.0)
    {
        return diff == 0.0;
    }
    return diff < tol;
}
} // namespace hdi::core
