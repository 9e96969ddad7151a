#include "KeyListAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace varnholt {

namespace {

constexpr const char *kKeyListProperty = "varnholtKeyList";

// What the toolkit's own list interface offers (its popup as the one child,
// opening it as the action), with the accessible name as the name. The chosen
// command is its value, and its text: over AT-SPI a value is only a number,
// and a screen reader reads a list's text as what it shows.
class KeyListInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit KeyListInterface(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Value:
            return List()->currentText();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    void *interface_cast(QAccessible::InterfaceType kind) override {
        if (kind == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface *>(this);
        }
        return QAccessibleWidget::interface_cast(kind);
    }

    [[nodiscard]] QString text(int startOffset, int endOffset) const override {
        return List()->currentText().mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override {
        return static_cast<int>(List()->currentText().size());
    }
    // Read-only and unselectable: the text is the list's, not an editor's.
    void selection(int, int *startOffset, int *endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    [[nodiscard]] QString attributes(int offset, int *startOffset, int *endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List()->view()->isVisible();
        return state;
    }

    [[nodiscard]] int childCount() const override { return 1; }

    [[nodiscard]] QAccessibleInterface *child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }

    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override {
        return child != nullptr && child->object() == List()->view() ? 0 : -1;
    }

    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override {
        if (action == showMenuAction() || action == pressAction()) {
            List()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    [[nodiscard]] QComboBox *List() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *KeyListFactory(const QString &className, QObject *object) {
    if (className != QLatin1String("QComboBox") || object == nullptr ||
        !object->property(kKeyListProperty).toBool()) {
        return nullptr;
    }
    return new KeyListInterface(static_cast<QComboBox *>(object));
}

} // namespace

void NameListAfterItsKey(QComboBox *list, const QString &name) {
    // Asked before the toolkit's own factory, which is installed first.
    static const bool installed = [] {
        QAccessible::installFactory(&KeyListFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Before the name: naming announces the list, which makes its interface.
    list->setProperty(kKeyListProperty, true);
    list->setAccessibleName(name);
    // The toolkit tells a screen reader only that the list's name changed
    // (and it stays the key's): the command chosen is sent as its new text,
    // heard while the player arrows through the list.
    QObject::connect(list, &QComboBox::currentTextChanged, list,
                     [list, shown = list->currentText()](const QString &text) mutable {
                         QAccessibleTextUpdateEvent changed(list, 0, shown, text);
                         QAccessible::updateAccessibility(&changed);
                         shown = text;
                     });
}

} // namespace varnholt
