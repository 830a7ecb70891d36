// SPDX-License-Identifier: MIT
// An icon editor window on the offscreen platform for the icon editor tests, with its
// questions and file dialogs answered by the test, and helpers that press, move and
// release the mouse on the enlarged view in icon coordinates.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "iconeditor/colour_grid.h"
#include "iconeditor/colour_panel.h"
#include "iconeditor/ico_editor.h"
#include "iconeditor/icon_palette.h"
#include "iconeditor/pixel_view.h"
#include "platform/gui/settings_store.h"

class IconEditorTest : public ::testing::Test {
  protected:
    static constexpr QRgb kOlive = 0xFF808000;

    void SetUp() override { editor = MakeEditor(); }

    void TearDown() override {
        editor.reset();
        QApplication::clipboard()->clear();
    }

    std::unique_ptr<TICOEditor> MakeEditor() {
        IconEditorHooks hooks;
        hooks.askYesNo = [this](QWidget*, const QString& title, const QString& text) {
            questions.push_back((title + QLatin1Char('|') + text).toStdString());
            return answerYes;
        };
        hooks.showError = [this](QWidget*, const QString&, const QString& text) {
            errors.push_back(text.toStdString());
        };
        hooks.chooseOpenFile = [this](QWidget*, const QString& caption, const QString& filter) {
            dialogs.push_back((caption + QLatin1Char('|') + filter).toStdString());
            return openPath;
        };
        hooks.chooseSaveFile = [this](QWidget*, const QString& caption, const QString& filter,
                                      const QString& preset) {
            dialogs.push_back(
                (caption + QLatin1Char('|') + filter + QLatin1Char('|') + preset).toStdString());
            return savePath;
        };
        hooks.showHelp = [this](const QString& topic) {
            helpTopics.push_back(topic.toStdString());
        };
        auto made = std::make_unique<TICOEditor>(settings, hooks);
        made->show();
        return made;
    }

    PixelView* View() const { return editor->findChild<PixelView*>(QStringLiteral("Image4")); }

    // The centre of an icon pixel in the view's coordinates (outside the view for
    // coordinates outside the picture).
    static QPoint At(QPoint pixel) {
        return QPoint(pixel.x() * TICOEditor::kZoom + 2, pixel.y() * TICOEditor::kZoom + 2);
    }

    void Press(QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
        held = button;
        QTest::mousePress(View(), button, Qt::NoModifier, At(pixel));
    }
    void Move(QPoint pixel) {
        const QPointF position = At(pixel);
        QMouseEvent event(QEvent::MouseMove, position, View()->mapToGlobal(position), Qt::NoButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(View(), &event);
    }
    void Release(QPoint pixel) {
        QTest::mouseRelease(View(), held, Qt::NoModifier, At(pixel));
        held = Qt::NoButton;
    }
    void Click(QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
        Press(pixel, button);
        Release(pixel);
    }
    // Presses at from, moves through every point of via and to, releases at to.
    void Drag(QPoint from, QPoint to, std::vector<QPoint> via = {}) {
        Press(from);
        for (QPoint point : via)
            Move(point);
        Move(to);
        Release(to);
    }

    void ClickButton(const char* name) {
        auto* button = editor->findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void Trigger(const char* actionName) {
        auto* action = editor->findChild<QAction*>(QString::fromLatin1(actionName));
        ASSERT_NE(action, nullptr) << actionName;
        action->trigger();
    }
    // Clicks a cell of the colour grid: the left button picks the foreground colour, the
    // right one the background colour.
    void PickColour(int index, Qt::MouseButton button) {
        auto* grid = editor->findChild<ColourGrid*>(QStringLiteral("ColorBox"));
        QTest::mouseClick(
            grid, button, Qt::NoModifier,
            QPoint((index % 8) * ColourGrid::kCell + 8, (index / 8) * ColourGrid::kCell + 8));
    }

    // A part of the picture as text, one line per row: "." for the transparent colour,
    // the palette index in hexadecimal for a palette colour, "?" for any other colour.
    std::string Art(QRect area) const {
        std::string out;
        const QImage& picture = editor->Picture();
        const QRgb transparent = editor->TransparentColor().rgb();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (!out.empty()) out += '\n';
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb pixel = picture.pixel(x, y) | 0xFF000000;
                const int index = RGBColor(pixel);
                if (pixel == (transparent | 0xFF000000))
                    out += '.';
                else if (kIconPalette[size_t(index)] == pixel)
                    out += "0123456789abcdef"[index];
                else
                    out += '?';
            }
        }
        return out;
    }
    std::string Art() const { return Art(QRect(0, 0, 32, 32)); }
    // How many pixels of the picture the art shows as the character.
    long Count(char shown) const {
        const std::string art = Art();
        return long(std::count(art.begin(), art.end(), shown));
    }

    QTemporaryDir folder;
    SettingsStore settings;
    std::unique_ptr<TICOEditor> editor;
    Qt::MouseButton held = Qt::NoButton;

    bool answerYes = false;
    QString openPath, savePath;
    std::vector<std::string> questions, errors, dialogs, helpTopics;
};

// Joins rows of art with line breaks, for expectations written one row per line.
inline std::string Rows(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        if (!out.empty()) out += '\n';
        out += row;
    }
    return out;
}
