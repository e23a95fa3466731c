/*
 * Describes buttons and ClickAreas to assistive technology. install() registers a factory that Qt
 * asks for an object's interface; it answers for these controls and leaves the rest to other
 * factories. Name, description and role come from the QML's Accessible properties through
 * attached(), the state from the item itself, and the press action goes through ButtonKeys. The
 * item may be destroyed before its interface, so m_item becomes null then and is checked before
 * use.
 */
#include "AccessibleControl.h"

#include "ButtonKeys.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Decides which objects get this interface. The class name is compared by its beginning because
// QML adds a suffix to types defined in a document, as in ClickArea_QMLTYPE_7.
bool isControl(const QObject* object)
{
    if (object->inherits("QQuickAbstractButton"))
        return true;
    // The drawn controls of this program are ClickAreas: other mouse areas are no controls.
    return object->inherits("QQuickMouseArea") &&
           QByteArray(object->metaObject()->className()).startsWith("ClickArea");
}

QAccessibleInterface* controlFactory(const QString&, QObject* object)
{
    if (!object || !isControl(object))
        return nullptr;
    // The cast holds because both classes accepted by isControl() derive from QQuickItem.
    return new AccessibleControl(static_cast<QQuickItem*>(object));
}

} // namespace

AccessibleControl::AccessibleControl(QQuickItem* item) : QAccessibleObject(item), m_item(item)
{
    // Assistive technology hears when a control becomes usable or unusable.
    QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
        QAccessible::State changed;
        // Marks which flag has changed, not its new value; the listener learns that from state().
        changed.disabled = true;
        QAccessibleStateChangeEvent event(item, changed);
        QAccessible::updateAccessibility(&event);
    });
}

void AccessibleControl::install()
{
    static bool installed = false;
    if (!installed)
        QAccessible::installFactory(controlFactory);
    installed = true;
}

QVariant AccessibleControl::attached(const char* property) const
{
    if (!m_item)
        return {};
    // The item's QML context is needed to resolve the name "Accessible". A property that cannot be
    // read gives an invalid variant, which the callers see as an empty text or 0.
    return QQmlProperty(m_item, QStringLiteral("Accessible.") + QLatin1String(property), qmlContext(m_item))
        .read();
}

bool AccessibleControl::isValid() const
{
    return m_item && m_item->window();
}

QWindow* AccessibleControl::window() const
{
    return m_item ? m_item->window() : nullptr;
}

QAccessibleInterface* AccessibleControl::parent() const
{
    if (!m_item)
        return nullptr;
    QQuickWindow* shownIn = m_item->window();
    // The nearest item above that counts this control among its accessible children.
    for (QQuickItem* above = m_item->parentItem(); above; above = above->parentItem()) {
        // The content item stands for the window itself, so the search ends there with the
        // window's interface.
        if (shownIn && above == shownIn->contentItem())
            return QAccessible::queryAccessibleInterface(shownIn);
        // Asking the candidate for its children keeps both directions of the tree in agreement: an
        // ancestor that does not list this control is passed over.
        QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(above);
        if (candidate && candidate->indexOfChild(this) >= 0)
            return candidate;
    }
    return shownIn ? QAccessible::queryAccessibleInterface(shownIn) : nullptr;
}

QRect AccessibleControl::rect() const
{
    if (!m_item || !m_item->window())
        return {};
    // Maps from item to scene and then to screen coordinates, so position and scaling of the
    // ancestors are included.
    const QRectF area = m_item->mapRectToScene(QRectF(0, 0, m_item->width(), m_item->height()));
    return QRect(m_item->window()->mapToGlobal(area.topLeft().toPoint()), area.size().toSize());
}

QString AccessibleControl::text(QAccessible::Text kind) const
{
    switch (kind) {
    case QAccessible::Name: {
        const QString name = attached("name").toString();
        // A control without an Accessible.name is announced by its own `text`, if it has one.
        return name.isEmpty() && m_item ? m_item->property("text").toString() : name;
    }
    case QAccessible::Description:
        return attached("description").toString();
    default:
        return {};
    }
}

QAccessible::Role AccessibleControl::role() const
{
    const int role = attached("role").toInt();
    // An unset role reads as 0, which is NoRole, and the control then counts as a button.
    return role == QAccessible::NoRole ? QAccessible::Button : QAccessible::Role(role);
}

QAccessible::State AccessibleControl::state() const
{
    QAccessible::State state;
    if (!m_item)
        return state;
    state.disabled = !m_item->isEnabled();
    state.invisible = !m_item->isVisible() || !m_item->window() || !m_item->window()->isVisible();
    state.focusable = m_item->activeFocusOnTab();
    state.focused = m_item->hasActiveFocus();
    // Read by name because the two kinds of control share no class with these properties; one that
    // an item lacks reads as false.
    state.pressed = m_item->property("pressed").toBool();
    state.checkable = m_item->property("checkable").toBool();
    state.checked = m_item->property("checked").toBool();
    return state;
}

void* AccessibleControl::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed because the result is a void pointer: the action interface is a second
    // base class, and its address differs from that of `this`.
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
}

QStringList AccessibleControl::actionNames() const
{
    return {pressAction()};
}

void AccessibleControl::doAction(const QString& actionName)
{
    // Pressed as Space presses it: a disabled control does nothing.
    if (actionName == pressAction() && m_item && m_item->isEnabled())
        ButtonKeys::press(m_item);
}
