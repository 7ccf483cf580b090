/*
 * Checks that a setting survives encoding to text and decoding back, and that text which is not a
 * valid typed value gives no value at all.
 */
#include <gtest/gtest.h>

#include "engine/core/services/setting_codec.h"

namespace {

TEST(settingCodec, valuesRoundTripAndMalformedTextReadsAsMissing) {
    engine::SettingValue korean;
    korean.type = engine::SettingValue::Type::String;
    korean.s = "개구리 = frog";
    auto back = engine::decodeSetting(engine::encodeSetting(korean));
    // This must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->s, korean.s);

    struct Case {
        const char* text;
        bool readable;
    };
    // 2147483648 is one more than a 32-bit int holds, and the largest unsigned 64-bit number would
    // become -1 if it were simply narrowed. 1e300 is a valid double but too large for a float.
    for (auto [text, readable] : std::initializer_list<Case>{{R"({"type":"int","value":5})", true},
                                                             {R"({"type":"int","value":2147483648})", false},
                                                             {R"({"type":"int","value":18446744073709551615})", false},
                                                             {R"({"type":"int","value":1.5})", false},
                                                             {R"({"type":"float","value":1e300})", false},
                                                             {R"({"type":"string","value":7})", false},
                                                             {R"({"type":"blob","value":"x"})", false},
                                                             {R"([1,2])", false},
                                                             {"not json", false},
                                                             {"", false}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(engine::decodeSetting(text).has_value(), readable);
    }
}

}  // namespace
