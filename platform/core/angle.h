// Angles as the framework hands them around: radians inside, with degree conversions and
// comparisons that first bring both sides into one turn.
#pragma once

#include <numbers>

namespace hdi::geo
{
class Angle
{
public:
    enum Units
    {
        Units_Radians = 1,
        Units_Degrees = 2
    };
};
} // namespace hdi::geo

namespace hdi::core
{
class Angle
{
public:
    Angle() = default;
    explicit Angle(double value, geo::Angle::Units units = geo::Angle::Units_Radians)
    {
        setValueInUnits(value, units);
    }

    static Angle zero();
    static Angle pi();
    static Angle twoPi();

    double asRadians() const { return radians_; }
    double asDegrees() const { return radians_ * 180.0 / std::numbers::pi; }
    void setValueInUnits(double value, geo::Angle::Units units)
    {
        radians_ = units == geo::Angle::Units_Degrees ? value * std::numbers::pi / 180.0 : value;
    }

    // Plain arithmetic: the results are not brought into one turn.
    Angle operator+(const Angle& rhs) const;
    Angle operator-(const Angle& rhs) const;
    Angle operator-() const;
    Angle operator*(double factor) const;
    Angle operator/(double divisor) const;
    Angle& operator+=(const Angle& rhs);
    Angle& operator-=(const Angle& rhs);

    // Exact equality of the stored values.
    bool operator==(const Angle& rhs) const;
    bool operator!=(const Angle& rhs) const { return !(*this == rhs); }

    // Both sides brought into [0, 2pi) before they are compared.
    bool operator<(const Angle& rhs) const;
    bool operator>(const Angle& rhs) const;

    // Both brought into one turn; true when the difference, taken the short way round, is strictly
    // below the tolerance. A tolerance of 0 asks for equality.
    bool equalWithinTol(const Angle& other, const Angle& tolerance) const;

private:
    double radians_ = 0.0;
};
} // namespace hdi::core
