#pragma once
// The tag a study file puts after each value of a test: "[0007]" for test 7. Written out here with the C
// library, not with the core's formatting, so that a test of the core does not check it against itself.

#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string Tag(int test) {
    char text[16];
    std::snprintf(text, sizeof text, "[%04d]", test);
    return text;
}

inline std::string Tagged(std::string_view value, int test) {
    return std::string(value) + Tag(test);
}

}  // namespace testsupport
