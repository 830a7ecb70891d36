// The progman service's command parser and its program groups as menu files.
#include "runtime/progman/progman_commands.h"

#include <gtest/gtest.h>

#include "platform/program_groups.h"
#include "test_files.h"

namespace {

// Blanks around a command or an argument are dropped, and a line break between commands counts as
// a blank. Reload() and the bare ExitProgman both give an empty argument list.
TEST(ProgmanCommands, ParsesSequencesOfCommands) {
    auto commands = ParseProgmanCommands(
        " [CreateGroup( Tools )] [AddItem(\"C:\\a b\\x.exe\" -v, \"Item, (one)\" )][Reload()]\n"
        "[ExitProgman]");
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 4u);
    EXPECT_EQ((*commands)[0].name, "CreateGroup");
    EXPECT_EQ((*commands)[0].arguments, std::vector<std::string>{"Tools"});
    // Quotes around a whole argument come off and shield its comma and parentheses, so "Item,
    // (one)" stays one argument. Where more text follows the closing quote, as -v does after the
    // path, the quotes are kept.
    EXPECT_EQ((*commands)[1].arguments,
              (std::vector<std::string>{"\"C:\\a b\\x.exe\" -v", "Item, (one)"}));
    EXPECT_TRUE((*commands)[2].arguments.empty());
    EXPECT_TRUE((*commands)[3].arguments.empty());
}

// One bad piece refuses the whole text: [A(x)]junk holds a complete command, yet no list comes
// back for it.
TEST(ProgmanCommands, RefusesWhatIsNoCommand) {
    for (const char* text : {"", "   ", "CreateGroup(x)", "[CreateGroup(x)", "[CreateGroup(x]",
                             "[(x)]", "[AddItem(\"unclosed)]", "[A(x) y]", "[A(x)]junk"})
        EXPECT_FALSE(ParseProgmanCommands(text)) << text;
}

TEST(ProgramGroups, GroupsAndItemsAreMenuFiles) {
    TemporaryFolder folder("progman");
    const std::string data = folder.Path().string() + "/data";
    const std::string config = folder.Path().string() + "/config";
    platform::ProgramGroups groups(data, config);
    ProgmanSession session(groups);

    EXPECT_FALSE(session.Execute("[AddItem(xterm)]")) << "no current group yet";
    EXPECT_TRUE(
        session.Execute("[CreateGroup(Äpfel & Co)][AddItem(xterm -e top,Top)]"
                        "[AddItem(\"/usr/bin/my editor\" \"a b.txt\" 100%)]"));
    EXPECT_EQ(session.Request("groups"), "Äpfel & Co");
    EXPECT_EQ(session.Request("äpfel & co"), std::nullopt) << "only ASCII letters fold";
    EXPECT_EQ(session.Request("ÄPFEL & CO"), "my editor\nTop") << "sorted without regard to case";

    const std::string item = groups.ItemFile("Äpfel & Co", "my editor");
    // Capital ASCII letters are lowered and other bytes become a hyphen with two hex digits: Ä is
    // C3 84 in UTF-8, hence -c3-84, and a blank is -20. The underscore parts group from item.
    EXPECT_EQ(item, data + "/applications/grovane--c3-84pfel-20-26-20co_my-20editor.desktop");
    const std::string entry = ReadBytes(item);
    // A percent sign starts a field code in an Exec value, so a literal one is doubled.
    EXPECT_NE(entry.find("Exec=\"/usr/bin/my editor\" \"a b.txt\" 100%%\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Categories=X-Grovane--c3-84pfel-20-26-20co;\n"), std::string::npos);

    EXPECT_TRUE(session.Execute("[DeleteItem(top)]"));
    EXPECT_FALSE(session.Execute("[DeleteItem(top)]"));
    EXPECT_EQ(session.Request("Äpfel & Co"), "my editor");
    EXPECT_FALSE(session.Execute("[ShowGroup(Nothing,1)]"));
    EXPECT_TRUE(session.Execute("[DeleteGroup(Äpfel & Co)]"));
    // With no groups left the answer is an empty text, whereas an unknown group gives nullopt.
    EXPECT_EQ(session.Request("Groups"), "");
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_FALSE(std::filesystem::exists(groups.MenuFile("Äpfel & Co")));
    EXPECT_FALSE(session.Execute("[AddItem(xterm)]")) << "the current group went with it";
}

TEST(ProgramGroups, ExecValuesFollowTheQuotingRules) {
    // Two layers of escaping meet here. Quoting turns the one backslash of back\slash into two,
    // and the string escaping of desktop files doubles those to four. In the program's own path
    // backslashes become slashes instead.
    const std::pair<const char*, const char*> cases[] = {
        {"xterm", "xterm"},
        {"C:\\Tools\\x.exe /s", "C:/Tools/x.exe /s"},
        {"prog \"two words\" $HOME", "prog \"two words\" \"\\\\$HOME\""},
        {"prog back\\slash", "prog \"back\\\\\\\\slash\""},
        {"  ", ""},
    };
    for (const auto& [line, exec] : cases)
        EXPECT_EQ(platform::DesktopExecValue(line), exec) << line;
}

}  // namespace
