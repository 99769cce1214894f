/*
 * Checks the integer parsing, hex formatting and rounding helpers against fixed inputs, expecting
 * each bad text to raise the conversion error with its exact message.
 */
#include "core/text/Exceptions.h"
#include "core/text/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quelvin;

namespace {

TEST(StrToInt, AcceptsDecimalAndHexForms) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {"  -7", -7},
        {"+5", 5},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
    };
    // Eight hex digits wrap into the signed range, so $FFFFFFFF reads as -1, while decimal text
    // must fit as written.
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RefusesWhatIsNoIntegerWithTheRuntimeMessage) {
    // A trailing space, a lone sign or prefix, and anything past 32 bits all count as no integer.
    for (const char* text :
         {"", "12abc", "99999999999", "2147483648", "abc", "$", "0x", "1 ", "-", "$1FFFFFFFF"}) {
        EXPECT_EQ(StrToIntDef(text, -99), -99) << text;
        try {
            StrToInt(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
}

TEST(IntToHex, WritesUpperCaseZeroFilled) {
    EXPECT_EQ(IntToHex(0x1f, 4), "001F");
    // The width is only a minimum: a wider value keeps all its digits.
    EXPECT_EQ(IntToHex(0xABCDE, 2), "ABCDE");
    EXPECT_EQ(IntToHex(0, 1), "0");
}

TEST(RoundHalfEven, RoundsTiesToEvenAndRefusesTheUnrepresentable) {
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
    // NaN and values beyond int's range give 0 instead of raising.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(1e300), 0);
    EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()), 0);
}

}  // namespace
