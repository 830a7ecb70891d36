// SPDX-License-Identifier: MIT
// Guards base/packed_keyword_table, engine/commands.h and the function tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "functions/function_evaluator.h"

namespace {

// Every keyword of a table starts at its position in the packed text, is the first
// occurrence there, and is found by its full name.
template <typename Table>
void ExpectEntriesAtTheirPositions(const Table& table) {
    // Both table tests run this over each of their tables. An ASSERT that fails leaves only this
    // function, so the caller goes on to its own checks and the next table.
    for (const auto& entry : table.entries) {
        SCOPED_TRACE(std::string(entry.word));
        // An empty word would pass the substring comparison below at any valid position, so it is
        // ruled out first.
        ASSERT_FALSE(entry.word.empty());
        // Positions count from 1: a word at the very start of the packed text has position 1 and
        // is read from index 0.
        EXPECT_EQ(table.packed.substr(size_t(entry.position - 1), entry.word.size()), entry.word);
        // The search must not hit the same letters earlier, inside a word or across two
        // neighbours. If GOTO stood before a separate GO, searching for GO would stop at GOTO and
        // the positions would differ.
        EXPECT_EQ(PackedPosition(table.packed, Ascii(entry.word)), entry.position);
        // The id type comes from the entry, so one template serves both Command and FunctionId
        // tables. The zero value may itself be a real id, which is why the result of Find is
        // checked separately.
        decltype(entry.id) found{};
        EXPECT_TRUE(table.Find(Ascii(entry.word), found));
        EXPECT_EQ(found, entry.id);
    }
}

// Each command word is in exactly one table, and the run loop's choice of table by the
// first character finds it.
TEST(PackedKeywordTable, EveryCommandHasOneEntryThatTheRunLoopFinds) {
    // Counts the entries per command across the tables; the id is the index, so it has to stay
    // below kCommandCount.
    std::vector<int> seen(kCommandCount, 0);
    auto check = [&](const auto& table) {
        ExpectEntriesAtTheirPositions(table);
        for (const auto& entry : table.entries) {
            ++seen[size_t(entry.id)];
            // Starting from Count keeps the comparison below meaningful when the look-up fails, as
            // EXPECT_TRUE does not stop the loop.
            Command found = Command::Count;
            EXPECT_TRUE(FindCommand(Ascii(entry.word), found)) << entry.word;
            EXPECT_EQ(found, entry.id) << entry.word;
        }
    };
    check(kCommandGroup1);
    check(kCommandGroup2);
    check(kCommandGroup3);
    check(kCommandGroup4);
    check(kCommandGroup5);
    // The loops above see only entries that exist. A command left out of every table shows up here
    // as 0, one entered twice as 2.
    for (size_t c = 0; c < kCommandCount; ++c)
        EXPECT_EQ(seen[c], 1) << "command " << c;
}

// Each function has an entry (NOT has two names, NOT and NULL), and FindFunction's
// choice of table finds it.
TEST(PackedKeywordTable, EveryFunctionHasAnEntryThatTheEvaluatorFinds) {
    std::vector<int> seen(kFunctionCount, 0);
    auto check = [&](const auto& table) {
        ExpectEntriesAtTheirPositions(table);
        for (const auto& entry : table.entries) {
            ++seen[size_t(entry.id)];
            FunctionId found;
            EXPECT_TRUE(FindFunction(Ascii(entry.word), found)) << entry.word;
            EXPECT_EQ(found, entry.id) << entry.word;
        }
    };
    check(kFunctionsAtoC);
    check(kFunctionsD);
    check(kFunctionsEtoG);
    check(kFunctionsHtoM);
    check(kFunctionsNtoO);
    check(kFunctionsPtoR);
    check(kFunctionsStoT);
    check(kFunctionsUandAbove);
    // NOT and NULL both raise the count of FunctionId::Not to 2. Another alias for a function
    // would need its own exception here.
    for (size_t f = 0; f < kFunctionCount; ++f)
        EXPECT_EQ(seen[f], FunctionId(f) == FunctionId::Not ? 2 : 1) << "function " << f;
}

TEST(PackedKeywordTable, LeadingPartsSelectAndInnerFragmentsDoNot) {
    struct Case {
        const char* word;
        bool found;
        // Compared only in rows that expect a match; Count merely fills the refused rows.
        Command command;
    } cases[] = {
        {"B", true, Command::Beep},        {"GO", true, Command::Gosub},
        {"GOT", true, Command::Goto},      {"R", true, Command::Registry},
        {"RE", true, Command::Registry},   {"EX", true, Command::Exit},
        {"EXITW", true, Command::ExitWin}, {"ELSEND", true, Command::Else},
        {"FI", false, Command::Count},     {"P", false, Command::Count},
        {"L", false, Command::Count},      {"TOP", false, Command::Count},
        {"ENDIF", false, Command::Count},  {"REMARK", false, Command::Count},
        {"", false, Command::Count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Command found = Command::Count;
        EXPECT_EQ(FindCommand(Ascii(c.word), found), c.found);
        if (c.found) {
            EXPECT_EQ(found, c.command);
        }
    }
}

// A match may run on past its word: CRCURDIR is accepted as Cr because the search hits where CR
// starts. RED lies inside PRED, where no entry starts, and is refused. The blank in "LEN " is not
// trimmed away.
TEST(PackedKeywordTable, FunctionNamesFollowTheFirstOccurrenceRule) {
    struct Case {
        const char* name;
        bool found;
        // Never compared in the refused rows, such as RED with Pred.
        FunctionId id;
    } cases[] = {
        {"S", true, FunctionId::Sum},       {"SUB", true, FunctionId::SubStr},
        {"F", true, FunctionId::File},      {"C", true, FunctionId::Chr},
        {"IN", true, FunctionId::IniRead},  {"E", true, FunctionId::Equal},
        {"SUMSUCC", true, FunctionId::Sum}, {"TABS", true, FunctionId::Tab},
        {"CRCURDIR", true, FunctionId::Cr}, {"NULL", true, FunctionId::Not},
        {"NOT", true, FunctionId::Not},     {"RED", false, FunctionId::Pred},
        {"ROD", false, FunctionId::Prod},   {"EAT", false, FunctionId::Greater},
        {"ABS", false, FunctionId::Asc},    {"LOWER", false, FunctionId::Len},
        {"LEN ", false, FunctionId::Len},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FunctionId found;
        EXPECT_EQ(FindFunction(Ascii(c.name), found), c.found);
        if (c.found) {
            EXPECT_EQ(found, c.id);
        }
    }
}

}  // namespace
