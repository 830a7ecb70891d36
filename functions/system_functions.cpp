// SPDX-License-Identifier: MIT
// The machine and its environment: SYSINFO, WINDIR, CURDIR, ENV, SHORTNAME, VOLINFO, RETCODE.
#include <optional>
#include <string>

#include "functions/function_evaluator.h"
#include "functions/functions_library.h"
#include "platform/config_folder.h"
#include "platform/paths.h"
#include "platform/short_name.h"
#include "platform/system_info.h"
#include "platform/volume_info.h"

namespace {

constexpr std::u32string_view kInterpreterVersion = U"2.10 (32-bit)";

enum class SystemFigure { WinVer, ScreenWidth, ScreenHeight, Win32, PixPerIn, FreeMem, GvVer };

// The keywords of SYSINFO; a leading part selects (W is WINVER, S SCREENWIDTH).
constexpr auto kSystemFigures =
    KeywordTable<SystemFigure>("WINVERSCREENWIDTHSCREENHEIGHTWIN32PIXPERINFREEMEMGVVER",
                               {{"WINVER", SystemFigure::WinVer},
                                {"SCREENWIDTH", SystemFigure::ScreenWidth},
                                {"SCREENHEIGHT", SystemFigure::ScreenHeight},
                                {"WIN32", SystemFigure::Win32},
                                {"PIXPERIN", SystemFigure::PixPerIn},
                                {"FREEMEM", SystemFigure::FreeMem},
                                {"GVVER", SystemFigure::GvVer}});

void SysInfo(FunctionCall& call) {
    SystemFigure figure;
    if (!kSystemFigures.Find(UpperAsciiCopy(call.NextArgument()), figure)) {
        call.Fail(ScriptError::InvalidArgument);
        return;
    }
    EngineHost& host = call.Engine().Host();
    switch (figure) {
        case SystemFigure::WinVer:
            call.result = FromUtf8(platform::KernelVersion());
            break;
        case SystemFigure::ScreenWidth:
            AppendInteger(call.result, host.PrimaryScreen().width);
            break;
        case SystemFigure::ScreenHeight:
            AppendInteger(call.result, host.PrimaryScreen().height);
            break;
        case SystemFigure::Win32:
            call.result = U"1";
            break;
        case SystemFigure::PixPerIn:
            AppendInteger(call.result, host.PrimaryScreen().dotsPerInch);
            break;
        case SystemFigure::FreeMem:
            AppendInteger(call.result, int64_t(platform::AvailableMemoryKilobytes().value_or(0)));
            break;
        case SystemFigure::GvVer:
            call.result = kInterpreterVersion;
            break;
    }
}

// The Windows folder is the per-user configuration folder, created when it is asked for
// so that a script can put files there at once; "S" names the system folder.
void WinDir(FunctionCall& call) {
    if (EqualsIgnoringAsciiCase(call.NextArgumentOr(U"W"), U"S")) {
        call.result = Ascii(platform::kSystemProgramFolder);
        return;
    }
    platform::EnsureUserConfigFolder();
    call.result = FromUtf8(platform::UserConfigFolder());
}

// Drive letters name nothing on Linux: every drive's current folder is the current folder.
void CurDir(FunctionCall& call) {
    call.NextArgumentOr(U"@");
    call.result = FromUtf8(platform::CurrentDirectory());
}

void Env(FunctionCall& call) {
    if (std::optional<std::string> value = platform::EnvironmentValue(ToUtf8(call.NextArgument())))
        call.result = FromUtf8(*value);
}

void ShortName(FunctionCall& call) {
    if (std::optional<std::string> path = platform::ShortNameOf(ToUtf8(call.NextArgument())))
        call.result = FromUtf8(*path);
}

bool IsAsciiLetter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

// The path VOLINFO asks about: the current folder for an empty argument, nothing for a
// bare drive letter ("C", "C:", "C:\"), which names no volume here.
std::optional<std::string> VolumePath(TextView drive) {
    if (drive.empty()) return platform::CurrentDirectory();
    if (IsAsciiLetter(drive[0]) &&
        (drive.size() == 1 ||
         (drive[1] == U':' &&
          (drive.size() == 2 || (drive.size() == 3 && (drive[2] == U'\\' || drive[2] == U'/'))))))
        return std::nullopt;
    return platform::FileSystemPath(ToUtf8(drive));
}

// Each letter asks again and sets the status flag by its own answer, so the flag tells
// whether the last value could be had.
void VolInfo(FunctionCall& call) {
    const std::optional<std::string> path = VolumePath(call.NextArgument());
    const Text letters = UpperAsciiCopy(call.NextArgumentOr(U"N"));
    bool status = true;
    for (char32_t letter : letters) {
        switch (letter) {
            case U'F':
            case U'S': {
                std::optional<platform::VolumeSpace> space;
                if (path) space = platform::VolumeSpaceOf(*path);
                status = space.has_value();
                if (space)
                    call.AppendField(IntegerText(
                        int64_t(letter == U'F' ? space->freeKilobytes : space->totalKilobytes)));
                break;
            }
            case U'N': {
                std::optional<std::string> label;
                if (path) label = platform::VolumeLabelOf(*path);
                status = label.has_value();
                if (label) call.AppendField(FromUtf8(*label));
                break;
            }
            case U'T': {
                std::optional<platform::DriveType> type;
                if (path) type = platform::DriveTypeOf(*path);
                if (type)
                    call.AppendField(FromUtf8(platform::DriveTypeName(*type)));
                else
                    status = false;
                break;
            }
            default:
                break;
        }
    }
    call.Engine().SetStatus(status);
}

void RetCode(FunctionCall& call) {
    call.NextArgument();
    AppendInteger(call.result, call.Engine().LastExitCode());
}

}  // namespace

void AttachSystemFunctions(ScriptEngine&, FunctionEvaluator& evaluator) {
    evaluator.Attach(FunctionId::SysInfo, SysInfo);
    evaluator.Attach(FunctionId::WinDir, WinDir);
    evaluator.Attach(FunctionId::CurDir, CurDir);
    evaluator.Attach(FunctionId::Env, Env);
    evaluator.Attach(FunctionId::ShortName, ShortName);
    evaluator.Attach(FunctionId::VolInfo, VolInfo);
    evaluator.Attach(FunctionId::RetCode, RetCode);
}
