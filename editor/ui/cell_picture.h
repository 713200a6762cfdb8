// What a cell's icon shows beyond its module's picture: the module's settings in miniature
// (waveform, envelope shape, file format), tags for its connected inputs, the keyboard focus,
// and, while a module is dragged over it, what a drop there would do.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPolygonF>
#include <QRectF>

#include "editor/model/key_rule.h"
#include "editor/model/patch.h"

class QPainter;

namespace corvane {

// What dropping the dragged module on a cell would do.
enum class DropHint {
    None,      // nothing is dragged over the cell
    Move,      // the cell is empty: the module moves there
    Connect,   // the connection dialog, with a free input to offer
    NoChoice,  // the connection dialog, but no free input or no output: only Cancel
    Refused,   // nothing happens
};

DropHint DropHintFor(const Patch& cells, int source, int target);
QColor DropHintColour(DropHint hint);

// The waveform of an oscillator (Params position 1) as a line across box; a variable pulse
// takes its width from the pulse width input's level.
QPolygonF WaveformShape(const CellRecord& oscillator, const QRectF& box);
// An envelope's steps as a line across box: time to the right, level upwards.
QPolygonF EnvelopeShape(const CellRecord& envelope, const QRectF& box);
// "WAV" or "RAW" for a File dump, "" for any other module.
QString FormatTag(const CellRecord& cell);

// Paints the details of cell over its 32 x 32 module picture.
void PaintModuleDetails(QPainter& painter, const CellRecord& cell);
// The icon as shown: the module's picture with its details.
QImage CellPicture(const QPixmap& modulePicture, const CellRecord& cell);

// A small number at each connected input's connection point, on the icon's left edge, so that
// the end of a line says which input it feeds.
void PaintInputTags(QPainter& painter, const CellRecord& cell);

// A small key in the icon's lower right corner when the module follows the key; red when it
// should but cannot (every pitch input is wired).
void PaintKeyMark(QPainter& painter, const QSize& size, const CellKeyRule& rule);

// Marks around the icon's edge (size is the icon's size).
void PaintFocusMark(QPainter& painter, const QSize& size);
void PaintCarryMark(QPainter& painter, const QSize& size);
void PaintDropHint(QPainter& painter, const QSize& size, DropHint hint);

}  // namespace corvane
