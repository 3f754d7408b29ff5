// Every number SVG++ reads arrives as the double nearest its text. Spirit's real parser builds a
// double digit by digit and scales it by powers of ten, which rounds some decimals to a neighbour;
// here the parser's policies still decide where a number starts and ends, and std::from_chars
// converts it. Included by the reader's unit only, before anything instantiates a real parser.
#pragma once

#include <boost/spirit/include/qi_real.hpp>
#include <svgpp/parser/detail/common.hpp>

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <type_traits>

namespace standin::svg
{
// SVG 2 writes an arc's radii as numbers whose sign is dropped; SVG++'s path grammar reads them with
// the one policy of its own that takes no sign, derived from its number policy.
template <class Policies>
inline constexpr bool kSignedAnyway =
    std::is_base_of_v<svgpp::detail::svg_real_policies<double>, Policies> &&
    !std::is_same_v<Policies, svgpp::detail::svg_real_policies<double>> &&
    !std::is_same_v<Policies, svgpp::detail::number_policies<double, svgpp::tag::source::attribute>> &&
    !std::is_same_v<Policies, svgpp::detail::number_policies<double, svgpp::tag::source::css>>;

template <class Iterator> int skipDigits(Iterator& it, const Iterator& last)
{
    int count = 0;
    for (; it != last && *it >= '0' && *it <= '9'; ++it)
    {
        ++count;
    }
    return count;
}

// Whether a number out of a double's range is too small rather than too large: the power of ten of
// its first significant digit is negative.
inline bool tooSmall(const char* first, const char* last)
{
    long long lead = 0;
    long long zerosAfterDot = 0;
    bool significant = false;
    bool afterDot = false;
    const char* it = first;
    for (; it != last && *it != 'e' && *it != 'E'; ++it)
    {
        if (*it == '.')
        {
            afterDot = true;
        }
        else if (!significant && *it != '0')
        {
            significant = true;
            lead = afterDot ? -(zerosAfterDot + 1) : 0;
        }
        else if (!significant)
        {
            zerosAfterDot += afterDot ? 1 : 0;
        }
        else if (!afterDot)
        {
            ++lead;
        }
    }
    long long exponent = 0;
    if (it != last)
    {
        ++it;
        const bool negative = it != last && *it == '-';
        if (it != last && (*it == '-' || *it == '+'))
        {
            ++it;
        }
        for (; it != last; ++it)
        {
            exponent = std::min(exponent * 10 + (*it - '0'), 1000000000LL);
        }
        exponent = negative ? -exponent : exponent;
    }
    return lead + exponent < 0;
}

// The double nearest the number's text (digits, a dot, an exponent; no sign). False when it is
// beyond the largest double; a number too small for the smallest is zero.
inline bool nearestDouble(const char* first, const char* last, double& value)
{
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range && tooSmall(first, last))
    {
        value = 0.0;
        return true;
    }
    return error == std::errc{} && end == last;
}
} // namespace standin::svg

namespace boost::spirit::qi::detail
{
// Spirit's own steps, the number's extent found as it finds it (the policies in use read plain
// decimal digits), converted exactly.
template <typename RealPolicies> struct real_impl<double, RealPolicies>
{
    template <typename Iterator, typename Attribute>
    static bool parse(Iterator& first, Iterator const& last, Attribute& attr, RealPolicies const& p)
    {
        if (first == last)
        {
            return false;
        }
        const Iterator save = first;
        bool negative = p.parse_sign(first, last);
        if (standin::svg::kSignedAnyway<RealPolicies> && first == save && (*first == '-' || *first == '+'))
        {
            negative = *first == '-';
            ++first;
        }
        const Iterator start = first;
        const int whole = standin::svg::skipDigits(first, last);
        if (whole == 0)
        {
            double special = 0.0;
            if (p.parse_nan(first, last, special) || p.parse_inf(first, last, special))
            {
                traits::assign_to(negative ? -special : special, attr);
                return true;
            }
            if (!p.allow_leading_dot)
            {
                first = save;
                return false;
            }
        }
        const bool dot = p.parse_dot(first, last);
        if (dot)
        {
            if (standin::svg::skipDigits(first, last) == 0 && (whole == 0 || !p.allow_trailing_dot))
            {
                first = save;
                return false;
            }
        }
        else if (whole == 0)
        {
            first = save;
            return false;
        }
        const Iterator beforeExponent = first;
        if (p.parse_exp(first, last))
        {
            if (first != last && (*first == '-' || *first == '+'))
            {
                ++first;
            }
            if (standin::svg::skipDigits(first, last) == 0)
            {
                first = beforeExponent;
            }
        }
        else if (!dot && p.expect_dot)
        {
            first = save;
            return false;
        }
        double value = 0.0;
        bool read = false;
        if constexpr (std::is_pointer_v<Iterator> && sizeof(*first) == 1)
        {
            read = standin::svg::nearestDouble(reinterpret_cast<const char*>(start),
                                               reinterpret_cast<const char*>(first), value);
        }
        else
        {
            const std::string text(start, first);
            read = standin::svg::nearestDouble(text.data(), text.data() + text.size(), value);
        }
        if (!read)
        {
            first = save;
            return false;
        }
        traits::assign_to(negative ? -value : value, attr);
        return true;
    }
};
} // namespace boost::spirit::qi::detail
