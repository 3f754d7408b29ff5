/*
 * Checks the text, number-reading, fraction and angle helpers, mostly through table-driven gtest
 * suites. Each case struct carries a name, which the streaming operator and caseName turn into
 * readable failure messages and test names, and each TEST_P passes one case's inputs to a helper
 * and compares the result with the expected output. The readers and parsers start from an out
 * value of -777, so a failed read must leave it untouched. The last suite uses the host fixture to
 * store preferences and make reads fail, checking that constrainAngle reads the host value on
 * every call and falls back to zero.
 */
#include "base/helpers.h"

#include "tests/support/host_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using hdi::core::Angle;

namespace
{
// Builds an Angle from degrees so angle cases can be written as plain degree numbers; results are
// compared back through asDegrees.
Angle deg(double d)
{
    return Angle(d, hdi::geo::Angle::Units_Degrees);
}

// Failure messages name the case rather than dumping its bytes.
template <class Case>
requires requires(const Case& c)
{
    // The constraint admits any type with a name member, so this one operator serves every case
    // struct below; it is found by argument-dependent lookup because the structs share this
    // anonymous namespace.
    c.name;
}
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

// Names each instantiated test after its case, e.g.
// Cases/NumberToText.WritesTheStreamForm/general_whole; gtest needs these names to be unique and
// made of letters, digits and underscores, as every case name here is.
template <class Case> std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// ---- numberToText ---------------------------------------------------------------------------

struct NumberCase
{
    const char* name;
    double value;
    // Any negative value selects the general stream form (both -1 and the lowest int16_t do). Zero
    // or more selects fixed notation, with anything above eight digits capped at eight.
    int16_t precision;
    const char* text;
};

class NumberToText : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(NumberToText, WritesTheStreamForm)
{
    const auto& c = GetParam();
    EXPECT_EQ(numberToText(c.value, c.precision), c.text);
}

// The general cases show six significant digits before switching to an exponent: 1234567 gives
// 1.23457e+06. At precision 0 the fixed cases round half to even, so both 2.5 and 1.5 give 2.
INSTANTIATE_TEST_SUITE_P(Cases, NumberToText,
                         ::testing::Values(NumberCase{"general_whole", 20, -1, "20"},
                                           NumberCase{"general_version", 16.092, -1, "16.092"},
                                           NumberCase{"general_exponent", 1234567, -1, "1.23457e+06"},
                                           NumberCase{"general_small_exponent", 0.00001, -1, "1e-05"},
                                           NumberCase{"general_lowest_precision", 2.5, -32768, "2.5"},
                                           NumberCase{"fixed_rounds", 3.14159265, 4, "3.1416"},
                                           NumberCase{"fixed_capped_at_eight", 0.1, 12, "0.10000000"},
                                           NumberCase{"fixed_highest_precision", 1.0 / 3.0, 32767,
                                                      "0.33333333"},
                                           NumberCase{"fixed_zero_half_to_even", 2.5, 0, "2"},
                                           NumberCase{"fixed_zero_half_up", 1.5, 0, "2"},
                                           NumberCase{"fixed_eight", 0.0, 8, "0.00000000"},
                                           NumberCase{"fixed_negative", -1.25, 1, "-1.2"}),
                         caseName<NumberCase>);

// ---- replaceAll -----------------------------------------------------------------------------

struct ReplaceCase
{
    const char* name;
    const char* text;
    const char* needle;
    const char* replacement;
    const char* result;
};

class ReplaceAll : public ::testing::TestWithParam<ReplaceCase>
{
};

TEST_P(ReplaceAll, ReplacesEachOccurrenceOnce)
{
    const auto& c = GetParam();
    // The search resumes after each inserted replacement, so a replacement that contains the
    // needle is not scanned again.
    EXPECT_EQ(replaceAll(c.text, c.needle, c.replacement), c.result);
}

// Matches do not overlap: "aaa" with needle "aa" matches once at the start, giving "ba", and "aa"
// with a replaced by aaa gives six a's. An empty needle returns the text unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAll,
                         ::testing::Values(ReplaceCase{"every_occurrence", "a-b-c", "-", "+", "a+b+c"},
                                           ReplaceCase{"replacement_holds_needle", "xax", "a", "aa", "xaax"},
                                           ReplaceCase{"replacement_is_needle_twice", "aa", "a", "aaa",
                                                       "aaaaaa"},
                                           ReplaceCase{"no_needle", "abc", "z", "y", "abc"},
                                           ReplaceCase{"empty_needle_unchanged", "abc", "", "y", "abc"},
                                           ReplaceCase{"deletion", "a--b--", "--", "", "ab"},
                                           ReplaceCase{"adjacent_needles", "aaa", "aa", "b", "ba"},
                                           ReplaceCase{"longer_than_text", "ab", "abc", "x", "ab"}),
                         caseName<ReplaceCase>);

// ---- text readers -----------------------------------------------------------------------------

struct ReadCase
{
    const char* name;
    const char* text;
    bool ok;
    // Expected value, checked only when ok is true.
    double value;
};

using Reader = bool (*)(const std::string&, double&);

// Pairs a reader with a display name, so Combine can run every read case through each reader and
// name the test after both.
struct ReaderCase
{
    const char* name;
    Reader read;
};

// All four readers take the same leading number; a failed read leaves the out value alone.
class NumberReaders : public ::testing::TestWithParam<std::tuple<ReaderCase, ReadCase>>
{
};

TEST_P(NumberReaders, ReadTheLeadingNumber)
{
    const auto& [reader, c] = GetParam();
    // A sentinel that no case expects, so a failed read that wrote anything shows up as a
    // mismatch.
    double out = -777.0;
    ASSERT_EQ(reader.read(c.text, out), c.ok);
    EXPECT_DOUBLE_EQ(out, c.ok ? c.value : -777.0);
}

// Combine forms the cross product: 4 readers by 13 texts give 52 tests named reader_case, e.g.
// textToDouble_unit_joined. The cases show that a read accepts leading blanks, a sign, an exponent
// and a 0x prefix. It stops at the first character that cannot continue the number, so "1,5" reads
// 1, and it succeeds whenever a number comes first. The long run of p and t after 7 shows that
// trailing text of any length is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberReaders,
    ::testing::Combine(
        ::testing::Values(ReaderCase{"textToNumber", textToNumber}, ReaderCase{"textToDouble", textToDouble},
                          ReaderCase{"pointsTextToNumber", pointsTextToNumber},
                          ReaderCase{"pointsTextToDouble", pointsTextToDouble}),
        ::testing::Values(
            ReadCase{"empty", "", false, 0}, ReadCase{"blanks_only", "   ", false, 0},
            ReadCase{"letter_first", "pt12", false, 0}, ReadCase{"plain", "12", true, 12},
            ReadCase{"blanks_before", "  \t-3.5e2", true, -350},
            ReadCase{"digits_then_letters", "12abc", true, 12}, ReadCase{"unit_upper", "12 PT", true, 12},
            ReadCase{"unit_joined", "12pt", true, 12}, ReadCase{"unit_p_only", "12 p", true, 12},
            ReadCase{"other_unit", "12 mm", true, 12}, ReadCase{"decimal_comma", "1,5", true, 1},
            ReadCase{"hexadecimal", "0x10", true, 16},
            ReadCase{"long_unit_run",
                     "7 pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
                     "ppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
                     "ppppppppppppppppppppppppttttttttttttttttttttttttttttttttttt",
                     true, 7})),
    [](const auto& info)
    { return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name; });

// ---- short text helpers ---------------------------------------------------------------------

struct TextCase
{
    const char* name;
    // Holds the helper's result, computed while the table is built, before any comparison runs.
    std::string got;
    std::string want;
};

TEST(TextHelpers, GiveTheirTexts)
{
    // The UTF-8 bytes that angleText appends after the number.
    const std::string degree = "\xC2\xB0";
    // The millimetre cases rest on 72 points to 25.4 mm: 72 gives 25.40 mm, and 2.8346456692913384
    // (72/25.4) gives 1 mm. lengthText converts only for exactly "mm" and writes points otherwise.
    // angleText drops trailing zeros and then a bare point, but precision 0 writes no point, so
    // 100 keeps its zeros. removeSpaces keeps a leading space but drops later spaces and the
    // point. trimTrailingZeros leaves text without a point alone.
    const std::vector<TextCase> cases = {
        {"percent", percentText(0.125, 1), "12.5%"},
        {"points", pointsText(12, 2), "12.00 pt"},
        {"millimetres_one", millimetersText(2.8346456692913384, -1), "1 mm"},
        {"millimetres_inch", millimetersText(72, 2), "25.40 mm"},
        {"length_mm", lengthText(72, "mm", 1), "25.4 mm"},
        {"length_pt", lengthText(72, "pt", 1), "72.0 pt"},
        {"length_other_case_is_points", lengthText(72, "MM", 0), "72 pt"},
        {"length_empty_unit_is_points", lengthText(72, "", 0), "72 pt"},
        {"angle_trims", angleText(45.5, 2), "45.5" + degree},
        {"angle_trims_point", angleText(90, 3), "90" + degree},
        {"angle_no_point_keeps_zeros", angleText(100, 0), "100" + degree},
        {"angle_general", angleText(12.25, -1), "12.25" + degree},
        {"remove_spaces", removeSpaces("1 2."), "12"},
        {"remove_spaces_keeps_first", removeSpaces(" 1 2"), " 12"},
        {"remove_spaces_empty", removeSpaces(""), ""},
        {"remove_spaces_point_only", removeSpaces("."), ""},
        {"trim_newlines_both_ends", trimNewlines("\n\na\nb\n\n"), "a\nb"},
        {"trim_newlines_only_newlines", trimNewlines("\n\n\n"), ""},
        {"trim_newlines_none", trimNewlines("  a  "), "  a  "},
        {"trim_zeros_all_zero", trimTrailingZeros("0.00000"), "0"},
        {"trim_zeros_point_and_zeros", trimTrailingZeros(".000"), ""},
        {"trim_zeros_no_point", trimTrailingZeros("100"), "100"},
        {"trim_zeros_keeps_other", trimTrailingZeros("1.250"), "1.25"},
    };
    for (const auto& c : cases)
    {
        // Labels any failing expectation with the case name, since every case shares this one
        // loop.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(TextHelpers, LineCountCountsTheLineAfterALastNewline)
{
    // An empty text counts as one line and each newline adds one, so a text ending in a newline
    // also counts the empty line after it.
    EXPECT_EQ(lineCount(""), 1);
    EXPECT_EQ(lineCount("\n"), 2);
    EXPECT_EQ(lineCount("a\nb"), 2);
    EXPECT_EQ(lineCount("a\nb\n"), 3);
}

TEST(TextHelpers, SplitKeepsInnerEmptyFieldsButNoEmptyLastOne)
{
    using Fields = std::vector<std::string>;
    // Inner and leading empty fields are kept, a trailing separator adds no field, and an empty
    // text gives no fields at all.
    EXPECT_EQ(splitText("a,,b", ','), (Fields{"a", "", "b"}));
    EXPECT_EQ(splitText("a,", ','), (Fields{"a"}));
    EXPECT_EQ(splitText(",a", ','), (Fields{"", "a"}));
    EXPECT_EQ(splitText("", ','), Fields{});
    EXPECT_EQ(splitText("abc", ','), (Fields{"abc"}));
}

TEST(TextHelpers, DisplayLengthCountsTypographicCharactersOnce)
{
    // Each of the listed three-byte sequences counts as one character and every other byte counts
    // as one, so a two-byte sequence outside that set counts as two.
    EXPECT_EQ(displayLength(""), 0u);
    EXPECT_EQ(displayLength("a\xE2\x80\x94"
                            "b"),
              3u);                                            // em dash
    EXPECT_EQ(displayLength("\xE2\x80\xA6\xE2\x81\x84"), 2u); // ellipsis, fraction slash
    EXPECT_EQ(displayLength("\xC3\xA9"), 2u);                 // other characters count by bytes
    EXPECT_EQ(displayLength("\xE2\x80"), 0u);                 // a cut-off character cannot underflow
}

TEST(TextHelpers, FindNoCaseIgnoresAsciiCaseOnly)
{
    // Only ASCII letters compare without case, and the result is a byte offset: the B after a
    // two-byte character is found at 2.
    EXPECT_EQ(findNoCase("Hello World", "WORLD"), 6u);
    EXPECT_EQ(findNoCase("abc", "x"), std::string::npos);
    EXPECT_EQ(findNoCase("\xC3\x80"
                         "B",
                         "b"),
              2u);
    // Multi-byte characters are copied, not lowered: capital A-grave does not find small a-grave.
    EXPECT_EQ(findNoCase("\xC3\x80", "\xC3\xA0"), std::string::npos);
}

TEST(TextHelpers, PointerTextReadsBackAsTheAddress)
{
    int local = 0;
    // The text must start with 0x, and strtoull with base 16 accepts that prefix, so it must parse
    // back to exactly the address.
    const std::string text = pointerToText(&local);
    ASSERT_EQ(text.rfind("0x", 0), 0u) << text;
    EXPECT_EQ(std::strtoull(text.c_str(), nullptr, 16), reinterpret_cast<std::uintptr_t>(&local));
}

// ---- fractions --------------------------------------------------------------------------------

struct FractionCase
{
    const char* name;
    double value;
    const char* text;
};

class DecimalToFraction : public ::testing::TestWithParam<FractionCase>
{
};

TEST_P(DecimalToFraction, WritesAMixedFraction)
{
    const auto& c = GetParam();
    // Values near a table entry are written as a mixed fraction, whole part first and joined by a
    // dash.
    EXPECT_EQ(decimalToFraction(c.value), c.text);
}

// Only some 32nds are in the table: 1/32 and 7/32 are written as fractions, while 9/32 (0.28125)
// and 1 11/32 stay decimal. Values just under an entry round onto it, and rounding up to a whole
// carries into the whole part, as 2.999999 giving 3 shows. Off-table values such as 1.3 are
// written as plain decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecimalToFraction,
    ::testing::Values(
        FractionCase{"half", 3.5, "3-1/2"}, FractionCase{"three_quarters", 0.75, "3/4"},
        FractionCase{"whole", 2, "2"}, FractionCase{"hundred_and_quarter", 100.25, "100-1/4"},
        FractionCase{"one_32nd", 1.03125, "1-1/32"}, FractionCase{"seven_32nds", 0.21875, "7/32"},
        FractionCase{"fifteen_16ths", 5.9375, "5-15/16"}, FractionCase{"nine_16ths", 0.5625, "9/16"},
        FractionCase{"decimal", 0.3, "0.3"}, FractionCase{"whole_and_decimal", 1.3, "1.3"},
        FractionCase{"odd_32nd_stays_decimal", 0.28125, "0.28125"},
        FractionCase{"whole_and_odd_32nd", 1.34375, "1.34375"},
        FractionCase{"rounds_onto_table", 0.031249, "1/32"}, FractionCase{"rounds_to_one", 0.999999, "1"},
        FractionCase{"carries_into_whole", 2.999999, "3"}, FractionCase{"tiny", 0.000001, ""},
        FractionCase{"zero", 0, "0"}, FractionCase{"negative", -1, "0"}),
    caseName<FractionCase>);

// Every sixteenth is on the grid: its text reads back as the same value.
TEST(DecimalToFraction, EverySixteenthReadsBack)
{
    for (int k = 1; k < 16; ++k)
    {
        const double value = 4.0 + k / 16.0;
        const std::string text = decimalToFraction(value);
        SCOPED_TRACE(text);
        // Every value has whole part 4, so the text must start with "4-".
        ASSERT_EQ(text.rfind("4-", 0), 0u);
        double back = 0.0;
        // The dash is swapped for a blank because parseFraction reads whole and fraction separated
        // by a blank.
        ASSERT_TRUE(parseFraction("4 " + text.substr(2), back));
        EXPECT_DOUBLE_EQ(back, value);
    }
}

struct ParseCase
{
    const char* name;
    const char* text;
    bool ok;
    double value;
};

class ParseFraction : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseFraction, ReadsWholeAndFraction)
{
    const auto& c = GetParam();
    double out = -777.0;
    ASSERT_EQ(parseFraction(c.text, out), c.ok);
    EXPECT_DOUBLE_EQ(out, c.ok ? c.value : -777.0);
}

// -3 1/2 gives -2.5, so the fraction is added to the signed whole. A second number without a slash
// is ignored ("3 1" reads 3), and text with no number reads as zero and succeeds. Only a zero or
// missing denominator fails, which leaves the out value alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseFraction,
    ::testing::Values(ParseCase{"mixed", "3 1/2", true, 3.5}, ParseCase{"fraction", "1/2", true, 0.5},
                      ParseCase{"whole", "7", true, 7}, ParseCase{"negative_mixed", "-3 1/2", true, -2.5},
                      ParseCase{"blanks_before", "  1/4", true, 0.25},
                      ParseCase{"two_numbers", "3 1", true, 3}, ParseCase{"no_number", "abc", true, 0},
                      ParseCase{"empty", "", true, 0}, ParseCase{"zero_denominator", "1/0", false, 0},
                      ParseCase{"mixed_zero_denominator", "3 1/0", false, 0},
                      ParseCase{"missing_denominator", "1/", false, 0}),
    caseName<ParseCase>);

// ---- angle snapping ---------------------------------------------------------------------------

struct StepCase
{
    const char* name;
    // Grid lines lie at origin plus whole multiples of step, and an angle within half of width of
    // a line snaps onto it, edge included: 95 with width 10 snaps to 90.
    double angle, origin, step, width;
    double result;
};

class SnapToAngleStep : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(SnapToAngleStep, SnapsToTheGrid)
{
    const auto& c = GetParam();
    EXPECT_DOUBLE_EQ(snapToAngleStep(c.angle, c.origin, c.step, c.width), c.result);
}

// Results are brought into (-180, 180]: 350 gives -10, and -178 snaps to -180, which reads 180.
// Negative step or width act as their magnitudes, and origin 390 behaves as 30. A zero step or
// width returns the angle as given, without bringing it into range.
INSTANTIATE_TEST_SUITE_P(Cases, SnapToAngleStep,
                         ::testing::Values(StepCase{"near_line", 93, 0, 90, 10, 90},
                                           StepCase{"off_grid", 44, 0, 90, 10, 44},
                                           StepCase{"up_to_half_turn", 179, 0, 90, 10, 180},
                                           StepCase{"minus_half_turn_reads_half_turn", -178, 0, 90, 10, 180},
                                           StepCase{"brought_into_range", 350, 0, 90, 10, -10},
                                           StepCase{"window_edge_included", 95, 0, 90, 10, 90},
                                           StepCase{"negative_width", 93, 0, 90, -10, 90},
                                           StepCase{"negative_step", 93, 0, -90, 10, 90},
                                           StepCase{"shifted_origin", 88, 30, 60, 10, 90},
                                           StepCase{"origin_out_of_range", 88, 390, 60, 10, 90},
                                           StepCase{"zero_step_unnormalised", 400, 0, 0, 10, 400},
                                           StepCase{"zero_width_unnormalised", 400, 0, 90, 0, 400}),
                         caseName<StepCase>);

// As the test name requires, these calls must return. Each has a step tiny beside the angle, a
// width far from the step, or an infinite or huge angle.
TEST(SnapToAngleStep, EndsForDegenerateSteps)
{
    EXPECT_NEAR(snapToAngleStep(10, 0, 1.0e-9, 1), 9.5, 1.0e-6);
    EXPECT_DOUBLE_EQ(snapToAngleStep(10, 0, 1.0e-300, 1.0e-300), 10);
    // The jump past a tiny step's lines once landed more than a step below the angle, and the walk
    // from there took one step at a time.
    EXPECT_EQ(snapToAngleStep(1.0e-100, 0, 1.0e-300, 1.0e-300), 1.0e-100);
    EXPECT_EQ(snapToAngleStep(-1.0e-100, 0, 1.0e-300, 1.0e-300), -1.0e-100);
    EXPECT_EQ(snapToAngleStep(1.0e-100, 0, std::numeric_limits<double>::denorm_min(), 1.0e-300), 1.0e-100);
    EXPECT_NEAR(snapToAngleStep(33.3, 0, 1.0e-5, 2.0e-6), 33.3, 1.0e-6);
    EXPECT_EQ(snapToAngleStep(45, 0, 1.0e-5, 1.0e300), 0);
    // An infinite angle comes back infinite rather than being brought into range.
    EXPECT_TRUE(std::isinf(snapToAngleStep(std::numeric_limits<double>::infinity(), 0, 90, 10)));
    // A finite but huge angle must still come back within a half turn either way.
    const double huge = snapToAngleStep(1.0e300, 0, 90, 0.001);
    EXPECT_TRUE(huge >= -180 && huge <= 180) << huge;
}

struct AngleCase
{
    const char* name;
    double in;
    double out; // degrees; 0 also for the zero angle
};

class SnapToRightAngle : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(SnapToRightAngle, PicksTheNearestQuarter)
{
    EXPECT_NEAR(snapToRightAngle(deg(GetParam().in)).asDegrees(), GetParam().out, 1e-9);
}

// Results lie in [0, 360), so -80 gives 270, and the tie at 45 goes to 0.
INSTANTIATE_TEST_SUITE_P(Cases, SnapToRightAngle,
                         ::testing::Values(AngleCase{"near_zero", 10, 0}, AngleCase{"below_half", 44, 0},
                                           AngleCase{"halfway_is_zero", 45, 0},
                                           AngleCase{"above_half", 46, 90},
                                           AngleCase{"halfway_high_is_zero", 135, 0},
                                           AngleCase{"half_turn", 200, 180},
                                           AngleCase{"three_quarters", 300, 270},
                                           AngleCase{"across_zero", 350, 0}, AngleCase{"negative", -80, 270}),
                         caseName<AngleCase>);

class SnapToIsometricAngle : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P(SnapToIsometricAngle, PicksTheNearestIsometricAxis)
{
    EXPECT_NEAR(snapToIsometricAngle(deg(GetParam().in)).asDegrees(), GetParam().out, 1e-9);
}

// Results lie in [0, 360), so -25 gives 330.
INSTANTIATE_TEST_SUITE_P(Cases, SnapToIsometricAngle,
                         ::testing::Values(AngleCase{"near_first", 20, 30}, AngleCase{"up", 100, 90},
                                           AngleCase{"last", 340, 330}, AngleCase{"halfway_zero", 0, 0},
                                           AngleCase{"halfway_sixty", 60, 0},
                                           AngleCase{"below_zero", -25, 330}),
                         caseName<AngleCase>);

TEST(SnapToAngle, PointsTheAxisWithinAQuarterTurnOfTheDirection)
{
    // The result is the axis when the direction lies strictly within a quarter turn of it,
    // measured across zero (350 is 10 from 0); otherwise it is the axis plus a half turn.
    EXPECT_NEAR(snapToAngle(deg(10), deg(0)).asDegrees(), 0, 1e-9);
    EXPECT_NEAR(snapToAngle(deg(350), deg(0)).asDegrees(), 0, 1e-9);
    EXPECT_NEAR(snapToAngle(deg(170), deg(0)).asDegrees(), 180, 1e-9);
    // Exactly a quarter turn is not within it; the sum is not brought into one turn.
    EXPECT_NEAR(snapToAngle(deg(90), deg(0)).asDegrees(), 180, 1e-9);
    EXPECT_NEAR(snapToAngle(deg(10), deg(200)).asDegrees(), 380, 1e-9);
}

// ---- angle comparisons ------------------------------------------------------------------------

TEST(AngleComparisons, IsBetweenIncludesBothBoundsInEitherOrder)
{
    // Plain numbers, not angles: no reduction by whole turns takes place, and the bounds may come
    // in either order.
    EXPECT_TRUE(isBetween(5, 1, 10));
    EXPECT_TRUE(isBetween(5, 10, 1));
    EXPECT_TRUE(isBetween(1, 1, 10));
    EXPECT_TRUE(isBetween(10, 10, 1));
    EXPECT_FALSE(isBetween(0, 1, 10));
    EXPECT_FALSE(isBetween(11, 10, 1));
}

struct TurnCase
{
    const char* name;
    double from, to;
    bool negative;
};

class IsNegativeTurn : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(IsNegativeTurn, TakesTheShorterTurn)
{
    EXPECT_EQ(isNegativeTurn(GetParam().from, GetParam().to), GetParam().negative);
}

// The difference is first reduced by whole turns, so 540 + 720 counts as a half turn up. A half
// turn is negative only when written as -180, and no difference at all is not negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsNegativeTurn,
    ::testing::Values(TurnCase{"across_zero_up", 350, 10, false}, TurnCase{"across_zero_down", 10, 350, true},
                      TurnCase{"half_turn_up", 0, 180, false}, TurnCase{"half_turn_down", 0, -180, true},
                      TurnCase{"several_turns", 0, 540 + 720, false}, TurnCase{"none", 30, 30, false},
                      TurnCase{"huge", 0, -1.0e300, false}),
    caseName<TurnCase>);

struct BetweenCase
{
    const char* name;
    double x, lower, upper;
    bool between;
};

class IsAngleBetween : public ::testing::TestWithParam<BetweenCase>
{
};

TEST_P(IsAngleBetween, ExcludesBothEnds)
{
    const auto& c = GetParam();
    EXPECT_EQ(isAngleBetween(deg(c.x), deg(c.lower), deg(c.upper)), c.between);
}

// All three angles are compared within one turn, so 380 lies inside 10..30. When lower exceeds
// upper the range runs through zero: 350..10 holds 5 and 355 but not 180. Equal bounds make an
// empty range.
INSTANTIATE_TEST_SUITE_P(Cases, IsAngleBetween,
                         ::testing::Values(BetweenCase{"inside", 20, 10, 30, true},
                                           BetweenCase{"lower_end", 10, 10, 30, false},
                                           BetweenCase{"upper_end", 30, 10, 30, false},
                                           BetweenCase{"outside", 40, 10, 30, false},
                                           BetweenCase{"another_turn", 380, 10, 30, true},
                                           BetweenCase{"through_zero_below_upper", 5, 350, 10, true},
                                           BetweenCase{"through_zero_above_lower", 355, 350, 10, true},
                                           BetweenCase{"through_zero_outside", 180, 350, 10, false},
                                           BetweenCase{"through_zero_lower_end", 350, 350, 10, false},
                                           BetweenCase{"empty_range", 20, 20, 20, false}),
                         caseName<BetweenCase>);

// ---- the host's constrain angle -------------------------------------------------------------

class ConstrainAngle : public testsupport::HostFixture
{
};

TEST_F(ConstrainAngle, ReadsTheHostPreferenceWithoutPrefix)
{
    // Stored with an empty prefix, which is the prefix constrainAngle reads.
    host().putRealPref("", "constrain/angle", 15.5);
    EXPECT_DOUBLE_EQ(constrainAngle(), 15.5) << host().dump();
    // Asked afresh each time, not cached.
    host().putRealPref("", "constrain/angle", -30);
    EXPECT_DOUBLE_EQ(constrainAngle(), -30) << host().dump();
}

TEST_F(ConstrainAngle, GivesZeroWhenTheHostDoesNotGiveIt)
{
    // The same name under the Qz prefix is not seen, so the result is zero.
    host().putRealPref("Qz", "constrain/angle", 15.5);
    EXPECT_DOUBLE_EQ(constrainAngle(), 0) << host().dump();
    host().putRealPref("", "constrain/angle", 15.5);
    // A stored value that cannot be read also gives zero.
    host().failPrefReads("", "constrain/angle");
    EXPECT_DOUBLE_EQ(constrainAngle(), 0) << host().dump();
}
} // namespace
