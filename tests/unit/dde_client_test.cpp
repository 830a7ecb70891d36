// SPDX-License-Identifier: MIT
// The D-Bus names of DDE services and topics, which servers written elsewhere must match.
#include "platform/dde_client.h"

#include <gtest/gtest.h>

namespace {

TEST(DdeNames, ServicesAndTopicsAreEscapedToBusNameRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"progman", "progman"}, {"PROGMAN", "progman"},
        {"My App", "my_20app"}, {"1abc", "_31abc"},
        {"a1", "a1"},           {"Topic \xC3\x84", "topic_20_c3_84"},
        {"a_b.c", "a_5fb_2ec"}, {"", "_"},
    };
    for (const auto& [text, element] : cases)
        EXPECT_EQ(platform::DdeNameElement(text), element) << text;
    EXPECT_EQ(platform::DdeBusName("My App"), "org.grovane.DDE.my_20app");
    EXPECT_EQ(platform::DdeObjectPath("progman"), "/progman");
}

}  // namespace
