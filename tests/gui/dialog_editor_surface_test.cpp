// SPDX-License-Identifier: MIT
// Guards dialogeditor/stretch_handle.cpp and the editor's design-surface calls: the grid
// arithmetic of moving and sizing, and selecting, dragging and sizing controls of the
// design copy with the mouse.
#include <QLabel>

#include "tests/gui/dialog_editor_fixture.h"

namespace {

// The bounds here are those of the handle, not of the control. The handle starts 2 to the left and
// above and is 5 larger each way, so a 64 x 24 control at (10, 10) has the handle {8, 8, 69, 29}.
struct DragCase {
    HandleZone zone;
    QRect bounds;
    QPoint by;
    int grid;
    QRect expected;
};

// The expected positions follow one pattern: add the distance, cut to a multiple of the grid,
// subtract the margin of 2. For the first case 8 + 5 = 13 becomes 12, then 10, while the top goes
// from 8 to 6 without any vertical movement. What a dragged left or top edge loses or gains is
// made up in the size, so the opposite edge stays.
TEST(StretchHandleGrid, NewBoundsSnapToTheGridAndKeepTheMinimum) {
    const DragCase cases[] = {
        // A control at left 10 (handle left 8) moved 5 to the right on a grid of 2.
        {HandleZone::Move, {8, 8, 69, 29}, {5, 0}, 2, {10, 6, 69, 29}},
        // The bottom-right square of a 64 x 24 button dragged by 10, 10.
        {HandleZone::BottomRight, {8, 8, 69, 29}, {10, 10}, 2, {8, 8, 75, 35}},
        {HandleZone::TopLeft, {8, 8, 69, 29}, {4, 4}, 2, {10, 10, 67, 27}},
        {HandleZone::TopRight, {8, 8, 69, 29}, {-10, 6}, 2, {8, 12, 55, 25}},
        {HandleZone::BottomLeft, {8, 8, 69, 29}, {-3, 3}, 2, {2, 8, 75, 29}},
        {HandleZone::Top, {8, 8, 69, 29}, {7, 7}, 2, {8, 12, 69, 25}},
        {HandleZone::Left, {8, 8, 69, 29}, {-7, 7}, 2, {-2, 8, 79, 29}},
        {HandleZone::Bottom, {8, 8, 69, 29}, {7, 7}, 2, {8, 8, 69, 33}},
        {HandleZone::Right, {8, 8, 69, 29}, {7, 7}, 2, {8, 8, 73, 29}},
        // Shrinking below the minimum keeps 5 x 5.
        {HandleZone::BottomRight, {8, 8, 69, 29}, {-100, -100}, 2, {8, 8, 5, 5}},
        {HandleZone::TopLeft, {8, 8, 69, 29}, {100, 100}, 1, {106, 106, 5, 5}},
        // Without a grid the move is exact; a grid of 8 snaps down.
        {HandleZone::Move, {8, 8, 69, 29}, {5, 3}, 1, {11, 9, 69, 29}},
        {HandleZone::Move, {8, 8, 69, 29}, {13, 13}, 8, {14, 14, 69, 29}},
        // Truncation towards zero left of the surface.
        {HandleZone::Move, {8, 8, 69, 29}, {-13, 0}, 2, {-6, 6, 69, 29}},
    };
    for (const DragCase& c : cases) {
        const QPoint start(20, 10);
        // The last two arguments are the horizontal and the vertical grid, which are equal in
        // every case here.
        EXPECT_EQ(DraggedBounds(c.zone, c.bounds, start, start + c.by, c.grid, c.grid), c.expected)
            << "zone " << int(c.zone) << " by " << c.by.x() << "," << c.by.y();
    }
}

// With a 69 x 29 handle the last column is 68 and the last row 28. The point (5, 5) already
// belongs to Move, so the corner squares end before it.
TEST(StretchHandleGrid, HitZonesOfTheSquares) {
    const QSize size(69, 29);
    EXPECT_EQ(HitZone(size, {1, 1}), HandleZone::TopLeft);
    EXPECT_EQ(HitZone(size, {67, 27}), HandleZone::BottomRight);
    EXPECT_EQ(HitZone(size, {67, 2}), HandleZone::TopRight);
    EXPECT_EQ(HitZone(size, {2, 27}), HandleZone::BottomLeft);
    EXPECT_EQ(HitZone(size, {34, 1}), HandleZone::Top);
    EXPECT_EQ(HitZone(size, {34, 28}), HandleZone::Bottom);
    EXPECT_EQ(HitZone(size, {0, 14}), HandleZone::Left);
    EXPECT_EQ(HitZone(size, {68, 15}), HandleZone::Right);
    EXPECT_EQ(HitZone(size, {20, 14}), HandleZone::Move);
    EXPECT_EQ(HitZone(size, {5, 5}), HandleZone::Move);
    // A handle too small for separate zones: the later zones win.
    EXPECT_EQ(HitZone(QSize(6, 6), {3, 3}), HandleZone::Right);
}

class DesignSurfaceTest : public DialogEditorTest {
  protected:
    // Element fields give top before left: B2 with 10;76 sits at left 76, top 10. B1 has no size
    // of its own and is built as 64 x 24. The tests below compute with these numbers, so a
    // different geometry stops them here and not in a confusing later check.
    void SetUp() override {
        Open({"DIALOG CREATE,Surface,10,10,240,160,-", "BUTTON(B1;10;10),-",
              "TEXT(T1;60;10;;;Label),-", "BUTTON(B2;10;76),-", "POPUP(a|b)"});
        ASSERT_NE(Copy(), nullptr);
        b1 = Control("B1");
        ASSERT_NE(b1, nullptr);
        ASSERT_EQ(b1->geometry(), QRect(10, 10, 64, 24));
    }

    // Selects B1 by a click, as the user does.
    void SelectB1() {
        Press(b1, {20, 10});
        Release(b1, {20, 10});
        // A failed ASSERT leaves just this helper; the test that called it carries on.
        ASSERT_TRUE(Handle()->isVisible());
    }

    QString sbEditorHint() const { return editor->sbHintPanel->text(); }
    QWidget* b1 = nullptr;
};

TEST_F(DesignSurfaceTest, DraggingAControlMovesItOnTheGridWhenReleased) {
    // The press alone already selects the element and opens its page, before any movement or
    // release.
    Press(b1, {20, 10});
    EXPECT_EQ(editor->PageControl->currentIndex(), 1);
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("B1"));
    EXPECT_EQ(sbEditorHint(), QStringLiteral("Drag control to position and size"));
    EXPECT_EQ(Handle()->geometry(), QRect(8, 8, 69, 29));
    MoveTo(b1, {23, 10});
    MoveTo(b1, {25, 10});
    // While dragging only the rubber band follows; nothing is rebuilt or moved.
    EXPECT_EQ(b1->geometry(), QRect(10, 10, 64, 24));
    // The rubber band shows the control's future frame, not the handle's. The drag is 5 to the
    // right: the handle would go to (10, 6), and the frame lies 2 further in, at (12, 8).
    EXPECT_EQ(Handle()->RubberBand(), QRect(12, 8, 64, 24));
    EXPECT_TRUE(Handle()->Dragging());
    Release(b1, {25, 10});
    EXPECT_FALSE(Handle()->Dragging());
    EXPECT_EQ(b1->geometry(), QRect(12, 8, 64, 24));
    EXPECT_EQ(Handle()->geometry(), QRect(10, 6, 69, 29));
    EXPECT_EQ(editor->edLeft->text(), QStringLiteral("12"));
    EXPECT_EQ(editor->edTop->text(), QStringLiteral("8"));
    // Written top first, so the position (12, 8) reads 8;12. No size is added, because a move
    // leaves it alone.
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;8;12)");
}

TEST_F(DesignSurfaceTest, TheBottomRightSquareSizesTheControlAndTheMinimumHolds) {
    SelectB1();
    // The handle lies at (8, 8), so this is (75, 35) of the copy. Hovering there first sets the
    // zone and the cursor that are checked before the press.
    const QPoint corner = Handle()->mapTo(Copy(), QPoint(67, 27));
    MoveTo(Copy(), corner);
    EXPECT_EQ(Handle()->CurrentZone(), HandleZone::BottomRight);
    EXPECT_EQ(Handle()->cursor().shape(), Qt::SizeFDiagCursor);
    Press(Copy(), corner);
    MoveTo(Copy(), corner + QPoint(5, 5));
    MoveTo(Copy(), corner + QPoint(10, 10));
    Release(Copy(), corner + QPoint(10, 10));
    EXPECT_EQ(Handle()->geometry(), QRect(8, 8, 75, 35));
    EXPECT_EQ(b1->geometry(), QRect(10, 10, 70, 30));
    // The control is 5 smaller than the handle each way: 75 x 35 gives 70 x 30. Sizing adds the
    // two size fields that the element did not have before.
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;10;10;70;30)");

    // Computed again because the handle has grown to 75 x 35 and its corner square has moved with
    // it. Dragging from there to (1, 1) asks for a negative size; the handle stops at 5 x 5, which
    // leaves a control of 0 x 0 at its old position.
    const QPoint newCorner = Handle()->mapTo(Copy(), QPoint(73, 33));
    MoveTo(Copy(), newCorner);
    Press(Copy(), newCorner);
    MoveTo(Copy(), {1, 1});
    Release(Copy(), {1, 1});
    EXPECT_EQ(Handle()->size(), QSize(5, 5));
    EXPECT_EQ(b1->size(), QSize(0, 0));
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;10;10;0;0)");
}

TEST_F(DesignSurfaceTest, ReleasingOutsideTheCopyClampsToItsSize) {
    Press(b1, {20, 10});  // at (30, 20) of the copy, (22, 12) of the handle
    MoveTo(b1, {400, 300});
    Release(b1, {700, 500});
    // The whole 64 x 24 button stays inside the 240 x 160 copy, not only its corner.
    EXPECT_EQ(Handle()->geometry().topLeft(), QPoint(174, 134));
    EXPECT_EQ(b1->pos(), QPoint(176, 136));
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;136;176)");

    // Past the top-left corner it stops at the corner; a control larger than the copy
    // keeps its top-left corner in it.
    Press(b1, {20, 10});
    MoveTo(b1, {-300, -300});
    Release(b1, {-400, -400});
    EXPECT_EQ(b1->pos(), QPoint(0, 0));
    EXPECT_EQ(KeptInside(QRect(-50, 30, 305, 29), QSize(240, 160)), QRect(-2, 30, 305, 29));
}

TEST_F(DesignSurfaceTest, ClickingALabelSelectsItsElementAndTheSurfaceGoesBack) {
    QWidget* label = Control("T1");
    ASSERT_NE(label, nullptr);
    Press(label, {3, 3});
    // A click must not pass through the grid arithmetic: with a distance of zero it would still
    // turn the handle's left of 8 into 6 and shift the label.
    Release(label, {3, 3});
    EXPECT_EQ(editor->lbElements->currentRow(), 1);
    EXPECT_EQ(editor->edElemType->text(), QStringLiteral("TEXT"));
    EXPECT_EQ(editor->edValue->text(), QStringLiteral("Label"));
    EXPECT_TRUE(Handle()->isVisible());
    EXPECT_EQ(Handle()->geometry(), HandleBoundsOf(label->geometry()));
    EXPECT_EQ(editor->ElementTexts()[1], U"TEXT(T1;60;10;;;Label)");  // a click moves nothing

    // No control lies at this point, so the press reaches the bare surface, which ends the
    // selection and shows the list page again.
    Press(Copy(), {200, 140});
    Release(Copy(), {200, 140});
    EXPECT_EQ(editor->PageControl->currentIndex(), 0);
    EXPECT_FALSE(Handle()->isVisible());
}

TEST_F(DesignSurfaceTest, APressOnTheHandleOutsideTheFrameGoesToTheControlBelow) {
    SelectB1();
    // B2 starts at left 76; the handle of B1 reaches to 76 inclusive, B1's frame to 75.
    const QPoint onBoth(76, 20);
    ASSERT_TRUE(Handle()->geometry().contains(onBoth));
    // The point is the last column of B1's handle, at (68, 12) in its own coordinates. If the
    // handle kept such presses, neighbours placed this close could not be picked at their left
    // edge.
    Press(Copy(), onBoth);
    Release(Copy(), onBoth);
    EXPECT_EQ(editor->edElemName->text(), QStringLiteral("B2"));
    EXPECT_EQ(Handle()->geometry(), HandleBoundsOf(Control("B2")->geometry()));
}

TEST_F(DesignSurfaceTest, ArrowKeysNudgeTheControlWithoutTheGrid) {
    SelectB1();
    QTest::keyClick(Handle(), Qt::Key_Right);
    QTest::keyClick(Handle(), Qt::Key_Down);
    QTest::keyClick(Handle(), Qt::Key_Down);
    // Each key press moves by one pixel, although 11 is not on the grid of 2 that mouse drags use.
    EXPECT_EQ(b1->pos(), QPoint(11, 12));
    EXPECT_EQ(editor->ElementTexts()[0], U"BUTTON(B1;12;11)");
    Handle()->SetLocked(true);
    QTest::keyClick(Handle(), Qt::Key_Left);
    EXPECT_EQ(b1->pos(), QPoint(11, 12));
    // Detaching also undoes the lock and puts the handle back to its 24 x 24 size, so nothing
    // carries over to the next control.
    Handle()->Detach();
    EXPECT_FALSE(Handle()->Locked());
    EXPECT_EQ(Handle()->size(), QSize(24, 24));
}

TEST_F(DesignSurfaceTest, ResizingTheCopyFillsTheDialogsSize) {
    Copy()->resize(300, 180);
    // Lets pending resize events reach the editor before its fields are read. Sizing the copy
    // counts as a change to the description.
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->edDlgWidth->text(), QStringLiteral("300"));
    EXPECT_EQ(editor->edDlgHeight->text(), QStringLiteral("180"));
    EXPECT_TRUE(editor->Modified());
}

}  // namespace
