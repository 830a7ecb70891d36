// SPDX-License-Identifier: MIT
// The dialog editor on Qt's offscreen platform for the editor tests: an editor opened on
// some lines with its messages, questions and beeps recorded, and mouse helpers that go
// through the window system, so mouse grabs count as on a desktop.
#pragma once

#define QTEST_QPA_MOUSE_HANDLING
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogeditor/dialog_editor.h"
#include "dialogeditor/stretch_handle.h"
#include "dialogs/dlg_form.h"
#include "platform/gui/settings_store.h"

inline std::vector<Text> EditorLines(std::initializer_list<std::string> lines) {
    std::vector<Text> out;
    for (const std::string& line : lines)
        out.push_back(FromUtf8(line));
    return out;
}

class DialogEditorTest : public ::testing::Test {
  protected:
    ~DialogEditorTest() override { Close(); }

    DialogEditorHooks Hooks() {
        DialogEditorHooks hooks;
        hooks.showMessage = [this](const QString& caption, const QString& text, int flags) {
            messages.push_back((caption + QStringLiteral(": ") + text).toStdString());
            return (flags & 7) == 4 ? answer : 1;
        };
        hooks.beep = [this] { ++beeps; };
        hooks.showHelp = [this](const QString& topic) {
            helpTopics.push_back(topic.toStdString());
        };
        hooks.designEvents = &events;
        return hooks;
    }

    // Opens the editor (not modally) on lines, as a caller does after filling the buffer.
    TDlgEditor& Open(std::vector<Text> lines) {
        Close();
        buffer = std::move(lines);
        editor = std::make_unique<TDlgEditor>(nullptr, settings, buffer, Hooks());
        editor->show();
        QCoreApplication::processEvents();
        if (Copy() != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(Copy()));
        }
        return *editor;
    }
    TDlgEditor& Open(std::initializer_list<std::string> lines) { return Open(EditorLines(lines)); }

    // Ends the editor with OK (or Cancel) and gives the buffer it wrote.
    std::vector<Text> Finish(bool ok = true) {
        // On the element page the first OK only goes back to the dialog page.
        for (int i = 0; i < 2 && editor->isVisible(); ++i)
            editor->done(ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(editor->isVisible());
        return buffer;
    }

    void Close() {
        editor.reset();
        QCoreApplication::processEvents();
    }

    TDlgForm* Copy() const { return editor ? editor->DesignCopy() : nullptr; }
    TStretchHandle* Handle() const { return editor->Handle(); }
    QWidget* Control(const char* name) const {
        Component* c = Copy()->FindComponent(FromUtf8(name));
        return c != nullptr ? qobject_cast<QWidget*>(c->object.data()) : nullptr;
    }

    // Types text into a field and presses Enter there, as the user does.
    void Type(QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Selects the element at row and shows it on the element page.
    void EditRow(int row) {
        editor->lbElements->setCurrentRow(row);
        editor->EditItem();
    }

    // Mouse actions at a point of a widget of the design copy, through the copy's window.
    void Press(QWidget* widget, QPoint at) {
        QTest::mousePress(Copy()->windowHandle(), Qt::LeftButton, {}, InCopy(widget, at));
    }
    void MoveTo(QWidget* widget, QPoint at) {
        QTest::mouseMove(Copy()->windowHandle(), InCopy(widget, at));
    }
    void Release(QWidget* widget, QPoint at) {
        QTest::mouseRelease(Copy()->windowHandle(), Qt::LeftButton, {}, InCopy(widget, at));
    }
    QPoint InCopy(QWidget* widget, QPoint at) const {
        return widget == Copy() ? at : widget->mapTo(Copy(), at);
    }

    SettingsStore settings;
    std::vector<Text> buffer;
    std::unique_ptr<TDlgEditor> editor;
    std::vector<std::string> messages;
    std::vector<std::string> helpTopics;
    std::vector<Text> events;
    int beeps = 0;
    int answer = 6;  // the answer to questions: Yes
};
