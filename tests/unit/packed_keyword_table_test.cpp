// Guards engine/packed_keyword_table, engine/commands.h and the function tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/commands.h"
#include "functions/function_evaluator.h"

namespace {

struct Keyword {
    const char* word;
    int position;
};

// Every keyword must start at its table position and be found there by its full name.
void ExpectKeywordsAt(std::string_view packed, const std::vector<Keyword>& keywords) {
    for (const Keyword& k : keywords) {
        SCOPED_TRACE(k.word);
        EXPECT_EQ(packed.substr(size_t(k.position - 1), std::strlen(k.word)), k.word);
        EXPECT_EQ(PackedPosition(packed, Ascii(k.word)), k.position);
    }
}

TEST(PackedKeywordTable, CommandKeywordsStartAtTheirPositions) {
    ExpectKeywordsAt(kCommandGroup1.packed, {{"BEEP", 1}, {"CLIPBOARD", 5}, {"BREAK", 14}});
    ExpectKeywordsAt(kCommandGroup2.packed, {{"DIALOG", 1}, {"ELSE", 7}, {"END", 10}, {"DDE", 12},
                                             {"EXIT", 14}, {"DIRECTORY", 18}, {"EXITWIN", 27},
                                             {"EXTERNAL", 34}});
    ExpectKeywordsAt(kCommandGroup3.packed, {{"GOSUB", 1}, {"GOTO", 6}, {"IF", 10}, {"INFO", 12},
                                             {"INIFILE", 16}, {"FILE", 19}, {"LIST", 23}});
    ExpectKeywordsAt(kCommandGroup4.packed,
                     {{"REGISTRY", 1}, {"REM", 9}, {"REPEAT", 12}, {"RUN", 18}, {"RUNH", 21},
                      {"RUNM", 25}, {"RUNZ", 29}, {"PLAY", 33}, {"OPTION", 37}, {"PARSE", 43}});
    ExpectKeywordsAt(kCommandGroup5.packed,
                     {{"SHIFT", 1}, {"TITLE", 5}, {"UNTIL", 10}, {"WAIT", 15}, {"WINDOW", 19},
                      {"WARN", 24}, {"SHELL", 28}, {"STOP", 33}, {"WINHELP", 37}});
}

TEST(PackedKeywordTable, FunctionKeywordsStartAtTheirPositions) {
    ExpectKeywordsAt(kFunctionsAtoC.packed, {{"ASC", 1}, {"CHR", 3}, {"ASK", 6}, {"CLICK", 9},
                                             {"COUNT", 14}, {"CR", 19}, {"CURDIR", 21},
                                             {"ALT", 27}, {"CTRL", 30}});
    ExpectKeywordsAt(kFunctionsD.packed, {{"DIV", 1}, {"DDEITEM", 4}, {"DIFF", 11},
                                          {"DLGTEXT", 15}, {"DATETIME", 22}, {"DIRDLG", 30}});
    ExpectKeywordsAt(kFunctionsEtoG.packed,
                     {{"EQUAL", 1}, {"FILE", 6}, {"ENV", 9}, {"EVENT", 12}, {"EXT", 17},
                      {"GREATER", 20}, {"FADD", 27}, {"FSUB", 31}, {"FMUL", 35}, {"FDIV", 39},
                      {"FLN", 43}, {"FEXP", 46}, {"FORMAT", 50}, {"FILEDLG", 56}, {"ESC", 63}});
    ExpectKeywordsAt(kFunctionsHtoM.packed,
                     {{"INIREAD", 1}, {"INPUT", 8}, {"ITEM", 13}, {"MATCH", 16}, {"LEN", 21},
                      {"MCI", 24}, {"INDEX", 26}, {"KEY", 31}, {"HEX", 34}, {"MOUSEPOS", 37},
                      {"MSGBOX", 45}});
    ExpectKeywordsAt(kFunctionsNtoO.packed, {{"OK", 1}, {"NAME", 3}, {"NEXT", 7}, {"NOT", 11},
                                             {"NULL", 14}, {"NUMERIC", 18}});
    ExpectKeywordsAt(kFunctionsPtoR.packed, {{"PRED", 1}, {"POS", 5}, {"PROD", 8}, {"QUERY", 12},
                                             {"REGREAD", 17}, {"RETCODE", 24}, {"PATH", 31}});
    ExpectKeywordsAt(kFunctionsStoT.packed, {{"SUM", 1}, {"SUCC", 4}, {"SUBSTR", 8},
                                             {"SYSINFO", 14}, {"SHIFT", 21}, {"TAB", 25},
                                             {"SHORTNAME", 28}, {"TRIM", 37}});
    ExpectKeywordsAt(kFunctionsUandAbove.packed,
                     {{"ZERO", 1}, {"UPPER", 5}, {"WINDIR", 10}, {"WINEXISTS", 16}, {"WINPOS", 25},
                      {"VOLINFO", 31}, {"WINACTIVE", 38}, {"VERINFO", 45}, {"WINTEXT", 52},
                      {"WINCLASS", 59}, {"WINATPOINT", 67}});
}

TEST(PackedKeywordTable, LeadingPartsSelectAndInnerFragmentsDoNot) {
    struct Case {
        const char* word;
        bool found;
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

TEST(PackedKeywordTable, FunctionNamesFollowTheFirstOccurrenceRule) {
    struct Case {
        const char* name;
        bool found;
        FunctionId id;
    } cases[] = {
        {"S", true, FunctionId::Sum},       {"SUB", true, FunctionId::SubStr},
        {"F", true, FunctionId::File},      {"C", true, FunctionId::Chr},
        {"IN", true, FunctionId::IniRead},  {"E", true, FunctionId::Equal},
        {"SUMSUCC", true, FunctionId::Sum}, {"TABS", true, FunctionId::Tab}, {"CRCURDIR", true, FunctionId::Cr},
        {"NULL", true, FunctionId::Not},    {"NOT", true, FunctionId::Not},
        {"RED", false, FunctionId::Pred},   {"ROD", false, FunctionId::Prod},
        {"EAT", false, FunctionId::Greater}, {"ABS", false, FunctionId::Asc},
        {"LOWER", false, FunctionId::Len},  {"LEN ", false, FunctionId::Len},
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
