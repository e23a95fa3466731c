#pragma once

#include <QObject>

// Return and Enter on a focused button press it, as Space does: Qt Quick's buttons answer only to
// Space, while people expect both. Installed on the window, it hands the key to the button as a
// Space, so the button's own press and click run (and a disabled button stays inert).
class QQuickItem;

class ButtonKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Presses and releases Space on the item, as a person does on a focused control.
    static void press(QQuickItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
