/*
 * Paints a tool button in two passes: the style draws only the panel, with the caption and glyph
 * cleared from the option, then the glyph and caption are drawn by hand as one group centred in
 * the button. While the button is down, the group moves by the style's press shift.
 */
#include "window/glyph_button.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace quilbrix {

void GlyphButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The panel alone, raised under the mouse and sunken when pressed.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    constexpr int Spacing = 4;
    const QSize glyph = iconSize();
    const int captionWidth = fontMetrics().horizontalAdvance(text());
    // For the save button, 169 wide with a 32-pixel glyph and a 60-pixel caption, the group is 96
    // wide and starts at (169 - 96) / 2 = 36.
    int left = (width() - (glyph.width() + Spacing + captionWidth)) / 2;
    int top = (height() - glyph.height()) / 2;
    if (isDown()) {
        left += style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this);
        top += style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this);
    }
    painter.drawPixmap(left, top, icon().pixmap(glyph, isEnabled() ? QIcon::Normal : QIcon::Disabled));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(left + glyph.width() + Spacing, top, captionWidth, glyph.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace quilbrix
