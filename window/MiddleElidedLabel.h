#pragma once

#include <QLabel>

namespace varnholt {

// A one-line label that shows as much of its text as fits, with the middle
// left out, so that a long path never makes its window wider; both ends of a
// path (where it starts, the folder itself) stay in sight.
class MiddleElidedLabel : public QLabel {
public:
    explicit MiddleElidedLabel(QWidget *parent);

    void SetFullText(const QString &text);
    [[nodiscard]] const QString &FullText() const { return m_full; }

    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();

    QString m_full;
};

} // namespace varnholt
