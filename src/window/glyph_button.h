#pragma once

#include <QToolButton>

namespace quilbrix {

// A flat button with a glyph beside its caption, the two centred together
// in the button as a flat button with a glyph draws them (Qt's own tool
// button puts the glyph at its left edge).
class GlyphButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quilbrix
