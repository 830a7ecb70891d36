// SPDX-License-Identifier: MIT
// The progman service's command parser and its program groups as menu files.
#include "runtime/progman/progman_commands.h"

#include <gtest/gtest.h>

#include "platform/program_groups.h"
#include "test_files.h"

namespace {

// Blanks before the first command and a line break between commands are accepted, as are blanks
// around an argument, which are trimmed.
TEST(ProgmanCommands, ParsesSequencesOfCommands) {
    auto commands = ParseProgmanCommands(
        " [CreateGroup( Tools )] [AddItem(\"C:\\a b\\x.exe\" -v, \"Item, (one)\" )][Reload()]\n"
        "[ExitProgman]");
    ASSERT_TRUE(commands);
    ASSERT_EQ(commands->size(), 4u);
    EXPECT_EQ((*commands)[0].name, "CreateGroup");
    EXPECT_EQ((*commands)[0].arguments, std::vector<std::string>{"Tools"});
    // Quotes that enclose a whole argument are removed, and the comma and parentheses inside them
    // do not split it. In the first argument -v follows the closing quote, so the quotes stay for
    // the later splitting of the command line.
    EXPECT_EQ((*commands)[1].arguments,
              (std::vector<std::string>{"\"C:\\a b\\x.exe\" -v", "Item, (one)"}));
    // Empty parentheses and no parentheses at all give the same empty argument list.
    EXPECT_TRUE((*commands)[2].arguments.empty());
    EXPECT_TRUE((*commands)[3].arguments.empty());
}

TEST(ProgmanCommands, RefusesWhatIsNoCommand) {
    // One bad piece refuses the whole text: "[A(x)]junk" begins with a valid command and still
    // yields nothing, so a caller never runs half a sequence.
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
    // The letters PFEL and CO fold, while Ä is matched exactly. An item added without a name takes
    // the program's file name, "my editor". A plain byte order would put "Top" first, since
    // capitals come before small letters.
    EXPECT_EQ(session.Request("ÄPFEL & CO"), "my editor\nTop") << "sorted without regard to case";

    const std::string item = groups.ItemFile("Äpfel & Co", "my editor");
    // Bytes other than letters become "-" and two hex digits, so Ä, which is C3 84 in UTF-8, turns
    // into "-c3-84" and a blank into "-20". Letters are lowered, and "_" separates group from
    // item.
    EXPECT_EQ(item, data + "/applications/grovane--c3-84pfel-20-26-20co_my-20editor.desktop");
    const std::string entry = ReadBytes(item);
    // A percent sign introduces a field code in a desktop entry's Exec value, so a literal one
    // must be doubled.
    EXPECT_NE(entry.find("Exec=\"/usr/bin/my editor\" \"a b.txt\" 100%%\n"), std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Categories=X-Grovane--c3-84pfel-20-26-20co;\n"), std::string::npos);

    EXPECT_TRUE(session.Execute("[DeleteItem(top)]"));
    EXPECT_FALSE(session.Execute("[DeleteItem(top)]"));
    EXPECT_EQ(session.Request("Äpfel & Co"), "my editor");
    EXPECT_FALSE(session.Execute("[ShowGroup(Nothing,1)]"));
    EXPECT_TRUE(session.Execute("[DeleteGroup(Äpfel & Co)]"));
    // The request word is matched without regard to case too. With no group left the answer is an
    // empty list, not the refusal given for an unknown group.
    EXPECT_EQ(session.Request("Groups"), "");
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_FALSE(std::filesystem::exists(groups.MenuFile("Äpfel & Co")));
    EXPECT_FALSE(session.Execute("[AddItem(xterm)]")) << "the current group went with it";
}

// Control characters never reach the names a desktop shows: each is a blank in the Name
// of the directory entry and of the item, and the group is still found by the name it was
// created with.
TEST(ProgramGroups, ControlCharactersBecomeBlanksInShownNames) {
    TemporaryFolder folder("progman-controls");
    platform::ProgramGroups groups(folder.Path().string() + "/data",
                                   folder.Path().string() + "/config");
    std::string group = "Bell";
    // Adds the 31 characters 0x01 to 0x1f. With 0x7f after them that makes 32, the number of
    // blanks expected below: one for one, with no merging of neighbours.
    for (int c = 1; c < 0x20; ++c)
        group += char(c);
    group += "\x7f";
    // Appended separately because E is a hex digit: in "\x7fEnd" the escape would swallow it.
    group += "End";
    const std::string item = "one\x1b[31mtwo\tthree\nfour\rfive";
    ASSERT_TRUE(groups.CreateGroup(group));
    ASSERT_TRUE(groups.AddItem(group, "xterm", item));
    ASSERT_TRUE(groups.GroupExists(group));

    const std::string directory = ReadBytes(groups.DirectoryFile(group));
    const std::string entry = ReadBytes(groups.ItemFile(group, item));
    // Line feeds are allowed because they end the lines of the files. The cast keeps bytes above
    // 0x7f from counting as negative where char is signed.
    for (const std::string* file : {&directory, &entry})
        for (char ch : *file)
            EXPECT_TRUE(ch == '\n' || (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7f))
                << "control character " << int(ch) << " in\n"
                << *file;
    EXPECT_NE(directory.find("\nName=Bell" + std::string(32, ' ') + "End\n"), std::string::npos)
        << directory;
    EXPECT_NE(entry.find("\nName=one [31mtwo three four five\n"), std::string::npos) << entry;
    EXPECT_EQ(groups.Items(group),
              std::optional<std::vector<std::string>>({"one [31mtwo three four five"}));
    EXPECT_TRUE(groups.DeleteGroup(group));
}

TEST(ProgramGroups, ExecValuesFollowTheQuotingRules) {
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
