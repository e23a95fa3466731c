#pragma once

#include <QAccessibleObject>
#include <QPointer>

class QQuickItem;

// Qt Quick 6.4 describes every item to assistive technology as enabled: the state it reports never
// carries the disabled flag, whatever the item's `enabled`. The program's buttons and drawn
// controls (ClickArea) are described by this interface instead: it reads what the QML gives
// (Accessible.name, role and description) and adds the item's own state, disabled included.
class AccessibleControl : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit AccessibleControl(QQuickItem* item);

    // Answers for buttons and drawn controls from now on; once the first window exists (Qt Quick
    // installs its own answer with it, and the last installed is asked first).
    static void install();

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QRect rect() const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QVariant attached(const char* property) const;

    QPointer<QQuickItem> m_item;
};
