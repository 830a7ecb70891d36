// SPDX-License-Identifier: MIT
// TICOEditor: the icon editor window, a paint program for one 32 x 32, 16-colour icon.
#pragma once

#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

#include "iconeditor/icon_bits.h"
#include "iconeditor/icon_shapes.h"

class ColourGrid;
class ColourPanel;
class PixelView;
class QAction;
class QActionGroup;
class QLabel;
class QKeyEvent;
class QScrollBar;
class QTimer;
class SettingsStore;
enum class Glyph;

// What the editor asks of the program around it. Every member left empty gets the
// desktop's default: message boxes, file dialogs, and the program's help window with the
// product's help collection. Tests answer the questions.
struct IconEditorHooks {
    // A question with Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> askYesNo;
    // Reports a failure to the user.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showError;
    // The file dialogs: the chosen path, or empty when cancelled. filter is Qt's form.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>
        chooseOpenFile;
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter,
                          const QString& preset)>
        chooseSaveFile;
    // Opens a help topic ("iconedit").
    std::function<void(const QString& topic)> showHelp;
};

// The editor window. Its parts carry the object names of the design (Image4 the enlarged
// view, Icon the preview on Panel3, ColorBox, Transparent, ScrollBarH, ScrollBarV,
// StatusBar, Timer, the tool buttons sbNew, sbOpen, sbSave, sbUndo, sbPen, sbFill,
// sbLine, sbRect, sbFillRect, sbEllipse, sbFillEllipse, sbHelp) so that programs and
// tests can find them. The placement is kept under the settings section "IconEditor".
class TICOEditor : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr int kZoom = 4;  // the enlarged view shows each pixel 4 x 4

    explicit TICOEditor(SettingsStore& settings, IconEditorHooks hooks = {},
                        QWidget* parent = nullptr);
    // Asks to save a picture that is still modified and saves the window's placement.
    ~TICOEditor() override;

    // The commands of the menus and tool buttons.
    void New();
    void Open();
    // Save writes the file of the picture, or asks for a name like SaveAs. Both say
    // whether the picture was written.
    bool Save();
    bool SaveAs();
    void Undo();
    void Copy();
    void Paste();
    void ChangeFgToBg();
    void Help();

    // Opens a file without asking to save first: an .ico file (any case) replaces the
    // picture with its image as shown on the transparent colour; any other picture file
    // (a bitmap) is imported for positioning and the file name is cleared. On failure the
    // user is told and the picture stays as it was. Says whether the file was taken.
    bool OpenFile(const QString& path);
    // Starts a new picture that Save will write to path (a file that does not exist yet).
    void StartNewFile(const QString& path);
    // Writes the picture as a 766-byte icon file; reports a failure to the user.
    bool SaveToFile(const QString& path);
    // Imports a bitmap for positioning with the scroll bars; transparent parts of it show
    // the transparent colour. The file name is cleared.
    void ImportBitmap(const QImage& bitmap);

    // Rebuilds the preview now: the fixed picture is shown for 100 ms, then the icon
    // scanned from the picture. The timer calls it when the preview is outdated.
    void UpdateIcon();

    const QImage& Picture() const { return image_; }
    QString FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    bool PreviewOutdated() const { return previewOutdated_; }
    int Positioning() const { return positioning_; }
    QColor ForegroundColor() const;
    QColor BackgroundColor() const;
    QColor TransparentColor() const;
    IconTool Tool() const { return tool_; }
    bool FillShapes() const { return fillShapes_; }
    // The buffers of the last preview (top row first).
    const IconBits& PreviewBits() const { return previewBits_; }

    void setVisible(bool visible) override;

  signals:
    // The user closed the window (and any question about saving let it close).
    void Closed();

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildMenusAndTools();
    // The enabled command of this window whose key is the one pressed, if any.
    QAction* OwnCommandFor(const QKeyEvent& key) const;
    void BuildView();
    QAction* AddToolAction(QActionGroup* group, const QString& text, Glyph glyph, IconTool tool,
                           bool filled, const QKeySequence& shortcut, const char* buttonName);

    void Image4MouseDown(QPoint point, Qt::MouseButton button);
    void Image4MouseMove(QPoint point);
    void Image4MouseUp(QPoint point, Qt::MouseButton button);
    void TransparentMouseUp(Qt::MouseButton button);
    void ScrollBarScroll();
    void ScrollBarChange();
    void InitialiseScrollBars();
    void EndPositioning();
    void TimerTimer();
    void BuildPreview();
    void EditMenuShow();

    void DrawShapeAt(QPoint start, QPoint end, PenMode mode);
    void RedrawView();
    void ShowCoordinates(QPoint point);
    void UpdateCaption();
    // Asks to save a modified picture. False when the user chose Yes but the picture was
    // not written (the save dialog was cancelled or writing failed): the caller stops.
    bool CheckModified();
    void ShowError(const QString& text);
    // The picture of a file to import, read whole (a bitmap cut short is refused), or
    // nothing after telling the user why not.
    std::optional<QImage> ReadPicture(const QString& path);

    SettingsStore& settings_;
    IconEditorHooks hooks_;

    QImage image_;      // Image: the working picture
    QImage prevImage_;  // PrevImage: the undo copy
    QImage icon2_;      // Icon2: shown while the preview is rebuilt
    IconBits previewBits_;

    PixelView* image4_ = nullptr;
    PixelView* icon_ = nullptr;
    ColourPanel* panel3_ = nullptr;
    ColourPanel* transparent_ = nullptr;
    ColourGrid* colorBox_ = nullptr;
    QScrollBar* scrollBarH_ = nullptr;
    QScrollBar* scrollBarV_ = nullptr;
    QLabel* cursorText_ = nullptr;
    QTimer* timer_ = nullptr;

    QAction* actUndo_ = nullptr;
    QAction* actPaste_ = nullptr;
    QAction* actPen_ = nullptr;

    QString fileName_;
    IconTool tool_ = IconTool::Pen;
    bool fillShapes_ = true;  // the brush is solid; outlined shapes make it clear
    QPoint start_, end_;
    bool drawing_ = false;
    bool outlineShown_ = false;  // an inverted outline of start_..end_ is on the picture
    QColor penColour_;
    bool modified_ = false;
    bool previewOutdated_ = false;
    int positioning_ = -1;
    int bitmapHeight_ = 0, bitmapWidth_ = 0;
    QImage bitmap_;       // the imported bitmap while it is positioned
    QImage underBitmap_;  // the picture as it was when the import began
    bool shown_ = false;
    bool placed_ = false;
};
