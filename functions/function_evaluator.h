// The @ function evaluator: recognising a call, reading its arguments, replacing it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/packed_keyword_table.h"
#include "engine/script_engine.h"

// Every built-in function. NOT and NULL are two names of one function.
enum class FunctionId : uint8_t {
    Asc, Chr, Ask, Click, Count, Cr, CurDir, Alt, Ctrl,
    Div, DdeItem, Diff, DlgText, DateTime, DirDlg,
    Equal, File, Env, Event, Ext, Greater, FAdd, FSub, FMul, FDiv, FLn, FExp, Format, FileDlg, Esc,
    IniRead, Input, Item, Match, Len, Mci, Index, Key, Hex, MousePos, MsgBox,
    Ok, Name, Next, Not, Numeric,
    Pred, Pos, Prod, Query, RegRead, RetCode, Path,
    Sum, Succ, SubStr, SysInfo, Shift, Tab, ShortName, Trim,
    Zero, Upper, WinDir, WinExists, WinPos, VolInfo, WinActive, VerInfo, WinText, WinClass,
    WinAtPoint,
    NumberOfFunctions
};

inline constexpr size_t kFunctionCount = size_t(FunctionId::NumberOfFunctions);

// The eight packed strings, chosen by the first character of the upper-cased name.
inline constexpr PackedKeywordTable<FunctionId, 9> kFunctionsAtoC{
    "ASCHRASKCLICKCOUNTCRCURDIRALTCTRL",
    {{{1, FunctionId::Asc}, {3, FunctionId::Chr}, {6, FunctionId::Ask}, {9, FunctionId::Click},
      {14, FunctionId::Count}, {19, FunctionId::Cr}, {21, FunctionId::CurDir},
      {27, FunctionId::Alt}, {30, FunctionId::Ctrl}}}};
inline constexpr PackedKeywordTable<FunctionId, 6> kFunctionsD{
    "DIVDDEITEMDIFFDLGTEXTDATETIMEDIRDLG",
    {{{1, FunctionId::Div}, {4, FunctionId::DdeItem}, {11, FunctionId::Diff},
      {15, FunctionId::DlgText}, {22, FunctionId::DateTime}, {30, FunctionId::DirDlg}}}};
inline constexpr PackedKeywordTable<FunctionId, 15> kFunctionsEtoG{
    "EQUALFILENVEVENTEXTGREATERFADDFSUBFMULFDIVFLNFEXPFORMATFILEDLGESC",
    {{{1, FunctionId::Equal}, {6, FunctionId::File}, {9, FunctionId::Env},
      {12, FunctionId::Event}, {17, FunctionId::Ext}, {20, FunctionId::Greater},
      {27, FunctionId::FAdd}, {31, FunctionId::FSub}, {35, FunctionId::FMul},
      {39, FunctionId::FDiv}, {43, FunctionId::FLn}, {46, FunctionId::FExp},
      {50, FunctionId::Format}, {56, FunctionId::FileDlg}, {63, FunctionId::Esc}}}};
inline constexpr PackedKeywordTable<FunctionId, 11> kFunctionsHtoM{
    "INIREADINPUTITEMATCHLENMCINDEXKEYHEXMOUSEPOSMSGBOX",
    {{{1, FunctionId::IniRead}, {8, FunctionId::Input}, {13, FunctionId::Item},
      {16, FunctionId::Match}, {21, FunctionId::Len}, {24, FunctionId::Mci},
      {26, FunctionId::Index}, {31, FunctionId::Key}, {34, FunctionId::Hex},
      {37, FunctionId::MousePos}, {45, FunctionId::MsgBox}}}};
inline constexpr PackedKeywordTable<FunctionId, 6> kFunctionsNtoO{
    "OKNAMENEXTNOTNULLNUMERIC",
    {{{1, FunctionId::Ok}, {3, FunctionId::Name}, {7, FunctionId::Next}, {11, FunctionId::Not},
      {14, FunctionId::Not}, {18, FunctionId::Numeric}}}};
inline constexpr PackedKeywordTable<FunctionId, 7> kFunctionsPtoR{
    "PREDPOSPRODQUERYREGREADRETCODEPATH",
    {{{1, FunctionId::Pred}, {5, FunctionId::Pos}, {8, FunctionId::Prod},
      {12, FunctionId::Query}, {17, FunctionId::RegRead}, {24, FunctionId::RetCode},
      {31, FunctionId::Path}}}};
inline constexpr PackedKeywordTable<FunctionId, 8> kFunctionsStoT{
    "SUMSUCCSUBSTRSYSINFOSHIFTABSHORTNAMETRIM",
    {{{1, FunctionId::Sum}, {4, FunctionId::Succ}, {8, FunctionId::SubStr},
      {14, FunctionId::SysInfo}, {21, FunctionId::Shift}, {25, FunctionId::Tab},
      {28, FunctionId::ShortName}, {37, FunctionId::Trim}}}};
inline constexpr PackedKeywordTable<FunctionId, 11> kFunctionsUandAbove{
    "ZEROUPPERWINDIRWINEXISTSWINPOSVOLINFOWINACTIVERINFOWINTEXTWINCLASSWINATPOINT",
    {{{1, FunctionId::Zero}, {5, FunctionId::Upper}, {10, FunctionId::WinDir},
      {16, FunctionId::WinExists}, {25, FunctionId::WinPos}, {31, FunctionId::VolInfo},
      {38, FunctionId::WinActive}, {45, FunctionId::VerInfo}, {52, FunctionId::WinText},
      {59, FunctionId::WinClass}, {67, FunctionId::WinAtPoint}}}};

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
    // site is the index of the call in the cursor line's remembered calls, or -1.
    FunctionCall(ScriptEngine& engine, FunctionEvaluator& evaluator, Text* target = nullptr,
                 int site = -1);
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
    // The next argument in a buffer of the pool.
    Text& ArgumentInBuffer();
    bool ViewSimpleArgument(TextView& view);
    DecodedLine::ArgumentShape ShapeAt(const LineCursor& c, int base) const;

    ScriptEngine& engine_;
    FunctionEvaluator& evaluator_;
    size_t mark_;
    int site_;
    size_t argument_ = 0;  // how many arguments were read
};

using FunctionHandler = void (*)(FunctionCall&);

// Recognises calls by the eight packed strings and dispatches them to the attached
// handlers; a function whose handler is not attached is error 7.
class FunctionEvaluator : public CallEvaluator {
public:
    explicit FunctionEvaluator(ScriptEngine& engine);
    void Evaluate(Text& out) override;
    void Attach(FunctionId id, FunctionHandler handler) { handlers_[size_t(id)] = handler; }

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
    int RememberedSite(const LineCursor& cursor, int at);
    int RememberSite(DecodedLine& decoded, const char32_t* line, int32_t atOffset);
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
    int depth_ = 0;
};
