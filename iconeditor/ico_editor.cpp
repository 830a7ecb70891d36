// SPDX-License-Identifier: MIT
// The icon editor window: its parts, menus and tool buttons, drawing with the mouse,
// colours, undo, importing bitmaps for positioning, the preview and the files.
#include "iconeditor/ico_editor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <string>

#include "help/help_window.h"
#include "iconeditor/bitmap_file.h"
#include "iconeditor/colour_grid.h"
#include "iconeditor/colour_panel.h"
#include "iconeditor/ico_file.h"
#include "iconeditor/icon_palette.h"
#include "iconeditor/pixel_view.h"
#include "iconeditor/tool_glyphs.h"
#include "platform/file_system.h"
#include "platform/gui/message_box.h"
#include "platform/gui/settings_store.h"

namespace {

// Edits one picture, image_, in memory; drags, colour changes, undo and imports alter it and
// RedrawView shows it enlarged. Two flags follow a change: modified_ makes CheckModified ask
// before the picture is lost, and previewOutdated_ tells the timer to rebuild the small preview.
// An imported bitmap floats over a copy of the picture until EndPositioning fixes it in place, so
// commands that replace or repaint the picture end positioning first. drawing_ marks a running
// drag as well as a scroll bar update, and keeps the mouse press and scroll handlers from cutting
// in.
constexpr QRgb kOlive = 0xFF808000;  // the transparent colour of a new editor
constexpr qint64 kLargestIconFile = 16 * 1024 * 1024;

QString CaptionPrefix() {
    return QStringLiteral("Icon Editor - ");
}

bool DefaultAskYesNo(QWidget*, const QString& title, const QString& text) {
    return platform::ShowMessageBox(title, text, 4 | 32) == 6;
}

void DefaultShowError(QWidget*, const QString& title, const QString& text) {
    platform::ShowMessageBox(title, text, 48);
}

// A cancelled dialog gives an empty path, which Open takes as nothing to do. The custom hooks have
// to keep to the same convention.
QString DefaultOpenFile(QWidget* parent, const QString& caption, const QString& filter) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("ico"));
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

QString DefaultSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& preset) {
    QFileDialog dialog(parent, caption, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ico"));
    // The preset is the current file name, and it is empty for an untitled picture, where the
    // dialog starts without a selection.
    if (!preset.isEmpty()) dialog.selectFile(preset);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// The help window of the program: the environment's, or one of the editor's own when
// it runs by itself.
void DefaultShowHelp(const QString& topic) {
    ShowHelpTopic(topic);
}

}  // namespace

TICOEditor::TICOEditor(SettingsStore& settings, IconEditorHooks hooks, QWidget* parent)
    : QMainWindow(parent, parent != nullptr ? Qt::Window : Qt::WindowFlags()),
      settings_(settings),
      hooks_(std::move(hooks)),
      image_(kIconSize, kIconSize, QImage::Format_RGB32),
      icon2_(RebuildingPicture()) {
    setObjectName(QStringLiteral("TICOEditor"));
    // Each hook left empty gets its dialog here, so the rest of the class calls the hooks without
    // testing them.
    if (!hooks_.askYesNo) hooks_.askYesNo = DefaultAskYesNo;
    if (!hooks_.showError) hooks_.showError = DefaultShowError;
    if (!hooks_.chooseOpenFile) hooks_.chooseOpenFile = DefaultOpenFile;
    if (!hooks_.chooseSaveFile) hooks_.chooseSaveFile = DefaultSaveFile;
    if (!hooks_.showHelp) hooks_.showHelp = DefaultShowHelp;

    // A new QImage holds unwritten memory, so it is filled before the first RedrawView. prevImage_
    // starts as the same picture.
    image_.fill(kOlive);
    prevImage_ = image_;
    BuildView();
    BuildMenusAndTools();

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    // The preview follows the drawing at most once in two seconds, so a long drag does not rebuild
    // it at each mouse move.
    timer_->setInterval(2000);
    connect(timer_, &QTimer::timeout, this, &TICOEditor::TimerTimer);
    timer_->start();
    UpdateCaption();
    RedrawView();
}

TICOEditor::~TICOEditor() {
    // This asks when the editor is destroyed with changes that no close has dealt with. The answer
    // cannot stop the destruction, so the result is not used. After an accepted close modified_ is
    // already false and no second question appears.
    if (modified_) CheckModified();
    settings_.WriteFormPos(settings::kIconEditor, *this);
}

void TICOEditor::BuildView() {
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(8, 8, 8, 8);
    columns->setSpacing(12);

    // The enlarged view in a sunken frame, with the scroll bars that position an imported
    // bitmap on its right and below it (hidden, but keeping their place).
    auto* viewArea = new QGridLayout;
    viewArea->setSpacing(0);
    auto* frame = new QFrame(central);
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(frame->frameWidth(), frame->frameWidth(), frame->frameWidth(),
                                    frame->frameWidth());
    image4_ = new PixelView(QSize(kIconSize, kIconSize), kZoom, frame);
    image4_->setObjectName(QStringLiteral("Image4"));
    image4_->setCursor(Qt::CrossCursor);
    frameLayout->addWidget(image4_);
    viewArea->addWidget(frame, 0, 0);
    scrollBarV_ = new QScrollBar(Qt::Vertical, central);
    scrollBarV_->setObjectName(QStringLiteral("ScrollBarV"));
    scrollBarV_->setToolTip(tr("Position image Vertically"));
    scrollBarH_ = new QScrollBar(Qt::Horizontal, central);
    scrollBarH_->setObjectName(QStringLiteral("ScrollBarH"));
    scrollBarH_->setToolTip(tr("Position image Horizontally"));
    for (QScrollBar* bar : {scrollBarH_, scrollBarV_}) {
        QSizePolicy policy = bar->sizePolicy();
        // The window's size follows its layout, so bars that gave up their space when hidden would
        // make the window shrink and grow with each import.
        policy.setRetainSizeWhenHidden(true);
        bar->setSizePolicy(policy);
        bar->setTracking(false);  // dragging the thumb moves the bitmap when released
        bar->setSingleStep(1);
        bar->setPageStep(8);
        bar->hide();
        // Both bars share one handler, which reads the two values itself, so it does not matter
        // which bar moved.
        connect(bar, &QScrollBar::valueChanged, this, &TICOEditor::ScrollBarScroll);
    }
    viewArea->addWidget(scrollBarV_, 0, 1);
    viewArea->addWidget(scrollBarH_, 1, 0);
    columns->addLayout(viewArea);

    // Colours, the transparent colour and the preview.
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(new QLabel(tr("Colours:"), central));
    colorBox_ = new ColourGrid(central);
    colorBox_->setObjectName(QStringLiteral("ColorBox"));
    side->addWidget(colorBox_);
    side->addSpacing(6);
    auto* transparentRow = new QHBoxLayout;
    transparent_ = new ColourPanel(QColor(kOlive), central);
    transparent_->setObjectName(QStringLiteral("Transparent"));
    transparent_->setFixedSize(16, 16);
    transparent_->setToolTip(
        tr("Click with the left button for the foreground colour, "
           "with the right one for the background colour"));
    connect(transparent_, &ColourPanel::Released, this, &TICOEditor::TransparentMouseUp);
    transparentRow->addWidget(transparent_);
    transparentRow->addWidget(new QLabel(tr("Transparent colour"), central), 1);
    side->addLayout(transparentRow);
    side->addSpacing(6);
    side->addWidget(new QLabel(tr("Preview:"), central));
    panel3_ = new ColourPanel(QColor(kOlive), central);
    panel3_->setObjectName(QStringLiteral("Panel3"));
    panel3_->setFixedSize(44, 44);
    auto* previewLayout = new QVBoxLayout(panel3_);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // Zoom 1 shows the icon at its real size, centred in a panel that carries the transparent
    // colour around it.
    icon_ = new PixelView(QSize(kIconSize, kIconSize), 1, panel3_);
    icon_->setObjectName(QStringLiteral("Icon"));
    previewLayout->addWidget(icon_, 0, Qt::AlignCenter);
    side->addWidget(panel3_);
    side->addStretch(1);
    columns->addLayout(side);
    setCentralWidget(central);

    connect(image4_, &PixelView::MouseDown, this, &TICOEditor::Image4MouseDown);
    connect(image4_, &PixelView::MouseMove, this, &TICOEditor::Image4MouseMove);
    connect(image4_, &PixelView::MouseUp, this, &TICOEditor::Image4MouseUp);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    cursorText_ = new QLabel(statusBar());
    cursorText_->setObjectName(QStringLiteral("CursorText"));
    statusBar()->addWidget(cursorText_, 1);
    // The window takes the size its layout asks for and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QAction* TICOEditor::AddToolAction(QActionGroup* group, const QString& text, Glyph glyph,
                                   IconTool tool, bool filled, const QKeySequence& shortcut,
                                   const char* buttonName) {
    auto* action = new QAction(GlyphIcon(glyph), text, group);
    // The two-letter prefix is swapped to name the menu action: "sbPen" gives "miPen". The button
    // name is kept as a property for BuildMenusAndTools, which names the tool bar button with it
    // later. A button name therefore needs a prefix of exactly two letters.
    action->setObjectName(QString::fromLatin1(buttonName).replace(0, 2, QStringLiteral("mi")));
    action->setCheckable(true);
    action->setShortcut(shortcut);
    action->setProperty("buttonName", QString::fromLatin1(buttonName));
    // triggered comes from the user or from trigger(), but not from setChecked. Code that checks a
    // tool action itself must also set tool_ and fillShapes_, as showEvent does.
    connect(action, &QAction::triggered, this, [this, tool, filled] {
        tool_ = tool;
        fillShapes_ = filled;
    });
    return action;
}

void TICOEditor::BuildMenusAndTools() {
    auto makeAction = [this](const QString& text, const QKeySequence& shortcut, const char* name) {
        auto* action = new QAction(text, this);
        action->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        return action;
    };
    QAction* actNew = makeAction(tr("&New"), QKeySequence::New, "miNew");
    actNew->setIcon(GlyphIcon(Glyph::New));
    QAction* actOpen = makeAction(tr("&Open..."), QKeySequence::Open, "miOpen");
    actOpen->setIcon(GlyphIcon(Glyph::Open));
    QAction* actSave = makeAction(tr("&Save"), QKeySequence::Save, "miSave");
    actSave->setIcon(GlyphIcon(Glyph::Save));
    QAction* actSaveAs = makeAction(tr("Save &As..."), QKeySequence(), "miSaveAs");
    QAction* actExit = makeAction(tr("E&xit"), QKeySequence(), "miExit");
    actUndo_ = makeAction(tr("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z), "miUndo");
    actUndo_->setIcon(GlyphIcon(Glyph::Undo));
    // Undo has nothing to go back to until a drag or a colour change has stored prevImage_.
    actUndo_->setEnabled(false);
    QAction* actCopy = makeAction(tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), "miCopy");
    actPaste_ = makeAction(tr("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), "miPaste");
    QAction* actChange = makeAction(tr("Change FG to &BG"), QKeySequence(), "miChangeFgToBg");
    QAction* actHelp = makeAction(tr("&Help on Icon Editor"), QKeySequence::HelpContents, "miHelp");
    actHelp->setIcon(GlyphIcon(Glyph::Help));

    connect(actNew, &QAction::triggered, this, &TICOEditor::New);
    connect(actOpen, &QAction::triggered, this, &TICOEditor::Open);
    connect(actSave, &QAction::triggered, this, [this] { Save(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { SaveAs(); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    connect(actUndo_, &QAction::triggered, this, &TICOEditor::Undo);
    connect(actCopy, &QAction::triggered, this, &TICOEditor::Copy);
    connect(actPaste_, &QAction::triggered, this, &TICOEditor::Paste);
    connect(actChange, &QAction::triggered, this, &TICOEditor::ChangeFgToBg);
    connect(actHelp, &QAction::triggered, this, &TICOEditor::Help);

    auto* tools = new QActionGroup(this);
    tools->setExclusive(true);
    actPen_ = AddToolAction(tools, tr("&Pen"), Glyph::Pen, IconTool::Pen, true,
                            QKeySequence(Qt::Key_P), "sbPen");
    AddToolAction(tools, tr("&Flood Fill"), Glyph::FloodFill, IconTool::FloodFill, true,
                  QKeySequence(Qt::Key_F), "sbFill");
    AddToolAction(tools, tr("&Line"), Glyph::Line, IconTool::Line, true, QKeySequence(Qt::Key_L),
                  "sbLine");
    // Outline and filled shapes share one IconTool value and differ only in the fill flag, so both
    // actions must set both members.
    AddToolAction(tools, tr("&Rectangle"), Glyph::Rectangle, IconTool::Rectangle, false,
                  QKeySequence(Qt::Key_R), "sbRect");
    AddToolAction(tools, tr("F&illed Rectangle"), Glyph::FilledRectangle, IconTool::Rectangle, true,
                  QKeySequence(Qt::SHIFT | Qt::Key_R), "sbFillRect");
    AddToolAction(tools, tr("&Ellipse"), Glyph::Ellipse, IconTool::Ellipse, false,
                  QKeySequence(Qt::Key_E), "sbEllipse");
    AddToolAction(tools, tr("Filled Elli&pse"), Glyph::FilledEllipse, IconTool::Ellipse, true,
                  QKeySequence(Qt::SHIFT | Qt::Key_E), "sbFillEllipse");
    actPen_->setChecked(true);

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addActions({actNew, actOpen, actSave, actSaveAs});
    file->addSeparator();
    file->addAction(actExit);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(actUndo_);
    edit->addSeparator();
    edit->addActions({actCopy, actPaste_});
    // The clipboard is looked at when the menu opens, so the Paste entry shows whether there is a
    // picture at that moment.
    connect(edit, &QMenu::aboutToShow, this, &TICOEditor::EditMenuShow);
    QMenu* tool = menuBar()->addMenu(tr("&Tool"));
    tool->addActions(tools->actions());
    tool->addSeparator();
    tool->addAction(actChange);
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(actHelp);

    // The tool buttons, named after the design's speed buttons.
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The main window's own menu of tool bars would otherwise offer to hide this one.
    bar->toggleViewAction()->setEnabled(false);
    auto addButton = [bar](QAction* action, const QString& name, const QString& tip) {
        bar->addAction(action);
        // The tool bar creates the button in addAction, so it can be looked up and named only
        // after that call.
        QWidget* button = bar->widgetForAction(action);
        button->setObjectName(name);
        action->setToolTip(tip);
    };
    addButton(actNew, QStringLiteral("sbNew"), tr("New"));
    addButton(actOpen, QStringLiteral("sbOpen"), tr("Open"));
    addButton(actSave, QStringLiteral("sbSave"), tr("Save"));
    addButton(actUndo_, QStringLiteral("sbUndo"), tr("Undo"));
    bar->addSeparator();
    // The tip is the menu text without its mnemonic mark: "F&illed Rectangle" becomes "Filled
    // Rectangle".
    for (QAction* action : tools->actions())
        addButton(action, action->property("buttonName").toString(),
                  action->text().remove(QLatin1Char('&')));
    bar->addSeparator();
    addButton(actHelp, QStringLiteral("sbHelp"), tr("Help"));
}

// --- Drawing with the mouse ------------------------------------------------------------

void TICOEditor::Image4MouseDown(QPoint point, Qt::MouseButton button) {
    // A second button pressed during a drag changes nothing; the drag ends with the first.
    if (drawing_) return;
    // The snapshot is taken once, at the press, so one undo takes back the whole drag and not just
    // its last step. A bitmap being positioned is already part of image_ here, so undo returns to
    // the picture with the bitmap in it.
    prevImage_ = image_;
    actUndo_->setEnabled(true);
    if (positioning_ > 0) EndPositioning();
    // The colour is fixed for the whole drag. Any button other than the left one draws with the
    // background colour.
    penColour_ = button == Qt::LeftButton ? ForegroundColor() : BackgroundColor();
    drawing_ = true;
    outlineShown_ = false;
    // Both ends start at the press, so a click without a move still gives the release a valid
    // start point.
    start_ = end_ = point;
    ShowCoordinates(point);
}

void TICOEditor::Image4MouseMove(QPoint point) {
    if (drawing_) {
        if (tool_ == IconTool::Pen) {
            // The pen draws for good at each move and passes the same point twice, so it needs no
            // outline to take back.
            DrawShapeAt(point, point, PenMode::Copy);
        } else if (tool_ == IconTool::FloodFill) {
            modified_ = true;
        } else {
            // Erase the last outline by drawing it again inverted, then show the new one.
            if (outlineShown_) DrawShapeAt(start_, end_, PenMode::NotXor);
            // end_ may change only after the erase above, which needs the old end point. NotXor
            // undoes itself when the same shape is drawn twice: with pixel byte 0x0F and pen 0xF0
            // the first pass gives 0x00 and the second gives 0x0F again.
            end_ = point;
            DrawShapeAt(start_, end_, PenMode::NotXor);
            outlineShown_ = true;
        }
        RedrawView();
    }
    ShowCoordinates(point);
}

void TICOEditor::Image4MouseUp(QPoint point, Qt::MouseButton) {
    if (!drawing_) return;
    if (tool_ == IconTool::FloodFill) {
        // QImage shares its pixels until one side is written, so this copy costs memory only when
        // the fill changes something.
        const QImage before = image_;
        FloodFill(image_, point, penColour_.rgb());
        if (image_ != before) modified_ = true;
    } else {
        // The outline of the last move is taken away before the shape is drawn, so a
        // release at another point than the last move leaves no inverted pixels behind.
        if (outlineShown_) DrawShapeAt(start_, end_, PenMode::NotXor);
        outlineShown_ = false;
        end_ = point;
        // The final shape runs from the press to the release point in plain copy mode. It is also
        // what makes a click without any move draw.
        DrawShapeAt(start_, point, PenMode::Copy);
    }
    RedrawView();
    // The preview is marked only at the end of the drag, so half-drawn outlines do not ask for a
    // rebuild.
    previewOutdated_ = true;
    drawing_ = false;
}

void TICOEditor::DrawShapeAt(QPoint start, QPoint end, PenMode mode) {
    DrawShape(image_, tool_, fillShapes_, start, end, penColour_.rgb(), mode);
    modified_ = true;
}

void TICOEditor::RedrawView() {
    image4_->SetImage(image_);
}

void TICOEditor::ShowCoordinates(QPoint point) {
    cursorText_->setText(tr("Cursor: %1, %2").arg(point.x()).arg(point.y()));
}

// --- Colours -------------------------------------------------------------------------

QColor TICOEditor::ForegroundColor() const {
    return colorBox_->ForegroundColor();
}
QColor TICOEditor::BackgroundColor() const {
    return colorBox_->BackgroundColor();
}
QColor TICOEditor::TransparentColor() const {
    return transparent_->Colour();
}

void TICOEditor::TransparentMouseUp(Qt::MouseButton button) {
    const QColor colour = button == Qt::LeftButton ? ForegroundColor() : BackgroundColor();
    // The panel around the preview takes the same colour, so transparent parts blend into it. The
    // picture itself is not repainted; only the preview has to be built again, since BuildPreview
    // scans with this colour.
    transparent_->SetColour(colour);
    panel3_->SetColour(colour);
    previewOutdated_ = true;
}

void TICOEditor::ChangeFgToBg() {
    // The bitmap is fixed first: a later scroll would start from underBitmap_ and wipe out the
    // recoloured pixels.
    EndPositioning();
    prevImage_ = image_;
    actUndo_->setEnabled(true);
    // The top byte is masked off on both sides of the comparison, so only red, green and blue
    // decide. With black as foreground and white as background, a pixel 0xFF000000 compares as 0
    // and becomes 0xFFFFFFFF.
    const QRgb from = ForegroundColor().rgb() & RGB_MASK;
    const QRgb to = BackgroundColor().rgb() | 0xFF000000;
    bool changed = false;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            if ((image_.pixel(x, y) & RGB_MASK) != from) continue;
            image_.setPixel(x, y, to);
            changed = true;
        }
    }
    // The picture now differs from the file: closing must ask before it is lost.
    if (changed) {
        modified_ = true;
        previewOutdated_ = true;
    }
    RedrawView();
}

// --- Undo and the clipboard ------------------------------------------------------------

void TICOEditor::Undo() {
    // The enabled state of the action doubles as the sign that prevImage_ belongs to the current
    // picture.
    if (!actUndo_->isEnabled()) return;
    EndPositioning();
    image_ = prevImage_;
    RedrawView();
    // There is a single step of undo and no redo. modified_ is set even though an older picture is
    // back, because that picture may differ from the file.
    actUndo_->setEnabled(false);
    modified_ = true;
    previewOutdated_ = true;
}

void TICOEditor::Copy() {
    QApplication::clipboard()->setImage(image_.copy());
}

namespace {

constexpr char kBitmapMime[] = "image/bmp";
constexpr char kPngMime[] = "image/png";

bool HoldsPicture(const QMimeData* mime) {
    // The clipboard can return no data object at all, hence the null test. BMP data counts by
    // itself, even when Qt does not report an image.
    return mime != nullptr && (mime->hasImage() || mime->hasFormat(kBitmapMime));
}

// The picture on the clipboard. A bitmap offered only as BMP data goes through the same
// check as a bitmap file, since Qt's reader takes BMP data cut short for whole.
std::optional<QImage> ClipboardPicture(const QMimeData& mime, QString* why) {
    if (mime.hasFormat(kBitmapMime) && !mime.hasFormat(kPngMime))
        return ReadBitmapFile(mime.data(kBitmapMime), why);
    const QImage picture = qvariant_cast<QImage>(mime.imageData());
    // The reason stays empty here, and Paste then shows its message without one.
    if (picture.isNull()) return std::nullopt;
    return picture;
}

}  // namespace

void TICOEditor::EditMenuShow() {
    actPaste_->setEnabled(HoldsPicture(QApplication::clipboard()->mimeData()));
}

void TICOEditor::Paste() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    // The test is made again because the shortcut reaches this method without the Edit menu being
    // opened.
    if (!HoldsPicture(mime)) return;
    QString why;
    const std::optional<QImage> bitmap = ClipboardPicture(*mime, &why);
    if (!bitmap) {
        ShowError(why.isEmpty() ? tr("The bitmap on the clipboard cannot be read.")
                                : tr("The bitmap on the clipboard cannot be read: %1").arg(why));
        return;
    }
    // The question comes after the bitmap has been read, so an unreadable clipboard costs the user
    // no decision about the current picture.
    if (!CheckModified()) return;
    ImportBitmap(*bitmap);
    // prevImage_ still holds a picture from before the paste, so undo stays off until the next
    // drag or colour change stores a new one.
    actUndo_->setEnabled(false);
}

// --- Importing a bitmap for positioning --------------------------------------------

void TICOEditor::ImportBitmap(const QImage& bitmap) {
    // A bitmap still being positioned is fixed where it stands and so becomes part of the picture
    // under the new one.
    EndPositioning();
    // Parts of the bitmap that let the background through show the transparent colour.
    bitmap_ = QImage(bitmap.size(), QImage::Format_RGB32);
    // The fill must come before the drawing: the new image's memory is unwritten, and transparent
    // parts of the bitmap would let it show.
    bitmap_.fill(TransparentColor());
    {
        QPainter painter(&bitmap_);
        painter.drawImage(0, 0, bitmap);
    }
    underBitmap_ = image_;
    // Without a name, Save has to ask for one, so the imported picture does not overwrite the icon
    // that was open.
    fileName_.clear();
    UpdateCaption();
    InitialiseScrollBars();
}

void TICOEditor::InitialiseScrollBars() {
    // setRange and setValue send valueChanged while the bars are only half set up. With drawing_
    // set, ScrollBarScroll ignores those signals, and the single ScrollBarChange at the end places
    // the bitmap once.
    drawing_ = true;
    bitmapHeight_ = bitmap_.height();
    bitmapWidth_ = bitmap_.width();
    // Only the sign matters afterwards: a value above zero means that a bitmap is being
    // positioned.
    positioning_ = bitmapHeight_;
    scrollBarV_->setRange(0, bitmapHeight_ + kIconSize);
    scrollBarV_->setValue(bitmapHeight_);
    // A bar's value less the bitmap's size is the offset. For a bitmap 48 wide and an icon of 32
    // the range is 0 to 80: value 48 puts the left edges together, 0 gives -48, just out on the
    // left, and 80 gives 32, just out on the right.
    scrollBarH_->setRange(0, bitmapWidth_ + kIconSize);
    scrollBarH_->setValue(bitmapWidth_);
    scrollBarV_->show();
    scrollBarH_->show();
    drawing_ = false;
    ScrollBarChange();
}

void TICOEditor::ScrollBarScroll() {
    if (!drawing_) ScrollBarChange();
}

void TICOEditor::ScrollBarChange() {
    if (positioning_ <= 0) return;
    drawing_ = true;
    const int dy = scrollBarV_->value() - bitmapHeight_;
    const int dx = scrollBarH_->value() - bitmapWidth_;
    // The bitmap's top-left corner lands at (dx, dy); only the part inside the picture is
    // copied, over the picture as it was before the import.
    image_ = underBitmap_;
    // Clipping in the picture and shifting back gives the matching part of the bitmap. With a 48
    // by 48 bitmap, a 32 by 32 icon, dx = -10 and dy = 5, the target starts at (0, 5) and is 32 by
    // 27, and the source starts at (10, 0) with the same size.
    const QRect target = QRect(dx, dy, bitmapWidth_, bitmapHeight_) & image_.rect();
    if (!target.isEmpty()) {
        // The painter ends with this block, before RedrawView passes image_ on.
        QPainter painter(&image_);
        painter.drawImage(target.topLeft(), bitmap_, target.translated(-dx, -dy));
    }
    modified_ = true;
    previewOutdated_ = true;
    RedrawView();
    drawing_ = false;
}

void TICOEditor::EndPositioning() {
    // Callers need not know whether an import is running: with none, this returns at once.
    if (positioning_ <= 0 && bitmap_.isNull()) return;
    // image_ is left alone, so the bitmap stays where the bars last put it. Later scroll changes
    // are ignored because positioning_ is no longer above zero, and both working images are
    // released.
    positioning_ = -1;
    scrollBarH_->hide();
    scrollBarV_->hide();
    bitmap_ = QImage();
    underBitmap_ = QImage();
}

// --- The preview ---------------------------------------------------------------------

void TICOEditor::TimerTimer() {
    if (previewOutdated_) UpdateIcon();
}

void TICOEditor::UpdateIcon() {
    // The flag is cleared before the rebuild, so a change made during the delay sets it again and
    // the next tick catches it.
    previewOutdated_ = false;
    icon_->SetImage(icon2_);
    // The rebuilding picture is shown for a tenth of a second first. Since the editor is the
    // timer's context object, the call is dropped if the editor is destroyed meanwhile.
    QTimer::singleShot(100, this, &TICOEditor::BuildPreview);
}

void TICOEditor::BuildPreview() {
    // The preview is built from the scanned bits and not from image_ directly, with the same scan
    // as SaveToFile but with rows from the top.
    previewBits_ = ScanPicture(image_, TransparentColor(), RowOrder::TopDown);
    icon_->SetImage(ImageFromBits(previewBits_, RowOrder::TopDown));
}

// --- Files ---------------------------------------------------------------------------

void TICOEditor::UpdateCaption() {
    setWindowTitle(CaptionPrefix() + (fileName_.isEmpty() ? tr("(Untitled)") : fileName_));
}

void TICOEditor::ShowError(const QString& text) {
    hooks_.showError(this, tr("Icon Editor"), text);
}

bool TICOEditor::CheckModified() {
    if (!modified_) return true;
    // The name is read back from the title, so an untitled picture is named too: "Icon Editor -
    // a.ico" gives "a.ico has changed."
    const QString name = windowTitle().mid(CaptionPrefix().size());
    // False tells the caller to give up its action. It is returned when the user wants to save but
    // the save is cancelled or fails, so the changes are not lost.
    if (hooks_.askYesNo(this, tr("Icon Editor"),
                        name + tr(" has changed.") + QLatin1Char('\n') + tr("Save changes?")) &&
        !Save())
        return false;
    // Reached after a save and after the answer no. Clearing the flag keeps the destructor from
    // asking again once the window has closed.
    modified_ = false;
    return true;
}

void TICOEditor::New() {
    if (!CheckModified()) return;
    EndPositioning();
    // An empty icon is wholly in the transparent colour, whichever one is chosen at the moment.
    image_.fill(TransparentColor());
    fileName_.clear();
    modified_ = false;
    actUndo_->setEnabled(false);
    previewOutdated_ = true;
    UpdateCaption();
    RedrawView();
}

void TICOEditor::StartNewFile(const QString& path) {
    New();
    fileName_ = path;
    UpdateCaption();
}

void TICOEditor::Open() {
    if (!CheckModified()) return;
    const QString path = hooks_.chooseOpenFile(
        this, tr("Open Icon File"),
        tr("Icon Files (*.ico)") + QStringLiteral(";;") + tr("Bitmap Files (*.bmp)"));
    if (!path.isEmpty()) OpenFile(path);
}

bool TICOEditor::OpenFile(const QString& path) {
    const QFileInfo info(path);
    // The suffix alone chooses the path, in upper or lower case: "A.Ico" is opened as an icon and
    // keeps its name for Save. Other files are imported for positioning and leave the picture
    // untitled.
    if (info.suffix().toUpper() != QStringLiteral("ICO")) {
        std::optional<QImage> bitmap = ReadPicture(path);
        if (!bitmap) return false;
        ImportBitmap(*bitmap);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ShowError(tr("The icon file %1 cannot be opened: %2").arg(path, file.errorString()));
            return false;
        }
        // The size is tested before readAll, so a huge file is not brought into memory.
        if (file.size() > kLargestIconFile) {
            ShowError(tr("The file %1 is too large for an icon file.").arg(path));
            return false;
        }
        QString error;
        const std::optional<IcoImage> icon = ReadIcoImage(file.readAll(), &error);
        if (!icon) {
            ShowError(tr("The icon file %1 cannot be read: %2").arg(path, error));
            return false;
        }
        // Positioning ends and the picture is replaced only once the icon has been decoded, so a
        // file that fails leaves the current work as it was.
        EndPositioning();
        // The pixels as the preview shows them: transparent parts take its colour.
        image_ = ShownOn(*icon, TransparentColor());
        icon_->SetImage(image_);
        fileName_ = path;
        RedrawView();
    }
    actUndo_->setEnabled(false);
    UpdateCaption();
    previewOutdated_ = true;
    return true;
}

std::optional<QImage> TICOEditor::ReadPicture(const QString& path) {
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else if (file.size() > kLargestPictureFile) {
        why = tr("the file is too large");
    } else {
        const QByteArray bytes = file.readAll();
        if (IsBitmapFile(bytes)) {
            // A bitmap refused here does not fall through to Qt's reader, which would take the
            // cut-short file for whole. The reason in why goes to the message below.
            if (std::optional<QImage> bitmap = ReadBitmapFile(bytes, &why)) return bitmap;
        } else {
            QImage picture;
            if (picture.loadFromData(bytes) && !picture.isNull()) return picture;
            // The second try goes by path, where Qt can also use the suffix as a hint to the
            // format.
            if (picture.load(path) && !picture.isNull()) return picture;
            why = tr("the file is not a picture this editor can read");
        }
    }
    ShowError(tr("The picture %1 cannot be read: %2").arg(path, why));
    return std::nullopt;
}

bool TICOEditor::Save() {
    if (fileName_.isEmpty()) return SaveAs();
    // On failure modified_ stays set and SaveToFile has already told the user why.
    if (!SaveToFile(fileName_)) return false;
    modified_ = false;
    return true;
}

bool TICOEditor::SaveAs() {
    QString path =
        hooks_.chooseSaveFile(this, tr("Save Icon As..."), tr("Icon File (*.ico)"), fileName_);
    if (path.isEmpty()) return false;
    // A name without a suffix gets one, so "tree" becomes "tree.ico", while "tree.v2" is left as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ico");
    if (!SaveToFile(path)) return false;
    // The new name is taken over only after the write succeeded; a failed attempt keeps the old
    // name and the unsaved mark.
    fileName_ = path;
    modified_ = false;
    UpdateCaption();
    return true;
}

bool TICOEditor::SaveToFile(const QString& path) {
    const QByteArray bytes =
        WriteIcoFile(ScanPicture(image_, TransparentColor(), RowOrder::BottomUp));
    // The shared writer: a new file appears whole or not at all, a replaced file keeps its
    // owner, group and mode, and a link someone else planted in a shared folder is not
    // followed.
    const std::string target = QFile::encodeName(path).toStdString();
    platform::AtomicFileWriter writer;
    // errno keeps old values on success, so it is cleared first and an earlier failure is not
    // reported as the reason for this one.
    errno = 0;
    if (writer.Open(target) &&
        writer.Write(std::string_view(bytes.constData(), size_t(bytes.size()))) && writer.Commit())
        return true;
    // Copied at once, because the file checks below can change errno.
    const int reason = errno;
    QString why;
    const QFileInfo info(path);
    constexpr QFile::Permissions kWritable =
        QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    // The more telling causes are tried first and the system's text is used only when none fits. A
    // file counts as read-only when owner, group and others all lack write permission: mode 0444
    // does, 0464 does not.
    if (!platform::WriteTarget(target))
        why = tr("it is a link in a folder that others can write to, which is not followed");
    else if (info.exists() && !info.isFile())
        why = tr("it is not a file");
    else if (info.exists() && (info.permissions() & kWritable) == 0)
        why = tr("the file is read-only");
    else if (reason != 0)
        why = QString::fromLocal8Bit(std::strerror(reason));
    else
        why = tr("the file cannot be written");
    ShowError(tr("The icon cannot be saved as %1: %2").arg(path, why));
    return false;
}

void TICOEditor::Help() {
    hooks_.showHelp(QStringLiteral("iconedit"));
}

// --- Keys ----------------------------------------------------------------------------

QAction* TICOEditor::OwnCommandFor(const QKeyEvent& key) const {
    if (key.key() == 0 || key.key() == Qt::Key_unknown) return nullptr;
    const QKeySequence pressed(
        QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    // Disabled actions are passed over, so their keys stay free for the rest of the program.
    for (QAction* action : findChildren<QAction*>())
        if (action->isEnabled() && action->shortcuts().contains(pressed)) return action;
    return nullptr;
}

// The environment's File keys (Ctrl+N, Ctrl+O, Ctrl+S) work in each of its windows. Here
// the editor's own commands on the same keys win: a key one of them uses is claimed
// before the shortcuts are looked up, and comes back as a key press for the command.
bool TICOEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride &&
        OwnCommandFor(*static_cast<QKeyEvent*>(event)) != nullptr) {
        event->accept();
        return true;
    }
    return QMainWindow::event(event);
}

void TICOEditor::keyPressEvent(QKeyEvent* event) {
    if (QAction* command = OwnCommandFor(*event)) {
        event->accept();
        // The command runs from here because the accepted override in event() stopped Qt from
        // starting the shortcut itself.
        command->trigger();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// --- Life cycle ----------------------------------------------------------------------

// The placement is applied before the window first reaches the screen, while its
// position can still include the frame the window manager will add. The layout fixes
// the window's size first: a resize after the move would make the position the client
// area's again, and each start would put the window a title bar higher.
void TICOEditor::setVisible(bool visible) {
    if (visible && !placed_) {
        // Set once, so hiding and showing the window again keeps the place the user gave it.
        placed_ = true;
        // The style is applied first, since the layout's sizes depend on it.
        ensurePolished();
        layout()->activate();
        settings_.ReadFormPos(settings::kIconEditor, *this);
    }
    QMainWindow::setVisible(visible);
}

void TICOEditor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    // Set before New so that a later show leaves the picture alone.
    shown_ = true;
    fillShapes_ = true;
    // The members are set by hand to the values of the pen's action, since checking the action
    // does not send triggered.
    tool_ = IconTool::Pen;
    actPen_->setChecked(true);
    // The first show starts with an empty, untitled picture. A file therefore has to be opened
    // after it, or New replaces the picture and clears its name.
    New();
}

void TICOEditor::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open when a wanted save did not happen. Closed is sent
    // only for a close that goes ahead.
    if (!CheckModified()) {
        event->ignore();
        return;
    }
    event->accept();
    emit Closed();
}
