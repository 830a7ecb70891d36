// SPDX-License-Identifier: MIT
// The argument block of calls into an extension library.
#include "engine/external_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The block's bytes, each zero byte drawn as "|", and the byte behind it.
std::string Picture(ArgumentBlock& block, int size) {
    std::string out;
    for (int i = 0; i <= size; ++i)
        out.push_back(block.Data()[i] == 0 ? '|' : block.Data()[i]);
    return out;
}

TEST(ArgumentBlock, StoresParametersAndCutsThemInsideTheBlock) {
    struct Case {
        int size;
        std::vector<std::string> parameters;
        std::string picture;  // size bytes and the guard byte behind them
        bool fullAfter;
    };
    const Case cases[] = {
        {8, {"a", "b"}, "a|b||||||", false},
        {4, {"abc"}, "abc||", true},                       // exactly full
        {4, {"abcdef"}, "abc||", true},                    // cut to fit its zero byte
        {4, {"ab", "cdef"}, "ab|||", true},                // room for the zero byte only
        {5, {"a\xC3\xA9\xC3\xA9"}, "a\xC3\xA9|||", true},  // never half a character
        {0, {"a"}, "|", true},                             // nothing fits, still one zero byte
        {-3, {"a"}, "|", true},
    };
    for (const Case& c : cases) {
        ArgumentBlock block(c.size);
        for (const std::string& parameter : c.parameters)
            block.Add(parameter);
        EXPECT_EQ(Picture(block, c.size > 0 ? c.size : 0), c.picture) << c.size;
        EXPECT_EQ(block.Full(), c.fullAfter) << c.size;
        EXPECT_FALSE(c.fullAfter && block.Add("x")) << "a full block takes nothing more";
    }
}

}  // namespace
