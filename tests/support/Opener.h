#pragma once

#include "app/Screen.h"

// A screen without a view, beneath the screen under test: what a profile is to the plan selection.
class Opener : public Screen {
    Q_OBJECT
public:
    QUrl qmlSource() const override { return {}; }
};
