// SPDX-License-Identifier: MIT
// The @ function evaluator: recognising a call, reading its arguments, replacing it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/packed_keyword_table.h"
#include "engine/script_engine.h"
#include "functions/call_sites.h"

// Every built-in function. NOT and NULL are two names of one function.
// clang-format off: one row per keyword table
enum class FunctionId : uint8_t {
    Asc,
    Chr,
    Ask,
    Click,
    Count,
    Cr,
    CurDir,
    Alt,
    Ctrl,
    Div,
    DdeItem,
    Diff,
    DlgText,
    DateTime,
    DirDlg,
    Equal,
    File,
    Env,
    Event,
    Ext,
    Greater,
    FAdd,
    FSub,
    FMul,
    FDiv,
    FLn,
    FExp,
    Format,
    FileDlg,
    Esc,
    IniRead,
    Input,
    Item,
    Match,
    Len,
    Mci,
    Index,
    Key,
    Hex,
    MousePos,
    MsgBox,
    Ok,
    Name,
    Next,
    Not,
    Numeric,
    Pred,
    Pos,
    Prod,
    Query,
    RegRead,
    RetCode,
    Path,
    Sum,
    Succ,
    SubStr,
    SysInfo,
    Shift,
    Tab,
    ShortName,
    Trim,
    Zero,
    Upper,
    WinDir,
    WinExists,
    WinPos,
    VolInfo,
    WinActive,
    VerInfo,
    WinText,
    WinClass,
    WinAtPoint,
    NumberOfFunctions
};
// clang-format on

inline constexpr size_t kFunctionCount = size_t(FunctionId::NumberOfFunctions);

// The eight packed strings, chosen by the first character of the upper-cased name.
inline constexpr auto kFunctionsAtoC =
    KeywordTable<FunctionId>("ASCHRASKCLICKCOUNTCRCURDIRALTCTRL", {{"ASC", FunctionId::Asc},
                                                                   {"CHR", FunctionId::Chr},
                                                                   {"ASK", FunctionId::Ask},
                                                                   {"CLICK", FunctionId::Click},
                                                                   {"COUNT", FunctionId::Count},
                                                                   {"CR", FunctionId::Cr},
                                                                   {"CURDIR", FunctionId::CurDir},
                                                                   {"ALT", FunctionId::Alt},
                                                                   {"CTRL", FunctionId::Ctrl}});
inline constexpr auto kFunctionsD = KeywordTable<FunctionId>("DIVDDEITEMDIFFDLGTEXTDATETIMEDIRDLG",
                                                             {{"DIV", FunctionId::Div},
                                                              {"DDEITEM", FunctionId::DdeItem},
                                                              {"DIFF", FunctionId::Diff},
                                                              {"DLGTEXT", FunctionId::DlgText},
                                                              {"DATETIME", FunctionId::DateTime},
                                                              {"DIRDLG", FunctionId::DirDlg}});
inline constexpr auto kFunctionsEtoG =
    KeywordTable<FunctionId>("EQUALFILENVEVENTEXTGREATERFADDFSUBFMULFDIVFLNFEXPFORMATFILEDLGESC",
                             {{"EQUAL", FunctionId::Equal},
                              {"FILE", FunctionId::File},
                              {"ENV", FunctionId::Env},
                              {"EVENT", FunctionId::Event},
                              {"EXT", FunctionId::Ext},
                              {"GREATER", FunctionId::Greater},
                              {"FADD", FunctionId::FAdd},
                              {"FSUB", FunctionId::FSub},
                              {"FMUL", FunctionId::FMul},
                              {"FDIV", FunctionId::FDiv},
                              {"FLN", FunctionId::FLn},
                              {"FEXP", FunctionId::FExp},
                              {"FORMAT", FunctionId::Format},
                              {"FILEDLG", FunctionId::FileDlg},
                              {"ESC", FunctionId::Esc}});
inline constexpr auto kFunctionsHtoM = KeywordTable<FunctionId>(
    "INIREADINPUTITEMATCHLENMCINDEXKEYHEXMOUSEPOSMSGBOX", {{"INIREAD", FunctionId::IniRead},
                                                           {"INPUT", FunctionId::Input},
                                                           {"ITEM", FunctionId::Item},
                                                           {"MATCH", FunctionId::Match},
                                                           {"LEN", FunctionId::Len},
                                                           {"MCI", FunctionId::Mci},
                                                           {"INDEX", FunctionId::Index},
                                                           {"KEY", FunctionId::Key},
                                                           {"HEX", FunctionId::Hex},
                                                           {"MOUSEPOS", FunctionId::MousePos},
                                                           {"MSGBOX", FunctionId::MsgBox}});
inline constexpr auto kFunctionsNtoO =
    KeywordTable<FunctionId>("OKNAMENEXTNOTNULLNUMERIC", {{"OK", FunctionId::Ok},
                                                          {"NAME", FunctionId::Name},
                                                          {"NEXT", FunctionId::Next},
                                                          {"NOT", FunctionId::Not},
                                                          {"NULL", FunctionId::Not},
                                                          {"NUMERIC", FunctionId::Numeric}});
inline constexpr auto kFunctionsPtoR = KeywordTable<FunctionId>(
    "PREDPOSPRODQUERYREGREADRETCODEPATH", {{"PRED", FunctionId::Pred},
                                           {"POS", FunctionId::Pos},
                                           {"PROD", FunctionId::Prod},
                                           {"QUERY", FunctionId::Query},
                                           {"REGREAD", FunctionId::RegRead},
                                           {"RETCODE", FunctionId::RetCode},
                                           {"PATH", FunctionId::Path}});
inline constexpr auto kFunctionsStoT = KeywordTable<FunctionId>(
    "SUMSUCCSUBSTRSYSINFOSHIFTABSHORTNAMETRIM", {{"SUM", FunctionId::Sum},
                                                 {"SUCC", FunctionId::Succ},
                                                 {"SUBSTR", FunctionId::SubStr},
                                                 {"SYSINFO", FunctionId::SysInfo},
                                                 {"SHIFT", FunctionId::Shift},
                                                 {"TAB", FunctionId::Tab},
                                                 {"SHORTNAME", FunctionId::ShortName},
                                                 {"TRIM", FunctionId::Trim}});
inline constexpr auto kFunctionsUandAbove = KeywordTable<FunctionId>(
    "ZEROUPPERWINDIRWINEXISTSWINPOSVOLINFOWINACTIVERINFOWINTEXTWINCLASSWINATPOINT",
    {{"ZERO", FunctionId::Zero},
     {"UPPER", FunctionId::Upper},
     {"WINDIR", FunctionId::WinDir},
     {"WINEXISTS", FunctionId::WinExists},
     {"WINPOS", FunctionId::WinPos},
     {"VOLINFO", FunctionId::VolInfo},
     {"WINACTIVE", FunctionId::WinActive},
     {"VERINFO", FunctionId::VerInfo},
     {"WINTEXT", FunctionId::WinText},
     {"WINCLASS", FunctionId::WinClass},
     {"WINATPOINT", FunctionId::WinAtPoint}});

// The built-in function an upper-cased name selects; false when it selects none.
bool FindFunction(TextView name, FunctionId& id);

class FunctionEvaluator;

// One call being evaluated: the function reads its arguments through it, in order, and
// leaves its result text in result.
//
// Arguments and results live in buffers that the evaluator reuses from call to call, so
// a loop full of calls allocates nothing once its buffers have grown. An argument stays
// valid until the call returns.
class FunctionCall {
  public:
    // The result goes into target when one is given (it must be empty), else into a
    // buffer of the evaluator's pool.
    // site is the index of the call in calls, the cursor line's remembered calls, or -1.
    // decoded, when given, holds the call's arguments as the line's text gives them.
    FunctionCall(ScriptEngine& engine, FunctionEvaluator& evaluator, Text* target = nullptr,
                 std::vector<CallSite>* calls = nullptr, int site = -1,
                 const DecodedArguments* decoded = nullptr);
    ~FunctionCall();
    FunctionCall(const FunctionCall&) = delete;
    FunctionCall& operator=(const FunctionCall&) = delete;

    // The next argument, expanded; empty once the call's ")" is reached.
    const Text& NextArgument();
    const Text& NextArgumentOr(TextView fallback);
    // NextArgument without the copy where there is nothing to build: an argument that is
    // one variable reference or one run of plain characters, directly followed by its ","
    // or ")", is viewed where it lies. Valid until the call returns (a call never changes
    // a variable).
    TextView NextArgumentView();
    // ToInteger of the next argument; the status flag becomes whether it was numeric.
    int32_t NextIntegerArgument();
    // Adds one value of a multi-value result, after the field separator.
    void AppendField(TextView value);
    // True while the call has arguments left to read.
    bool HasMoreArguments() const;

    ScriptEngine& Engine() { return engine_; }
    void Fail(ScriptError error) { engine_.Fail(error); }

    Text& result;

  private:
    void ReadArgument(Text& arg);
    void ScanArgument(Text& arg, int start);
    Text* NextDecodedArgument(TextView& view);
    bool NextDecodedInteger(int32_t& value);
    // The next argument in a buffer of the pool.
    Text& ArgumentInBuffer();
    bool ViewSimpleArgument(TextView& view);
    ArgumentShape ShapeAt(const LineCursor& c, int base) const;

    ScriptEngine& engine_;
    FunctionEvaluator& evaluator_;
    size_t mark_;
    // The line's remembered calls: a nested call may add to them, so the site is found by
    // its index each time.
    std::vector<CallSite>* calls_;
    int site_;
    size_t argument_ = 0;  // how many arguments were read
    // The call's decoded arguments while the scan position is where they say; null when
    // the call has none or was read on by the scanner.
    const DecodedArguments* decoded_;
};

using FunctionHandler = void (*)(FunctionCall&);

// A decoded call whose arguments are all literals, variables or empty, for a function's
// direct form: the arguments are there to look at without being read one by one, and
// the result goes straight behind what out holds.
class DirectCall {
  public:
    DirectCall(ScriptEngine& scriptEngine, const DecodedArguments& decoded, Text& target)
        : engine(scriptEngine), out(target), inPlace_(target.empty()), decoded_(decoded) {}
    size_t Count() const { return decoded_.arguments.size(); }
    // Argument i as its handler would read it; empty behind the last.
    TextView View(size_t i) const {
        return i < decoded_.arguments.size() ? ViewOf(engine, decoded_.arguments[i])
                                             : TextView();
    }
    // What a literal or a variable argument reads as; empty for any other kind.
    static TextView ViewOf(ScriptEngine& engine, const DecodedArgument& argument) {
        if (argument.kind == DecodedArgument::Plain)
            return TextView(engine.Cursor().text + argument.start - 1, size_t(argument.length));
        if (argument.kind == DecodedArgument::Variable) return engine.ValueOfSlot(argument.slot);
        return {};
    }
    // ToInteger of argument i.
    int32_t Integer(size_t i) const {
        if (i >= decoded_.arguments.size()) return 0;
        const DecodedArgument& argument = decoded_.arguments[i];
        if (argument.kind == DecodedArgument::Plain) return argument.integer;
        if (argument.kind == DecodedArgument::Variable) return engine.IntegerOfSlot(argument.slot);
        return 0;
    }
    // Appends the decimal text of value as the result.
    void AppendIntegerResult(int32_t value) {
        AppendInteger(out, value);
        if (inPlace_) engine.NoteIntegerResult(out, value);
    }

    ScriptEngine& engine;
    Text& out;

  private:
    bool inPlace_;
    const DecodedArguments& decoded_;
};

// The direct form of a function: what its handler does for a DirectCall, without a
// FunctionCall. It gives false, having changed nothing, for a call its handler must run
// instead (one that raises an error).
using DirectHandler = bool (*)(DirectCall&);

// Recognises calls by the eight packed strings and dispatches them to the attached
// handlers; a function whose handler is not attached is error 7.
class FunctionEvaluator : public CallEvaluator {
  public:
    explicit FunctionEvaluator(ScriptEngine& engine);
    void Evaluate(Text& out) override;
    const DecodedArguments* DecodedCallAt(int32_t lineIndex, int32_t offset) override;
    bool RunDecoded(const DecodedArguments& call, Text& out) override;
    void LinesReplaced(size_t lineCount) override;
    void Attach(FunctionId id, FunctionHandler handler) { handlers_[size_t(id)] = handler; }
    // Gives handler a direct form for calls of at most maxArguments arguments (the
    // number it reads), used while handler is the one attached for id.
    void AttachDirect(FunctionId id, FunctionHandler handler, DirectHandler direct,
                      int maxArguments) {
        directs_[size_t(id)] = {handler, direct, maxArguments};
    }
    // Whether calls are decoded once and run from that form (the default); off, every
    // call is read by the scanner, which gives the same results more slowly.
    void SetDecoding(bool on) { decoding_ = on; }

    // An extension library's function keyword and the handler that calls it.
    Text extensionKeyword;
    FunctionHandler extensionFunction = nullptr;

  private:
    friend class FunctionCall;
    // A cleared buffer from the pool; buffers above mark go back with Release(mark).
    Text& Acquire() {
        if (poolTop_ == pool_.size()) Grow();
        Text& buffer = *pool_[poolTop_++];
        buffer.clear();
        return buffer;
    }
    void Grow();
    // The index of the call at scan position at in calls, the remembered calls of the
    // cursor's line (remembering it first when the line has room); -1 when it is not
    // remembered or the text is not a script line.
    int RememberedSite(const LineCursor& cursor, int at, std::vector<CallSite>*& calls);
    // Evaluate for every call that has no direct form, or whose direct form declined.
    void EvaluateScanned(Text& out);
    int RememberSite(std::vector<CallSite>& calls, const Text& line, int32_t atOffset);
    // Decodes the arguments of a remembered site whose "(" is at position open of the
    // cursor's text.
    void DecodeSite(CallSite& site, const LineCursor& cursor, int open);
    // The remembered calls of the cursor's line; null when the text is not a script line.
    std::vector<CallSite>* CallsOfLine(const LineCursor& cursor) {
        return cursor.lineIndex < 0 ? nullptr : &sites_[size_t(cursor.lineIndex)];
    }
    // The handler of the function a call's name (as written) selects: a built-in one or
    // the extension's; null when there is none.
    FunctionHandler HandlerNamed(TextView rawName) const;
    FunctionHandler ExtensionHandler(TextView rawName) const;
    size_t Mark() const { return poolTop_; }
    void Release(size_t mark) { poolTop_ = mark; }

    std::vector<std::unique_ptr<Text>> pool_;
    size_t poolTop_ = 0;
    ScriptEngine& engine_;
    std::array<FunctionHandler, kFunctionCount> handlers_{};
    struct DirectForm {
        FunctionHandler handler = nullptr;
        DirectHandler direct = nullptr;
        int maxArguments = 0;
    };
    std::array<DirectForm, kFunctionCount> directs_{};
    bool decoding_ = true;
    // The remembered calls of each line of the engine's current ScriptLines copy.
    std::vector<std::vector<CallSite>> sites_;
    int depth_ = 0;
};
