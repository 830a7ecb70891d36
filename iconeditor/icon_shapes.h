// SPDX-License-Identifier: MIT
// The editor's drawing on the 32 x 32 working picture: pixels, lines, rectangles,
// ellipses and flood fill, in copy or inverting mode.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>

// The drawing tools. Rectangle and ellipse come in an outlined and a filled variant,
// chosen by the brush style.
enum class IconTool { Pen, FloodFill, Line, Rectangle, Ellipse };

// Copy sets a pixel to the pen colour; NotXor sets it to the inverse of pen colour
// exclusive-or pixel, so drawing the same shape twice gives the picture back.
enum class PenMode { Copy, NotXor };

// Draws the shape of a tool from start to end (icon coordinates, which may lie outside
// the picture; what falls outside is clipped). The pen is one pixel at the end point; the
// line runs from start to end, both ends included; rectangles and ellipses fill the box
// with both points as opposite corners, an outline one pixel wide or, filled, the whole
// shape. Each pixel is drawn once, so an inverting drawing is undone by drawing it again.
// Flood fill has no shape and draws nothing here.
void DrawShape(QImage& picture, IconTool tool, bool filled, QPoint start, QPoint end, QRgb colour,
               PenMode mode);

// Replaces the 4-connected area around the point that has the point's colour with the
// colour. Nothing happens for a point outside the picture or an area of that colour.
void FloodFill(QImage& picture, QPoint point, QRgb colour);
