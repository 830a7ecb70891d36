// SPDX-License-Identifier: MIT
// The icon editor's two ways in: a window of the environment and a program of its own.
#include "iconeditor/icon_editor_program.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

#include "help/help_window.h"
#include "platform/gui/application.h"
#include "platform/gui/settings_store.h"

TICOEditor* OpenIconEditor(QWidget* parent, SettingsStore& settings, IconEditorHooks hooks) {
    auto* editor = new TICOEditor(settings, std::move(hooks), parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

int RunIconEditorProgram(const QString& file) {
    platform::SetDesktopIdentity("org.grovane.Grovane", nullptr);
    QApplication& application = platform::EnsureApplication();
    SettingsStore settings;
    // Destroyed before the settings store: the window saves its placement there.
    auto editor = std::make_unique<TICOEditor>(settings);
    // Help on Icon Editor opens a help window of this program; the program still ends
    // when the editor's window closes.
    QObject::connect(editor.get(), &TICOEditor::Closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    editor->show();
    if (!file.isEmpty()) {
        const QFileInfo info(file);
        if (!info.exists() &&
            info.suffix().compare(QStringLiteral("ico"), Qt::CaseInsensitive) == 0)
            editor->StartNewFile(info.absoluteFilePath());
        else
            editor->OpenFile(info.exists() ? info.absoluteFilePath() : file);
    }
    const int status = application.exec();
    editor.reset();
    CloseHelpWindow();
    return status;
}
