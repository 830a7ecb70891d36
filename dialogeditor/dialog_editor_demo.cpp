// SPDX-License-Identifier: MIT
// dialog_editor_demo: opens the dialog editor on the first dialog description of a script
// file and, when the editor ends with OK, writes the script back (for the desktop tests).
//
// usage: dialog_editor_demo [--behind] SCRIPT [LINE]   (LINE: 1-based line of the DIALOG
// CREATE line). --behind first shows a large window titled "Script Window" at the top left
// of the screen and opens the editor over it, as the environment's script window does.
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "dialogeditor/dialog_editor_entry.h"
#include "dialogs/dialog_description.h"
#include "platform/gui/settings_store.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool behind = argc > 1 && std::string(argv[1]) == "--behind";
    if (behind) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialog_editor_demo [--behind] SCRIPT [LINE]\n");
        return 2;
    }
    const std::string path = argv[1];
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string content = bytes.str();
    const std::string ending = content.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    std::vector<Text> script = SplitLines(DecodeFileText(content));
    size_t caret = 0;
    if (argc > 2) {
        caret = size_t(std::max(1, std::atoi(argv[2]))) - 1;
    } else {
        while (caret < script.size() && !DescribesDialog(script[caret]))
            ++caret;
    }
    SettingsStore settings;
    DialogEditorHooks hooks;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) hooks.scriptFolder = FromUtf8(path.substr(0, slash + 1));
    QMainWindow scriptWindow;
    if (behind) {
        scriptWindow.setWindowTitle(QStringLiteral("Script Window"));
        scriptWindow.setCentralWidget(new QPlainTextEdit(QStringLiteral("the script")));
        scriptWindow.setGeometry(0, 0, 900, 700);
        scriptWindow.show();
        scriptWindow.raise();
        scriptWindow.activateWindow();
    }
    if (!EditDialogAt(behind ? &scriptWindow : nullptr, settings, script, caret, hooks)) {
        std::puts("cancelled");
        return 3;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Text& line : script)
        out << ToUtf8(line) << ending;
    std::puts(out ? "written" : "not written");
    return out ? 0 : 1;
}
