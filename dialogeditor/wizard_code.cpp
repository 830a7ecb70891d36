// SPDX-License-Identifier: MIT
// The dialog wizard's script template and the generated handlers.
#include "dialogeditor/wizard_code.h"

#include "dialogs/dialog_description.h"

namespace {

// The fixed lines of the generated script, numbered from 1 as the wizard names them.
constexpr const char* kWizardTemplate[] = {
    ":evloop",
    "  wait event",
    "  goto @event()",
    "  info Replace this line with code to be executed when OK is pressed",
    "  rem if you want the script to continue to execute afterwards",
    "  rem you should replace \"goto close\" with \"goto evloop\"",
    "  goto close",
    "  rem default action for the Cancel button is the same as for Close",
    "  goto close",
    ":CLOSE",
    "  info Replace this line with code to be executed before the dialog closes",
    "  exit",
};

// Both ends are included and count from 1, so 4 to 7 appends four lines, from the OK placeholder
// to its "goto close". The range must stay within 1 to 12.
void AppendTemplate(std::vector<Text>& script, int first, int last) {
    for (int line = first; line <= last; ++line)
        script.push_back(Ascii(kWizardTemplate[line - 1]));
}

void AddEventHandler(std::vector<Text>& script, const Text& name) {
    // The label is the event's own name, the target that "goto @event()" in the loop jumps to.
    // Each body ends in a goto, so no handler runs on into the next.
    script.push_back(U":" + name);
    if (EqualsIgnoringAsciiCase(name, U"OKBUTTON")) {
        AppendTemplate(script, 4, 7);
    } else if (EqualsIgnoringAsciiCase(name, U"CANCELBUTTON")) {
        AppendTemplate(script, 8, 9);
    } else {
        script.push_back(U"  info Replace this line with code to process the " + name + U" event");
        script.push_back(Ascii("  goto evloop"));
    }
}

}  // namespace

std::vector<Text> GenerateWizardScript(TextView title, const std::vector<Text>& dialogLines,
                                       const std::vector<Text>& events) {
    std::vector<Text> script;
    script.push_back(U"title " + Text(title));
    for (Text& line : IndentContinuationLines(dialogLines))
        script.push_back(std::move(line));
    AppendTemplate(script, 1, 3);
    // Handlers stand between the loop and the closing block, and a name listed twice gets two.
    // With OKBUTTON alone the script has 1 title line, 3 loop lines, 5 handler lines and 3 closing
    // lines besides the dialog's own.
    for (const Text& name : events)
        AddEventHandler(script, name);
    AppendTemplate(script, 10, 12);
    return script;
}
