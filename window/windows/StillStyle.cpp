#include "windows/StillStyle.h"

#include "WindowFit.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>

namespace varnholt {

namespace {

constexpr const char *kPulseOwnerName = "varnholt_pulse_owner";

// The Windows style starts the pulse whenever it paints the default button of
// the active window at rest, and keeps it on the painted object. Painted for a
// stand-in object that owns no window, the pulse's first frame is the steady
// default look, and its next frame finds no widget to repaint, so it ends: the
// button is drawn once per real change, never on a timer.
class StillDefaultButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (element != CE_PushButtonBevel || button == nullptr || !AtRest(*button)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton still(*button);
        still.styleObject = PulseOwner(button->styleObject);
        QProxyStyle::drawControl(element, &still, painter, widget);
    }

    // A check box's indicator and the room after it, at the scale of the
    // window's texts.
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override {
        const int size = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_CheckBoxLabelSpacing:
            return AtWindowScale(size, widget);
        default:
            return size;
        }
    }

private:
    // A size of the style's at the scale the widget's window is fitted at.
    static int AtWindowScale(int size, const QWidget *widget) {
        if (widget == nullptr) {
            return size;
        }
        bool known = false;
        const double scale = widget->window()->property(kFittingScaleProperty).toDouble(&known);
        return known ? std::max(1, qRound(size * scale)) : size;
    }

    static bool AtRest(const QStyleOptionButton &button) {
        const State state = button.state;
        return button.styleObject != nullptr &&
               (button.features & QStyleOptionButton::DefaultButton) && (state & State_Enabled) &&
               (state & State_Active) && !(state & (State_Sunken | State_On | State_MouseOver));
    }

    // One stand-in per button, so two default buttons never share a pulse;
    // it goes with the button.
    static QObject *PulseOwner(QObject *painted) {
        QObject *owner = painted->findChild<QObject *>(QLatin1String(kPulseOwnerName),
                                                       Qt::FindDirectChildrenOnly);
        if (owner == nullptr) {
            owner = new QObject(painted);
            owner->setObjectName(QLatin1String(kPulseOwnerName));
        }
        return owner;
    }
};

} // namespace

void UseStillStyle() {
    QApplication::setStyle(new StillDefaultButtonStyle(QApplication::style()));
}

} // namespace varnholt
