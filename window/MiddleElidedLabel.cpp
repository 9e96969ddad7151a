/*
 * Keeps the whole text apart from the shortened one on show, and shortens it afresh from the whole
 * at each new text or resize, so widening brings letters back.
 */
#include "MiddleElidedLabel.h"

#include <QFontMetrics>

namespace varnholt {

MiddleElidedLabel::MiddleElidedLabel(QWidget *parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored lets a layout make the label narrower than its text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::SetFullText(const QString &text) {
    m_full = text;
    setToolTip(text);
    Elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("M…M")),
            QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    Elide();
}

void MiddleElidedLabel::Elide() {
    setText(fontMetrics().elidedText(m_full, Qt::ElideMiddle, contentsRect().width()));
}

} // namespace varnholt
