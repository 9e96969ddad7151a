#include "KeptStandardIcons.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>

#include <map>

namespace varnholt {

namespace {

class KeptIconsStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // An icon asked for with an option may depend on it, and is looked up
    // each time.
    [[nodiscard]] QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                                     const QWidget *widget) const override {
        if (option != nullptr) {
            return QProxyStyle::standardIcon(icon, option, widget);
        }
        auto kept = m_kept.find(icon);
        if (kept == m_kept.end()) {
            kept = m_kept.emplace(icon, QProxyStyle::standardIcon(icon, nullptr, widget)).first;
        }
        return kept->second;
    }

private:
    mutable std::map<StandardPixmap, QIcon> m_kept;
};

} // namespace

void KeepStandardIcons() {
    QApplication::setStyle(new KeptIconsStyle(QApplication::style()));
}

} // namespace varnholt
